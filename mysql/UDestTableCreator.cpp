/*
 * Creates the destination table for a run through the table-creation command of the connection's
 * kind. CreateTable reads the source's column names and sample rows to infer a type name for each
 * field, then passes them to Run. Run prepares the helper from those types, wires a kind-specific
 * creator to an executor on the shared connection, and opens the command, whose form supplies the
 * table name afterwards.
 */
#include "mysql/UDestTableCreator.h"

#include "engine/USourceOptions.h"
#include "engine/UTableStruct.h"
#include "mysql/UCreateTableCommand.h"
#include "mysql/UMysqlConnection.h"
#include "mysql/USqlExecutor.h"
#include "mysql/UTableCreateHelper.h"
#include "mysql/UTableCreator.h"

namespace velmora {

TDestTableCreator::TDestTableCreator(TMysqlConnection& connection, TDBDictionary* dictionary,
                                     std::string kind)
    : connection_(connection), dictionary_(dictionary), kind_(std::move(kind)) {}

bool TDestTableCreator::CreateTable(TSourceOptions& source, const std::string& itemName) {
    TTableStruct sample;
    sample.SetFieldNames(source.GetOriginColumnNames());
    sample.ReadSourceSampleForFieldTypes(source.GetSampleRows());
    TNameValueList types = sample.GetFieldTypeNames();
    return Run(itemName, &types);
}

bool TDestTableCreator::Run(const std::string& suggestedName, const TNameValueList* fieldTypes) {
    TTableCreateHelper helper;
    // With a null list the helper keeps no field types, so only the suggested name reaches the
    // command.
    if (fieldTypes) helper.Prepare(*fieldTypes, kind_);
    helper.SuggestedTableName = suggestedName;
    std::unique_ptr<TTableCreator> creator = CreateTableCreator(kind_);
    TUniSqlExecutor executor(&connection_);
    creator->SetExecutor(&executor);
    // Backslash-escape behaviour is copied only from a live connection; otherwise the creator's
    // default stays.
    if (connection_.Connected()) creator->SetBackslashEscapes(connection_.BackslashEscapes());
    TCreateTableCommand command(*creator, helper, dictionary_);
    command.ShowDialog = ShowDialog;
    bool created = command.ShowForCreation();
    // The form's name is stored even when the command reports that nothing was created.
    tableName_ = command.Form().TableName;
    return created;
}

}  // namespace velmora
