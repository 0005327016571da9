#pragma once
// The MySQL dialect: backquoted names, backslash escapes in SQL files,
// str_to_date, "limit n", INSERT ... ON DUPLICATE KEY UPDATE, and the row-size
// rule for new tables.

#include "mysql/connect/UDBHelper.h"

namespace velmora {

class TMysqlDBHelper : public TDBHelper {
public:
    // A name enclosed in backquotes, inner backquotes doubled, whatever it
    // already looks like.
    std::string QuoteName(std::string_view name) const override;
    // Every "\" becomes "\\", then every "'" becomes "\'". Right for SQL files
    // read with MySQL's default sql_mode; statements sent to a server use the
    // connection's own escaping instead (see TSqlCreator::SetLiteralEscaping).
    std::string EscapeString(std::string_view text) const override;
    int CommitInterval() const override { return 50; }
    // "INSERT INTO <table> (<columns>)" CR LF "VALUES (<values>)" CR LF
    // "ON DUPLICATE KEY UPDATE " + "<column>=<value>" for every field whose name
    // is not exactly keyField, joined by ",".
    std::string GetUpsertSql(const std::string& schema, const std::string& table,
                             const std::vector<std::string>& valueExprs,
                             const std::vector<std::string>& fieldNames,
                             const std::string& keyField) const override;
    bool ConvertsDatesInSql() const override { return true; }
    std::string GetStringToDateFunction(TFieldType fieldType) const override {
        return "str_to_date";
    }
    // statement + " limit " + n.
    std::string AddRowLimit(std::string_view statement, int n) const override;
    std::string GetClobTypeName() const override { return "TEXT"; }
    // The lower-cased statement contains "select" at most once (no sub-select).
    bool CanCountRecords(std::string_view statement) const override;
    // The row-size rule (AdjustVarcharRowSize).
    void AdjustColumnTypes(TNameValueList& columns) const override;
    bool UsesBackslashEscapes() const override { return true; }
};

}  // namespace velmora
