/*
 * Builds SQL texts for a dictionary through its dialect, and answers MySQL dictionary questions
 * over the attached connection. SetConnection must run before any Get...Sql call, because those
 * dereference dialect_, which SetConnection creates. Column types are read from INFORMATION_SCHEMA
 * with schema and table bound as parameters.
 */
#include "UDBDictionary.h"

#include <algorithm>

#include "log/ULog.h"
#include "mysql/UDBHelper.h"
#include "mysql/UMysqlConnection.h"

namespace velmora {

TDBDictionary::TDBDictionary() = default;
TDBDictionary::~TDBDictionary() = default;

void TDBDictionary::SetConnection(TMysqlConnection* connection) {
    connection_ = connection;
    // A null connection still gets a MySQL dialect, so the SQL builders work before any connection
    // exists.
    dialect_ = CreateDBHelper(connection ? connection->ProviderName() : "MySQL");
}

std::string TDBDictionary::GetSelectAllSql(const std::string& schema, const std::string& table) const {
    return "select * from " + dialect_->GetQualifiedName(schema, table);
}

std::string TDBDictionary::GetCountSql(const std::string& schema, const std::string& table) const {
    return "select count(1) from " + dialect_->GetQualifiedName(schema, table);
}

std::string TDBDictionary::GetDropTableSql(const std::string& schema, const std::string& table) const {
    return "drop table " + dialect_->GetQualifiedName(schema, table);
}

std::string TMysqlDBDictionary::GetDefaultSchema() const {
    // Without a live connection the default schema is empty instead of a query error.
    if (!connection_ || !connection_->Connected()) return "";
    return connection_->QueryValue("select database()").value_or("");
}

TNameValueList TMysqlDBDictionary::GetDBFieldTypes(const std::string& schema, const std::string& table) {
    TLog::Global().Info("TMysqlDBDictionary.GetDBFieldTypes: " + schema + "." + table);
    TNameValueList types;
    auto rows = connection_->QueryBound(
        "SELECT COLUMN_NAME, COLUMN_TYPE FROM INFORMATION_SCHEMA.COLUMNS WHERE TABLE_SCHEMA=? and "
        "TABLE_NAME =? ORDER BY ORDINAL_POSITION",
        {schema.empty() ? GetDefaultSchema() : schema, table});
    for (const auto& row : rows) {
        // A NULL cell becomes empty text, and the type is lowercased: "VARCHAR(255)" is stored as
        // "varchar(255)".
        std::string type = row[1].value_or("");
        std::transform(type.begin(), type.end(), type.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        types.SetValue(row[0].value_or(""), type);
    }
    return types;
}

}  // namespace velmora
