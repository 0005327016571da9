/*
 * Keeps a table's description as name-keyed lists of text, one list per column property plus index
 * lists, and rebuilds a TFieldInfo from them for one column.
 */
#include "mysql/read/UTableInfo.h"

#include "mysql/connect/UMysqlConnection.h"

namespace velmora {

const char* BoolText(bool value) {
    // Flags are stored as "-1" for true and "0" for false.
    return value ? "-1" : "0";
}

void TTableInfo::AddColumn(const std::string& name, const std::string& type, bool notNull,
                           bool primaryKey, bool autoIncrement, const std::string& defaultValue) {
    ColumnNames.Add(name);
    ColumnTypes.SetValue(name, type);
    NotNullFlags.SetValue(name, BoolText(notNull));
    PrimaryKeyFlags.SetValue(name, BoolText(primaryKey));
    AutoIncrementFlags.SetValue(name, BoolText(autoIncrement));
    DefaultValues.SetValue(name, defaultValue);
}

void TTableInfo::AddIndexColumn(const std::string& index, const std::string& column,
                                const std::string& kind) {
    // The kind comes from the first column added: ("ix","a","NON_UNIQUE") then ("ix","b","UNIQUE")
    // give "a,b" with kind NON_UNIQUE.
    if (const std::string* columns = IndexColumns.Find(index)) {
        IndexColumns.SetValue(index, *columns + "," + column);
    } else {
        IndexColumns.SetValue(index, column);
        IndexKinds.SetValue(index, kind);
    }
}

bool TTableInfo::Flag(const TNameValueList& list, const std::string& name) {
    const std::string* value = list.Find(name);
    // A name missing from the list reads as false.
    return value && BooleanText(*value);
}

TFieldInfo TTableInfo::Field(const std::string& name) const {
    TFieldInfo field;
    field.Name = name;
    field.TypeText = ColumnTypes.Value(name);
    field.NotNull = Flag(NotNullFlags, name);
    field.PrimaryKey = Flag(PrimaryKeyFlags, name);
    field.AutoIncrement = Flag(AutoIncrementFlags, name);
    field.DefaultValue = DefaultValues.Value(name);
    return field;
}

}  // namespace velmora
