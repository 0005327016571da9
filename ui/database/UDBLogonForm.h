#pragma once
// The logon dialog of a database, independent of its kind: the status label
// "lblConnect", the buttons "btnConnect" and "btnHelp" (found by name in the
// kind's form), the connect sequence, and the SSH tunnel in front of the
// connection. A kind's form (TMysqlLogonForm) adds its controls and the moves
// between them and the logon settings.
//
// The logon object (TDBLogon) makes the form through the class registry,
// wires it to its tunnel and settings, then gives it the connection and the
// use mode and shows it. None of these is owned by the form.

#include <QDialog>
#include <functional>
#include <memory>
#include <string>

#include "mysql/connect/UDBLogon.h"

class QLabel;
class QPushButton;

namespace velmora {

class TDialogs;

class TDBLogonForm : public QDialog, public TDBLogonDialog {
    Q_OBJECT

public:
    static constexpr const char* kNotConnected = "Not Connected.";
    static constexpr const char* kConnecting = "Connecting ...";
    static constexpr const char* kConnected = "Connected.";
    static constexpr const char* kCannotConnect = "Cannot Connect.";

    explicit TDBLogonForm(QWidget* parent = nullptr);
    ~TDBLogonForm() override;

    // What the logon object sets.
    void SetLogon(TSSHConnection& tunnel, TDBLogonOption& option) override;
    // Stores the connection and runs Init.
    void SetConnection(TMysqlConnection* connection) override;
    // Finds the status label and the two buttons (throws "Can not find
    // '<name>' in '<form>'"), wires the buttons, sets the caption for the mode
    // and the status "Not Connected.".
    void SetFormUseMode(TFormUseMode mode) override;
    void ShowModal() override;

    TMysqlConnection* Connection() const { return connection_; }
    TSSHConnection* SSHConnection() const { return tunnel_; }
    TDBLogonOption* DBLogonOption() const { return option_; }
    TFormUseMode FormUseMode() const { return mode_; }

    // Message boxes go here (not owned; must outlive the form). Until set,
    // the form shows Qt's own boxes.
    void SetDialogs(TDialogs& dialogs) { dialogs_ = &dialogs; }
    TDialogs& Dialogs() const { return *dialogs_; }
    // Opens a page of the HTML manual (the help button); the browser unless
    // replaced.
    std::function<void(const std::string& page)> OpenHelp;

    // Virtual operations, after those of the dialog.

    // Fills the controls once the connection is set.
    virtual void Init() = 0;
    // Opens the tunnel when the settings ask for it (the connection then goes
    // to its local end on 127.0.0.1), then the connection. The tunnel is closed
    // again when the connection fails.
    virtual void DoConnect();
    // False (with a message, the offending control focused) when the connect
    // must not happen.
    virtual bool CheckInputs() = 0;
    virtual void BeforeConnect() {}
    // Text added to a connection error's message.
    virtual std::string GetFailureHint() const { return {}; }
    virtual void ShowOption(const TDBLogonOption& option) = 0;
    // Every text read is trimmed, passwords included.
    virtual void ReadOption(TDBLogonOption& option) = 0;

    // The connect button: checks, reads the controls, connects, remembers a
    // successful logon in the recent list and closes a single-logon dialog;
    // a failure shows "Cannot Connect." in red and the error's message.
    void Connect();
    // The help button: the manual's page for this kind's logon.
    void Help();
    // The status label's text.
    std::string Status() const;

protected:
    // The control of that name and type; throws "Can not find '<name>' in
    // '<form>'" when the form has none.
    template <class T>
    T* FindControl(const char* name) const {
        if (auto* control = findChild<T*>(name)) return control;
        MissingControl(name);
    }
    [[noreturn]] void MissingControl(const char* name) const;
    void SetStatus(const char* text, const QColor& color);

private:
    TMysqlConnection* connection_ = nullptr;  // not owned
    TSSHConnection* tunnel_ = nullptr;        // not owned
    TDBLogonOption* option_ = nullptr;        // not owned
    TFormUseMode mode_ = TFormUseMode::fumConfig;
    std::unique_ptr<TDialogs> ownDialogs_;
    TDialogs* dialogs_;
    QLabel* lblConnect_ = nullptr;
};

}  // namespace velmora
