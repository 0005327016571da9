/*
 * Keeps a file writer's name template, expanded name and source column names and types, and looks
 * up output column types by name.
 */
#include "engine/io/UFileWriter.h"

#include "engine/values/UConvertUtil.h"

namespace velmora {

void TFileWriter::SetFileNameTemplate(const std::string& name) {
    FileNameTemplate = name;
    FileName = ExpandDateMacros(name);
}

void TFileWriter::SetSourceColumns(const std::vector<std::string>& names,
                                   const std::map<std::string, TFieldType>& types) {
    // Columns already chosen are kept; only an empty list takes the source names.
    if (Columns.empty()) Columns = names;
    FieldNames = names;
    FieldTypes = types;
}

TFieldType TFileWriter::ColumnType(int index) const {
    if (index < 0 || index >= static_cast<int>(Columns.size())) return TFieldType::Unknown;
    auto it = FieldTypes.find(Columns[index]);
    return it == FieldTypes.end() ? TFieldType::Unknown : it->second;
}

}  // namespace velmora
