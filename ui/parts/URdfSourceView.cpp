/*
 * Shows an RDF source page: the file's first lines as text and a sample grid of the whole file or,
 * in relational mode, of one class. The structure comes from TRdfFileStructCache, and every read
 * of it runs under a TLoadProgress, so a stopped read clears the page. A change of file, mode,
 * class or prefixed names cascades through LoadFile, ApplyMode, ApplyClassType and ShowSample,
 * each reporting a change. The Set* methods put a value in with events disabled and then apply it
 * themselves, and the controller copies the page to and from TRdfSourceOptions.
 */
#include "ui/parts/URdfSourceView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontInfo>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <filesystem>

#include "engine/values/UConvertError.h"
#include "rdf/sources/URdfSourceOptions.h"
#include "rdf/views/URdfFileStruct.h"
#include "rdf/views/URdfFileStructCache.h"
#include "text/UFileLineCountCache.h"
#include "text/UFileUtil.h"
#include "ui/parts/ULoadProgress.h"
#include "ui/parts/UProfileDlg.h"
#include "ui/widgets/UDialogs.h"
#include "ui/widgets/UFileNameEdit.h"
#include "ui/widgets/URadioGroup.h"
#include "ui/widgets/UWaitCursor.h"

namespace velmora {

namespace {

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

// Uses the error_code overload, so a path that cannot be inspected counts as missing instead of
// throwing.
bool FileExists(const std::string& name) {
    std::error_code ec;
    return std::filesystem::is_regular_file(name, ec);
}

}  // namespace

void TRdfSourceUIPackage::FindControls(QWidget* page) {
    Page = page;
    // Only the one-to-one set type requires the file edit. Otherwise it may be absent, and when
    // present it is disabled, which IsValid takes as nothing to check.
    if (SetType == "SetType1To1") {
        BindRequired(page, edtDataFile, "edtDataFile");
    } else {
        BindOptional(page, edtDataFile, "edtDataFile");
        if (edtDataFile) edtDataFile->setEnabled(false);
    }
    BindOptional(page, lblDataFile, "lblDataFile");
    BindRequired(page, rgDataViewAs, "rgDataViewAs");
    BindRequired(page, cbbRdfClassType, "cbbRdfClassType");
    BindRequired(page, edtFileData, "edtFileData");
    BindRequired(page, grdData, "grdData");
    BindOptional(page, lblRdfClassType, "lblRdfClassType");
    BindOptional(page, chkKeepPrefixedNames, "chkKeepPrefixedNames");
    BindOptional(page, lblJoinNote, "lblJoinNote");
    BindOptional(page, btnProfile, "btnProfile");
}

TRdfSourceView::TRdfSourceView(TRdfSourceUIPackage& package, TDialogs& dialogs)
    : TDataConvertView(dialogs), package_(package) {
    if (TFileNameEdit* edit = package_.edtDataFile) {
        edit->Configure(TFileNameEdit::TKind::OpenFile, kFileFilter, &dialogs);
        RegisterEvent(edit, &TFileNameEdit::nameEntered, "OnChange", [this] {
            std::string name = GetFileName();
            if (!name.empty()) LoadFile(name);
        });
    }
    RegisterEvent(package_.rgDataViewAs, &TRadioGroup::clicked, "OnClick", [this] { ApplyMode(); });
    // Connected directly rather than registered: a profile changes nothing on the page, and with
    // the button as context the link ends with the button.
    if (package_.btnProfile)
        QObject::connect(package_.btnProfile, &QPushButton::clicked, package_.btnProfile,
                         [this] { ShowProfile(); });
    RegisterEvent(package_.cbbRdfClassType, &QComboBox::currentIndexChanged, "OnChange",
                  [this] { ApplyClassType(); });
    // Toggled, not clicked: the box acts however it is set (keyboard, mouse,
    // accessibility interface).
    if (package_.chkKeepPrefixedNames)
        RegisterEvent(package_.chkKeepPrefixedNames, &QCheckBox::toggled, "OnClick",
                      [this] { ApplyPrefixedNames(); });
    package_.edtFileData->setReadOnly(true);
    package_.edtFileData->setLineWrapMode(QPlainTextEdit::NoWrap);
    package_.edtFileData->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    package_.edtFileData->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    package_.grdData->setEditTriggers(QAbstractItemView::NoEditTriggers);
    package_.grdData->verticalHeader()->hide();
    // Narrow columns keep the width their text asks for; rows as high as a line.
    package_.grdData->horizontalHeader()->setMinimumSectionSize(1);
    package_.grdData->verticalHeader()->setDefaultSectionSize(
        package_.grdData->fontMetrics().height() + 6);
    package_.cbbRdfClassType->setEditable(false);
    if (package_.lblRdfClassType) package_.lblRdfClassType->hide();
    // The class list shows only in relational mode; ApplyMode shows it.
    package_.cbbRdfClassType->hide();
}

std::string TRdfSourceView::GetFileName() const {
    return package_.edtDataFile ? package_.edtDataFile->Text() : std::string();
}

std::string TRdfSourceView::GetMode() const {
    return package_.rgDataViewAs->Text();
}

std::string TRdfSourceView::GetClassType() const {
    return package_.cbbRdfClassType->currentText().toStdString();
}

void TRdfSourceView::ClearPage() {
    // Events are off, so clearing the combo and radio group runs no Apply handler on a page
    // without a structure.
    TEventsDisabled disabled(*this);
    struct_.reset();
    package_.rgDataViewAs->setItemIndex(0);
    package_.cbbRdfClassType->clear();
    package_.edtFileData->clear();
    package_.grdData->setRowCount(0);
    package_.grdData->setColumnCount(0);
    if (package_.lblJoinNote) package_.lblJoinNote->hide();
}

// Runs read under a progress dialog and returns true when it finished. The dialog is destroyed by
// the time the catch runs. A stop drops the cache's entry for the file and leaves the page cleared
// with a note; any other error passes through.
bool TRdfSourceView::Reading(const std::string& name, const std::function<void()>& read) {
    try {
        TLoadProgress progress(package_.Page, name);
        read();
        return true;
    } catch (const TLoadStopped&) {
        // What was read half way is of no use to anyone.
        TRdfFileStructCache::Forget(name);
        ClearPage();
        package_.edtFileData->setPlainText(Q("Stopped: " + name + " was not read whole."));
        return false;
    }
}

void TRdfSourceView::SetFileName(const std::string& name) {
    ClearPage();
    if (TFileNameEdit* edit = package_.edtDataFile) {
        // With events off, setting the edit cannot start a second load through its OnChange.
        TEventsDisabled disabled(*this);
        edit->SetText(name);
    }
    // A new session has no file yet: nothing to load, nothing to complain of.
    if (!name.empty()) LoadFile(name);
}

void TRdfSourceView::LoadFile(const std::string& name) {
    // The old structure goes first, so a missing or stopped file leaves an empty page, never the
    // previous file's sample.
    ClearPage();
    if (!FileExists(name)) {
        ShowMessageAt(package_.edtDataFile, "Rdf File: \"" + name + "\" not exists.");
        return;
    }
    TWaitCursor wait;
    if (!Reading(name, [&] {
            struct_ = TRdfFileStructCache::GetFileStruct(name);
            // A structure from the cache may have been read with the other choice, so the page's
            // choice is set on it at each load.
            struct_->SetKeepPrefixedNames(KeepPrefixedNames());
        }))
        return;
    sampleSize_ = struct_->RdfKind() == "jsonld" ? kJsonLdSampleSize : kSampleSize;
    QString preview = Q(FilePreviewText(name, TFileLineCountCache::GetLineCount(name)));
    package_.edtFileData->setPlainText(preview.replace("\r\n", "\n"));
    {
        TEventsDisabled disabled(*this);
        for (const std::string& item : struct_->Classes().Items())
            package_.cbbRdfClassType->addItem(Q(item));
        // No class is selected yet; ApplyMode picks the first one when relational mode is applied.
        package_.cbbRdfClassType->setCurrentIndex(-1);
        // Each newly loaded file starts in SPO mode, and callers that want another mode set it
        // afterwards, as SetMode and ApplyPrefixedNames do.
        package_.rgDataViewAs->SetText(TRdfFileStruct::kModeSPO);
    }
    package_.rgDataViewAs->setEnabled(struct_->ModeChoice());
    // Inside a caller's disabled block the caller applies the mode itself; otherwise the new file
    // is shown at once.
    if (!EventsDisabled()) ApplyMode();
}

bool TRdfSourceView::SetMode(const std::string& mode) {
    // An empty mode means SPO, while the message still quotes the mode as given.
    std::string wanted = mode.empty() ? TRdfFileStruct::kModeSPO : mode;
    bool found;
    {
        TEventsDisabled disabled(*this);
        found = package_.rgDataViewAs->SetText(wanted);
    }
    if (!found) {
        ShowMessageAt(package_.rgDataViewAs, "DataMode: \"" + mode + "\" not exists.");
        return false;
    }
    ApplyMode();
    return true;
}

bool TRdfSourceView::SetClassType(const std::string& classType) {
    QComboBox* box = package_.cbbRdfClassType;
    // A session may name the class as the file abbreviates it.
    std::string stored = struct_ ? struct_->ClassAsStored(classType) : classType;
    int index = box->findText(Q(stored), Qt::MatchExactly | Qt::MatchCaseSensitive);
    // A file without classes is viewed relationally over all its subjects.
    bool allSubjects = classType.empty() && box->count() == 0;
    if (index < 0 && !allSubjects) {
        ShowMessageAt(box, "RdfClassType: \"" + classType + "\" not exists.");
        return false;
    }
    {
        TEventsDisabled disabled(*this);
        box->setCurrentIndex(index);
    }
    ApplyClassType();
    return true;
}

bool TRdfSourceView::KeepPrefixedNames() const {
    return package_.chkKeepPrefixedNames && package_.chkKeepPrefixedNames->isChecked();
}

void TRdfSourceView::SetKeepPrefixedNames(bool keep) {
    // Without the check box, prefixed names stay off, since KeepPrefixedNames is false, and there
    // is nothing to apply.
    if (!package_.chkKeepPrefixedNames) return;
    {
        TEventsDisabled disabled(*this);
        package_.chkKeepPrefixedNames->setChecked(keep);
    }
    ApplyPrefixedNames();
}

void TRdfSourceView::ApplyPrefixedNames() {
    // Before any file is loaded, the choice just waits for LoadFile, which reads it from the box.
    if (!struct_) return;
    // Mode and class are saved first because LoadFile resets both: it clears the combo and sets
    // SPO.
    std::string mode = GetMode();
    std::string classType = GetClassType();
    {
        TEventsDisabled disabled(*this);
        // The edit may be empty or absent, so the structure's own file name is the fallback.
        LoadFile(GetFileName().empty() ? struct_->FileName() : GetFileName());
        // A stopped or missing reload leaves no structure, and the page stays cleared.
        if (!struct_) return;
        package_.rgDataViewAs->SetText(mode);
        int index = package_.cbbRdfClassType->findText(Q(struct_->ClassAsStored(classType)));
        package_.cbbRdfClassType->setCurrentIndex(index);
    }
    // ApplyMode selects the first class in relational mode, so the saved class is selected again
    // after it and applied a second time.
    ApplyMode();
    if (mode == TRdfFileStruct::kModeRelational && !classType.empty()) {
        int index = package_.cbbRdfClassType->findText(Q(struct_->ClassAsStored(classType)));
        if (index >= 0) {
            {
                TEventsDisabled disabled(*this);
                package_.cbbRdfClassType->setCurrentIndex(index);
            }
            ApplyClassType();
        }
    }
    // The box's own change is reported last, after those of the mode and class.
    if (package_.chkKeepPrefixedNames) Changed(package_.chkKeepPrefixedNames);
}

void TRdfSourceView::ShowProfile() {
    // The profile reads the file again on its own thread, and only relational mode has a class to
    // profile.
    if (!struct_ || GetMode() != TRdfFileStruct::kModeRelational) return;
    TProfileDlg dialog(struct_->FileName(), GetClassType(), KeepPrefixedNames(), package_.Page);
    dialog.exec();
}

void TRdfSourceView::ShowJoinNote() {
    QLabel* note = package_.lblJoinNote;
    if (!note) return;
    std::string text;
    // Example: AmbiguousColumns of name with 1 and tag with 3 gives "name (1 cell); tag (3 cells)"
    // inside the sentence.
    if (struct_ && GetMode() == TRdfFileStruct::kModeRelational)
        for (const auto& [column, cells] : struct_->AmbiguousColumns())
            text += (text.empty() ? "" : "; ") + column + " (" + std::to_string(cells) +
                    (cells == 1 ? " cell)" : " cells)");
    if (!text.empty())
        text = "Several values of one column are joined with \",\", and in " + text +
               " one of them holds \",\" itself: those values cannot be told apart again.";
    note->setText(Q(text));
    note->setVisible(!text.empty());
}

void TRdfSourceView::ApplyMode() {
    bool relational = GetMode() == TRdfFileStruct::kModeRelational;
    if (package_.lblRdfClassType) package_.lblRdfClassType->setVisible(relational);
    package_.cbbRdfClassType->setVisible(relational);
    if (package_.btnProfile) package_.btnProfile->setVisible(relational);
    if (!struct_) return;
    {
        TWaitCursor wait;
        // A stopped switch of mode leaves the page cleared and reports no change.
        if (!Reading(struct_->FileName(), [&] { struct_->SetDataViewMode(GetMode()); })) return;
    }
    if (!relational) {
        ShowSample();
        Changed(package_.rgDataViewAs);
        return;
    }
    // Relational mode always starts at the first class. With no classes, index -1 stays and the
    // structure gets an empty class.
    if (package_.cbbRdfClassType->count() > 0) {
        TEventsDisabled disabled(*this);
        package_.cbbRdfClassType->setCurrentIndex(0);
    }
    ApplyClassType();
}

void TRdfSourceView::ApplyClassType() {
    // The grid is emptied before the read, so a stopped read leaves no rows of the earlier class.
    package_.grdData->setRowCount(0);
    package_.grdData->setColumnCount(0);
    if (!struct_) return;
    {
        TWaitCursor wait;
        if (!Reading(struct_->FileName(), [&] { struct_->SetClassType(GetClassType()); })) return;
        ShowSample();
    }
    Changed(package_.cbbRdfClassType);
}

void TRdfSourceView::ShowSample() {
    QTableWidget* grid = package_.grdData;
    // Rows beyond sampleSize_ are not shown even when SampleRows holds more.
    struct_->LoadSample(sampleSize_);
    const auto& names = struct_->DisplayColumns();
    const auto& rows = struct_->SampleRows();
    int rowCount = std::min<int>(static_cast<int>(rows.size()), sampleSize_);
    grid->setRowCount(0);
    // Column 0 holds the row numbers, and data column c goes to grid column c + 1.
    grid->setColumnCount(static_cast<int>(names.size()) + 1);
    grid->setRowCount(rowCount);

    // Widths follow the text: the font size per character and 5 more, grown
    // by wider cells, but never beyond kMaxColumnWidth.
    int fontSize = QFontInfo(grid->font()).pointSize();
    auto widthOf = [fontSize](const QString& text) {
        return fontSize * static_cast<int>(text.size()) + 5;
    };
    std::vector<int> widths(names.size() + 1);
    QStringList headers{QString()};
    // Example at 9 points: the number column starts at 5, a header "label" gives 9*5+5 = 50, and a
    // 12-character cell widens it to 113.
    widths[0] = widthOf(QString());
    for (std::size_t c = 0; c < names.size(); ++c) {
        headers << Q(names[c]);
        widths[c + 1] = widthOf(headers.back());
    }
    grid->setHorizontalHeaderLabels(headers);
    auto cell = [](const QString& text) {
        auto* item = new QTableWidgetItem(text);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        return item;
    };
    for (int r = 0; r < rowCount; ++r) {
        QString number = QString::number(r + 1);
        // The row numbers look like the header: they are not data.
        QTableWidgetItem* numberCell = cell(number);
        numberCell->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        numberCell->setBackground(grid->palette().button());
        grid->setItem(r, 0, numberCell);
        widths[0] = std::max(widths[0], widthOf(number));
        const auto& row = rows[r];
        // Short rows leave their last cells empty, and cells beyond the headers are dropped.
        for (std::size_t c = 0; c < names.size() && c < row.size(); ++c) {
            QString text = Q(row[c]);
            grid->setItem(r, static_cast<int>(c) + 1, cell(text));
            widths[c + 1] = std::max(widths[c + 1], widthOf(text));
        }
    }
    for (std::size_t c = 0; c < widths.size(); ++c)
        grid->setColumnWidth(static_cast<int>(c), std::min(widths[c], kMaxColumnWidth));
    ShowJoinNote();
}

bool TRdfSourceView::IsValid() {
    TFileNameEdit* edit = package_.edtDataFile;
    // No edit, or a disabled one, needs no check.
    if (!edit || !edit->isEnabled()) return true;
    std::string name = GetFileName();
    if (name.empty()) {
        ShowMessageAt(edit, "Please select data file.");
        return false;
    }
    if (!FileExists(name)) {
        ShowMessageAt(edit, "Rdf File: \"" + name + "\" not exists.");
        return false;
    }
    return true;
}

std::unique_ptr<TDataConvertView> TRdfSourceController::CreateView() {
    auto& package =
        CheckedCast<TRdfSourceUIPackage>(UIPackage, "TUIPackage", "TRdfSourceUIPackage");
    return std::make_unique<TRdfSourceView>(package, Dialogs());
}

void TRdfSourceController::SetOptions(TDataConvertModel* options) {
    // Fails through CheckedCast when options are not RDF source options; the base then keeps them
    // as well.
    rdfOptions_ =
        &CheckedCast<TRdfSourceOptions>(options, "TDataConvertModel", "TRdfSourceOptions");
    TDataConvertController::SetOptions(options);
}

TRdfSourceView* TRdfSourceController::RdfView() const {
    return static_cast<TRdfSourceView*>(View.get());
}

void TRdfSourceController::SaveOptions() {
    TRdfSourceView* view = RdfView();
    rdfOptions_->SetFileName(view->GetFileName());
    rdfOptions_->SetDataViewMode(view->GetMode());
    rdfOptions_->SetClassType(view->GetClassType());
    rdfOptions_->KeepPrefixedNames = view->KeepPrefixedNames();
}

void TRdfSourceController::LoadOptions() {
    TRdfSourceView* view = RdfView();
    // With events off, LoadFile does not apply the mode itself; SetMode and SetClassType below
    // apply mode and class once each.
    TEventsDisabled disabled(*view);
    // Before the file is read: it is read with this choice.
    if (view->KeepPrefixedNames() != rdfOptions_->KeepPrefixedNames)
        view->SetKeepPrefixedNames(rdfOptions_->KeepPrefixedNames);
    view->SetFileName(rdfOptions_->SourceFile());
    view->SetMode(rdfOptions_->DataViewMode);
    // In SPO mode the stored class is left out, so the combo keeps no selection.
    if (rdfOptions_->DataViewMode == TRdfFileStruct::kModeRelational)
        view->SetClassType(rdfOptions_->ClassType());
}

void TRdfSourceController::SetFileName(const std::string& name) {
    RdfView()->SetFileName(name);
}

}  // namespace velmora
