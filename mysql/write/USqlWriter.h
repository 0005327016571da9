#pragma once
// Writes the statements of a run into an SQL file instead of sending them: with
// load type "Replace" first the delete statement, then one statement per row,
// each the builder's write statement with every value put in as a literal and
// ended by ";" and CR LF.

#include <memory>
#include <string>

#include "engine/io/UFlatFileWriter.h"
#include "mysql/write/USqlCreator.h"

namespace velmora {

class TSqlWriter : public TFlatFileWriter {
public:
    TSqlWriter();
    ~TSqlWriter() override;

    // Builds the statement template (so that a refused update key stops the run
    // before the file is touched), opens the file, writes the delete statement
    // for "Replace".
    void BeforeWork() override;
    void BeginRow() override { CurrentStatement = StatementTemplate; }
    void SetValue(int index, std::string_view value) override;
    void Write() override { WriteText(CurrentStatement); }
    bool NeedReadSourceSample() const override { return true; }
    // The builder's sampling of dates and numbers.
    void ReadSourceSample(const TSampleRows& rows) override;
    // The file writer's columns and types, and the source's numeric fields for
    // the builder.
    void InitBySourceTableStruct(const TTableStruct& source) override;

    // The table to write (not owned; must outlive the writer); Columns become its
    // field names.
    void SetTableStruct(TTableStruct* table);
    TSqlCreator& Creator() { return *creator_; }

    std::string StatementTemplate;  // write statement + ";" + CR LF
    std::string CurrentStatement;   // the row being filled in

private:
    std::unique_ptr<TSqlCreator> creator_;
};

}  // namespace velmora
