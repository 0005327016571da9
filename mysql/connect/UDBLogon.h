#pragma once
// The logon of the destination database: its settings, its connection and its
// optional SSH tunnel, and the ways to open them (session file, command line,
// and the logon dialog that the window layer registers for the kind).

#include <functional>
#include <memory>
#include <string>

#include "mysql/connect/UDBLogonOption.h"
#include "mysql/connect/UMysqlConnection.h"
#include "mysql/connect/USSHConnection.h"

namespace velmora {

// How a logon dialog is used; this application always shows it for one logon.
enum class TFormUseMode { fumConfig, fumSingleLogon, fumMultiLogon, fumSwitchLogon };

// The logon dialog as the logon object sees it. The window layer gives the
// logon object a maker of its form (TDBLogon::MakeDialog); command-line runs
// have none.
class TDBLogonDialog : public TObject {
public:
    // Wires the dialog to the logon's tunnel and settings (neither owned; both
    // outlive the dialog).
    virtual void SetLogon(TSSHConnection& tunnel, TDBLogonOption& option) = 0;
    // The connection to open (not owned); the dialog fills its controls then.
    virtual void SetConnection(TMysqlConnection* connection) = 0;
    virtual void SetFormUseMode(TFormUseMode mode) = 0;
    // Shows the dialog modally; returns when it closes.
    virtual void ShowModal() = 0;
};

class TDBLogon {
public:
    // dbType: "Mysql" (the only kind this application has).
    explicit TDBLogon(const std::string& dbType = "Mysql");
    ~TDBLogon();
    TDBLogon(const TDBLogon&) = delete;
    TDBLogon& operator=(const TDBLogon&) = delete;

    // Connects with the section's settings, through the tunnel when UseSSH.
    // Throws "Can not via ini login database <db>. [At SSH connect: ]<message>".
    // `values`: the command line's, for what the section lacks (see
    // TDBLogonOption::TakeMissingFrom).
    bool LogonByIni(const std::string& fileName, const std::string& section,
                    const TCmdValues& values = {});
    // Connects with command-line values (no tunnel). Throws "Can not via cmd
    // login database <db>. <message>".
    bool LogonByCmd(const TCmdValues& values);
    // Shows the logon dialog (made by MakeDialog on first use, kept with the
    // logon) for one logon; returns the connected state and, when connected,
    // raises the packet size (AfterConnect). Throws when there is no
    // MakeDialog (a run without a window).
    bool LogonByDialog();
    // Frees the dialog LogonByDialog made; the window layer does so before the
    // window system it belongs to is torn down.
    void FreeDialog() { dialog_.reset(); }
    // Disconnects the database, then closes the tunnel.
    void Logoff();
    // Makes the window's logon dialog of this logon's kind; set by the window
    // layer, which alone knows the form.
    std::function<std::unique_ptr<TDBLogonDialog>()> MakeDialog;
    bool IsConnected() const { return connection_.Connected(); }
    // Switches the database of the (open) connection.
    void SetDatabase(const std::string& name);
    // Checks the connection with the dialect's check statement and reopens it
    // when it is gone; a reopening error goes to ShowError. Returns the state.
    bool EnsureConnected();
    std::string GetConnectionTitle() const { return option_->GetConnectionTitle(connection_); }

    TDBLogonOption& LogonOption() { return *option_; }
    TMysqlConnection& Connection() { return connection_; }
    TSSHConnection& Tunnel() { return tunnel_; }
    const std::string& DBType() const { return dbType_; }

    // Shows a reopening error to the user; standard error when empty.
    std::function<void(const std::string&)> ShowError;
    // The statement that proves the connection alive ("select now()").
    std::string CheckStatement = "select now()";

private:
    std::string dbType_;
    TSSHConnection tunnel_;
    std::unique_ptr<TDBLogonOption> option_;
    TMysqlConnection connection_;
    std::unique_ptr<TDBLogonDialog> dialog_;  // made by LogonByDialog
};

}  // namespace velmora
