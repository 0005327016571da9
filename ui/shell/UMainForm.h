#pragma once
// The main window of window mode: menus "File", "Database", "Tools",
// "Options", "Window" and "Help" with a tool bar, the database tree at the
// left and the tab strip of SQL windows at the right.
//
// The window works on one database object factory (its logon, connection,
// dictionary and script runner), which it does not own. Commands that need a
// connection are enabled only while connected, "Logon" only while not, the
// Window commands only while a child window is open. When first shown, the
// window runs "Logon" when not connected, then, when connected, the launch
// dialog unless the user asked not to see it ("NotShowLaunch").
//
// The conversion wizards are reached through Wizards, which the window only
// calls (see UWizardEntry.h).

#include <QMainWindow>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/wizard/UWizardEntry.h"

namespace Ui {
class MainForm;
}

namespace velmora {

class TDBFacade;
class TDBObjectFactory;
class TDBObjectView;
class TDialogs;
class TMDIPager;
class TSqlForm;

class TMainForm : public QMainWindow {
    Q_OBJECT

public:
    static constexpr const char* kCaption = "Velmora";
    static constexpr const char* kNotLoggedOn = "Velmora -- Not Logged On";
    static constexpr const char* kSqlFilter = "Sql File (*.sql)|*.sql";

    // factory and dialogs: not owned; both must outlive the window.
    TMainForm(TDBObjectFactory& factory, TDialogs& dialogs, QWidget* parent = nullptr);
    ~TMainForm() override;

    // The commands, as the menus and the tool bar run them.
    void Logon();
    void Logoff();
    void Import1To1();
    void ImportNTo1();
    TSqlForm* SqlQuery();
    TSqlForm* OpenSqlFile();
    void Open1To1Session();
    void OpenNTo1Session();
    void CreateBatchFile();
    void DatabaseInformation();
    void ScheduledTasks();
    void Settings();
    void Content();
    void ShowLog();
    void OpenExceptionFile();
    void SelectTask();
    void About();

    // An SQL window titled title with text in its editor, run when run is
    // set; null (after an error box) when it could not be made.
    TSqlForm* OpenSqlWindow(const std::string& title, const std::string& text, bool run);
    // "View Table Data": the select-all statement of an object, run.
    TSqlForm* ShowTableData(const std::string& schema, const std::string& object);

    bool IsConnected() const;
    // Takes the connection's state as it is now (after a logon made by the
    // Logon command, or elsewhere): tree, commands and caption.
    void ShowConnection();
    TDBObjectView& ObjectView() const { return *objectView_; }
    TMDIPager& Pager() const { return *pager_; }
    Ui::MainForm& Form() const { return *ui_; }

    // The wizards' entry (empty hooks: the command says the wizard is missing).
    TWizardEntry Wizards;
    // Opens a URL or file with the desktop (the manual, exception.log);
    // QDesktopServices unless replaced. False when nothing was opened.
    std::function<bool(const std::string& url)> OpenUrl;

    // Files dropped on the window: an RDF file starts the one-file wizard
    // with it, a folder (or all its files of one extension) the folder
    // wizard, a session file opens that session.
    void OpenDropped(const std::vector<std::string>& paths);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // The window's place, size and splitter as the last run left them.
    void RestoreLayout();
    void SaveLayout() const;
    void SetIcons();
    void BuildToolBar();
    void ConnectCommands();
    // Enables the commands and sets the caption for the connection's state.
    void UpdateState();
    void UpdateWindowCommands();
    void StartUp();
    void RunWizard(const std::string& kind, const std::string& storeType);
    void OpenSession(const std::string& kind);
    void RunSession(const std::string& kind, const std::string& file);

    std::unique_ptr<Ui::MainForm> ui_;
    TDBObjectFactory& factory_;
    TDialogs& dialogs_;
    std::unique_ptr<TDBFacade> facade_;
    TDBObjectView* objectView_;  // owned by the left panel
    TMDIPager* pager_;           // owned by the window
    bool startedUp_ = false;
};

}  // namespace velmora
