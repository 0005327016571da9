#pragma once
// The description of one table: what the table creator turns into statements
// and what the dictionary reads back from the server. Every per-column list is
// keyed by the column name exactly as written (MySQL folds case, but two names
// that differ only in case must not share their flags while a table is being
// designed); boolean values are the texts "-1" (true) and "0" (false).

#include <string>
#include <vector>

#include "engine/values/UNameList.h"

namespace velmora {

// "-1" or "0".
const char* BoolText(bool value);

// The column being emitted by the table creator.
struct TFieldInfo {
    std::string Name;
    std::string TypeText;  // "varchar(255)", "int", ...
    bool NotNull = false;
    bool PrimaryKey = false;
    bool AutoIncrement = false;
    std::string DefaultValue;  // trimmed; empty for none
};

class TTableInfo {
public:
    // Appends a column with its type, flags and default.
    void AddColumn(const std::string& name, const std::string& type, bool notNull = false,
                   bool primaryKey = false, bool autoIncrement = false,
                   const std::string& defaultValue = "");
    // Appends a column to an index's column list (names joined by ","); the
    // index is created with `kind` on first mention.
    void AddIndexColumn(const std::string& index, const std::string& column,
                        const std::string& kind);
    // The flag of a column in one of the boolean lists; false when absent.
    static bool Flag(const TNameValueList& list, const std::string& name);
    // The column's description, looked up under `name`.
    TFieldInfo Field(const std::string& name) const;

    std::string SchemaName;  // may be empty: the connection's database
    std::string TableName;
    TNameList ColumnNames{true};              // in table order
    TNameValueList ColumnTypes{true};         // name -> type text
    TNameValueList NotNullFlags{true};        // name -> boolean text
    TNameValueList PrimaryKeyFlags{true};     // name -> boolean text
    TNameValueList AutoIncrementFlags{true};  // name -> boolean text
    TNameValueList DefaultValues{true};       // name -> default text
    TNameValueList IndexColumns{true};        // index -> "a,b"
    TNameValueList IndexKinds{true};          // index -> "UNIQUE" or "NON_UNIQUE"
};

}  // namespace velmora
