#pragma once
// The column structure of a source or destination table: field names, the field
// type decided for each, date formats and null markers per field, and for a
// destination its schema, table, load type and update key. The structure also
// decides types and date formats from a sample of source rows (every value a
// text), and owns the date format parser of its database kind.
//
// Sample rows: up to 10 rows, each a list of texts in the source's column order;
// the position of a name in FieldNames is its column in the sample.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/io/UDataWriter.h"
#include "engine/values/UDateFormatParser.h"
#include "engine/values/UFieldType.h"
#include "engine/values/UNameList.h"

namespace velmora {

class TAppDBFactory;

// Value tests over column `column` of a sample. Empty texts are skipped, and the
// first three also skip "N/A" in any case; a sample without rows or a column
// beyond the first row gives false.
// Every tested text a signed 32-bit integer, at least one tested.
bool IsIntegerColumn(const TSampleRows& sample, int column);
// Every tested text a decimal number with `decimalSeparator`, or else a signed
// 64-bit integer; at least one tested.
bool IsFloatColumn(const TSampleRows& sample, int column, const std::string& decimalSeparator);
// Every tested text a decimal number with "." as separator; at least one tested.
bool IsNumericColumn(const TSampleRows& sample, int column);
// Some text longer than 255 characters.
bool IsMemoColumn(const TSampleRows& sample, int column);

class TTableStruct : public TObject {
public:
    TTableStruct();
    ~TTableStruct() override;
    TTableStruct(const TTableStruct&) = delete;
    TTableStruct& operator=(const TTableStruct&) = delete;

    // Empties every list, SchemaName, TableName and UpdateKey; LoadType becomes
    // "Replace". DBType and DateParser stay.
    void Clear();
    // A different kind (exact comparison) replaces DateParser by the parser
    // registered for it ("U" + kind word + "DateFormatParser.T" + ...); the empty
    // kind gives the general parser. Registry errors pass to the caller and leave
    // the structure unchanged.
    void SetDBType(const std::string& kind);
    void SetFieldNames(const std::vector<std::string>& names);
    // name = display name of its type ("ftString" for a name without one), for
    // every name of FieldNames in order.
    TNameValueList GetFieldTypeNames() const;
    bool IsDateTimeField(const std::string& name) const;
    // Some entry of DateFormats is "auto detect" (any case).
    bool NeedsDateDetection() const;

    // Resolves every "auto detect" date format from the sample (before rows are
    // written to a table).
    void ReadSourceSample(const TSampleRows& sample);
    // Fills DateFormats and NumericFields for SQL-file output.
    void ReadSourceSampleForToFile(const TSampleRows& sample);
    // Fills FieldTypes for table creation: long text, then date/time, then
    // integer, then float, else string.
    void ReadSourceSampleForFieldTypes(const TSampleRows& sample);

    std::string DBType;                             // kind word; empty on the source side
    TNameValueList DateFormats;                     // field -> date format ("auto detect" allowed)
    TNameValueList NullValues;                      // field -> text standing for NULL
    TNameList NumericFields;                        // all-number fields (SQL-file output)
    TNameList DBFieldNames;                         // columns of the existing table, in order
    TNameValueList DBFieldTypes;                    // column -> column type text
    std::map<std::string, TFieldType> FieldTypes;   // field -> type
    TNameList FieldNames;                           // selected fields, in sample order
    std::unique_ptr<TDateFormatParser> DateParser;  // of DBType
    std::string SchemaName;
    std::string TableName;
    std::string LoadType = "Replace";  // "Append", "Replace", "Update", "Upsert"
    std::string UpdateKey;
    // How long a writer may try to get back to the destination after losing
    // its connection, and go on where the run stands; -1: 60 seconds when the
    // destination names several servers, else not at all.
    int ReconnectSeconds = -1;
    int Writers = 1;               // connections writing batches at once
    std::string DecimalSeparator;  // of the user's locale, for IsFloatColumn

private:
    // Position of name in FieldNames, checked against the first row's width n:
    // throws TConvertError(prefix + "FieldName: ... - 1") when beyond it.
    int CheckedColumn(const std::string& prefix, const std::string& name, int position,
                      int columnCount) const;
    // The column's format when sampling may use it as a date: detected from the
    // last value, neither undetectable, nor a serial-number form, nor "yyyymm" /
    // "yymmdd". Empty otherwise.
    std::string UsableDateFormat(const TSampleRows& sample, int column);
};

// The destination side: a table of the connection whose object factory it keeps.
class TDBTableStruct : public TTableStruct {
public:
    // Keeps the factory (not owned) and takes its kind word as DBType.
    void SetDBObjectFactory(TAppDBFactory* factory);
    TAppDBFactory* DBObjectFactory = nullptr;  // not owned
};

}  // namespace velmora
