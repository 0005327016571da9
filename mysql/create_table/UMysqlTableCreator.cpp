/*
 * MySQL fills the table creator's slots here: a MySQL dialect helper, default clauses chosen by
 * the column's exact type text, InnoDB and utf8mb4 table options, the type lists offered in the
 * dialog, and lower-cased names. IsBitLiteral decides whether a bit or boolean default may stand
 * unquoted.
 */
#include "mysql/create_table/UMysqlTableCreator.h"

#include <cctype>

#include "engine/values/UConvertUtil.h"
#include "engine/values/UValueText.h"
#include "mysql/connect/UMysqlDBHelper.h"

namespace velmora {

namespace {

// A literal the server reads as a bit or boolean value by itself.
bool IsBitLiteral(const std::string& value) {
    // Lowered so that "TRUE" and "B'101'" match as well as their lower-case forms.
    std::string lower = LowerText(value);
    if (lower == "true" || lower == "false") return true;
    // For "b'101'" the loop checks only the characters between the quotes ('1', '0', '1'); any
    // other character there makes the value a string literal.
    if (lower.size() >= 3 && lower.rfind("b'", 0) == 0 && lower.back() == '\'') {
        for (std::size_t i = 2; i + 1 < lower.size(); ++i)
            if (lower[i] != '0' && lower[i] != '1') return false;
        return true;
    }
    // Any other value counts only when it is integer text, e.g. "1" or "0".
    return IsInt64Text(value);
}

}  // namespace

std::unique_ptr<TDBHelper> TMysqlTableCreator::CreateDBHelper() const {
    return std::make_unique<TMysqlDBHelper>();
}

std::string TMysqlTableCreator::DefaultClause() const {
    const std::string& type = Field.TypeText;
    const std::string& value = Field.DefaultValue;
    // The comparisons are exact, so a type text spelt any other way falls through to the quoted
    // default.
    if (type == "timestamp") return " DEFAULT CURRENT_TIMESTAMP ";
    if (type == "date" || type == "datetime") return " DEFAULT NOW() ";
    // A value such as "yes" fails IsBitLiteral and is written quoted by the last case.
    if ((type == "boolean" || type == "bit") && IsBitLiteral(value))
        return " DEFAULT " + value + " ";
    // LiteralText doubles quotes, and backslashes too while backslash escapes are on, so "it's"
    // becomes " DEFAULT 'it''s' ".
    return " DEFAULT '" + LiteralText(value) + "' ";
}

std::string TMysqlTableCreator::TableOptions() const {
    return " ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci";
}

void TMysqlTableCreator::FillDataTypes() {
    DataTypes = {"bigint",       "binary(50)", "bit",       "blob",       "bool",
                 "boolean",      "char(255)",  "date",      "datetime",   "decimal(18, 2)",
                 "double",       "enum",       "float",     "int",        "longblob",
                 "longtext",     "mediumblob", "mediumint", "mediumtext", "numeric(18, 2)",
                 "real",         "set",        "smallint",  "text",       "time",
                 "timestamp",    "tinyblob",   "tinyint",   "tinytext",   "varbinary(50)",
                 "varchar(255)", "year"};
    // Set here so that Init can read it into DefaultTypeChoices; UseDefaultFieldType may replace
    // it later.
    DefaultColumnType = "varchar(255)";
}

void TMysqlTableCreator::FillLobTypes() {
    LobTypes = {"binary", "blob",     "tinyblob",   "mediumblob", "longblob",
                "text",   "tinytext", "mediumtext", "longtext",   "varbinary"};
}

std::string TMysqlTableCreator::NameCase(const std::string& name) const {
    return LowerText(name);
}

}  // namespace velmora
