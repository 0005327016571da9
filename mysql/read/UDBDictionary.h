#pragma once
// What the server holds: schemas, tables, views, column types, table
// descriptions, indexes and unique keys of the destination database. Names go
// to the server as bound parameters, never pasted into a statement; where a
// name must stand in a statement's text it is quoted by the dialect.
//
// Errors of the server pass to the caller (TMysqlError), except in
// GetFieldNames, which answers an empty list.

#include <memory>
#include <string>
#include <vector>

#include "app/UClassRegistry.h"
#include "engine/values/UNameList.h"

namespace velmora {

class TDBHelper;
class TMysqlConnection;
class TTableInfo;

class TDBDictionary : public TObject {
public:
    TDBDictionary();
    ~TDBDictionary() override;

    // The connection (not owned) and, made for its provider, the dialect.
    void SetConnection(TMysqlConnection* connection);
    TMysqlConnection* Connection() const { return connection_; }
    TDBHelper& Dialect() const { return *dialect_; }

    // Fills IndexColumns and IndexKinds of `info` ("UNIQUE" / "NON_UNIQUE"); the
    // primary key is listed under its index name "PRIMARY".
    virtual void ReadIndexes(const std::string& schema, const std::string& table, TTableInfo& info);
    // Room for what a kind adds to a table description; nothing here.
    virtual void ReadExtra(const std::string& schema, const std::string& table, TTableInfo& info) {}
    // A name as the metadata stores it (unchanged here).
    virtual std::string NormalizeName(const std::string& name) const { return name; }
    // "user@server:port:database" of the connection.
    virtual std::string GetConnectionTitle() const = 0;
    // Every schema the server shows, in the server's order.
    virtual std::vector<std::string> GetSchemas() = 0;
    // The connection's current database; empty when none is chosen.
    virtual std::string GetDefaultSchema() const = 0;
    // Base tables and views of a schema (the default schema when empty), by name.
    virtual std::vector<std::string> GetTables(const std::string& schema) = 0;
    virtual std::vector<std::string> GetViews(const std::string& schema) = 0;
    // name=column type text ("varchar(255)"), in column order. Here: the column
    // names with empty types.
    virtual TNameValueList GetDBFieldTypes(const std::string& schema, const std::string& table);
    // Columns (names only here), then ReadIndexes and ReadExtra.
    virtual std::unique_ptr<TTableInfo> GetTableInfo(const std::string& schema,
                                                     const std::string& table);
    // The columns that alone make a unique index (the primary key included), in
    // index order.
    virtual std::vector<std::string> GetUniqueKeyColumns(const std::string& schema,
                                                         const std::string& table);
    // "drop table " + the qualified name.
    virtual std::string GetDropTableSql(const std::string& schema, const std::string& table) const;

    // "select * from " + the qualified name.
    std::string GetSelectAllSql(const std::string& schema, const std::string& table) const;
    // "select count(1) from " + the qualified name.
    std::string GetCountSql(const std::string& schema, const std::string& table) const;
    // The result columns of the select-all statement with " where 1=0", in
    // order; empty on any error.
    std::vector<std::string> GetFieldNames(const std::string& schema, const std::string& table);
    // False for the providers "access", "sqlite" and "dbf" (any case).
    bool SupportsSchemas() const;
    // The dialect's answer for this connection: a query window may count rows.
    bool CanCountRecords(const std::string& statement) const;

protected:
    // The schema to ask about: `schema`, or the default schema when it is empty.
    std::string SchemaOrDefault(const std::string& schema) const;
    // Throws TMysqlError("not connected") without an open connection.
    TMysqlConnection& OpenConnection() const;

    TMysqlConnection* connection_ = nullptr;  // not owned
    std::unique_ptr<TDBHelper> dialect_;
};

// Tables, views and indexes through INFORMATION_SCHEMA.
class TUniDBDictionary : public TDBDictionary {
public:
    std::string GetConnectionTitle() const override;
    // INFORMATION_SCHEMA.TABLES, TABLE_TYPE "BASE TABLE" / "VIEW".
    std::vector<std::string> GetTables(const std::string& schema) override;
    std::vector<std::string> GetViews(const std::string& schema) override;

protected:
    std::vector<std::string> TablesOfType(const std::string& schema, const std::string& type);
};

class TMysqlDBDictionary : public TUniDBDictionary {
public:
    // SCHEMA_NAME of INFORMATION_SCHEMA.SCHEMATA.
    std::vector<std::string> GetSchemas() override;
    // The connection's current database.
    std::string GetDefaultSchema() const override;
    // COLUMN_NAME = COLUMN_TYPE lower-cased, in column order.
    TNameValueList GetDBFieldTypes(const std::string& schema, const std::string& table) override;
    // Columns with type text (decimal/numeric with "(precision,scale)"; char,
    // varchar, enum, varbinary with "(length)"; others bare), not-null,
    // auto-increment and default; the primary key marks its columns; other
    // indexes with their columns and kind.
    std::unique_ptr<TTableInfo> GetTableInfo(const std::string& schema,
                                             const std::string& table) override;
};

}  // namespace velmora
