#pragma once
// Shared routines of the database layer: database kind words and their display
// names. The time texts of progress displays (FormatElapsed, EstimateRemaining)
// and the date placeholders of output file names (ExpandDateMacros) live with
// the conversion engine, in engine/UConvertUtil.h.

#include <string>
#include <string_view>

#include "engine/UConvertUtil.h"

namespace velmora {

// Kind word of a provider or kind name, by case-insensitive containment in this
// order: "postgres" -> "Postgres", "sql server" -> "MsSql", "mysql" -> "Mysql",
// "sqlite" -> "Sqlite", "dbf" -> "DBF"; otherwise the name itself.
std::string DBKindWord(const std::string& name);

// "MsSql" -> "SQL Server", "Mysql" -> "MySQL", "Postgres" -> "PostgreSQL",
// "Sqlite" -> "SQLite"; any other word unchanged.
std::string DBKindDisplayName(const std::string& kindWord);

// The database kind an application-name abbreviation stands for: "My" ->
// "Mysql", "Ora" -> "Oracle", "PG" -> "Postgres", "Sql" -> "MsSql", "Mdb" ->
// "Access"; any other text unchanged.
std::string KindWordFromAbbreviation(const std::string& abbreviation);

// A column type text of the form "varchar(n)": contains "varchar", "(" and ")"
// (the word in any case).
bool IsVarcharType(std::string_view typeText);

}  // namespace velmora
