#pragma once
// Base of the writers that put rows into a file (the rejected-row file, the SQL
// output file). The file name may carry date placeholders ("#yyyy#", "#mm#",
// "#dd#", "#hh#", "#mi#", "#ss#", any case) that are filled in when the template
// is set.

#include <map>
#include <string>
#include <vector>

#include "engine/io/UDataWriter.h"
#include "engine/values/UFieldType.h"

namespace velmora {

class TFileWriter : public TDataWriter {
public:
    std::vector<std::string> GetColumns() const override { return Columns; }
    // "To File: " + FileName.
    std::string GetDescription() const override { return "To File: " + FileName; }

    // FileNameTemplate := name; FileName := the template with its date
    // placeholders filled in from the current local time.
    void SetFileNameTemplate(const std::string& name);
    // What InitBySourceTableStruct takes from the source structure: its column
    // names into Columns (only when Columns is empty) and FieldNames, its field
    // types into FieldTypes.
    void SetSourceColumns(const std::vector<std::string>& names,
                          const std::map<std::string, TFieldType>& types);
    // Type of output column `index` (by its name in Columns); Unknown when none.
    TFieldType ColumnType(int index) const;

    std::vector<std::string> Columns;              // output columns, in order
    std::vector<std::string> FieldNames;           // the source's column names
    std::map<std::string, TFieldType> FieldTypes;  // column name -> type
    std::string Encoding;  // "UTF-8", "UTF-8 + BOM", "Unicode", "Unicode Big Endian", "Ansi"
    std::string FileNameTemplate;  // as the options hold it
    std::string FileName;          // the template with its placeholders filled in
};

}  // namespace velmora
