/*
 * Owns one logon and a script executor bound to that logon's connection, and forwards connection
 * questions to the logon.
 */
#include "UDBObjectFactory.h"

#include "mysql/UDBLogon.h"
#include "mysql/USqlExecutor.h"

namespace velmora {

TDBObjectFactory::TDBObjectFactory(const std::string& kindWord)
    : kindWord_(kindWord), logon_(std::make_unique<TDBLogon>(kindWord)) {
    // Made in the body, after logon_ exists, because it takes the address of the logon's
    // connection.
    sqlExecutor_ = std::make_unique<TUniSqlExecutor>(&logon_->Connection());
}

TDBObjectFactory::~TDBObjectFactory() {
    // The script runner uses the connection: it goes first.
    sqlExecutor_.reset();
    logon_.reset();
}

TMysqlConnection& TDBObjectFactory::GetConnection() {
    return logon_->Connection();
}

bool TDBObjectFactory::IsConnected() const {
    return logon_->IsConnected();
}

std::string TDBObjectFactory::ServerVersion() const {
    return logon_->Connection().ServerVersion();
}

TObject* TDBObjectFactory::LogonOption() {
    return &logon_->LogonOption();
}

}  // namespace velmora
