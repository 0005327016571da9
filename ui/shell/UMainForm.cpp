/*
 * Implements the main window. It builds the object tree, the tab pager and the toolbar. It routes
 * menu, toolbar and drop commands to the SQL windows, the dialogs and the wizard hooks in Wizards.
 * Connection state comes from the TDBFacade. UpdateState enables or disables the commands from it
 * after each logon or logoff, and the pager's countChanged drives the Window menu. The form
 * installs callbacks into the factory's logon, which outlives it, and removes them in its
 * destructor. Layout is read from the user store at construction and written back on close.
 */
#include "ui/shell/UMainForm.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMdiArea>
#include <QMenu>
#include <QMimeData>
#include <QSplitter>
#include <QStyle>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <filesystem>
#include <set>
#include <stdexcept>

#include "app/UAppSettings.h"
#include "app/UUserStore.h"
#include "automation/UBatchFileCreator.h"
#include "mysql/connect/UDBLogon.h"
#include "mysql/create_table/UTableCreator.h"
#include "mysql/read/UDBDictionary.h"
#include "mysql/write/UDBFacade.h"
#include "mysql/write/UDBObjectFactory.h"
#include "text/UFileUtil.h"
#include "text/UStringUtil.h"
#include "ui/database/UDBInfoDlg.h"
#include "ui/database/UDBObjectView.h"
#include "ui/database/UMysqlLogonForm.h"
#include "ui/database/USqlForm.h"
#include "ui/shell/UAboutDlg.h"
#include "ui/shell/ULogonBatchFileCreateDlg.h"
#include "ui/shell/UMDIPager.h"
#include "ui/shell/UStartTaskDlg.h"
#include "ui/shell/UTaskSchedulerDlg.h"
#include "ui/widgets/UDialogs.h"
#include "ui/widgets/UHelp.h"
#include "ui/widgets/UTextViewerForm.h"
#include "ui/wizard/ULoadOptionDlg.h"
#include "ui/wizard/USelectSourceFileTypeDlg.h"
#include "ui_UMainForm.h"

namespace velmora {

TMainForm::TMainForm(TDBObjectFactory& factory, TDialogs& dialogs, QWidget* parent)
    : QMainWindow(parent),
      ui_(std::make_unique<Ui::MainForm>()),
      factory_(factory),
      dialogs_(dialogs),
      facade_(std::make_unique<TDBFacade>(factory)) {
    ui_->setupUi(this);
    setWindowTitle(kCaption);
    ui_->actAbout->setText("About Velmora");
    // The tree sits in the left panel. Its table-data request opens a running SQL window through
    // ShowTableData.
    objectView_ = new TDBObjectView(dialogs_, ui_->pnlLeft);
    objectView_->setObjectName("DBObjectView");
    ui_->layLeft->addWidget(objectView_);
    objectView_->SetFactory(&factory_);
    objectView_->ShowTableData = [this](const std::string& schema, const std::string& object) {
        ShowTableData(schema, object);
    };
    // The import commands follow the tree's own items in its pop-up.
    objectView_->PopupMenu()->addAction(ui_->actImport1To1);
    objectView_->PopupMenu()->addAction(ui_->actImportNTo1);
    ui_->splMain->setStretchFactor(1, 1);
    ui_->splMain->setSizes({240, 760});
    ui_->mdiForms->setActivationOrder(QMdiArea::CreationOrder);
    ui_->tabForms->setDocumentMode(true);
    ui_->tabForms->setExpanding(false);
    // The pager must exist before ConnectCommands and UpdateState, which both use pager_.
    pager_ = new TMDIPager(*ui_->tabForms, *ui_->mdiForms, this);
    connect(pager_, &TMDIPager::countChanged, this, [this] { UpdateWindowCommands(); });
    facade_->LogonByDialog = [](TDBLogon& logon) { return logon.LogonByDialog(); };
    // This callback captures this, so the destructor clears it before the form goes.
    factory_.GetLogon().ShowError = [this](const std::string& message) {
        dialogs_.ShowError(message);
    };
    // The logon keeps the dialog it made past this window (the runner frees
    // it before the application object goes).
    factory_.GetLogon().MakeDialog = [] { return std::make_unique<TMysqlLogonForm>(); };
    // Replaceable, so help and exception-log opening can be routed elsewhere.
    OpenUrl = [](const std::string& url) {
        return QDesktopServices::openUrl(QUrl(QString::fromStdString(url)));
    };
    SetIcons();
    BuildToolBar();
    ConnectCommands();
    UpdateState();
    setWindowTitle(kCaption);
    // Runs after the splitter sizes above, so a saved layout overrides them. On the first run the
    // defaults stay.
    RestoreLayout();
    // Lets dragEnterEvent and dropEvent receive files.
    setAcceptDrops(true);
}

namespace {

// The store section that holds the main window's geometry and splitter state.
const std::string kWindowKey = std::string(TUserStore::kRootKey) + "\\Window";

}  // namespace

void TMainForm::RestoreLayout() {
    TUserStore store = TUserStore::Default();
    QByteArray geometry = QByteArray::fromBase64(
        QByteArray::fromStdString(store.ReadString(kWindowKey, "MainGeometry", "")));
    if (!geometry.isEmpty()) restoreGeometry(geometry);
    QByteArray split = QByteArray::fromBase64(
        QByteArray::fromStdString(store.ReadString(kWindowKey, "MainSplitter", "")));
    if (!split.isEmpty()) ui_->splMain->restoreState(split);
}

void TMainForm::SaveLayout() const {
    TUserStore store = TUserStore::Default();
    store.WriteString(kWindowKey, "MainGeometry", saveGeometry().toBase64().toStdString());
    store.WriteString(kWindowKey, "MainSplitter",
                      ui_->splMain->saveState().toBase64().toStdString());
}

TMainForm::~TMainForm() {
    // The logon belongs to the factory and outlives this window. Its hooks must no longer reach
    // into the freed form.
    factory_.GetLogon().ShowError = nullptr;
    factory_.GetLogon().MakeDialog = nullptr;
}

void TMainForm::SetIcons() {
    // The desktop theme's icons where it has them, Qt's own otherwise.
    struct Icon {
        QAction* action;
        const char* theme;
        QStyle::StandardPixmap fallback;
    };
    const Icon icons[] = {
        {ui_->actLogon, "network-connect", QStyle::SP_DialogYesButton},
        {ui_->actLogoff, "network-disconnect", QStyle::SP_DialogNoButton},
        {ui_->actImport1To1, "document-import", QStyle::SP_ArrowRight},
        {ui_->actImportNTo1, "folder-open", QStyle::SP_DirOpenIcon},
        {ui_->actSqlQuery, "document-new", QStyle::SP_FileIcon},
        {ui_->actOpenSqlFile, "document-open", QStyle::SP_DialogOpenButton},
        {ui_->actOpen1To1Session, "document-open", QStyle::SP_DialogOpenButton},
        {ui_->actOpenNTo1Session, "document-open-folder", QStyle::SP_DirOpenIcon},
        {ui_->actCreateBatchFile, "text-x-script", QStyle::SP_FileDialogDetailedView},
        {ui_->actExit, "application-exit", QStyle::SP_DialogCloseButton},
        {ui_->actDBInfo, "dialog-information", QStyle::SP_MessageBoxInformation},
        {ui_->actScheduledTasks, "appointment-new", QStyle::SP_FileDialogListView},
        {ui_->actSettings, "preferences-system", QStyle::SP_FileDialogDetailedView},
        {ui_->actContent, "help-contents", QStyle::SP_DialogHelpButton},
        {ui_->actSelectTask, "go-home", QStyle::SP_DesktopIcon},
        {ui_->actAbout, "help-about", QStyle::SP_MessageBoxQuestion},
    };
    // A theme name the desktop lacks falls back to the style's standard pixmap.
    for (const Icon& icon : icons)
        icon.action->setIcon(QIcon::fromTheme(icon.theme, style()->standardIcon(icon.fallback)));
}

void TMainForm::BuildToolBar() {
    // Each drop-down button runs its first action when clicked and offers both actions from its
    // arrow.
    auto dropDown = [this](const char* name, QAction* first, QAction* second) {
        auto* button = new QToolButton(ui_->tbMain);
        button->setObjectName(name);
        auto* menu = new QMenu(button);
        menu->addAction(first);
        menu->addAction(second);
        button->setMenu(menu);
        button->setDefaultAction(first);
        button->setPopupMode(QToolButton::MenuButtonPopup);
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        ui_->tbMain->addWidget(button);
    };
    ui_->tbMain->addAction(ui_->actLogon);
    ui_->tbMain->addAction(ui_->actLogoff);
    ui_->tbMain->addSeparator();
    dropDown("tbImport", ui_->actImport1To1, ui_->actImportNTo1);
    dropDown("tbSession", ui_->actOpen1To1Session, ui_->actOpenNTo1Session);
    ui_->tbMain->addAction(ui_->actSqlQuery);
    ui_->tbMain->addSeparator();
    ui_->tbMain->addAction(ui_->actSelectTask);
}

void TMainForm::ConnectCommands() {
    // The helper only takes members returning void. SqlQuery and OpenSqlFile return the new form,
    // so they are connected through lambdas instead.
    auto on = [this](QAction* action, void (TMainForm::*command)()) {
        connect(action, &QAction::triggered, this, [this, command] { (this->*command)(); });
    };
    on(ui_->actLogon, &TMainForm::Logon);
    on(ui_->actLogoff, &TMainForm::Logoff);
    on(ui_->actImport1To1, &TMainForm::Import1To1);
    on(ui_->actImportNTo1, &TMainForm::ImportNTo1);
    connect(ui_->actSqlQuery, &QAction::triggered, this, [this] { SqlQuery(); });
    connect(ui_->actOpenSqlFile, &QAction::triggered, this, [this] { OpenSqlFile(); });
    on(ui_->actOpen1To1Session, &TMainForm::Open1To1Session);
    on(ui_->actOpenNTo1Session, &TMainForm::OpenNTo1Session);
    on(ui_->actCreateBatchFile, &TMainForm::CreateBatchFile);
    // Exit goes through close(), so closeEvent's cleanup and layout saving still run.
    connect(ui_->actExit, &QAction::triggered, this, &QWidget::close);
    on(ui_->actDBInfo, &TMainForm::DatabaseInformation);
    on(ui_->actScheduledTasks, &TMainForm::ScheduledTasks);
    on(ui_->actSettings, &TMainForm::Settings);
    on(ui_->actContent, &TMainForm::Content);
    on(ui_->actShowLog, &TMainForm::ShowLog);
    on(ui_->actOpenExceptionFile, &TMainForm::OpenExceptionFile);
    on(ui_->actSelectTask, &TMainForm::SelectTask);
    on(ui_->actAbout, &TMainForm::About);
    connect(ui_->actArrange, &QAction::triggered, pager_, &TMDIPager::Arrange);
    connect(ui_->actCascade, &QAction::triggered, pager_, &TMDIPager::Cascade);
    connect(ui_->actCloseAll, &QAction::triggered, pager_, &TMDIPager::CloseAll);
    connect(ui_->actMinimizeAll, &QAction::triggered, pager_, &TMDIPager::MinimizeAll);
    connect(ui_->actTileHorizontally, &QAction::triggered, pager_, &TMDIPager::TileHorizontally);
    connect(ui_->actTileVertically, &QAction::triggered, pager_, &TMDIPager::TileVertically);
}

bool TMainForm::IsConnected() const {
    return facade_->IsConnected();
}

void TMainForm::UpdateState() {
    const bool connected = IsConnected();
    // Logon is enabled only while disconnected; every command in the list below is enabled only
    // while connected.
    ui_->actLogon->setEnabled(!connected);
    for (QAction* action : {ui_->actLogoff, ui_->actImport1To1, ui_->actImportNTo1,
                            ui_->actSqlQuery, ui_->actOpenSqlFile, ui_->actOpen1To1Session,
                            ui_->actOpenNTo1Session, ui_->actCreateBatchFile, ui_->actSelectTask})
        action->setEnabled(connected);
    setWindowTitle(connected ? kCaption : kNotLoggedOn);
    UpdateWindowCommands();
}

void TMainForm::UpdateWindowCommands() {
    // Called from UpdateState and from every countChanged, so the Window menu follows the tab
    // count.
    const bool children = pager_->Count() > 0;
    for (QAction* action : {ui_->actArrange, ui_->actCascade, ui_->actCloseAll, ui_->actMinimizeAll,
                            ui_->actTileHorizontally, ui_->actTileVertically})
        action->setEnabled(children);
}

void TMainForm::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // showEvent runs on every show, including after minimising; startedUp_ makes the start-up run
    // only once.
    if (startedUp_) return;
    startedUp_ = true;
    // After the window is on the screen, so that the logon dialog has it as
    // its parent in view.
    QTimer::singleShot(0, this, [this] { StartUp(); });
}

void TMainForm::StartUp() {
    // A failed logon leaves the form disconnected, and the task chooser is then skipped.
    if (!IsConnected()) Logon();
    if (IsConnected() && !TAppSettings::NotShowLaunch) SelectTask();
}

void TMainForm::closeEvent(QCloseEvent* event) {
    // The SQL windows end their runs before the connection they copied goes.
    pager_->CloseAll();
    // The next run opens where and as large as this one closed.
    SaveLayout();
    // The close is always accepted. SQL windows that refuse to close stay open until the form
    // itself goes.
    event->accept();
}

void TMainForm::Logon() {
    try {
        // A failed connection is reported, and ShowConnection still runs, so the tree and commands
        // match the real state.
        facade_->Connect();
    } catch (const std::exception& e) {
        dialogs_.ShowError(e.what());
    }
    ShowConnection();
}

void TMainForm::ShowConnection() {
    if (IsConnected())
        objectView_->Build();
    else
        objectView_->Clear();
    UpdateState();
}

void TMainForm::Logoff() {
    // When Disconnect returns false, the tree, the windows and the commands are left as they are.
    if (!facade_->Disconnect()) return;
    objectView_->Clear();
    pager_->CloseAll();
    UpdateState();
}

void TMainForm::RunWizard(const std::string& kind, const std::string& storeType) {
    // A missing hook is reported instead of being called. A run that goes ahead refreshes the
    // tree, since a wizard may have created objects.
    if (!Wizards.RunNew) return dialogs_.ShowError(TWizardEntry::kMissing);
    Wizards.RunNew(kind, storeType);
    objectView_->Refresh();
}

namespace {

const char* const kDropOneKind =
    "Drop one file, a folder, or every file of one extension in a folder: a run over several "
    "files reads a whole folder (or its files of one extension).";

}  // namespace

void TMainForm::dragEnterEvent(QDragEnterEvent* event) {
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile()) return event->acceptProposedAction();
}

void TMainForm::dropEvent(QDropEvent* event) {
    std::vector<std::string> paths;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile()) paths.push_back(url.toLocalFile().toStdString());
    if (paths.empty()) return;
    event->acceptProposedAction();
    // After the drop has ended: a wizard is modal.
    QTimer::singleShot(0, this, [this, paths] { OpenDropped(paths); });
}

void TMainForm::OpenDropped(const std::vector<std::string>& paths) {
    namespace fs = std::filesystem;
    std::error_code error;
    if (paths.size() == 1) {
        const std::string& path = paths.front();
        // Session files are recognised case-insensitively, so ".RIF" also opens a one-to-one
        // session.
        std::string ext = LowerText(fs::path(path).extension().string());
        if (ext == ".rif" || ext == ".rin")
            return RunSession(ext == ".rin" ? TWizardEntry::kNToOne : TWizardEntry::kOneToOne,
                              path);
        if (!Wizards.RunOnSource) return dialogs_.ShowError(TWizardEntry::kMissing);
        // A single folder runs the folder wizard over every file in it; any other single file runs
        // the one-file wizard.
        if (fs::is_directory(path, error))
            Wizards.RunOnSource(TWizardEntry::kNToOne, path, "*.*");
        else
            Wizards.RunOnSource(TWizardEntry::kOneToOne, path, "");
        objectView_->Refresh();
        return;
    }
    // Several files: the folder wizard reads every file of a folder with one
    // extension, so they must be exactly those.
    std::string folder = fs::path(paths.front()).parent_path().string();
    std::string ext = fs::path(paths.front()).extension().string();
    std::set<std::string> dropped;
    for (const std::string& path : paths) {
        // All dropped paths must share the first one's folder and extension, and none may be a
        // folder.
        if (fs::path(path).parent_path().string() != folder ||
            fs::path(path).extension().string() != ext || fs::is_directory(path, error))
            return dialogs_.ShowMessage(kDropOneKind);
        dropped.insert(fs::path(path).filename().string());
    }
    std::set<std::string> ofThatKind;
    // Example: for a folder holding a.csv, b.csv and c.txt, dropping a.csv and b.csv runs "*.csv".
    // Dropping only a.csv and c.txt, or a.csv alone with b.csv left behind, shows kDropOneKind. If
    // the folder cannot be read, the list stays empty and also mismatches.
    for (const auto& entry : fs::directory_iterator(folder, error))
        if (entry.is_regular_file(error) && entry.path().extension().string() == ext)
            ofThatKind.insert(entry.path().filename().string());
    // Files without an extension are rejected: an empty ext would match every extensionless file.
    if (ext.empty() || dropped != ofThatKind) return dialogs_.ShowMessage(kDropOneKind);
    if (!Wizards.RunOnSource) return dialogs_.ShowError(TWizardEntry::kMissing);
    Wizards.RunOnSource(TWizardEntry::kNToOne, folder, "*" + ext);
    objectView_->Refresh();
}

void TMainForm::Import1To1() {
    // The one-file wizard first asks for the source type; Cancel runs nothing.
    TSelectSourceFileTypeDlg dialog(this);
    if (dialog.exec() != QDialog::Accepted) return;
    RunWizard(TWizardEntry::kOneToOne, dialog.SourceType());
}

void TMainForm::ImportNTo1() {
    RunWizard(TWizardEntry::kNToOne, "");
}

TSqlForm* TMainForm::OpenSqlWindow(const std::string& title, const std::string& text, bool run) {
    TSqlForm* form = nullptr;
    try {
        // The form works on the factory's connection; the pager's sub-window takes ownership of it
        // in Open.
        form = new TSqlForm(factory_.GetConnection(), dialogs_);
        form->SetSql(text);
        pager_->Open(form, title);
        // A window in the tab strip is mostly for reading results: a third
        // of it for the statement, the rest for the rows and messages.
        if (auto* split = form->findChild<QSplitter*>("splSql")) split->setSizes({1000, 2000});
    } catch (const std::exception& e) {
        delete form;
        dialogs_.ShowError(std::string("The window could not be created: ") + e.what() +
                           "\nPlease report this message to the Velmora developers.");
        return nullptr;
    }
    // Runs only after the window is shown, so results appear in an open tab.
    if (run) form->Run();
    return form;
}

TSqlForm* TMainForm::SqlQuery() {
    return OpenSqlWindow(" Query", "", false);
}

TSqlForm* TMainForm::OpenSqlFile() {
    auto file = dialogs_.OpenFileName("Open Sql File", kSqlFilter, "");
    if (!file || file->empty()) return nullptr;
    TSqlForm* form =
        OpenSqlWindow(" " + std::filesystem::path(*file).filename().string(), "", false);
    // Open appended the new window last, so a failed load closes that same tab.
    if (form && !form->LoadSqlFile(*file)) pager_->CloseTab(pager_->Count() - 1);
    return form;
}

TSqlForm* TMainForm::ShowTableData(const std::string& schema, const std::string& object) {
    // The dictionary builds the select-all statement. It becomes both the title and the text, and
    // it runs at once.
    const std::string sql = factory_.GetDictionary().GetSelectAllSql(schema, object);
    return OpenSqlWindow(" " + sql, sql, true);
}

void TMainForm::RunSession(const std::string& kind, const std::string& file) {
    if (!Wizards.RunSession) return dialogs_.ShowError(TWizardEntry::kMissing);
    Wizards.RunSession(kind, file);
    objectView_->Refresh();
}

void TMainForm::OpenSession(const std::string& kind) {
    auto file = dialogs_.OpenFileName("Open Session", SessionKindFiles(kind).Filter, "");
    // Cancel, or an empty name, opens nothing.
    if (file && !file->empty()) RunSession(kind, *file);
}

void TMainForm::Open1To1Session() {
    OpenSession(TWizardEntry::kOneToOne);
}

void TMainForm::OpenNTo1Session() {
    OpenSession(TWizardEntry::kNToOne);
}

void TMainForm::CreateBatchFile() {
    TLogonBatchFileCreator creator;
    // Only the target logon is filled in here; the file names start empty in the dialog.
    creator.TargetLogonOption = &factory_.GetLogon().LogonOption();
    ShowBatchDialog(creator, dialogs_, this);
}

void TMainForm::DatabaseInformation() {
    std::string target;
    if (IsConnected())
        target = "DB Type: " + factory_.KindWord() + "\r\nVersion: " + factory_.ServerVersion();
    TDBInfoDlg dialog("", target, this);
    dialog.exec();
}

void TMainForm::ScheduledTasks() {
    TTaskSchedulerDlg dialog(dialogs_, this);
    dialog.exec();
}

void TMainForm::Settings() {
    // The table creator for the current database type supplies the default type choices the
    // options dialog starts from.
    std::unique_ptr<TTableCreator> creator = CreateTableCreator(factory_.GetDBType());
    TLoadOptionDlg dialog(creator->DefaultTypeChoices, this);
    dialog.exec();
}

void TMainForm::Content() {
    const std::string url = HelpPageUrl("contents.html");
    // An empty URL means no manual page was found; a URL that cannot be opened gets the same
    // message.
    if (url.empty() || !OpenUrl(url)) dialogs_.ShowMessage("The manual is not installed.");
}

void TMainForm::ShowLog() {
    TLogViewerForm viewer(this);
    viewer.exec();
}

void TMainForm::OpenExceptionFile() {
    const std::string file = ExceptionLogPath("Velmora");
    if (!std::filesystem::exists(file)) {
        dialogs_.ShowMessage("No error has been logged yet: " + file + " does not exist.");
        return;
    }
    // The log is opened as a file URL through the same hook the manual uses.
    OpenUrl(QUrl::fromLocalFile(QString::fromStdString(file)).toString().toStdString());
}

void TMainForm::SelectTask() {
    TStartTaskDlg dialog(dialogs_, this);
    dialog.exec();
    // Choice is read after the dialog closes. None, meaning nothing was chosen, does nothing.
    switch (dialog.Choice()) {
        case TStartTaskDlg::TChoice::Wizard:
            // A one-to-one choice goes through Import1To1, so the source-type question still comes
            // first.
            if (dialog.Kind() == TWizardEntry::kOneToOne)
                Import1To1();
            else
                ImportNTo1();
            break;
        case TStartTaskDlg::TChoice::Session:
            RunSession(dialog.Kind(), dialog.SessionFile());
            break;
        case TStartTaskDlg::TChoice::None:
            break;
    }
}

void TMainForm::About() {
    TAboutDlg dialog(this);
    dialog.exec();
}

}  // namespace velmora
