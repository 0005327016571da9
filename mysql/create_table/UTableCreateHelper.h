#pragma once
// Turns the field types decided from a source sample into the column types of
// a new table of a database kind: the kind's type map, then the dialect's final
// say over the whole list (for MySQL the row-size rule: many long varchar
// columns become text).

#include <string>
#include <vector>

#include "engine/values/UDBFieldTypeMap.h"
#include "engine/values/UNameList.h"

namespace velmora {

class TTableCreateHelper {
public:
    // fieldTypeNames: name = field type display name ("ftString"), in column
    // order. ColumnTypes becomes name = column type, in the same order (names
    // that repeat stay separate entries).
    void Prepare(const TNameValueList& fieldTypeNames, const std::string& kind);
    // The same from column types decided already (name = column type text),
    // each with the reason for it in words (by position; may be shorter).
    void PrepareColumnTypes(const TNameValueList& columnTypes, std::vector<std::string> reasons,
                            const std::string& kind);

    std::string SuggestedTableName;    // as the source names it; cleaned by the command
    TNameValueList ColumnTypes{true};  // name -> column type text
    TNameList NamesOnly{true};         // names without types (a source without a sample)
    std::vector<std::string> Reasons;  // why each column has its type, by position
    TFieldTypeColumnMap TypeMap;
};

// "name=value" lines joined by CR LF, for the debug log.
std::string NameValueText(const TNameValueList& list);

}  // namespace velmora
