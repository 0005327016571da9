/*
 * Drives the SQL-file writer through its statement builder. The table structure, the source field
 * types and the sample rows go to the builder. BeforeWork takes the builder's write statement as
 * the template for each row. SetValue then puts each value into the current row's statement.
 */
#include "mysql/write/USqlWriter.h"

#include "engine/io/UTableStruct.h"
#include "engine/values/UConvertUtil.h"

namespace velmora {

TSqlWriter::TSqlWriter() : creator_(std::make_unique<TSqlCreator>()) {}
TSqlWriter::~TSqlWriter() = default;

void TSqlWriter::SetTableStruct(TTableStruct* table) {
    creator_->SetTableStruct(table);
    Columns = table->FieldNames.Items();
}

void TSqlWriter::InitBySourceTableStruct(const TTableStruct& source) {
    SetSourceColumns(source.FieldNames.Items(), source.FieldTypes);
    creator_->SetSourceFieldTypes(source.FieldTypes);
}

void TSqlWriter::ReadSourceSample(const TSampleRows& rows) {
    creator_->ReadSample(rows);
}

void TSqlWriter::BeforeWork() {
    StatementTemplate = creator_->BuildWriteSql() + ";\r\n";
    Open();
    // LowerText makes the test case-blind. The delete statement is written after Open and before
    // any row, so it is the first statement in the file.
    if (LowerText(creator_->Table()->LoadType) == "replace")
        WriteText(creator_->BuildDeleteSql() + ";\r\n");
}

void TSqlWriter::SetValue(int index, std::string_view value) {
    CurrentStatement = creator_->BindLiteral(CurrentStatement, index, value);
}

}  // namespace velmora
