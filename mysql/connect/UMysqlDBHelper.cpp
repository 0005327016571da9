#include "mysql/connect/UMysqlDBHelper.h"

#include "engine/values/UConvertUtil.h"
#include "engine/values/UDBFieldTypeMap.h"
#include "engine/values/UValueText.h"

namespace velmora {

// A name that already starts and ends with a backquote is still quoted: left
// as it is, "`a` ; drop table t; `b`" would reach the server as SQL.
std::string TMysqlDBHelper::QuoteName(std::string_view name) const {
    return "`" + ReplaceAll(name, "`", "``") + "`";
}

std::string TMysqlDBHelper::EscapeString(std::string_view text) const {
    std::string out;
    out.reserve(text.size() + 8);
    for (char c : text) {
        if (c == '\\' || c == '\'') out += '\\';
        out += c;
    }
    return out;
}

std::string TMysqlDBHelper::GetUpsertSql(const std::string& schema, const std::string& table,
                                         const std::vector<std::string>& valueExprs,
                                         const std::vector<std::string>& fieldNames,
                                         const std::string& keyField) const {
    std::string values, assignments;
    for (std::size_t i = 0; i < fieldNames.size(); ++i) {
        if (i > 0) values += ",";
        values += valueExprs[i];
        if (fieldNames[i] == keyField) continue;
        if (!assignments.empty()) assignments += ",";
        assignments += QuoteName(fieldNames[i]) + "=" + valueExprs[i];
    }
    // With the key as the only field there is nothing to update: an existing
    // row stays as it is (an empty update list would not be a statement).
    if (assignments.empty() && !keyField.empty())
        assignments = QuoteName(keyField) + "=" + QuoteName(keyField);
    return "INSERT INTO " + GetQualifiedName(schema, table) + " (" + QuoteNames(fieldNames) +
           ")\r\nVALUES (" + values + ")\r\nON DUPLICATE KEY UPDATE " + assignments;
}

std::string TMysqlDBHelper::AddRowLimit(std::string_view statement, int n) const {
    return std::string(statement) + " limit " + std::to_string(n);
}

bool TMysqlDBHelper::CanCountRecords(std::string_view statement) const {
    std::string lower = LowerText(statement);
    std::size_t first = lower.find("select");
    return first == std::string::npos || lower.find("select", first + 1) == std::string::npos;
}

void TMysqlDBHelper::AdjustColumnTypes(TNameValueList& columns) const {
    AdjustVarcharRowSize(columns);
}

}  // namespace velmora
