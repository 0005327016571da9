/*
 * Shows the launch choices and records one of them: each button stores a choice, a session kind
 * and, for sessions, a file, then accepts, so the main window reads Choice, Kind and SessionFile
 * after exec returns. The two "..." menus are rebuilt from the user store each time they open. The
 * "Do not show on start" box writes the setting as soon as it is toggled, however the dialog is
 * then closed.
 */
#include "ui/shell/UStartTaskDlg.h"

#include <QMenu>
#include <tuple>

#include "app/UAppSettings.h"
#include "app/UUserStore.h"
#include "ui/widgets/UDialogs.h"
#include "ui/wizard/UWizardEntry.h"
#include "ui_UStartTaskDlg.h"

namespace velmora {

TStartTaskDlg::TStartTaskDlg(TDialogs& dialogs, QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::StartTaskDlg>()), dialogs_(dialogs) {
    ui_->setupUi(this);
    // The menus are children of the dialog, so they are deleted with it.
    recent1To1_ = new QMenu(this);
    recent1To1_->setObjectName("pmRecent1To1");
    recentNTo1_ = new QMenu(this);
    recentNTo1_->setObjectName("pmRecentNTo1");
    ui_->chkNotShow->setChecked(TAppSettings::NotShowLaunch);
    // Saved on every toggle, so the setting holds even when the dialog is left with "Close".
    connect(ui_->chkNotShow, &QCheckBox::toggled, this, [](bool checked) {
        TAppSettings::NotShowLaunch = checked;
        TAppSettings::Save();
    });
    const std::string one = TWizardEntry::kOneToOne, many = TWizardEntry::kNToOne;
    connect(ui_->btnWizard1To1, &QPushButton::clicked, this, [this, one] { ChooseWizard(one); });
    connect(ui_->btnWizardNTo1, &QPushButton::clicked, this, [this, many] { ChooseWizard(many); });
    connect(ui_->btnSession1To1, &QPushButton::clicked, this,
            [this, one] { ChooseSessionFile(one); });
    connect(ui_->btnSessionNTo1, &QPushButton::clicked, this,
            [this, many] { ChooseSessionFile(many); });
    // Wires both "..." buttons alike; each lambda holds its own copy of the button, menu and kind.
    for (auto [button, menu, kind] : {std::tuple{ui_->btnRecent1To1, recent1To1_, one},
                                      std::tuple{ui_->btnRecentNTo1, recentNTo1_, many}}) {
        connect(button, &QToolButton::clicked, this, [this, button, menu, kind] {
            FillRecentMenu(menu, kind);
            // Opens the menu at the button's bottom-left corner, just below it.
            menu->popup(button->mapToGlobal(QPoint(0, button->height())));
        });
    }
    connect(ui_->btnClose, &QPushButton::clicked, this, &QDialog::reject);
}

TStartTaskDlg::~TStartTaskDlg() = default;

void TStartTaskDlg::ChooseWizard(const std::string& kind) {
    choice_ = TChoice::Wizard;
    kind_ = kind;
    accept();
}

void TStartTaskDlg::ChooseSessionFile(const std::string& kind) {
    auto files = SessionKindFiles(kind);
    auto file = dialogs_.OpenFileName("Open Session", files.Filter, "");
    // Cancelling the file dialog, or an empty name, leaves this dialog open with no choice made.
    if (!file || file->empty()) return;
    ChooseRecent(kind, *file);
}

void TStartTaskDlg::ChooseRecent(const std::string& kind, const std::string& sessionFile) {
    choice_ = TChoice::Session;
    kind_ = kind;
    sessionFile_ = sessionFile;
    accept();
}

std::vector<std::string> TStartTaskDlg::RecentSessions(const std::string& kind) {
    return TUserStore::Default().ReadList(SessionKindFiles(kind).RecentKey);
}

QMenu* TStartTaskDlg::RecentMenu(const std::string& kind) const {
    // Any kind other than kNToOne gives the one-to-one menu.
    return kind == TWizardEntry::kNToOne ? recentNTo1_ : recent1To1_;
}

void TStartTaskDlg::FillRecentMenu(QMenu* menu, const std::string& kind) {
    // Clears the entries of the last opening so the list matches what the store holds now.
    menu->clear();
    for (const std::string& file : RecentSessions(kind)) {
        QAction* item = menu->addAction(QString::fromStdString(file));
        connect(item, &QAction::triggered, this, [this, kind, file] { ChooseRecent(kind, file); });
    }
    if (menu->isEmpty()) menu->addAction("(no recent sessions)")->setEnabled(false);
}

}  // namespace velmora
