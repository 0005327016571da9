#pragma once
// "Create Batch File": the session file, the log file and the shell script
// that runs the session headless, with the logon each database's run will
// use (its password as six asterisks). "OK" stores the logon in the session
// file (the password encrypted), writes the script, says "File ... Created."
// and shows the script; "Create && Schedule Task" writes the same and opens
// the task scheduler on it; "Cancel" closes. The dialog's result tells
// whether a script was written.

#include <QDialog>
#include <functional>
#include <memory>
#include <string>

#include "automation/UBatchFileCreator.h"

class QLabel;

namespace Ui {
class LogonBatchFileCreateDlg;
}

namespace velmora {

class TDialogs;

// params (a logon's command-line text) with the value of its password=
// parameter replaced by "******". password is the value the text holds, so
// that a password with a double quotation mark in it is hidden whole.
std::string HidePassword(const std::string& params, const std::string& password);

class TLogonBatchFileCreateDlg : public QDialog {
    Q_OBJECT

public:
    static constexpr const char* kBatchFilter = "Shell scripts (*.sh)|*.sh";
    static constexpr const char* kBatchExt = ".sh";

    // options: the logon settings and the names to start with; the dialog
    // keeps its own copy. dialogs: not owned; must outlive the dialog.
    TLogonBatchFileCreateDlg(const TLogonBatchOptions& options, TDialogs& dialogs,
                             QWidget* parent = nullptr);
    ~TLogonBatchFileCreateDlg() override;

    // The buttons' work. Both keep the dialog open (after a message) when a
    // name is missing or writing fails.
    void Ok();
    void CreateAndSchedule();

    TLogonBatchOptions& Options() { return options_; }
    Ui::LogonBatchFileCreateDlg& Form() const { return *ui_; }

    // Shows the written script; the file viewer unless replaced.
    std::function<void(const std::string& file)> ViewFile;
    // Opens the task scheduler with a new task for the script; the scheduler
    // window unless replaced.
    std::function<void(const std::string& script)> ScheduleTask;

private:
    // Names into the options, validation, writing; false (after a message)
    // when nothing was written.
    bool Create();
    void ShowLogon(QWidget* panel, QLabel* type, QLabel* params, TDBLogonOption* option,
                   const char* role);

    std::unique_ptr<Ui::LogonBatchFileCreateDlg> ui_;
    TLogonBatchOptions options_;
    TDialogs& dialogs_;
};

// The dialog with empty names (the main window's "Create Batch File"), and
// with the names derived from a session file (the save-session dialog's
// "Save && Make Batch File"). Modal; true when a script was written.
bool ShowBatchDialog(const TLogonBatchFileCreator& creator, TDialogs& dialogs, QWidget* parent);
bool ShowBatchDialogFor(const TLogonBatchFileCreator& creator, const std::string& sessionFile,
                        TDialogs& dialogs, QWidget* parent);

}  // namespace velmora
