#pragma once
// What the server holds: schemas, tables, views, column types, table
// descriptions, indexes and unique keys of the destination database. Names go
// to the server as bound parameters, never pasted into a statement.

#include <memory>
#include <string>
#include <vector>

#include "app/UClassRegistry.h"
#include "engine/UNameList.h"

namespace velmora {

class TDBHelper;
class TMysqlConnection;

class TDBDictionary : public TObject {
public:
    TDBDictionary();
    ~TDBDictionary() override;

    // The connection (not owned) and, made for its provider, the dialect.
    void SetConnection(TMysqlConnection* connection);
    TMysqlConnection* Connection() const { return connection_; }
    TDBHelper& Dialect() const { return *dialect_; }

    // Virtual operations in this order.
    virtual std::string NormalizeName(const std::string& name) const { return name; }
    virtual std::string GetDefaultSchema() const = 0;
    // name=column type text ("varchar(255)"), in column order.
    virtual TNameValueList GetDBFieldTypes(const std::string& schema, const std::string& table) = 0;

    // "select * from " + the qualified name.
    std::string GetSelectAllSql(const std::string& schema, const std::string& table) const;
    std::string GetCountSql(const std::string& schema, const std::string& table) const;
    std::string GetDropTableSql(const std::string& schema, const std::string& table) const;

protected:
    TMysqlConnection* connection_ = nullptr;  // not owned
    std::unique_ptr<TDBHelper> dialect_;
};

class TMysqlDBDictionary : public TDBDictionary {
public:
    // The connection's current database.
    std::string GetDefaultSchema() const override;
    TNameValueList GetDBFieldTypes(const std::string& schema, const std::string& table) override;
};

}  // namespace velmora
