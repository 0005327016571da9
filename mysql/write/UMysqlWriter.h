#pragma once
// The row sink of a conversion into a MySQL table. It chooses a write strategy
// and hands every row to its executor: batches for Append and Replace, a
// prepared statement per row for Update, Upsert and tables with binary large
// objects.
//
// "Replace" runs as one transaction: the table's rows are deleted when the
// first row arrives (a source that delivers nothing leaves the table as it
// was), and the new rows replace them only at the commit that ends the run. A
// run that fails, or a second run replacing the same table at the same time,
// never leaves the table half replaced: the server keeps the old rows until the
// commit, and a second Replace waits for the first one's locks.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/io/UDBWriter.h"
#include "engine/values/UFieldType.h"

namespace velmora {

class TDBWriteExecutor;
class TMysqlConnection;
class TSqlCreator;

class TUniDBWriter : public TDBWriter {
public:
    TUniDBWriter();
    ~TUniDBWriter() override;

    std::vector<std::string> GetColumns() const override;
    // Starts a run: checks the fields, empties the table for "Replace",
    // chooses the strategy and prepares its executor.
    void BeforeWork() override;
    void AfterWork() override;
    void BeginRow() override;
    void SetValue(int index, std::string_view value) override;
    void SetNull(int index) override;
    void KeepResumeRecord(const std::string& runKey, bool resume) override {
        resumeKey_ = runKey;
        resume_ = resume;
    }
    void NoteInputRow(const std::string& source, std::int64_t row) override;
    bool Settled(const std::string& source, std::int64_t row) const override;
    void MarkRunWhole() override;
    // Each list's values go to the table "<table>_<list>" beside the table,
    // one row per value (subject, position from 1, value), created when
    // missing at the first row. Replace empties those tables in the run's transaction, Update
    // and Upsert replace the subject's rows there, Append adds to them.
    void SetValueListColumns(const std::vector<int>& columns) override { listColumns_ = columns; }
    void SetValueLists(const std::vector<std::string>& names) override;
    void SetValueList(int list, std::string_view key,
                      const std::vector<std::string>& values) override;
    // Without a run: makes the statement builder ready, so that
    // ConvertedValue gives what a row's field would be sent as.
    void PrepareValues();
    // The value field `position` would be sent as for `raw` (nullopt: NULL);
    // throws why it could not be converted.
    std::optional<std::string> ConvertedValue(int position, std::string_view raw);
    TFieldType FieldType(int position) const;
    // The qualified name of list `name`'s table.
    std::string ListTableName(const std::string& name) const;
    // The row goes to the executor. One by one, the row count grows only when the
    // row was written; in batches it grows with every row taken.
    void Write() override;
    bool IsBatch() const override {
        return strategy_ != "one_by_one" && strategy_ != "simple_upsert";
    }
    std::vector<TRejectedRow> TakeRejectedRows() override;
    // A failed Replace rolls back; any other run commits what it wrote.
    void AbortWork() override;
    std::string GetBatchErrorText() const override;
    std::int64_t GetBatchErrorCount() const override;
    void Flush() override;
    bool CarriesRowsOver() const override;
    std::int64_t RowsTaken() const override { return rowCount_; }
    std::int64_t RowsSettled() const override;
    bool CommitsAtEnd() const override;
    // "To Table: " + the qualified table name.
    std::string GetDescription() const override;
    bool NeedReadSourceSample() const override;
    void ReadSourceSample(const TSampleRows& rows) override;

    void SetTableStruct(TTableStruct* tableStruct) override;
    std::string GetTableName() const override;

    // Sets the strategy of the run BeforeWork starts: "batch_operate" here.
    virtual void ChooseStrategy();
    // Deletes the table's rows, inside the run's transaction (a truncate would
    // commit at once).
    void EmptyTable();
    // The destination connection (not owned).
    void SetConnection(TMysqlConnection* connection) { connection_ = connection; }
    TMysqlConnection* Connection() const { return connection_; }
    TSqlCreator& Creator() { return *creator_; }
    // "batch_operate" or "one_by_one", once BeforeWork chose it.
    const std::string& Strategy() const { return strategy_; }

protected:
    // The qualified table names of the lists named last.
    void NameValueLists();
    // Makes the tables of the lists named last ready for the run under way,
    // at the first row that brings values for them (created by a connection
    // of their own: a table made on the run's connection would commit its
    // transaction).
    void CreateValueListTables();
    // At the end of a run, written or failed: the tables of values it created
    // and left empty go again (a run that failed before its first row was
    // written leaves nothing behind).
    void DropUnusedValueListTables();

    std::unique_ptr<TDBWriteExecutor> executor_;  // of the run under way
    std::int64_t rowCount_ = 0;  // rows taken (batches) or written (one by one) in the run
    std::string strategy_;
    TMysqlConnection* connection_ = nullptr;
    std::unique_ptr<TSqlCreator> creator_;
    bool emptyPending_ = false;           // Replace: the table is emptied before the first row
    std::vector<TRejectedRow> rejected_;  // left by an executor that is gone
    int ListColumn(std::size_t list) const;
    std::string MainTableCharset(TMysqlConnection& connection) const;
    std::string resumeKey_;
    bool resume_ = false;
    std::vector<std::string> listNames_;   // the value lists of the source, by number
    std::vector<std::string> listTables_;  // their tables' qualified names
    std::vector<int> listColumns_;         // the column of each list's first value, or -1
    // Tables made ready in this run; true for those it created.
    std::map<std::string, bool> listTablesReady_;
    std::string listRows_;                                 // reused row texts
    std::function<std::string(std::string_view)> escape_;  // of the lists' literals
};

class TMysqlWriter : public TUniDBWriter {
public:
    // "one_by_one" for a written binary large object, for a load type other
    // than Append and Replace; "batch_operate" otherwise.
    void ChooseStrategy() override;
};

}  // namespace velmora
