#include "mysql/create_table/UDestTableCreator.h"

#include "engine/io/UTableStruct.h"
#include "engine/session/USourceOptions.h"
#include "mysql/connect/UMysqlConnection.h"
#include "mysql/create_table/UCreateTableCommand.h"
#include "mysql/create_table/UTableCreateHelper.h"
#include "mysql/create_table/UTableCreator.h"
#include "mysql/read/USqlExecutor.h"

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
    helper.TypeMap.DefaultStringType = DefaultFieldType;
    if (fieldTypes) helper.Prepare(*fieldTypes, kind_);
    helper.SuggestedTableName = suggestedName;
    std::unique_ptr<TTableCreator> creator = CreateTableCreator(kind_);
    creator->UseDefaultFieldType(DefaultFieldType);
    TUniSqlExecutor executor(&connection_);
    creator->SetExecutor(&executor);
    if (connection_.Connected()) creator->SetBackslashEscapes(connection_.BackslashEscapes());
    TCreateTableCommand command(*creator, helper, dictionary_);
    command.ShowDialog = ShowDialog;
    bool created = command.ShowForCreation();
    tableName_ = command.Form().TableName;
    return created;
}

}  // namespace velmora
