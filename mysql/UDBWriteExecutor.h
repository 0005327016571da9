#pragma once
// How the rows of a run reach the table: one statement per row
// (TOneByOneExecutor: a prepared statement, committed every CommitInterval
// rows; used for Update, Upsert and binary large objects) or in batches
// (TBatchOperateExecutor: one multi-row INSERT per batch of up to 1000 rows;
// a failed batch is retried row by row so that only the failing rows are lost
// and reported).

#include <cstdint>
#include <exception>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/UFieldType.h"
#include "mysql/UMysqlConnection.h"

namespace velmora {

class TDBHelper;
class TMysqlConnection;
class TMysqlStatement;
class TSqlCreator;

class TDBWriteExecutor {
public:
    static constexpr int kMaxErrorLines = 50;

    virtual ~TDBWriteExecutor() = default;

    // Virtual operations in this order.
    virtual void Flush() {}
    virtual void Prepare() = 0;
    virtual void Close() = 0;
    virtual void EndRow(std::int64_t row) = 0;
    virtual void SetValue(std::int64_t row, int position, std::string_view value) = 0;
    virtual void BeginRow() {}
    // The connection the statements run on (not owned).
    virtual void SetQuery(TMysqlConnection* connection) { connection_ = connection; }

    // Records the error line of failed row `number` (counted from 1): at most
    // kMaxErrorLines lines a run, then one "Write Error Count>50" line.
    void AddError(std::int64_t number, const std::string& message, const std::string& statement);

    std::int64_t LastRow = -1;
    std::string FailedRows;            // values of the failed rows of the last batch
    int BatchSize = 0;
    std::vector<std::string> Errors;   // error lines of the last failed batch
    std::int64_t ErrorCount = 0;       // failed rows of the last batch
    int ErrorLines = 0;                // error lines recorded in the run
    const std::vector<std::string>* FieldNames = nullptr;  // the writer's, not owned
    TSqlCreator* Creator = nullptr;    // the writer's, not owned

protected:
    TMysqlConnection* connection_ = nullptr;
};

class TOneByOneExecutor : public TDBWriteExecutor {
public:
    TOneByOneExecutor();
    ~TOneByOneExecutor() override;
    void SetQuery(TMysqlConnection* connection) override;
    void Prepare() override;
    void Close() override;
    void EndRow(std::int64_t row) override;
    void SetValue(std::int64_t row, int position, std::string_view value) override;

    // The write statement with its ":p" markers turned into "?", and for each
    // "?" in order the field position it takes.
    static std::string PositionalSql(const std::string& sql, const std::vector<std::string>& paramNames,
                                     std::vector<int>& positions);

private:
    std::string sql_;
    std::string dateValues_;          // the row's date values, for diagnostics
    std::unique_ptr<TDBHelper> dialect_;
    std::unique_ptr<TMysqlStatement> statement_;
    std::vector<int> markerPositions_;                  // field position of each "?"
    std::vector<std::optional<std::string>> values_;    // per field position
    std::vector<TFieldType> fieldTypes_;
    bool inTransaction_ = false;
};

// The server works on one batch while the next one is being filled: each
// batch runs on a thread of its own, and its outcome (with the row-by-row
// retry of a failed batch) is reported when the next batch is handed over, or
// at Flush. Only that thread uses the connection while a batch is out, and it
// never logs; the reporting happens here, on the caller's thread.
class TBatchOperateExecutor : public TDBWriteExecutor {
public:
    ~TBatchOperateExecutor() override;
    void SetQuery(TMysqlConnection* connection) override;
    void Prepare() override;
    void Close() override;
    void BeginRow() override;
    void SetValue(std::int64_t row, int position, std::string_view value) override;
    void EndRow(std::int64_t row) override;
    void Flush() override;

    // Rows per batch from the width of a row: a date/time field counts 2, a
    // large object 5, any other field 1.
    static int BatchSizeForWidth(int width);

    // What became of one batch.
    struct TOutcome {
        bool Valid = false;
        std::string BatchError;  // why the multi-row statement failed; empty when it did not
        struct TRowError {
            std::int64_t Number;
            std::string Message;
            std::string Statement;
        };
        std::vector<TRowError> RowErrors;
        std::string FailedRows;
        std::exception_ptr Fatal;  // anything but a statement error
    };

private:
    void ExecuteBatch();
    // Waits for the batch out, if any.
    TOutcome Collect();
    // Reports an outcome: logs, error lines, and the "Write error at index:" error.
    void Surface(const TOutcome& outcome);
    // The parameter rows of one batch for the server's bulk execution.
    struct TSlots {
        int Fields = 0;
        std::vector<std::string> Values;  // rows x fields
        std::vector<char> Null;           // rows x fields
    };
    static TOutcome RunBatch(TMysqlConnection* connection, const std::string& head,
                             std::vector<std::string> rows, std::int64_t firstRow,
                             MYSQL_STMT* bulk, const std::vector<int>* bulkPositions,
                             TSlots slots);
    // The value a parameter slot takes, nullopt for NULL.
    std::optional<std::string> SlotValue(int position, std::string_view value);

    std::string insertHead_;   // "insert into ... (...) values"
    // Each field's value expression with its literal filled in: binding into
    // the field's own expression instead of the whole row keeps the work per
    // value independent of the row's width. A row is "\r\n (" + these joined
    // by "," + ") ", the text the insert statement has after "values".
    std::vector<std::string> valueExprs_;
    std::vector<std::string> boundExprs_;
    std::vector<std::string> rows_;  // collected row texts
    // With a server that takes parameter arrays, each batch goes as one bulk
    // execution of the prepared insert; the row texts then serve only the
    // row-by-row retry of a failed batch.
    std::unique_ptr<MYSQL_STMT, MysqlStmtClose> bulk_;
    std::vector<int> bulkPositions_;  // field position of each "?"
    std::vector<TFieldType> fieldTypes_;
    TSlots slots_;
    std::future<TOutcome> inFlight_;
    bool pipelined_ = false;  // batches may run beside the filling of the next
};

}  // namespace velmora
