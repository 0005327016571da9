#pragma once
// What the conversion needs of a source's options: a model that prepares its
// source before a run and hands over the reader. The RDF source options derive
// from it and add the column selection, the file and the view mode.

#include <string>
#include <vector>

#include "engine/io/UDataWriter.h"
#include "engine/session/UDataConvertModel.h"
#include "engine/values/UColumnTypeDecision.h"

namespace velmora {

class TDataReader;

class TSourceOptions : public TDataConvertModel {
public:
    // Reads the origin column names and up to 10 sample rows from the source,
    // validates the selected columns (all of them when none is selected) and
    // builds the source table structure.
    virtual void Prepare() = 0;
    // The reader of the selected columns: the raw reader, or a projection over it.
    // Owned by the options; valid until the next Prepare or GetReader.
    virtual TDataReader* GetReader() = 0;
    // Selects every origin column.
    virtual void SelectAllColumns() = 0;
    // All column names of the source, in reader order.
    virtual std::vector<std::string> GetOriginColumnNames() const = 0;
    // Number of columns chosen for output.
    virtual int GetSelectedColumnCount() const = 0;
    // Up to 10 rows read by Prepare.
    virtual const TSampleRows& GetSampleRows() const = 0;
    // The source's column structure for writers that take theirs from the source;
    // null when the source has none. Owned by the options.
    virtual TTableStruct* GetSourceTableStruct() { return nullptr; }
    // The local file a file source reads; empty for other sources.
    virtual std::string GetSourceFile() const { return {}; }
    // Whether origin column i holds JSON arrays (a table made for it gets a
    // JSON column).
    virtual bool HoldsJson(int column) const { return false; }
    // When origin column 0 is the subject of each row (a key): the characters
    // of its longest value; -1 otherwise.
    virtual std::int64_t SubjectKeyLength() const { return -1; }
    // The column type of each origin column, decided over every value of the
    // source with the datatypes it states; empty when the source cannot say
    // (the sample of Prepare decides then). After Prepare.
    virtual std::vector<TColumnTypeChoice> DecideColumnTypes() { return {}; }
};

}  // namespace velmora
