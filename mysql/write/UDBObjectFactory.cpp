/*
 * Builds the logon, the script runner on the logon's connection, and a dictionary on first use,
 * and tears them down in dependency order. It also makes writers of the connection's kind through
 * the class registry.
 */
#include "mysql/write/UDBObjectFactory.h"

#include "app/UClassRegistry.h"
#include "mysql/connect/UDBLogon.h"
#include "mysql/read/UDBDictionary.h"
#include "mysql/read/USqlExecutor.h"
#include "mysql/write/UMysqlWriter.h"

namespace velmora {

TDBObjectFactory::TDBObjectFactory(const std::string& kindWord)
    : kindWord_(kindWord), logon_(std::make_unique<TDBLogon>(kindWord)) {
    sqlExecutor_ = std::make_unique<TUniSqlExecutor>(&logon_->Connection());
}

// logon_ is reset last because the script runner and the dictionary hold pointers to its
// connection.
TDBObjectFactory::~TDBObjectFactory() {
    // The script runner and the dictionary use the connection: they go first.
    sqlExecutor_.reset();
    dictionary_.reset();
    logon_.reset();
}

TMysqlConnection& TDBObjectFactory::GetConnection() {
    return logon_->Connection();
}

TDBDictionary& TDBObjectFactory::GetDictionary() {
    // Only the first call creates the dictionary; later calls return that same object, already
    // bound to the logon's connection.
    if (!dictionary_) {
        dictionary_ =
            TClassRegistry::CreateAs<TDBDictionary>(KindClassName(kindWord_, "DBDictionary"));
        dictionary_->SetConnection(&logon_->Connection());
    }
    return *dictionary_;
}

void TDBConvertObjectFactory::SetDBFactory(TAppDBFactory* factory) {
    // A factory of any other class gives nullptr here, and CreateWriter then makes a Mysql writer
    // with no connection set.
    factory_ = dynamic_cast<TDBObjectFactory*>(factory);
}

std::unique_ptr<TUniDBWriter> TDBConvertObjectFactory::CreateWriter() const {
    std::string kind = factory_ ? factory_->KindWord() : "Mysql";
    auto writer = TClassRegistry::CreateAs<TUniDBWriter>(KindClassName(kind, "Writer"));
    if (factory_) writer->SetConnection(&factory_->GetConnection());
    return writer;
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
