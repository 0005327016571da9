/*
 * The MySQL logon form. Init runs when the connection is set: it fills the recent-logon box and
 * shows the last used entry, or defaults when the list is empty. ShowOption and ReadOption move
 * values between the controls and a TMysqlDBLogonOption. DoConnect picks a database when the
 * connection has none, and the database box lists schemas on drop-down through a temporary connect
 * that is closed again; listed_ and listedText_ skip relisting until the text changes or Init runs
 * again.
 */
#include "ui/database/UMysqlLogonForm.h"

#include <QSignalBlocker>
#include <algorithm>

#include "mysql/read/UDBDictionary.h"
#include "text/UStringUtil.h"
#include "ui/widgets/UDialogs.h"
#include "ui/widgets/UWaitCursor.h"
#include "ui_UMysqlLogonForm.h"

namespace velmora {

namespace {

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

std::string Read(const QLineEdit* edit) {
    return Trim(edit->text().toStdString());
}

// The reference dynamic_cast throws std::bad_cast when the option is not the MySQL kind.
TMysqlDBLogonOption& Mysql(TDBLogonOption& option) {
    return dynamic_cast<TMysqlDBLogonOption&>(option);
}

const TMysqlDBLogonOption& Mysql(const TDBLogonOption& option) {
    return dynamic_cast<const TMysqlDBLogonOption&>(option);
}

}  // namespace

bool TMysqlLogonForm::IsSystemDatabase(const std::string& name) {
    // "sys" is the server's own too (MySQL 5.7 and later, MariaDB 10.6 and later).
    return name == "information_schema" || name == "performance_schema" || name == "mysql" ||
           name == "sys";
}

TMysqlLogonForm::TMysqlLogonForm(QWidget* parent)
    : TDBLogonForm(parent), ui_(std::make_unique<Ui::MysqlLogonForm>()) {
    ui_->setupUi(this);
    setFixedSize(size());
    // Ports 0 to 65535 only; the validator is a child of the edit.
    ui_->edPort->setValidator(new QIntValidator(0, 65535, ui_->edPort));
    connect(ui_->chkUseSSH, &QCheckBox::clicked, this, &TMysqlLogonForm::UseSSHClick);
    connect(ui_->cbbDatabase, &TDropDownComboBox::dropDown, this,
            &TMysqlLogonForm::DatabaseDropDown);
    connect(ui_->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Matches the SSH fields' enabled state to the checkbox from the start.
    UseSSHClick();
}

TMysqlLogonForm::~TMysqlLogonForm() = default;

void TMysqlLogonForm::Init() {
    auto* recent = FindControl<QComboBox>("cbbRecentDatabases");
    // Init runs on each SetConnection; UniqueConnection keeps one connection to RecentChosen.
    connect(recent, &QComboBox::activated, this, &TMysqlLogonForm::RecentChosen,
            Qt::UniqueConnection);
    std::vector<std::string> entries = DBLogonOption()->GetRecentEntries();
    {
        // Blocked so clearing and filling do not call RecentChosen midway.
        QSignalBlocker quiet(recent);
        recent->clear();
        for (const std::string& entry : entries) recent->addItem(Q(entry));
    }
    listed_ = false;
    if (entries.empty()) {
        ShowDefaults();
        return;
    }
    std::string last = DBLogonOption()->ReadLastEntry();
    auto found = std::find(entries.begin(), entries.end(), last);
    // A last entry no longer in the list falls back to the first entry.
    int index = found == entries.end() ? 0 : static_cast<int>(found - entries.begin());
    {
        QSignalBlocker quiet(recent);
        recent->setCurrentIndex(index);
    }
    // Called directly because the signal was blocked.
    RecentChosen(index);
}

void TMysqlLogonForm::RecentChosen(int index) {
    auto* recent = FindControl<QComboBox>("cbbRecentDatabases");
    if (index < 0 || index >= recent->count()) return;
    // Overwrites the shared option, so choosing an entry replaces the settings the logon object
    // holds.
    DBLogonOption()->LoadFromRegistry(recent->itemText(index).toStdString());
    ShowOption(*DBLogonOption());
}

void TMysqlLogonForm::ShowDefaults() {
    TMysqlDBLogonOption defaults;
    defaults.Username = "root";
    defaults.Server = "localhost";
    defaults.Port = "3306";
    defaults.UseUnicode = "True";
    ShowOption(defaults);
}

void TMysqlLogonForm::ShowOption(const TDBLogonOption& option) {
    const TMysqlDBLogonOption& o = Mysql(option);
    ui_->edUsername->setText(Q(o.Username));
    ui_->edPassword->setText(Q(o.Password));
    ui_->chkSavePassword->setChecked(o.SavePassword);
    ui_->edServer->setText(Q(o.Server));
    ui_->cbbDatabase->setEditText(Q(o.Database));
    ui_->edPort->setText(Q(o.Port));
    ui_->chkUseUnicode->setChecked(BooleanText(o.UseUnicode));
    ui_->chkUseSSH->setChecked(o.UseSSH);
    ui_->edSSHHost->setText(Q(o.SSH.SSHHost));
    ui_->seSSHPort->setValue(o.SSH.SSHPort);
    ui_->edSSHUserName->setText(Q(o.SSH.SSHUserName));
    ui_->edSSHPassword->setText(Q(o.SSH.SSHPassword));
    ui_->chkSSHSavePassword->setChecked(o.SSH.SSHSavePassword);
    // setChecked does not emit clicked, so the SSH fields are enabled or disabled here.
    UseSSHClick();
}

void TMysqlLogonForm::ReadOption(TDBLogonOption& option) {
    TMysqlDBLogonOption& o = Mysql(option);
    o.Username = Read(ui_->edUsername);
    o.Password = Read(ui_->edPassword);
    o.SavePassword = ui_->chkSavePassword->isChecked();
    o.Server = Read(ui_->edServer);
    // The database box's text is trimmed like the edits.
    o.Database = Trim(ui_->cbbDatabase->currentText().toStdString());
    o.Port = Read(ui_->edPort);
    // Stored as text; ShowOption reads it back with BooleanText.
    o.UseUnicode = ui_->chkUseUnicode->isChecked() ? "True" : "False";
    o.UseSSH = ui_->chkUseSSH->isChecked();
    o.SSH.SSHHost = Read(ui_->edSSHHost);
    o.SSH.SSHPort = ui_->seSSHPort->value();
    o.SSH.SSHUserName = Read(ui_->edSSHUserName);
    o.SSH.SSHPassword = Read(ui_->edSSHPassword);
    o.SSH.SSHSavePassword = ui_->chkSSHSavePassword->isChecked();
}

bool TMysqlLogonForm::CheckInputs() {
    // Without SSH nothing is checked; the SSH port is a spin box and is never checked.
    if (!ui_->chkUseSSH->isChecked()) return true;
    const struct {
        QLineEdit* edit;
        const char* message;
    } required[] = {{ui_->edSSHHost, "Please input SSH Host Address."},
                    {ui_->edSSHUserName, "Please input SSH Username."},
                    {ui_->edSSHPassword, "Please input SSH Password."}};
    for (const auto& r : required) {
        if (!Read(r.edit).empty()) continue;
        // The SSH page is shown first so the focused edit is visible.
        ui_->pgc1->setCurrentWidget(ui_->tsSSH);
        ShowMessageAt(Dialogs(), r.edit, r.message);
        return false;
    }
    return true;
}

void TMysqlLogonForm::DoConnect() {
    TDBLogonForm::DoConnect();
    TMysqlConnection& connection = *Connection();
    // Only a successful connect with no database given picks one.
    if (!connection.Connected() || !connection.Database.empty()) return;
    TMysqlDBDictionary dictionary;
    dictionary.SetConnection(&connection);
    std::vector<std::string> schemas = dictionary.GetSchemas();
    if (schemas.empty()) return;
    auto user = std::find_if(schemas.begin(), schemas.end(),
                             [](const std::string& s) { return !IsSystemDatabase(s); });
    // Schemas information_schema, mysql, shop give shop; when all are system databases the first
    // is taken.
    std::string database = user != schemas.end() ? *user : schemas.front();
    connection.SetDatabase(database);
    // Also written to the option, so the remembered logon keeps it.
    Mysql(*DBLogonOption()).Database = database;
    ui_->cbbDatabase->setEditText(Q(database));
}

void TMysqlLogonForm::DatabaseDropDown() {
    QString text = ui_->cbbDatabase->currentText();
    // Reopening with the same text reuses the last listing without connecting.
    if (listed_ && text == listedText_) return;
    if (!CheckInputs()) return;
    std::vector<std::string> schemas;
    try {
        TWaitCursor wait;
        ReadOption(*DBLogonOption());
        DBLogonOption()->ApplyTo(*Connection(), *SSHConnection());
        // Connects without a database, so the listing does not depend on the name typed in the
        // box.
        Connection()->Database.clear();
        // The base connect: listing must not pick a database into the box.
        TDBLogonForm::DoConnect();
        TMysqlDBDictionary dictionary;
        dictionary.SetConnection(Connection());
        schemas = dictionary.GetSchemas();
    } catch (const std::exception& e) {
        // Both connections are closed on failure as well as on success.
        Connection()->Disconnect();
        SSHConnection()->Disconnect();
        Dialogs().ShowError(e.what());
        return;
    }
    Connection()->Disconnect();
    SSHConnection()->Disconnect();
    {
        QSignalBlocker quiet(ui_->cbbDatabase);
        ui_->cbbDatabase->clear();
        for (const std::string& schema : schemas) ui_->cbbDatabase->addItem(Q(schema));
        if (!schemas.empty()) {
            // The typed name stays chosen when listed; otherwise the first schema is.
            int index = ui_->cbbDatabase->findText(text, Qt::MatchExactly);
            ui_->cbbDatabase->setCurrentIndex(index >= 0 ? index : 0);
        } else {
            // With no schemas the typed text is kept.
            ui_->cbbDatabase->setEditText(text);
        }
    }
    listed_ = true;
    listedText_ = ui_->cbbDatabase->currentText();
}

void TMysqlLogonForm::UseSSHClick() {
    bool on = ui_->chkUseSSH->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{ui_->edSSHHost, ui_->seSSHPort,
                                                      ui_->edSSHUserName, ui_->edSSHPassword})
        w->setEnabled(on);
}

}  // namespace velmora
