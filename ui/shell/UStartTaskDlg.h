#pragma once
// "Start a task - Velmora": the launch dialog the main window shows once at
// start. "Wizard Import" starts a wizard, "Open Saved Session" a session file
// chosen in a file dialog or, behind "...", from the kind's recent sessions.
// Every choice closes the dialog and leaves the choice for the main window;
// "Close" closes it with none. "Do not show on start" is stored at once.

#include <QDialog>
#include <memory>
#include <string>
#include <vector>

class QMenu;

namespace Ui {
class StartTaskDlg;
}

namespace velmora {

class TDialogs;

class TStartTaskDlg : public QDialog {
    Q_OBJECT

public:
    enum class TChoice { None, Wizard, Session };

    // dialogs: not owned; must outlive the dialog.
    explicit TStartTaskDlg(TDialogs& dialogs, QWidget* parent = nullptr);
    ~TStartTaskDlg() override;

    TChoice Choice() const { return choice_; }
    // The session kind of the choice (TWizardEntry's names).
    const std::string& Kind() const { return kind_; }
    // The session file of a Session choice.
    const std::string& SessionFile() const { return sessionFile_; }

    // The buttons' work.
    void ChooseWizard(const std::string& kind);
    // Asks for a session file of the kind; nothing when cancelled.
    void ChooseSessionFile(const std::string& kind);
    void ChooseRecent(const std::string& kind, const std::string& sessionFile);
    // The kind's recent sessions, newest first.
    static std::vector<std::string> RecentSessions(const std::string& kind);
    // The "..." menu of a kind; FillRecentMenu fills it from the recent
    // sessions (the button does before it opens the menu).
    QMenu* RecentMenu(const std::string& kind) const;
    void FillRecentMenu(QMenu* menu, const std::string& kind);

    Ui::StartTaskDlg& Form() const { return *ui_; }

private:
    std::unique_ptr<Ui::StartTaskDlg> ui_;
    TDialogs& dialogs_;
    QMenu* recent1To1_;
    QMenu* recentNTo1_;
    TChoice choice_ = TChoice::None;
    std::string kind_;
    std::string sessionFile_;
};

}  // namespace velmora
