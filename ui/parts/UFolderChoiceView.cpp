/*
 * Drives the folder choice page. The view binds the page's controls and scans the folder on
 * Preview or validation. Edits to the folder, filter or recursion clear the last scan and point
 * the user at Preview. scanned_ records whether scanner_ still matches the controls shown. The
 * controller fills the view from the options with events disabled, copies the controls back on
 * save and then has the options scan.
 */
#include "ui/parts/UFolderChoiceView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <filesystem>

#include "rdf/sources/UFolderChoiceOptions.h"
#include "ui/widgets/UDialogs.h"
#include "ui/widgets/UFileNameEdit.h"
#include "ui/widgets/UHintBalloon.h"
#include "ui/widgets/UWaitCursor.h"

namespace velmora {

namespace {

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

// Whether two folder names denote one folder (spelt alike, or the same folder
// on disk through another spelling).
bool SameFolder(const std::string& a, const std::string& b) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // lexically_normal compares spellings, so "data/x/../in" and "data/in" match. equivalent asks
    // the file system; because the error_code form is used, any error gives false instead of an
    // exception.
    if (fs::path(a).lexically_normal() == fs::path(b).lexically_normal()) return true;
    return fs::equivalent(a, b, ec);
}

}  // namespace

void TFolderChoiceUIPackage::FindControls(QWidget* page) {
    Page = page;
    // The required controls are bound here; lblFirstFile is optional, so the code checks it for
    // null before each use.
    BindRequired(page, edtDataFolder, "edtDataFolder");
    BindRequired(page, cbbFilter, "cbbFilter");
    BindRequired(page, chkRecursive, "chkRecursive");
    BindRequired(page, lblFileCount, "lblFileCount");
    BindRequired(page, btnPreview, "btnPreview");
    BindRequired(page, hintPreview, "hintPreview");
    BindRequired(page, chkMoveFiles, "chkMoveFiles");
    BindRequired(page, edtMoveToFolder, "edtMoveToFolder");
    BindRequired(page, lblMoveToFolder, "lblMoveToFolder");
    BindRequired(page, chkFileNameAsColumn, "chkFileNameAsColumn");
    BindRequired(page, chkWithoutExt, "chkWithoutExt");
    BindOptional(page, lblFirstFile, "lblFirstFile");
}

TFolderChoiceView::TFolderChoiceView(TFolderChoiceUIPackage& package, TDialogs& dialogs)
    : TDataConvertView(dialogs), package_(package) {
    package_.edtDataFolder->Configure(TFileNameEdit::TKind::Folder, "", &dialogs);
    package_.edtMoveToFolder->Configure(TFileNameEdit::TKind::Folder, "", &dialogs);
    // Only the three edits that change what would be scanned go to ChoiceChanged. The two toggled
    // handlers only enable their dependent control and report nothing.
    RegisterEvent(package_.edtDataFolder, &TFileNameEdit::nameEntered, "OnChange",
                  [this] { ChoiceChanged(); });
    RegisterEvent(package_.cbbFilter, &QComboBox::currentTextChanged, "OnChange",
                  [this] { ChoiceChanged(); });
    RegisterEvent(package_.chkRecursive, &QCheckBox::clicked, "OnClick",
                  [this] { ChoiceChanged(); });
    RegisterEvent(package_.btnPreview, &QPushButton::clicked, "OnClick", [this] { Preview(); });
    RegisterEvent(package_.chkFileNameAsColumn, &QCheckBox::toggled, "OnClick", [this] {
        package_.chkWithoutExt->setEnabled(package_.chkFileNameAsColumn->isChecked());
    });
    RegisterEvent(package_.chkMoveFiles, &QCheckBox::toggled, "OnClick", [this] {
        package_.edtMoveToFolder->setEnabled(package_.chkMoveFiles->isChecked());
    });
}

std::string TFolderChoiceView::GetFolder() const {
    return package_.edtDataFolder->Text();
}

std::string TFolderChoiceView::GetFilter() const {
    return package_.cbbFilter->currentText().toStdString();
}

bool TFolderChoiceView::GetRecursive() const {
    return package_.chkRecursive->isChecked();
}

bool TFolderChoiceView::GetFileNameAsColumn() const {
    return package_.chkFileNameAsColumn->isChecked();
}

bool TFolderChoiceView::GetWithoutExt() const {
    return package_.chkWithoutExt->isChecked();
}

bool TFolderChoiceView::GetMoveFiles() const {
    return package_.chkMoveFiles->isChecked();
}

std::string TFolderChoiceView::GetMoveToFolder() const {
    return package_.edtMoveToFolder->Text();
}

void TFolderChoiceView::SetValues(const TFolderChoiceOptions& options) {
    TEventsDisabled disabled(*this);
    package_.edtDataFolder->SetText(options.Folder);
    package_.edtDataFolder->SetPlaceholder(options.Folder.empty() ? "Please select a data folder."
                                                                  : QString());
    QComboBox* filter = package_.cbbFilter;
    // A filter listed exactly (case included) is selected; any other filter is put in as edit
    // text, so a typed filter is kept.
    int index = filter->findText(Q(options.Filter), Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index >= 0)
        filter->setCurrentIndex(index);
    else
        filter->setEditText(Q(options.Filter));
    package_.chkRecursive->setChecked(options.Recursive);
    package_.chkFileNameAsColumn->setChecked(options.AddFileNameColumn);
    package_.chkWithoutExt->setChecked(options.FileNameWithoutExtension);
    // Dependent controls are enabled here directly, because with events disabled the toggled
    // handlers do not run.
    package_.chkWithoutExt->setEnabled(options.AddFileNameColumn);
    package_.chkMoveFiles->setChecked(options.MoveFiles);
    package_.edtMoveToFolder->SetText(options.MoveToFolder);
    package_.edtMoveToFolder->setEnabled(options.MoveFiles);
    // The shown values were replaced, so no earlier scan matches them any more.
    scanned_ = false;
}

void TFolderChoiceView::ShowFiles(int count, const std::string& firstFile) {
    package_.lblFileCount->setText("Files : " + QString::number(count));
    if (package_.lblFirstFile) {
        package_.lblFirstFile->setText("First File : " + Q(firstFile));
        package_.lblFirstFile->setToolTip(Q(firstFile));
    }
}

void TFolderChoiceView::ChoiceChanged() {
    // The scanner is emptied and the counts blanked, so old results are never shown for a new
    // choice.
    scanner_.Clear();
    scanned_ = false;
    package_.lblFileCount->setText("Files :");
    if (package_.lblFirstFile) {
        package_.lblFirstFile->setText("First File :");
        package_.lblFirstFile->setToolTip(QString());
    }
    package_.hintPreview->ShowHint(
        package_.btnPreview, "Click \"Preview\" button to see the chanage", kHintMilliseconds);
}

void TFolderChoiceView::Scan() {
    TWaitCursor wait;
    // The scanner reads folder, filter and recursion from the controls at the time of the call.
    scanner_.SetFolder(GetFolder());
    scanner_.SetFilter(GetFilter());
    scanner_.SetRecursive(GetRecursive());
    scanner_.Scan();
    scanned_ = true;
}

void TFolderChoiceView::Preview() {
    package_.hintPreview->HideHint();
    Scan();
    // An empty result shows a message and reports no change. scanned_ stays true, so IsValid does
    // not scan again but still fails on the zero count.
    if (scanner_.FileCount() == 0) {
        ShowMessageAt(package_.cbbFilter, "No " + GetFilter() + " file in this folder.");
        return;
    }
    ShowFiles(scanner_.FileCount(), scanner_.FirstFile());
    Changed(package_.btnPreview);
}

bool TFolderChoiceView::IsValid() {
    std::string folder = GetFolder();
    if (folder.empty()) {
        ShowMessageAt(package_.edtDataFolder, "Please select data folder.");
        return false;
    }
    // The Move To Folder is checked only when moving is on.
    if (GetMoveFiles()) {
        std::string target = GetMoveToFolder();
        std::error_code ec;
        if (target.empty()) {
            ShowMessageAt(package_.edtMoveToFolder, "Please select Move To Folder.");
            return false;
        }
        // With the error_code form, an error counts as not a directory.
        if (!std::filesystem::is_directory(target, ec)) {
            ShowMessageAt(package_.edtMoveToFolder,
                          "The Move To Folder \"" + target + "\" not exists.");
            return false;
        }
        if (SameFolder(target, folder)) {
            ShowMessageAt(package_.edtMoveToFolder,
                          "The Move To Folder can not same to Data Folder.");
            return false;
        }
    }
    // Scans only when no scan has happened since the last change, and shows the counts it found.
    if (!scanned_) {
        Scan();
        ShowFiles(scanner_.FileCount(), scanner_.FirstFile());
    }
    // Zero files fails with the focus on the data folder; no message is shown here.
    if (scanner_.FileCount() == 0) {
        package_.edtDataFolder->setFocus();
        return false;
    }
    return true;
}

std::unique_ptr<TDataConvertView> TFolderChoiceController::CreateView() {
    auto& package =
        CheckedCast<TFolderChoiceUIPackage>(UIPackage, "TUIPackage", "TFolderChoiceUIPackage");
    return std::make_unique<TFolderChoiceView>(package, Dialogs());
}

void TFolderChoiceController::SetOptions(TDataConvertModel* options) {
    choice_ =
        &CheckedCast<TFolderChoiceOptions>(options, "TDataConvertModel", "TFolderChoiceOptions");
    TDataConvertController::SetOptions(options);
}

void TFolderChoiceController::SaveOptions() {
    TFolderChoiceView* view = FolderView();
    choice_->Folder = view->GetFolder();
    choice_->Filter = view->GetFilter();
    choice_->Recursive = view->GetRecursive();
    choice_->AddFileNameColumn = view->GetFileNameAsColumn();
    choice_->FileNameWithoutExtension = view->GetWithoutExt();
    choice_->MoveFiles = view->GetMoveFiles();
    choice_->MoveToFolder = view->GetMoveToFolder();
    // The options scan after all values are stored, so the scan uses the saved folder, filter and
    // recursion.
    choice_->Scan();
}

void TFolderChoiceController::LoadOptions() {
    TFolderChoiceView* view = FolderView();
    TEventsDisabled disabled(*view);
    view->SetValues(*choice_);
    // The counts shown come from the options, not from the view's scanner.
    view->ShowFiles(choice_->FileCount(), choice_->FirstFile());
}

}  // namespace velmora
