/*
 * Answers questions about the destination database's catalog: table and view lists, column types,
 * table descriptions with indexes, and single-column unique keys. SetConnection must run before
 * anything else, because it creates dialect_, which every SQL builder uses. Every server query
 * goes through OpenConnection, which throws when no connection is open. TUniDBDictionary lists
 * tables and views from INFORMATION_SCHEMA.TABLES, and TMysqlDBDictionary adds schemas, the
 * default schema, full column types and primary-key marks. Schema and table names reach the server
 * as bound parameters, and an empty schema is replaced by the default one.
 */
#include "mysql/read/UDBDictionary.h"

#include "engine/values/UConvertUtil.h"
#include "log/ULog.h"
#include "mysql/connect/UDBHelper.h"
#include "mysql/connect/UMysqlConnection.h"
#include "mysql/read/UTableInfo.h"

namespace velmora {

namespace {

using TRows = std::vector<std::vector<std::optional<std::string>>>;

// A NULL column value becomes an empty string, so callers can compare and concatenate without
// checking; NULL and an empty value look the same afterwards.
std::string Text(const std::optional<std::string>& value) {
    return value.value_or("");
}

// Takes the first column of each row, in row order; every row must have at least one column.
std::vector<std::string> FirstColumn(const TRows& rows) {
    std::vector<std::string> names;
    names.reserve(rows.size());
    for (const auto& row : rows) names.push_back(Text(row[0]));
    return names;
}

}  // namespace

TDBDictionary::TDBDictionary() = default;
TDBDictionary::~TDBDictionary() = default;

void TDBDictionary::SetConnection(TMysqlConnection* connection) {
    connection_ = connection;
    // The dialect is rebuilt on every call, and a null connection gets the "MySQL" dialect, so the
    // SQL builders still work while queries throw.
    dialect_ = CreateDBHelper(connection ? connection->ProviderName() : "MySQL");
}

TMysqlConnection& TDBDictionary::OpenConnection() const {
    if (!connection_ || !connection_->Connected()) throw TMysqlError("not connected", 0);
    return *connection_;
}

std::string TDBDictionary::SchemaOrDefault(const std::string& schema) const {
    // With "" and current database "shop", this gives NormalizeName("shop"); when no database is
    // chosen, the empty name is what gets bound.
    return NormalizeName(schema.empty() ? GetDefaultSchema() : schema);
}

std::string TDBDictionary::GetSelectAllSql(const std::string& schema,
                                           const std::string& table) const {
    return "select * from " + dialect_->GetQualifiedName(schema, table);
}

std::string TDBDictionary::GetCountSql(const std::string& schema, const std::string& table) const {
    return "select count(1) from " + dialect_->GetQualifiedName(schema, table);
}

std::string TDBDictionary::GetDropTableSql(const std::string& schema,
                                           const std::string& table) const {
    return "drop table " + dialect_->GetQualifiedName(schema, table);
}

std::vector<std::string> TDBDictionary::GetFieldNames(const std::string& schema,
                                                      const std::string& table) {
    // The " where 1=0" makes the server describe the result's columns while sending no rows.
    std::string sql = GetSelectAllSql(schema, table) + " where 1=0";
    TLog::Global().Info("TDBDictionary.GetFieldNames: " + sql);
    std::vector<std::string> names;
    try {
        auto result = OpenConnection().Query(sql);
        for (int i = 0; i < result->FieldCount(); ++i) names.push_back(result->FieldName(i));
    } catch (const std::exception& e) {
        TLog::Global().Debug(std::string("TDBDictionary.GetFieldNames: ") + e.what());
        // Any error, including a missing connection, is only logged, and names collected before
        // the failure are dropped, so the caller gets all the names or none.
        names.clear();
    }
    return names;
}

bool TDBDictionary::SupportsSchemas() const {
    // The provider is compared lower-cased, so "SQLite" matches "sqlite"; without a connection the
    // "MySQL" default counts as supporting schemas.
    std::string provider = LowerText(connection_ ? connection_->ProviderName() : "MySQL");
    return provider != "access" && provider != "sqlite" && provider != "dbf";
}

bool TDBDictionary::CanCountRecords(const std::string& statement) const {
    return dialect_->CanCountRecords(statement);
}

void TDBDictionary::ReadIndexes(const std::string& schema, const std::string& table,
                                TTableInfo& info) {
    // One row per index column, in the server's order: the indexes as the table
    // defines them, each index's columns by their position in it.
    auto rows = OpenConnection().QueryBound(
        "SELECT INDEX_NAME, NON_UNIQUE, COLUMN_NAME FROM INFORMATION_SCHEMA.STATISTICS "
        "WHERE TABLE_SCHEMA=? AND TABLE_NAME=?",
        {SchemaOrDefault(schema), NormalizeName(table)});
    // NON_UNIQUE is "0" for unique indexes, PRIMARY included; AddIndexColumn joins an index's
    // columns by commas as the rows arrive.
    for (const auto& row : rows)
        info.AddIndexColumn(Text(row[0]), Text(row[2]),
                            Text(row[1]) == "0" ? "UNIQUE" : "NON_UNIQUE");
}

TNameValueList TDBDictionary::GetDBFieldTypes(const std::string& schema, const std::string& table) {
    TNameValueList types(true);
    // Every column gets an empty type, because this base version knows only the names.
    for (const auto& name : GetFieldNames(schema, table)) types.Add(name, "");
    return types;
}

std::unique_ptr<TTableInfo> TDBDictionary::GetTableInfo(const std::string& schema,
                                                        const std::string& table) {
    auto info = std::make_unique<TTableInfo>();
    info->SchemaName = schema;
    info->TableName = table;
    // When GetFieldNames fails it gives no columns, but ReadIndexes still throws if there is no
    // open connection.
    for (const auto& name : GetFieldNames(schema, table)) info->AddColumn(name, "");
    ReadIndexes(schema, table, *info);
    ReadExtra(schema, table, *info);
    return info;
}

std::vector<std::string> TDBDictionary::GetUniqueKeyColumns(const std::string& schema,
                                                            const std::string& table) {
    TTableInfo info;
    ReadIndexes(schema, table, info);
    std::vector<std::string> columns;
    // Keeps unique indexes with exactly one column, since a comma means several: "PRIMARY"="id",
    // "uk_code"="code" and "uk_pair"="a,b", all UNIQUE, give {"id","code"}.
    for (int i = 0; i < info.IndexColumns.Count(); ++i) {
        const std::string& list = info.IndexColumns.ValueAt(i);
        if (info.IndexKinds.Value(info.IndexColumns.Name(i)) == "UNIQUE" &&
            list.find(',') == std::string::npos)
            columns.push_back(list);
    }
    // With no candidate key, the query for generated columns is skipped.
    if (columns.empty()) return columns;
    // A key on a column the server computes from one other column (a hash of
    // a subject too long for a key) is reached through that column: rows
    // cannot name the computed one.
    auto generated = OpenConnection().QueryBound(
        "SELECT COLUMN_NAME, GENERATION_EXPRESSION FROM INFORMATION_SCHEMA.COLUMNS "
        "WHERE TABLE_SCHEMA=? AND TABLE_NAME=? AND GENERATION_EXPRESSION IS NOT NULL",
        {SchemaOrDefault(schema), NormalizeName(table)});
    for (const auto& row : generated) {
        std::string expression = Text(row[1]);
        std::vector<std::string> named;
        // Collects each backquoted name in the expression, and an unclosed backquote ends the
        // scan. "md5(`subject`)" gives {"subject"}, so a key on that column becomes "subject".
        for (std::size_t open = expression.find('`'); open != std::string::npos;) {
            std::size_t close = expression.find('`', open + 1);
            if (close == std::string::npos) break;
            named.push_back(expression.substr(open + 1, close - open - 1));
            open = expression.find('`', close + 1);
        }
        for (std::string& column : columns)
            if (column == Text(row[0])) column = named.size() == 1 ? named.front() : std::string();
    }
    // Removes every blanked key, leaving only keys that rows can name.
    std::erase(columns, std::string());
    return columns;
}

// --- TUniDBDictionary ---

std::string TUniDBDictionary::GetConnectionTitle() const {
    // With no connection the title is empty.
    if (!connection_) return "";
    const TMysqlConnection& c = *connection_;
    std::string title;
    if (!c.Username.empty()) title += c.Username + "@";
    if (!c.Server.empty()) title += c.Server + ":";
    if (c.Port > 0) title += std::to_string(c.Port) + ":";
    if (!c.Database.empty()) title += c.Database;
    // Drops a trailing colon: user "root", server "db", port 3306 and no database give
    // "root@db:3306:", then "root@db:3306". A port of 0 or less is left out.
    if (!title.empty() && title.back() == ':') title.pop_back();
    return title;
}

std::vector<std::string> TUniDBDictionary::TablesOfType(const std::string& schema,
                                                        const std::string& type) {
    // The table type is bound like the schema, and the server sorts by name.
    return FirstColumn(OpenConnection().QueryBound(
        "SELECT TABLE_NAME FROM INFORMATION_SCHEMA.TABLES WHERE TABLE_SCHEMA=? AND TABLE_TYPE=? "
        "ORDER BY TABLE_NAME",
        {SchemaOrDefault(schema), type}));
}

std::vector<std::string> TUniDBDictionary::GetTables(const std::string& schema) {
    return TablesOfType(schema, "BASE TABLE");
}

std::vector<std::string> TUniDBDictionary::GetViews(const std::string& schema) {
    return TablesOfType(schema, "VIEW");
}

// --- TMysqlDBDictionary ---

std::vector<std::string> TMysqlDBDictionary::GetSchemas() {
    // There is no ORDER BY, so names come in the server's order.
    auto result = OpenConnection().Query("select SCHEMA_NAME from INFORMATION_SCHEMA.SCHEMATA");
    std::vector<std::string> names;
    while (result->Next()) names.emplace_back(result->Text(0));
    return names;
}

std::string TMysqlDBDictionary::GetDefaultSchema() const {
    // Unlike OpenConnection, this answers empty instead of throwing, and a missing database()
    // value becomes empty.
    if (!connection_ || !connection_->Connected()) return "";
    return connection_->QueryValue("select database()").value_or("");
}

TNameValueList TMysqlDBDictionary::GetDBFieldTypes(const std::string& schema,
                                                   const std::string& table) {
    TLog::Global().Info("TMysqlDBDictionary.GetDBFieldTypes: " + schema + "." + table);
    TNameValueList types;
    auto rows = OpenConnection().QueryBound(
        "SELECT COLUMN_NAME, COLUMN_TYPE FROM INFORMATION_SCHEMA.COLUMNS WHERE TABLE_SCHEMA=? and "
        "TABLE_NAME =? ORDER BY ORDINAL_POSITION",
        {SchemaOrDefault(schema), NormalizeName(table)});
    // Keyed by column name in ORDINAL_POSITION order, and lower-cased: "VARCHAR(255)" becomes
    // "varchar(255)".
    for (const auto& row : rows) types.SetValue(Text(row[0]), LowerText(Text(row[1])));
    return types;
}

std::unique_ptr<TTableInfo> TMysqlDBDictionary::GetTableInfo(const std::string& schema,
                                                             const std::string& table) {
    TLog::Global().Info("TMysqlDBDictionary.GetTableInfo: " + schema + "." + table);
    auto info = std::make_unique<TTableInfo>();
    info->SchemaName = schema;
    info->TableName = table;
    // Built once and shared by both queries, so the default schema is looked up only once.
    const std::vector<std::string> params{SchemaOrDefault(schema), NormalizeName(table)};

    auto columns = OpenConnection().QueryBound(
        "SELECT COLUMN_NAME, DATA_TYPE, COLUMN_DEFAULT, IS_NULLABLE, CHARACTER_MAXIMUM_LENGTH, "
        "NUMERIC_PRECISION, NUMERIC_SCALE, EXTRA FROM INFORMATION_SCHEMA.COLUMNS WHERE "
        "TABLE_SCHEMA=? and TABLE_NAME =? ORDER BY ORDINAL_POSITION",
        params);
    for (const auto& row : columns) {
        std::string type = LowerText(Text(row[1]));
        // DATA_TYPE "decimal" with precision 10 and scale 2 gives "decimal(10,2)"; "varchar" of
        // length 255 gives "varchar(255)". An enum gets its CHARACTER_MAXIMUM_LENGTH, not its
        // value list.
        if (type.find("decimal") != std::string::npos || type.find("numeric") != std::string::npos)
            type += "(" + Text(row[5]) + "," + Text(row[6]) + ")";
        else if (type == "char" || type == "varchar" || type == "enum" || type == "varbinary")
            type += "(" + Text(row[4]) + ")";
        // Not-null when IS_NULLABLE is "NO"; the primary key starts false and is set from the
        // index rows below. A NULL default becomes "".
        info->AddColumn(Text(row[0]), type, Text(row[3]) == "NO", false,
                        Text(row[7]) == "auto_increment", Text(row[2]));
    }

    auto indexes = OpenConnection().QueryBound(
        "SELECT INDEX_NAME,COLUMN_NAME,NON_UNIQUE  FROM INFORMATION_SCHEMA.STATISTICS  WHERE "
        "TABLE_SCHEMA = ? and TABLE_NAME=?",
        params);
    for (const auto& row : indexes) {
        const std::string index = Text(row[0]);
        // Rows of PRIMARY only mark PrimaryKeyFlags and never enter IndexColumns here.
        // GetUniqueKeyColumns uses the base ReadIndexes, so there the primary key still counts.
        // ReadExtra is not called on this path.
        if (index == "PRIMARY")
            info->PrimaryKeyFlags.SetValue(Text(row[1]), BoolText(true));
        else
            info->AddIndexColumn(index, Text(row[1]),
                                 Text(row[2]) == "0" ? "UNIQUE" : "NON_UNIQUE");
    }
    return info;
}

}  // namespace velmora
