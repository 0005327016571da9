/*
 * Writes the rows of a table structure to a MySQL table. A TSqlCreator builds statements and knows
 * the field types, and an executor sends the rows. BeforeWork chooses that executor, one row at a
 * time or in batches, and must run before BeginRow, SetValue, SetNull and Write. AfterWork or
 * AbortWork must run at the end. Columns with value lists are written to side tables, one row per
 * value. Those tables are created on a separate connection at the first list, and the tables this
 * run created are dropped again if they stay empty. TMysqlWriter only changes how the strategy is
 * chosen.
 */
#include "mysql/write/UMysqlWriter.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "engine/io/UTableStruct.h"
#include "engine/values/UDBFieldTypeMap.h"
#include "log/ULog.h"
#include "mysql/connect/UMysqlConnection.h"
#include "mysql/write/UDBWriteExecutor.h"
#include "mysql/write/USqlCreator.h"
#include "mysql/write/UWriteExecutorDetail.h"
#include "text/UStringUtil.h"

namespace velmora {

TUniDBWriter::TUniDBWriter() : creator_(std::make_unique<TSqlCreator>()) {}

TUniDBWriter::~TUniDBWriter() = default;

// The base writer and the creator must point at the same structure, so both are given it.
void TUniDBWriter::SetTableStruct(TTableStruct* tableStruct) {
    TDBWriter::SetTableStruct(tableStruct);
    creator_->SetTableStruct(tableStruct);
}

std::vector<std::string> TUniDBWriter::GetColumns() const {
    return TableStruct ? TableStruct->FieldNames.Items() : std::vector<std::string>{};
}

std::string TUniDBWriter::GetTableName() const {
    return creator_->GetTableName();
}

std::string TUniDBWriter::GetDescription() const {
    return "To Table: " + GetTableName();
}

bool TUniDBWriter::NeedReadSourceSample() const {
    return TableStruct && TableStruct->NeedsDateDetection();
}

void TUniDBWriter::ReadSourceSample(const TSampleRows& rows) {
    if (TableStruct) TableStruct->ReadSourceSample(rows);
}

// A failing delete reports the statement itself, followed by the server's message, or by the
// exception text when the server gave none.
void TUniDBWriter::EmptyTable() {
    std::string remove = creator_->BuildDeleteSql();
    try {
        connection_->Execute(remove);
    } catch (const TMysqlError& e) {
        throw std::runtime_error(remove + "\r\n" +
                                 (e.ServerMessage.empty() ? e.what() : e.ServerMessage));
    }
}

void TUniDBWriter::ChooseStrategy() {
    // The generic writer always batches; TMysqlWriter overrides this choice.
    strategy_ = "batch_operate";
}

void TUniDBWriter::BeforeWork() {
    rowCount_ = 0;
    if (!TableStruct || TableStruct->FieldNames.Empty())
        throw std::runtime_error("FieldNames is not init.");
    if (!connection_) throw std::runtime_error("The destination is not connected.");
    // Literals sent to this server are escaped the way it reads them.
    creator_->SetLiteralEscaping(
        {[c = connection_](std::string_view text) { return c->EscapeString(text); },
         connection_->BackslashEscapes()});
    bool replace = LowerText(TableStruct->LoadType) == "replace";
    // With load type "replace", the old rows are not deleted here but at the first Write, once the
    // executor is set up.
    emptyPending_ = replace;
    creator_->Prepare();
    // ChooseStrategy runs after creator_->Prepare, and TMysqlWriter's version reads the field
    // types from the creator.
    ChooseStrategy();
    if (strategy_ == "one_by_one")
        executor_ = std::make_unique<TOneByOneExecutor>();
    else
        executor_ = std::make_unique<TBatchOperateExecutor>();
    executor_->Setup(creator_.get(), &TableStruct->FieldNames.Items(), replace);
    executor_->SetQuery(connection_);
    // A destination of several servers is a cluster: losing one node is the
    // failure it is there for.
    int reconnect = TableStruct->ReconnectSeconds;
    // A negative setting means none was given. A server list with more than one entry then gets 60
    // seconds of reconnecting, and a single server gets 0.
    if (reconnect < 0)
        reconnect = ParseServerList(connection_->Server, connection_->Port).size() > 1 ? 60 : 0;
    executor_->SetReconnectSeconds(reconnect);
    executor_->SetWriters(TableStruct->Writers);
    std::string load = LowerText(TableStruct->LoadType);
    // Only the load types "update" and "upsert" replace the lists of values.
    executor_->SetReplaceLists(load == "update" || load == "upsert");
    executor_->KeepResumeRecord(resumeKey_, resume_);
    executor_->Prepare();
    // Clearing this makes each run check its side tables again, and lets it decide again which of
    // them it created.
    listTablesReady_.clear();
    // The lists' literals are made while a batch may be out on the connection.
    escape_ = connection_->DetachedEscaper();
    // Without a detached escaper, the main connection escapes the list literals.
    if (!escape_)
        escape_ = [c = connection_](std::string_view text) { return c->EscapeString(text); };
    // The side-table names depend on TableStruct, which is only known here. SetValueLists names
    // them again when the lists change later.
    NameValueLists();
}

void TUniDBWriter::PrepareValues() {
    if (!TableStruct || TableStruct->FieldNames.Empty())
        throw std::runtime_error("FieldNames is not init.");
    creator_->Prepare();
}

std::optional<std::string> TUniDBWriter::ConvertedValue(int position, std::string_view raw) {
    const std::vector<std::string>& names = TableStruct->FieldNames.Items();
    return write_detail::SlotValueOf(*creator_, write_detail::FieldName(&names, position),
                                     creator_->GetFieldType(position), position, raw);
}

TFieldType TUniDBWriter::FieldType(int position) const {
    return creator_->GetFieldType(position);
}

std::string TUniDBWriter::ListTableName(const std::string& name) const {
    // For a table "orders" and a list "tags", the name passed on is "orders_tags".
    return creator_->SiblingTableName(TableStruct->TableName + "_" + name);
}

void TUniDBWriter::SetValueLists(const std::vector<std::string>& names) {
    listNames_ = names;
    // Before BeforeWork there is no executor, and BeforeWork names the tables itself.
    if (executor_) NameValueLists();
}

int TUniDBWriter::ListColumn(std::size_t list) const {
    int column = list < listColumns_.size() ? listColumns_[list] : -1;
    // The answer is -1 when the list has no column recorded, or when the recorded column is
    // outside the field names.
    return TableStruct && column >= 0 && column < TableStruct->FieldNames.Count() ? column : -1;
}

// The character set and collation of the main table, as a table option; empty
// when the server does not say.
std::string TUniDBWriter::MainTableCharset(TMysqlConnection& connection) const {
    TMysqlStatement query(
        connection,
        "select c.CHARACTER_SET_NAME, t.TABLE_COLLATION from information_schema.TABLES t join "
        "information_schema.COLLATIONS c on c.COLLATION_NAME=t.TABLE_COLLATION where "
        "t.TABLE_SCHEMA=coalesce(nullif(?, ''), database()) and t.TABLE_NAME=?");
    query.Bind(0, TableStruct->SchemaName);
    query.Bind(1, TableStruct->TableName);
    auto rows = query.Query();
    // No row, or a null character set or collation, yields no option at all.
    if (rows.empty() || !rows[0][0] || !rows[0][1]) return {};
    return " default charset " + *rows[0][0] + " collate " + *rows[0][1];
}

void TUniDBWriter::NameValueLists() {
    listTables_.clear();
    for (const std::string& name : listNames_) listTables_.push_back(ListTableName(name));
}

void TUniDBWriter::CreateValueListTables() {
    // One connection of its own serves every table created in this call, and it is opened only
    // when a table is not ready yet. The charset query also runs only once per call.
    std::unique_ptr<TMysqlConnection> own;
    std::string charset;
    for (std::size_t list = 0; list < listNames_.size(); ++list) {
        const std::string& name = listNames_[list];
        const std::string& qualified = listTables_[list];
        if (listTablesReady_.count(qualified)) continue;
        if (!own) {
            own = std::make_unique<TMysqlConnection>();
            own->TakeSettingsOf(*connection_);
            own->Connect();
            // The values are the main column's: the same characters, compared
            // the same way, of the same type.
            charset = MainTableCharset(*own);
        }
        int column = ListColumn(list);
        std::string type =
            column < 0 ? "" : TableStruct->DBFieldTypes.Value(TableStruct->FieldNames[column]);
        // When the list has no column, or that column has no recorded type, the values are stored
        // as longtext.
        if (type.empty()) type = "longtext";
        std::string create = "create table " + qualified +
                             " (subject text not null, position int not null, value " + type +
                             ", key ix_subject (subject(255), position)) engine=InnoDB" + charset;
        bool created = true;
        try {
            own->Execute(create);
        } catch (const TMysqlError& e) {
            created = false;
            // An existing table is used as it is. Because created stays false,
            // DropUnusedValueListTables will never drop it.
            if (e.Code != 1050)  // ER_TABLE_EXISTS_ERROR: written as it is
                throw std::runtime_error(create + "\r\n" +
                                         (e.ServerMessage.empty() ? e.what() : e.ServerMessage));
        }
        TLog::Global().Info("The values of column " + name + " go to the table " + qualified +
                            ", one row per value.");
        // The old rows go with the table's, when the new ones are committed.
        if (executor_->SingleTransaction()) executor_->AddBefore("delete from " + qualified);
        // The stored flag tells whether this run created the table. Only tables created by this
        // run may be dropped later.
        listTablesReady_[qualified] = created;
    }
}

void TUniDBWriter::DropUnusedValueListTables() {
    std::vector<std::string> created;
    // Taking the whole map empties it, so a second call finds nothing to drop.
    for (const auto& [table, createdHere] : std::exchange(listTablesReady_, {}))
        if (createdHere) created.push_back(table);
    if (created.empty() || !connection_) return;
    try {
        TMysqlConnection own;
        own.TakeSettingsOf(*connection_);
        own.Connect();
        for (const std::string& table : created) {
            // exists() gives "0" only for an empty table; every other table is kept.
            if (own.QueryValue("select exists(select 1 from " + table + ")") != "0") continue;
            own.Execute("drop table " + table);
            TLog::Global().Info("The table " + table +
                                " was made by this run, which wrote no value into it: removed.");
        }
    } catch (const TMysqlError& e) {
        // Failing to drop only logs at debug level; the write itself has already ended.
        TLog::Global().Debug(std::string("the tables of values left empty: ") + e.what());
    }
}

void TUniDBWriter::SetValueList(int list, std::string_view key,
                                const std::vector<std::string>& values) {
    // A list index outside the named tables is ignored. This method relies on BeforeWork, which
    // set escape_ and executor_.
    if (list < 0 || list >= static_cast<int>(listTables_.size())) return;
    // A run that ends before its first row leaves no empty table behind.
    if (!listTablesReady_.count(listTables_[static_cast<std::size_t>(list)]))
        CreateValueListTables();
    std::string quotedKey = "'" + escape_(key) + "'";
    listRows_.clear();
    int position = 0;
    const int column = ListColumn(static_cast<std::size_t>(list));
    for (const std::string& value : values) {
        if (position) listRows_ += ',';
        // Positions start at 1. For key "k" and values {"a","b"}, the rows are
        // ('k',1,'a'),('k',2,'b').
        listRows_ += "(" + quotedKey + "," + std::to_string(++position) + ",";
        // Each value goes in as the main column's first one does.
        std::optional<std::string> slot = value;
        if (column >= 0)
            slot = write_detail::SlotValueOf(*creator_, TableStruct->FieldNames[column],
                                             FieldType(column), column, value);
        // A value that converts to nothing is written as null.
        listRows_ += slot ? "'" + escape_(*slot) + "')" : std::string("null)");
    }
    executor_->AddRowList(
        {listTables_[static_cast<std::size_t>(list)], quotedKey, listRows_, values});
}

void TUniDBWriter::AfterWork() {
    if (!executor_) return;
    // The executor goes even when its Close fails; the rows it rejected stay
    // here for TakeRejectedRows.
    std::unique_ptr<TDBWriteExecutor> executor = std::move(executor_);
    try {
        executor->Close();
    } catch (...) {
        rejected_ = executor->TakeRejectedRows();
        DropUnusedValueListTables();
        throw;
    }
    DropUnusedValueListTables();
}

void TUniDBWriter::BeginRow() {
    executor_->BeginRow();
}

void TUniDBWriter::SetValue(int index, std::string_view value) {
    // rowCount_ is the number of the row being built, and Write advances it.
    executor_->SetValue(rowCount_, index, value);
}

void TUniDBWriter::SetNull(int index) {
    executor_->SetNull(rowCount_, index);
}

void TUniDBWriter::NoteInputRow(const std::string& source, std::int64_t row) {
    executor_->NoteInputRow(source, row);
}

bool TUniDBWriter::Settled(const std::string& source, std::int64_t row) const {
    return executor_ && executor_->Settled(source, row);
}

void TUniDBWriter::MarkRunWhole() {
    if (executor_) executor_->MarkRunWhole();
}

void TUniDBWriter::Write() {
    if (emptyPending_) {
        // Inside the transaction the executor opened: the old rows go only
        // when the new ones are committed.
        emptyPending_ = false;
        EmptyTable();
    }
    if (IsBatch()) {
        // A batch executor has taken the row even when EndRow reports the
        // failure of a batch (an earlier one, or the one this row closed): the
        // next row gets the next number, so batches and row numbers stay aligned.
        executor_->EndRow(rowCount_++);
        return;
    }
    // Here the number advances only when EndRow returns. A row whose EndRow throws leaves the
    // number for the next row.
    executor_->EndRow(rowCount_);
    ++rowCount_;
}

void TUniDBWriter::Flush() {
    if (executor_) executor_->Flush();
}

bool TUniDBWriter::CarriesRowsOver() const {
    return executor_ && executor_->CarriesRowsOver();
}

std::int64_t TUniDBWriter::RowsSettled() const {
    // In batch mode, only rows the executor has settled are counted. One by one, every row that
    // Write finished counts.
    return executor_ && IsBatch() ? executor_->SettledRows() : rowCount_;
}

bool TUniDBWriter::CommitsAtEnd() const {
    return executor_ && executor_->SingleTransaction();
}

std::vector<TRejectedRow> TUniDBWriter::TakeRejectedRows() {
    // Rows kept by a failed AfterWork come first, followed by those of an executor that is still
    // open.
    std::vector<TRejectedRow> rows = std::exchange(rejected_, {});
    if (executor_) {
        std::vector<TRejectedRow> more = executor_->TakeRejectedRows();
        rows.insert(rows.end(), std::make_move_iterator(more.begin()),
                    std::make_move_iterator(more.end()));
    }
    return rows;
}

void TUniDBWriter::AbortWork() {
    // Without one transaction around the whole run, an abort closes the executor as AfterWork
    // does. Only a single-transaction executor is aborted.
    if (!executor_ || !executor_->SingleTransaction()) return AfterWork();
    std::unique_ptr<TDBWriteExecutor> executor = std::move(executor_);
    executor->Abort();
    DropUnusedValueListTables();
}

std::string TUniDBWriter::GetBatchErrorText() const {
    if (!executor_) return "";
    std::string text;
    // Every error line ends in "\r\n".
    for (const auto& line : executor_->Errors()) text += line + "\r\n";
    return text;
}

std::int64_t TUniDBWriter::GetBatchErrorCount() const {
    return executor_ ? executor_->ErrorCount() : 0;
}

void TMysqlWriter::ChooseStrategy() {
    bool blob = false;
    if (TableStruct) {
        for (int p = 0; p < TableStruct->FieldNames.Count(); ++p)
            if (IsBlobType(creator_->GetFieldType(p))) blob = true;
    }
    std::string load = LowerText(TableStruct ? TableStruct->LoadType : "");
    // Batches are used only with no blob column and load type "append" or "replace". For example,
    // "update" or an empty load type writes row by row.
    if (blob || (load != "append" && load != "replace"))
        strategy_ = "one_by_one";
    else
        strategy_ = "batch_operate";
}

}  // namespace velmora
