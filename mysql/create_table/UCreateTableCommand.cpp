/*
 * Prepares and shows the create-table form for a new table. ShowForCreation resets the form's
 * schema fields and loads them from the dictionary when there is one. It then sets the cleaned
 * suggested name, builds Fields from the helper, fills the form and copies the helper's reasons
 * onto the rows, and finally runs AfterFill and then ShowDialog. The result is the form's Created
 * flag, which only the form's OK sets.
 */
#include "mysql/create_table/UCreateTableCommand.h"

#include "log/ULog.h"
#include "mysql/create_table/UTableCreateHelper.h"
#include "mysql/create_table/UTableCreator.h"
#include "mysql/read/UDBDictionary.h"

namespace velmora {

TCreateTableCommand::TCreateTableCommand(TTableCreator& creator, TTableCreateHelper& helper,
                                         TDBDictionary* dictionary)
    : creator_(creator), helper_(helper), dictionary_(dictionary), form_(creator) {}

void TCreateTableCommand::FillFields() {
    Fields.Clear();
    if (!helper_.ColumnTypes.Empty()) {
        for (const auto& [name, type] : helper_.ColumnTypes) Fields.Add(name, type);
        return;
    }
    for (int i = 0; i < helper_.NamesOnly.Count(); ++i) {
        std::string name = helper_.NamesOnly[i];
        // A repeated name gets the first free suffix counting from 2: the names "id", "id", "id"
        // become "id", "id_2" and "id_3", because the third finds "id_2" taken and moves on to k =
        // 3.
        if (name.empty()) name = "Field_" + std::to_string(i);
        if (Fields.HasName(name)) {
            int k = 2;
            while (Fields.HasName(name + "_" + std::to_string(k))) ++k;
            name += "_" + std::to_string(k);
        }
        Fields.Add(name, creator_.DefaultColumnType);
    }
}

bool TCreateTableCommand::ShowForCreation() {
    form_.Schemas.clear();
    form_.SchemaName.clear();
    if (dictionary_) {
        try {
            form_.Schemas = dictionary_->GetSchemas();
            form_.SchemaName = dictionary_->GetDefaultSchema();
        } catch (const std::exception& e) {
            // The dialog still opens; the schema stays the connection's database.
            TLog::Global().Error(std::string("TCreateTableCommand.ShowForCreation: ") + e.what());
        }
    }
    form_.TableName = creator_.CleanTableName(helper_.SuggestedTableName);
    FillFields();
    form_.ViewOnly = false;
    form_.Created = false;
    form_.FillForCreation(Fields);
    // Reasons are matched to the filled rows by position, since FillForCreation keeps the order.
    // If there are more reasons than columns, or more columns than reasons, the rows without a
    // partner keep an empty Reason.
    for (std::size_t i = 0; i < form_.Columns.size() && i < helper_.Reasons.size(); ++i)
        form_.Columns[i].Reason = helper_.Reasons[i];
    if (AfterFill) AfterFill(form_);
    if (ShowDialog) ShowDialog(form_);
    // Without ShowDialog this stays false, as reset above, so the result is false and no table is
    // made.
    return form_.Created;
}

}  // namespace velmora
