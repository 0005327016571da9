/*
 * Opens and closes the destination database through a settings object, a MySQL connection and an
 * optional SSH tunnel. LogonByIni and LogonByCmd load the settings, copy them into connection_ and
 * tunnel_ with ApplyTo, and connect. LogonByDialog hands all three to a dialog made on first use,
 * then reads the connected state. Each successful logon ends with AfterConnect. Logoff and
 * EnsureConnected look after the connection afterwards.
 */
#include "mysql/connect/UDBLogon.h"

#include <iostream>
#include <stdexcept>

#include "log/ULog.h"

namespace velmora {

TDBLogon::TDBLogon(const std::string& dbType)
    : dbType_(dbType), option_(std::make_unique<TMysqlDBLogonOption>()) {
    option_->Prepare(connection_);
}

TDBLogon::~TDBLogon() {
    // The dialog holds pointers to the connection and tunnel, so it goes first. Logoff then closes
    // the database before the tunnel it may run through.
    dialog_.reset();
    Logoff();
}

bool TDBLogon::LogonByDialog() {
    if (!dialog_) {
        if (!MakeDialog)
            throw std::logic_error("The " + dbType_ +
                                   " logon has no dialog: this run has no window.");
        dialog_ = MakeDialog();
        dialog_->SetLogon(tunnel_, *option_);
    }
    dialog_->SetConnection(&connection_);
    dialog_->SetFormUseMode(TFormUseMode::fumSingleLogon);
    dialog_->ShowModal();
    bool connected = connection_.Connected();
    if (connected) option_->AfterConnect(connection_);
    return connected;
}

bool TDBLogon::LogonByIni(const std::string& fileName, const std::string& section,
                          const TCmdValues& values) {
    option_->LoadFromIni(fileName, section);
    option_->TakeMissingFrom(values);
    option_->ApplyTo(connection_, tunnel_);
    auto* mysql = dynamic_cast<TMysqlDBLogonOption*>(option_.get());
    std::string database = mysql ? mysql->Database : connection_.Database;
    if (option_->UseSSH) {
        try {
            tunnel_.DestPort = static_cast<int>(connection_.Port);
            tunnel_.Connect();
            connection_.Server = "127.0.0.1";
            connection_.Port = static_cast<unsigned>(tunnel_.LocalPort);
        } catch (const std::exception& e) {
            throw std::runtime_error("Can not via ini login database " + database +
                                     ". At SSH connect: " + e.what());
        }
    }
    try {
        connection_.Connect();
    } catch (const std::exception& e) {
        // Closes a tunnel opened above, so a failed logon leaves nothing open.
        tunnel_.Disconnect();
        throw std::runtime_error("Can not via ini login database " + database + ". " + e.what());
    }
    option_->AfterConnect(connection_);
    return connection_.Connected();
}

bool TDBLogon::LogonByCmd(const TCmdValues& values) {
    option_->LoadFromCmdLine(values);
    option_->ApplyTo(connection_, tunnel_);
    auto* mysql = dynamic_cast<TMysqlDBLogonOption*>(option_.get());
    std::string database = mysql ? mysql->Database : connection_.Database;
    try {
        connection_.Connect();
    } catch (const std::exception& e) {
        throw std::runtime_error("Can not via cmd login database " + database + ". " + e.what());
    }
    option_->AfterConnect(connection_);
    return connection_.Connected();
}

void TDBLogon::Logoff() {
    connection_.Disconnect();
    tunnel_.Disconnect();
}

void TDBLogon::SetDatabase(const std::string& name) {
    if (connection_.ProviderName() == "MySQL") connection_.SetDatabase(name);
}

bool TDBLogon::EnsureConnected() {
    bool connected = false;
    // With a statement, a failing query counts as a lost connection. Without one, only the
    // Connected flag decides.
    if (!CheckStatement.empty()) {
        try {
            connection_.Query(CheckStatement);
            connected = true;
        } catch (const std::exception&) {
            connected = false;
        }
    } else {
        connected = connection_.Connected();
    }
    if (!connected) {
        try {
            connection_.Connect();
        } catch (const std::exception& e) {
            // A reopening error is reported, not thrown. The caller sees the outcome only through
            // the returned state.
            if (ShowError)
                ShowError(e.what());
            else
                std::cerr << e.what() << std::endl;
        }
    }
    return connection_.Connected();
}

}  // namespace velmora
