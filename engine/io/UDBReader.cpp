/*
 * Gives a database source its column names, a one-line description and the name of its
 * rejected-row file.
 */
#include "engine/io/UDBReader.h"

#include "engine/values/UConvertUtil.h"
#include "text/UFileUtil.h"

namespace velmora {

std::string TDBReader::GetColumnName(int index) const {
    if (index < 0 || index >= static_cast<int>(ColumnNames.size())) return {};
    return ColumnNames[index];
}

std::string TDBReader::GetDescription() const {
    if (SourceType == "Table") {
        if (SchemaName.empty()) return "From Table: " + TableName;
        return "From Table: " + SchemaName + "." + TableName;
    }
    std::string sql = SQL;
    // A 300-character query shows as its first 40 characters, the 12-character marker and its last
    // 20, which is 72 characters in all.
    if (CharCount(sql) > 256)
        sql = std::string(FirstChars(SQL, 40)) + "   ......   " + std::string(LastChars(SQL, 20));
    return "From Query: " + sql;
}

std::string TDBReader::GetBadFileName() const {
    std::string folder = DocumentsFolder() + "Velmora/";
    ForceFolders(folder);
    return folder + LowerText(TableName) + "_bad.csv";
}

}  // namespace velmora
