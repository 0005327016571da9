#pragma once
// "Task Scheduler": Velmora's entries of the user's crontab (each under its
// marker line; no other line of the crontab is ever shown, changed or
// removed), and the new-task part ("Scheduled task wizard"): the script to
// run, a schedule picked from the presets or typed as five cron fields,
// checked before anything is written.

#include <QDialog>
#include <memory>
#include <string>

namespace Ui {
class TaskSchedulerDlg;
}

namespace velmora {

class TDialogs;

class TTaskSchedulerDlg : public QDialog {
    Q_OBJECT

public:
    struct TPreset {
        const char* Caption;
        const char* Schedule;  // empty: typed by the user
    };
    static const TPreset kPresets[];
    static const int kPresetCount;

    // dialogs: not owned; must outlive the dialog. Lists the entries.
    explicit TTaskSchedulerDlg(TDialogs& dialogs, QWidget* parent = nullptr);
    ~TTaskSchedulerDlg() override;

    // Reads the crontab again; a failure is shown and leaves the list empty.
    void Refresh();
    // Opens the new-task part on a script (the batch-file dialog's "Create
    // && Schedule Task").
    void NewTask(const std::string& script);
    // "Add Task": checks the program and the schedule (a message names the
    // problem), then adds the entry; true when it was written.
    bool AddTask();
    // "Remove Task" on the selected entry, after a confirmation.
    bool RemoveTask();

    Ui::TaskSchedulerDlg& Form() const { return *ui_; }

private:
    std::unique_ptr<Ui::TaskSchedulerDlg> ui_;
    TDialogs& dialogs_;
};

}  // namespace velmora
