/*
 * Builds and drives a conversion wizard made of separate dialogs: source pages, a destination
 * page, a summary page and the convert page. Build creates the pages in that order and connects
 * their signals, then creates the UI package, places its parts on the pages, creates the session
 * and the view configuration, and last gives every page the list of steps. One page is shown at a
 * time; "Back" shows the previous page in pages_, and closing any page closes all of them and
 * quits the local event loop RunFrom waits in. T1To1Wizard puts an optional URL page before one
 * source page; TNTo1Wizard uses a folder page and, for file sources, a first-file page.
 */
#include "ui/wizard/UConvertWizard.h"

#include "app/UAppContext.h"
#include "mysql/write/UDBObjectFactory.h"

#include <QPushButton>

#include "engine/session/UConvertSession.h"
#include "engine/session/UDestOptions.h"
#include "engine/session/UDestSetOptions.h"
#include "engine/session/USourceSetOptions.h"
#include "engine/values/UConvertError.h"
#include "log/ULog.h"
#include "rdf/sources/UFileSourceOptions.h"
#include "ui/parts/UDestSetController.h"
#include "ui/parts/UPartControllers.h"
#include "ui/parts/USourceSetController.h"
#include "ui/parts/UUIPackage.h"
#include "ui/widgets/UDialogs.h"
#include "ui/wizard/UConvertDlg.h"
#include "ui/wizard/UConvertSessionViewConfiguration.h"
#include "ui/wizard/UOpenUrlController.h"
#include "ui/wizard/UOpenUrlDlg.h"
#include "ui/wizard/USummaryDlg.h"
#include "ui/wizard/UWindowSessionObjectFactory.h"

namespace velmora {

namespace {

bool Contains(const std::string& text, const char* part) {
    return text.find(part) != std::string::npos;
}

// The page as a T, or the invalid cast error that stops the wizard's creation.
template <class T>
T* PageAs(TWizardDlg* page, const char* name) {
    // Example: a "Summary" dialog of another class throws "Invalid class typecast: <its class> is
    // not TSummaryDlg", and Build stops.
    if (auto* typed = dynamic_cast<T*>(page)) return typed;
    throw TConvertError(std::string("Invalid class typecast: ") + page->ClassName() + " is not " +
                        name);
}

}  // namespace

TConvertWizard::TConvertWizard(const TConvertTypeOptions& type,
                               TWindowSessionObjectFactory& factory)
    : type_(type), factory_(factory) {}

TConvertWizard::~TConvertWizard() {
    // The run must be over before the controllers and the session go.
    if (viewConfiguration_) {
        TSessionExecuteController& run = viewConfiguration_->ExecuteController();
        if (run.Running()) run.Stop();
        run.Wait();
    }
    // The controllers in the view configuration point into the session and package, so they go
    // first and the package last.
    viewConfiguration_.reset();
    session_.reset();
    uiPackage_.reset();
}

void TConvertWizard::Build() {
    CreateSourcePages();
    std::string destKind =
        Contains(type_.SourceType, "Set") && Contains(type_.DestType, "Set") ? "DestSet" : "Dest";
    destPage_ = AddPage(factory_.NewWizardDialog(type_.DestType, destKind));
    AfterDestPageCreated();
    summaryPage_ = PageAs<TSummaryDlg>(AddPage(factory_.NewWizardDialog(type_.DestType, "Summary")),
                                       "TSummaryDlg");
    convertPage_ = PageAs<TConvertDlg>(
        AddPage(factory_.NewWizardDialog(type_.SourceType, "Convert")), "TConvertDlg");

    // Each connection's context is the page itself, so it is dropped when the page is destroyed.
    QObject::connect(destPage_, &TWizardDlg::nextClicked, destPage_,
                     [this] { Guarded([this] { DestNext(); }); });
    // StartConversion reports its own failures, so it is not wrapped in Guarded.
    QObject::connect(summaryPage_, &TWizardDlg::nextClicked, summaryPage_,
                     [this] { StartConversion(); });
    QObject::connect(convertPage_, &TConvertDlg::stopClicked, convertPage_, [this] { Stop(); });
    QObject::connect(convertPage_, &TConvertDlg::resumeClicked, convertPage_, [this] {
        viewConfiguration_->ExecuteController().ResumeNext = true;
        StartConversion();
    });
    QObject::connect(convertPage_, &TConvertDlg::saveSessionClicked, convertPage_,
                     [this] { Guarded([this] { viewConfiguration_->SaveSession(); }); });
    QObject::connect(convertPage_, &TConvertDlg::viewClicked, convertPage_,
                     [this] { Guarded([this] { viewConfiguration_->ViewDestination(); }); });
    convertPage_->OnCloseQuery = [this] { return CheckSaveOnClose(); };

    // The pages must exist before PlaceParts, and the view configuration needs the session and a
    // package whose parts have found their controls.
    uiPackage_ = factory_.NewUIPackage(type_);
    AfterUIPackageCreated();
    PlaceParts();
    session_ = factory_.NewSessionFor(type_);
    AfterSessionCreated();
    viewConfiguration_ = factory_.NewViewConfiguration(*session_, *uiPackage_);
    viewConfiguration_->ExecuteController().OnRunEnded =
        [this](bool succeeded, const std::string& error) { RunEnded(succeeded, error); };

    // Page i in pages_ gets step index i, so each FillSteps must list its steps in the order the
    // pages were added.
    FillSteps();
    for (std::size_t i = 0; i < pages_.size(); ++i)
        pages_[i]->SetSteps(steps_, static_cast<int>(i));
}

TWizardDlg* TConvertWizard::AddPage(std::unique_ptr<TWizardDlg> page) {
    TWizardDlg* added = page.get();
    QObject::connect(added, &TWizardDlg::backClicked, added, [this, added] { GoBack(added); });
    QObject::connect(added, &TWizardDlg::closed, added, [this, added] { CloseAll(added); });
    pages_.push_back(std::move(page));
    return added;
}

TWizardDlg* TConvertWizard::CurrentPage() const {
    for (const auto& page : pages_)
        if (page->isVisible()) return page.get();
    return nullptr;
}

void TConvertWizard::ShowPage(TWizardDlg* page) {
    // The chosen page is shown and made modal before the others are hidden, so a wizard page stays
    // on screen throughout.
    page->setWindowModality(Qt::ApplicationModal);
    page->show();
    page->raise();
    page->activateWindow();
    for (const auto& other : pages_)
        if (other.get() != page) other->hide();
}

void TConvertWizard::RunFrom(TWizardDlg* page) {
    ShowPage(page);
    // exec blocks until CloseAll quits the loop; it is skipped when Modeless or after the wizard
    // has closed.
    if (!Modeless && !closed_) loop_.exec();
}

void TConvertWizard::Run() {
    RunFrom(pages_.front().get());
}

void TConvertWizard::OpenSessionFile(const std::string& fileName) {
    TLog::Global().Debug("Load session file: " + fileName);
    viewConfiguration_->LoadSessionFile(fileName);
    ShowLoadedSession();
}

void TConvertWizard::ShowSummary() {
    // Its server and user, when the window has a destination database.
    const TAppContext* context = factory_.AppContext();
    // The summary gets a connection only when the application context has a target database
    // factory; otherwise null.
    summaryPage_->Connection =
        context && context->TargetDBFactory ? &factory_.TargetDB().GetConnection() : nullptr;
    summaryPage_->ShowSummary(*session_);
}

void TConvertWizard::ShowLoadedSession() {
    ShowSummary();
    RunFrom(summaryPage_);
}

void TConvertWizard::Guarded(const std::function<void()>& work) {
    try {
        // A failing step shows its error and leaves the wizard on the current page.
        work();
    } catch (const std::exception& e) {
        factory_.Dialogs().ShowError(e.what());
    }
}

void TConvertWizard::DestNext() {
    // Both parts must validate before the field map is committed and the summary built.
    if (!viewConfiguration_->DestArea().Validate()) return;
    if (!viewConfiguration_->FieldMap().Validate()) return;
    viewConfiguration_->FieldMap().Commit();
    ShowSummary();
    ShowPage(summaryPage_);
}

void TConvertWizard::PlacePagesAfterSource() {
    uiPackage_->DestArea->FindControls(destPage_);
    uiPackage_->FieldMap->FindControls(destPage_);
    uiPackage_->RowsSelect->FindControls(summaryPage_);
    uiPackage_->Misc->FindControls(summaryPage_);
    uiPackage_->Preview->FindControls(summaryPage_);
    uiPackage_->Execute->FindControls(convertPage_);
}

void TConvertWizard::StartConversion() {
    // The convert page is shown before any work, so even a failure to start is reported on it.
    ShowPage(convertPage_);
    bool started = false;
    std::string error;
    try {
        viewConfiguration_->SaveAllOptions();
        convertPage_->BeginRun();
        started = viewConfiguration_->Execute();
    } catch (const std::exception& e) {
        error = e.what();
    }
    // Example: Execute returns false (a run already going, or no connection) with empty error, or
    // an exception sets it; RunEnded then re-enables the buttons with "Resume" on.
    if (!started) RunEnded(false, error);
}

void TConvertWizard::RunEnded(bool succeeded, const std::string& error) {
    // "Resume" is on for any failed run, and for a successful one only when Resumable still finds
    // work, such as an item that failed.
    convertPage_->EndRun(!succeeded || viewConfiguration_->ExecuteController().Resumable());
    viewConfiguration_->ItemMap().AfterRun();
    if (!error.empty()) factory_.Dialogs().ShowError(error);
}

void TConvertWizard::Stop() {
    // NoteStopped enables "Close" while the run still finishes its row.
    viewConfiguration_->Stop();
    convertPage_->NoteStopped();
}

bool TConvertWizard::CheckSaveOnClose() {
    // "Close" is open again as soon as "Stop" was pressed; the run then ends
    // at its next row, and the session is left to it until it has.
    TSessionExecuteController& run = viewConfiguration_->ExecuteController();
    // Stopping and waiting keeps the agent's SaveAll from writing models the run still uses.
    if (run.Running()) {
        run.Stop();
        run.Wait();
    }
    return viewConfiguration_->CheckSaveOnClose();
}

void TConvertWizard::GoBack(TWizardDlg* page) {
    // The first page has no previous one, so "Back" there does nothing.
    for (std::size_t i = 1; i < pages_.size(); ++i)
        if (pages_[i].get() == page) ShowPage(pages_[i - 1].get());
}

void TConvertWizard::CloseAll(TWizardDlg* page) {
    // Closing the other pages emits their closed signals, which call here again; closing_ makes
    // those calls return at once.
    if (closing_) return;
    closing_ = true;
    for (const auto& other : pages_)
        if (other.get() != page) other->close();
    closing_ = false;
    // closed_ keeps a later RunFrom from entering the loop again.
    closed_ = true;
    loop_.quit();
}

// --- one file into one table ---

T1To1Wizard::T1To1Wizard(const TConvertTypeOptions& type, TWindowSessionObjectFactory& factory)
    : TConvertWizard(type, factory) {
    // Build runs in this constructor so the virtual hooks it calls dispatch to this class, which
    // they would not from the base constructor.
    Build();
}

void T1To1Wizard::CreateSourcePages() {
    // With a URL the URL page comes first without "Back", and the source page's "Back" leads to
    // it.
    if (IsUrl()) {
        auto url = std::make_unique<TOpenUrlDlg>(factory_.Dialogs(), type_.SourceType);
        urlPage_ = url.get();
        AddPage(std::move(url));
        urlPage_->HideBack();
        QObject::connect(urlPage_, &TWizardDlg::nextClicked, urlPage_,
                         [this] { Guarded([this] { UrlNext(); }); });
        // readyToAdvance carries on once a download started by "Next" has finished.
        QObject::connect(&urlPage_->Controller(), &TOpenUrlController::readyToAdvance, urlPage_,
                         [this] { Guarded([this] { AfterDownload(); }); });
    }
    sourcePage_ = AddPage(factory_.NewWizardDialog(type_.SourceType, "Source"));
    if (!IsUrl()) sourcePage_->HideBack();
    QObject::connect(sourcePage_, &TWizardDlg::nextClicked, sourcePage_,
                     [this] { Guarded([this] { SourceNext(); }); });
}

void T1To1Wizard::FillSteps() {
    if (IsUrl()) steps_.emplace_back("Url", "Open Url");
    steps_.emplace_back("Source", IsUrl() ? "Config Source" : "Open Source");
    steps_.emplace_back("Target", "Set Target");
    steps_.emplace_back("Summary", "Summary");
    steps_.emplace_back("Convert", "Convert Data");
}

void T1To1Wizard::PlaceParts() {
    TConvertUIPackage& package = UIPackage();
    package.SourceArea->FindControls(sourcePage_);
    PlacePagesAfterSource();
}

void T1To1Wizard::UrlNext() {
    // A download that "Next" had to start first goes on in AfterDownload.
    if (urlPage_->Controller().CheckNext()) AfterDownload();
}

void T1To1Wizard::AfterDownload() {
    // The downloaded file becomes the source file, and the URL is kept in the "Url" parameter of
    // file source options so a saved session holds it.
    ShowPage(sourcePage_);
    ViewConfiguration().SourceArea().SetFileName(urlPage_->Controller().SaveToFileName());
    if (auto* source = dynamic_cast<TFileSourceOptions*>(
            Session().SourceSetOptions->GetCurrentSourceOptions()))
        source->SetParameter("Url", urlPage_->Controller().Url());
}

void T1To1Wizard::SourceNext() {
    if (ViewConfiguration().SourceArea().Validate()) ShowPage(DestPage());
}

void T1To1Wizard::ShowLoadedSession() {
    // A loaded URL session refills the URL page from its "Url" and "DataFile" parameters and
    // starts there instead of at the summary.
    if (!IsUrl()) {
        TConvertWizard::ShowLoadedSession();
        return;
    }
    if (auto* source = dynamic_cast<TFileSourceOptions*>(
            Session().SourceSetOptions->GetCurrentSourceOptions())) {
        urlPage_->Controller().SetUrl(source->GetParameter("Url"));
        urlPage_->Controller().SetSaveToFileName(source->GetParameter("DataFile"));
    }
    RunFrom(urlPage_);
}

// --- the files of a folder into one table ---

TNTo1Wizard::TNTo1Wizard(const TConvertTypeOptions& type, TWindowSessionObjectFactory& factory)
    : TConvertWizard(type, factory) {
    Build();
}

void TNTo1Wizard::CreateSourcePages() {
    folderPage_ = AddPage(factory_.NewWizardDialog(type_.SourceType, "SourceSet"));
    folderPage_->HideBack();
    QObject::connect(folderPage_, &TWizardDlg::nextClicked, folderPage_,
                     [this] { Guarded([this] { FolderNext(); }); });
    // The first-file page exists only when the set's base type is a file source.
    if (TConvertSessionObjectFactory::IsFileSourceType(
            TConvertTypeOptions::BaseTypeOfSet(type_.SourceType))) {
        firstFilePage_ = AddPage(factory_.NewWizardDialog(type_.SourceType, "SourceFirst"));
        QObject::connect(firstFilePage_, &TWizardDlg::nextClicked, firstFilePage_,
                         [this] { Guarded([this] { FirstFileNext(); }); });
    }
}

void TNTo1Wizard::FillSteps() {
    steps_.emplace_back("Open Source", "Open Source Set");
    if (HasFirstFilePage()) steps_.emplace_back("Source Config", "Config Source");
    steps_.emplace_back("Target", "Set Target");
    steps_.emplace_back("Summary", "Summary");
    steps_.emplace_back("Convert", "Convert Data");
}

void TNTo1Wizard::PlaceParts() {
    TConvertUIPackage& package = UIPackage();
    auto& sources = CheckedCast<TNItemSourceSetUIPackage>(package.SourceArea.get(), "TUIPackage",
                                                          "TNItemSourceSetUIPackage");
    sources.Choice->FindControls(folderPage_);
    if (sources.Source && firstFilePage_) sources.Source->FindControls(firstFilePage_);
    PlacePagesAfterSource();
}

void TNTo1Wizard::AfterSessionCreated() {
    // Marks the destination as receiving many items into one.
    Session().DestSetOptions->GetCurrentDestOptions()->IsNTo1 = true;
}

void TNTo1Wizard::FolderNext() {
    auto& sources = CheckedCast<TNItemSourceSetController>(
        &ViewConfiguration().SourceArea(), "TSourceSetController", "TNItemSourceSetController");
    // The folder choice is committed before validation so it is checked; SelectItem(0) then makes
    // the first file the current source for the first-file page and field map.
    sources.CommitChoice();
    if (!sources.Validate()) return;
    Session().SourceSetOptions->SelectItem(0);
    sources.Commit();
    ShowPage(firstFilePage_ ? firstFilePage_ : DestPage());
}

void TNTo1Wizard::FirstFileNext() {
    if (ViewConfiguration().SourceArea().Validate()) ShowPage(DestPage());
}

std::unique_ptr<TConvertWizard> NewConvertWizard(const TConvertTypeOptions& type,
                                                 TWindowSessionObjectFactory& factory) {
    // Any other set kind gets the one-to-one wizard.
    if (type.GetSetKind() == TConvertSetKind::NToOne)
        return std::make_unique<TNTo1Wizard>(type, factory);
    return std::make_unique<T1To1Wizard>(type, factory);
}

}  // namespace velmora
