#pragma once
// Field-type classes shared by the statement builder and the write strategies,
// the map from a field type to the column type text of a new table, and the
// row-size rule applied to a complete column list before the table is created.

#include <string>
#include <string_view>

#include "engine/values/UFieldType.h"
#include "engine/values/UNameList.h"

namespace velmora {

// date, time, datetime, timestamp, timestampoffset.
bool IsDateTimeType(TFieldType type);
// varbytes, blob, graphic, orablob.
bool IsBlobType(TFieldType type);
// memo, fmtmemo, oraclob, widememo.
bool IsClobType(TFieldType type);
// IsBlobType or IsClobType.
bool IsLobType(TFieldType type);
// IsNumericType (smallint ... shortint) is declared with TFieldType.

// A type name as the maps key it: lower-cased, every "ft" removed, so that
// "ftDateTime" and "datetime" name the same member.
std::string FieldTypeKey(std::string_view typeName);

class TFieldTypeColumnMap {
public:
    TFieldTypeColumnMap();

    // Selects the list of a database kind (a kind word or a provider name);
    // "mysql" in any case selects the MySQL list. An unknown kind leaves the
    // selection as it was.
    void SelectDBType(const std::string& kind);
    bool HasSelection() const { return selected_ != nullptr; }

    // The column type for a field type name ("ftString", "datetime"): empty with
    // no list selected; DefaultStringType for "string" when that is set; else
    // the list's entry, or its "unknown" entry for a name it lacks.
    std::string GetColumnType(std::string_view typeName) const;
    std::string GetColumnType(TFieldType type) const {
        return GetColumnType(FieldTypeDisplayName(type));
    }

    TNameValueList MysqlTypes{true};  // field type key -> MySQL column type
    std::string DefaultStringType;    // the "DefaultFieldType" setting; empty: the list's

private:
    const TNameValueList* selected_ = nullptr;  // one of the lists above, or none
};

// The row-size rule of MySQL tables: when the declared lengths of all
// "varchar(n)" columns add up to more than 20000, every such column with n
// above 250 becomes "text". `columns` is name -> column type text.
void AdjustVarcharRowSize(TNameValueList& columns);

}  // namespace velmora
