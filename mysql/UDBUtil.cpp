/*
 * Maps database kind words to display names and application abbreviations to kind words, and
 * recognises varchar type texts. The provider lookup is delegated to KindWordOfProvider.
 */
#include "mysql/UDBUtil.h"

#include "app/UClassRegistry.h"

namespace velmora {

std::string DBKindWord(const std::string& name) {
    return KindWordOfProvider(name);
}

std::string DBKindDisplayName(const std::string& kindWord) {
    if (kindWord == "MsSql") return "SQL Server";
    if (kindWord == "Mysql") return "MySQL";
    if (kindWord == "Postgres") return "PostgreSQL";
    if (kindWord == "Sqlite") return "SQLite";
    return kindWord;
}

std::string KindWordFromAbbreviation(const std::string& abbreviation) {
    // Matching is exact and case-sensitive, so "my" or "pg" come back unchanged.
    if (abbreviation == "My") return "Mysql";
    if (abbreviation == "Ora") return "Oracle";
    if (abbreviation == "PG") return "Postgres";
    if (abbreviation == "Sql") return "MsSql";
    if (abbreviation == "Mdb") return "Access";
    return abbreviation;
}

bool IsVarcharType(std::string_view typeText) {
    // "VARCHAR(40)" passes, while a bare "varchar" fails for lack of parentheses.
    std::string lower = LowerText(typeText);
    return lower.find("varchar") != std::string::npos && lower.find('(') != std::string::npos &&
           lower.find(')') != std::string::npos;
}

}  // namespace velmora
