/*
 * Fills the helper's ColumnTypes for a database kind, either by mapping field type names through
 * TypeMap or by taking column types decided already. Both paths end with the kind's dialect
 * adjusting the whole list and a debug log of the result.
 */
#include "mysql/create_table/UTableCreateHelper.h"

#include "log/ULog.h"
#include "mysql/connect/UDBHelper.h"

namespace velmora {

std::string NameValueText(const TNameValueList& list) {
    std::string text;
    for (int i = 0; i < list.Count(); ++i) {
        // Separators go only between entries, so an empty list gives an empty string.
        if (i > 0) text += "\r\n";
        text += list.Name(i) + "=" + list.ValueAt(i);
    }
    return text;
}

void TTableCreateHelper::Prepare(const TNameValueList& fieldTypeNames, const std::string& kind) {
    auto& log = TLog::Global();
    // Selected first so that GetColumnType maps through the table of this kind.
    TypeMap.SelectDBType(kind);
    log.Debug("Source DB Type: Query");
    log.Debug(NameValueText(fieldTypeNames));
    // Cleared so that a second Prepare does not append to the first one's columns.
    ColumnTypes.Clear();
    for (int i = 0; i < fieldTypeNames.Count(); ++i)
        ColumnTypes.Add(fieldTypeNames.Name(i), TypeMap.GetColumnType(fieldTypeNames.ValueAt(i)));
    // The dialect sees the finished list as a whole, after every column has been mapped.
    CreateDBHelper(kind)->AdjustColumnTypes(ColumnTypes);
    log.Debug("Dest DB Type: " + kind);
    log.Debug(NameValueText(ColumnTypes));
}

void TTableCreateHelper::PrepareColumnTypes(const TNameValueList& columnTypes,
                                            std::vector<std::string> reasons,
                                            const std::string& kind) {
    auto& log = TLog::Global();
    TypeMap.SelectDBType(kind);
    // Replaces ColumnTypes entirely; the reasons are moved in unchanged, still matched by
    // position.
    ColumnTypes = columnTypes;
    Reasons = std::move(reasons);
    CreateDBHelper(kind)->AdjustColumnTypes(ColumnTypes);
    log.Debug("Dest DB Type: " + kind);
    log.Debug(NameValueText(ColumnTypes));
}

}  // namespace velmora
