#pragma once
// The table creator of MySQL: backquoted names (inner backquotes doubled),
// names of at most 64 characters in lower case, AUTO_INCREMENT, the MySQL
// default clauses and data types, and tables in utf8mb4 so that no character
// of the data (4-byte UTF-8 included) is lost.

#include "mysql/create_table/UTableCreator.h"

namespace velmora {

class TMysqlTableCreator : public TTableCreator {
public:
    TMysqlTableCreator() { Init(); }

    std::unique_ptr<TDBHelper> CreateDBHelper() const override;
    // By the column's type text (exact): "timestamp" -> " DEFAULT
    // CURRENT_TIMESTAMP "; "date", "datetime" -> " DEFAULT NOW() "; "boolean",
    // "bit" -> " DEFAULT <value> " (a value other than a number, true, false or
    // b'...' is written as a string literal); others " DEFAULT '<value>' ".
    std::string DefaultClause() const override;
    std::string AutoIncrementClause() const override { return " AUTO_INCREMENT"; }
    // " ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci".
    std::string TableOptions() const override;
    void FillDataTypes() override;
    void FillLobTypes() override;
    int MaxTableNameLength() const override { return 64; }
    int MaxFieldNameLength() const override { return 64; }
    // Lower case (ASCII letters).
    std::string NameCase(const std::string& name) const override;
    bool SupportsAutoIncrement() const override { return true; }
};

}  // namespace velmora
