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

#include <memory>
#include <string>
#include <vector>

#include "engine/UDBWriter.h"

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
    // The row goes to the executor. One by one, RowCount grows only when the
    // row was written; in batches it grows with every row taken.
    void Write() override;
    bool IsBatch() const override {
        return Strategy != "one_by_one" && Strategy != "simple_upsert";
    }
    std::vector<TRejectedRow> TakeRejectedRows() override;
    // A failed Replace rolls back; any other run commits what it wrote.
    void AbortWork() override;
    std::string GetBatchErrorText() const override;
    std::int64_t GetBatchErrorCount() const override;
    void Flush() override;
    // "To Table: " + the qualified table name.
    std::string GetDescription() const override;
    bool NeedReadSourceSample() const override;
    void ReadSourceSample(const TSampleRows& rows) override;

    void SetTableStruct(TTableStruct* tableStruct) override;
    std::string GetTableName() const override;

    // Added operations.
    virtual void ChooseStrategy();
    // Deletes the table's rows, inside the run's transaction (a truncate would
    // commit at once).
    void EmptyTable();
    // The destination connection (not owned).
    void SetConnection(TMysqlConnection* connection) { connection_ = connection; }
    TMysqlConnection* Connection() const { return connection_; }
    TSqlCreator& Creator() { return *creator_; }

    std::unique_ptr<TDBWriteExecutor> Executor;
    std::int64_t RowCount = 0;
    std::string Strategy;

protected:
    TMysqlConnection* connection_ = nullptr;
    std::unique_ptr<TSqlCreator> creator_;
    bool emptyPending_ = false;           // Replace: the table is emptied before the first row
    std::vector<TRejectedRow> rejected_;  // left by an executor that is gone
};

class TMysqlWriter : public TUniDBWriter {
public:
    // "one_by_one" for a written binary large object, for a load type other
    // than Append and Replace; "batch_operate" otherwise.
    void ChooseStrategy() override;
};

}  // namespace velmora
