#pragma once
// The MySQL logon dialog: a recent logon or server, port, user, password and
// database, optionally an SSH tunnel; "Connect". The window gives the logon
// object a maker of it (TDBLogon::MakeDialog).

#include <memory>
#include <string>

#include "ui/database/UDBLogonForm.h"

namespace Ui {
class MysqlLogonForm;
}

namespace velmora {

class TMysqlLogonForm : public TDBLogonForm {
    Q_OBJECT

public:
    // The databases that are not a user's own: never picked for a logon
    // without a database while another one exists.
    static bool IsSystemDatabase(const std::string& name);

    explicit TMysqlLogonForm(QWidget* parent = nullptr);
    ~TMysqlLogonForm() override;

    // The recent logons; the last used one (else the first) is loaded and
    // shown. Without any: root, localhost, 3306, "Use Unicode" on.
    void Init() override;
    // With "Use SSH Tunneling" ticked, the SSH host, user name and password
    // must be there ("Please input SSH Host Address.", "Please input SSH
    // Username.", "Please input SSH Password."): the "SSH" page comes to
    // front and the empty field gets the focus.
    bool CheckInputs() override;
    void ShowOption(const TDBLogonOption& option) override;
    void ReadOption(TDBLogonOption& option) override;
    // Connects; without a database given, the first user database (else the
    // first one listed) becomes the connection's and is shown.
    void DoConnect() override;

    // The Database box about to drop down: lists the server's databases when
    // its text changed since the last listing (or there was none).
    void DatabaseDropDown();
    // "Use SSH Tunneling" clicked: the SSH fields follow the box.
    void UseSSHClick();

    Ui::MysqlLogonForm& Form() const { return *ui_; }

private:
    void RecentChosen(int index);
    // The defaults of a first logon.
    void ShowDefaults();

    std::unique_ptr<Ui::MysqlLogonForm> ui_;
    bool listed_ = false;  // the Database box was filled from the server
    QString listedText_;   // its text then
};

}  // namespace velmora
