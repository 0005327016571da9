#pragma once
// The SQL window ("Query"): an SQL editor, a result grid with its navigator,
// a message area and a status bar.
//
// The window talks to the server over a connection of its own, opened with
// the logon's settings at its first run: its runs go on a worker thread, so
// nothing else of the application ever shares a connection with them, and
// what a run leaves in the session (variables, temporary tables, "use")
// stays for the window's next run.
//
// Run takes the editor's selection, or its whole text, fills in the defined
// values (TDefinedValuesParser, asking for macros in "Set Value" boxes) and
// then opens a query (a text starting with "select" or "pragma") in the grid,
// or runs the text as a script, statement by statement, stopping at the first
// failing one (see USqlRunRules.h for the texts it shows).

#include <QWidget>
#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "mysql/connect/UMysqlConnection.h"

class QAction;
class QPlainTextEdit;
class QLabel;
class QsciScintilla;

namespace Ui {
class SqlForm;
}

namespace velmora {

struct TSqlRunOutcome;

class TDBHelper;
class TDBNavigator;
class TDialogs;
class TPanDBGrid;
class TSqlResultModel;

class TSqlForm : public QWidget {
    Q_OBJECT

public:
    static constexpr int kMaxColumnWidth = 200;
    static constexpr const char* kSqlFilter = "Sql file (*.sql)|*.sql";

    // logon: the connection whose settings (server, port, user, password,
    // database, Unicode) this window's own connection takes; read here only.
    // dialogs: not owned; must outlive the window.
    TSqlForm(const TMysqlConnection& logon, TDialogs& dialogs, QWidget* parent = nullptr);
    ~TSqlForm() override;

    // The tool bar's commands.
    void OpenSqlFile();
    // Loads a file into the editor and adds it to the SQL file list; false
    // (with a message) when it cannot be read.
    bool LoadSqlFile(const std::string& fileName);
    void SaveSql();
    void Clear();
    // Starts a run (nothing while one is running); runFinished follows.
    void Run();
    void SetWordWrap(bool on);
    // The navigator's post: sends the grid's cached edits.
    void PostEdits();

    void SetSql(const std::string& text);
    std::string Sql() const;
    bool Running() const { return running_; }

    QsciScintilla* Editor() const;
    TPanDBGrid* Grid() const;
    TDBNavigator* Navigator() const { return navigator_; }
    QPlainTextEdit* InfoArea() const;
    TSqlResultModel* Result() const { return result_.get(); }
    std::string Status() const;
    std::string Info() const;
    // The message area shows an error (its text is red).
    bool InfoIsRed() const;
    bool GridShown() const;
    QAction* RunAction() const { return run_; }
    QAction* WordWrapAction() const { return wordWrap_; }
    // The window's own connection.
    TMysqlConnection& Connection() { return connection_; }

signals:
    void runFinished();

private:
    void BuildToolBar();
    void BuildPopups();
    // Shows what the run reported (on the window's thread).
    void Finish(const std::shared_ptr<TSqlRunOutcome>& outcome);
    void SetInfo(const std::string& text, bool red);
    void AddInfo(const std::string& line, bool red);
    void ShowGrid(bool grid);
    void FillRecentFiles();

    std::unique_ptr<Ui::SqlForm> ui_;
    TDialogs& dialogs_;
    std::unique_ptr<TDBHelper> dialect_;
    TMysqlConnection connection_;
    std::unique_ptr<TSqlResultModel> result_;  // uses connection_
    TDBNavigator* navigator_ = nullptr;
    QLabel* status_ = nullptr;
    QAction* run_ = nullptr;
    QAction* wordWrap_ = nullptr;
    class QMenu* recentFiles_ = nullptr;
    std::thread worker_;
    std::atomic<bool> running_{false};
    std::atomic<bool> stop_{false};  // the window closes: no further statements
};

}  // namespace velmora
