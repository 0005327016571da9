#pragma once
// How the rows of a run reach the table: one statement per row
// (TOneByOneExecutor: a prepared statement, committed every CommitInterval
// rows; used for Update, Upsert and binary large objects) or in batches
// (TBatchOperateExecutor: each batch of up to 1000 rows one transaction; a
// failed batch is retried row by row with the same bound values, so that only
// the failing rows are lost and reported).
//
// Accounting: a row is written only once its transaction is committed. A lost
// connection raises TTransactionLostError at once, with the rows that were
// certainly not written counted in it and the rows whose commit was under way
// (fate unknown) among the rejected rows. With SingleTransaction (a Replace)
// nothing is committed before Close, so a run that fails keeps the old rows.
//
// Sources: UDBWriteExecutor.cpp (the base and the one-by-one writer),
// UBatchOperateExecutor.cpp (batches: filling, settling what a lost batch
// leaves, flushing and closing), UBatchWriters.cpp (the writers' connections,
// resuming through the progress table, sending a batch and reporting it);
// UWriteExecutorDetail.h holds what they share.

#include <algorithm>
#include <cstdint>
#include <deque>
#include <exception>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/io/UDataWriter.h"
#include "engine/values/UFieldType.h"
#include "mysql/connect/UMysqlConnection.h"
#include "text/UWorkerThread.h"

namespace velmora {

class TDBHelper;
class TMysqlConnection;
class TMysqlStatement;
class TSqlCreator;

// What the value list of one row puts into its table (see
// TDataWriter::SetValueList): the table's qualified name, the row's key as a
// literal, and its values as literal row texts "(key,1,value),(key,2,value)"
// (empty for none); the values as given, for a rejected row.
struct TListRows {
    std::string Table;
    std::string Key;
    std::string Rows;
    std::vector<std::string> Values;
};

// A rejected row's values: the fields', then each list's as a JSON array.
std::vector<std::string> RejectedValues(std::vector<std::string> fields,
                                        const std::vector<TListRows>* lists);

class TDBWriteExecutor {
public:
    static constexpr int kMaxErrorLines = 50;

    virtual ~TDBWriteExecutor() = default;

    // Before Prepare: the writer's statement builder and field names (not
    // owned, must outlive the run) and whether the whole run is one transaction,
    // committed by Close.
    void Setup(TSqlCreator* creator, const std::vector<std::string>* fieldNames,
               bool singleTransaction);
    // The connection the statements run on (not owned).
    virtual void SetQuery(TMysqlConnection* connection) { connection_ = connection; }
    // Before Prepare: how long the writer may try to get back to the
    // destination after losing its connection (0: it does not; the run fails).
    void SetReconnectSeconds(int seconds) { reconnectSeconds_ = seconds; }
    // Before Prepare: how many connections may write batches at once (batch
    // writers only; a run in one transaction keeps to one).
    void SetWriters(int writers) { writerCount_ = std::clamp(writers, 1, kMaxWriters); }
    static constexpr int kMaxWriters = 16;
    // Rows of the widest batch.
    static constexpr int kMaxBatchRows = 1000;

    // The table in the destination schema where batch writers that may
    // reconnect record, in each batch's own transaction, how far their run
    // has come (one row per run, removed when the run ends well).
    static constexpr const char* kProgressTable = "_velmora_progress";
    // The table in the destination schema where each batch that commits
    // itself records, in its own transaction, which input rows it settled
    // (written or refused): what survives the client when it is killed, so
    // that a resumed run loads every other row once. Rows of a run key are
    // removed when a fresh run with that key starts, or when it ends whole.
    static constexpr const char* kResumeTable = "_velmora_resume";

    // Before Prepare: keep the resume record under `runKey` (empty: keep
    // none); with `resume`, read what an earlier run with the key committed
    // instead of starting it afresh.
    void KeepResumeRecord(const std::string& runKey, bool resume) {
        resumeKey_ = runKey;
        resuming_ = resume;
    }
    // The input row (of `source`, a file) that the next EndRow ends.
    void NoteInputRow(const std::string& source, std::int64_t row);

    // Input rows of one source, first to last.
    struct TInputRange {
        std::string Source;
        std::int64_t First = 0, Last = 0;
    };
    // Ranges as the VALUES of the resume record's insert under `key`.
    static std::string ResumeValues(const std::string& key, const std::vector<TInputRange>& ranges);
    // The ranges without the rows `refused` (by range, the row): a row the
    // server refused is not settled until the rejected-row file holds it,
    // which happens after the commit; a resumed run meets it again and the
    // file's own record of its rows keeps it from being listed twice.
    static std::vector<TInputRange> WithoutRows(
        const std::vector<TInputRange>& ranges,
        const std::vector<std::pair<std::size_t, std::int64_t>>& refused);
    // Whether the earlier run recorded the input row as settled.
    bool Settled(const std::string& source, std::int64_t row) const;
    // Before Close: the run ended whole, and Close leaves one row saying so.
    void MarkRunWhole() { runWhole_ = true; }

    // A run, in this lifecycle: Prepare; for every row BeginRow, SetValue of
    // each field, EndRow; Flush at the end of the rows; Close, or Abort when
    // the run failed.
    virtual void Prepare() = 0;
    virtual void BeginRow() {}
    virtual void SetValue(std::int64_t row, int position, std::string_view value) = 0;
    // The field is NULL in this row, whatever its type and null marker.
    virtual void SetNull(std::int64_t row, int position) = 0;
    virtual void EndRow(std::int64_t row) = 0;
    virtual void Flush() {}
    // Batches commit themselves and may take rows of several sources (see
    // TDataWriter::CarriesRowsOver).
    virtual bool CarriesRowsOver() const { return false; }
    // Rows, from the first, whose batches were reported (see
    // TDataWriter::RowsSettled); batch writers only.
    std::int64_t SettledRows() const { return settledRows_; }
    // Commits what is left. Raises TTransactionLostError when that commit fails.
    virtual void Close() = 0;
    // Ends a failed run: rolls back what is not committed.
    virtual void Abort();

    // Statements that go first into the transaction of the next rows written
    // (emptying a table of values for a Replace); run by Close when no row
    // follows.
    void AddBefore(std::string sql) { before_.push_back(std::move(sql)); }
    // Between BeginRow and EndRow: what the row's value lists put into their
    // tables, in the row's transaction (a row whose lists fail is not written).
    void AddRowList(TListRows rows) { rowLists_.push_back(std::move(rows)); }
    // Before Prepare: each row's lists replace the key's earlier rows in their
    // tables (Update, Upsert) instead of adding to them.
    void SetReplaceLists(bool replace) { replaceLists_ = replace; }
    // "insert into <table> (subject, position, value) values " and the rows.
    static std::string ListInsertSql(const TListRows& rows);

    // The rows rejected since the last call.
    std::vector<TRejectedRow> TakeRejectedRows() { return std::exchange(rejected_, {}); }
    bool SingleTransaction() const { return singleTransaction_; }
    // Error lines of the last failed batch (or row).
    const std::vector<std::string>& Errors() const { return errors_; }
    // Failed rows of the last batch.
    std::int64_t ErrorCount() const { return errorCount_; }

    // Reasons of the rejected-row file for rows a lost connection left behind:
    // committed or not, and (with several writers) certainly not, while a later
    // batch was.
    static constexpr const char* kFateUnknown =
        "unknown: the connection was lost while the transaction holding this row was being "
        "committed; check the table before loading the row again";
    static constexpr const char* kNotWritten =
        "not written: the connection was lost before the transaction holding this row was "
        "committed, while later rows were; load the row again";

protected:
    // Records the error line of failed row `number` (counted from 1): at most
    // kMaxErrorLines lines a run, then one "Write Error Count>50" line.
    void AddError(std::int64_t number, const std::string& message, const std::string& statement);
    // Forgets the errors of the last batch.
    void ClearErrors();

    int reconnectSeconds_ = 0;
    int writerCount_ = 1;
    // Raises TTransactionLostError: `pending` rows certainly not written;
    // `code` the server's error (a lost connection, or a rolled back
    // transaction: nothing more is sent after the first).
    [[noreturn]] void Lost(const std::string& message, std::int64_t pending, unsigned code);

    TSqlCreator* creator_ = nullptr;                        // the writer's, not owned
    const std::vector<std::string>* fieldNames_ = nullptr;  // the writer's, not owned
    TMysqlConnection* connection_ = nullptr;
    std::int64_t lastRow_ = -1;  // the last row handed to EndRow
    std::int64_t settledRows_ = 0;
    int batchSize_ = 0;  // rows per batch, or per commit
    std::int64_t errorCount_ = 0;
    std::vector<TRejectedRow> rejected_;  // not yet taken
    bool lost_ = false;                   // the connection is gone: nothing more is sent
    std::vector<std::string> before_;     // see AddBefore
    std::vector<TListRows> rowLists_;     // of the row being filled
    bool replaceLists_ = false;

    // The resume record: the run's key, whether it resumes, the table
    // (qualified; empty without a record), the start of the insert of rows
    // of it (empty when the run is one transaction, whole or not there at
    // all), what the earlier run settled (source -> first row -> last row,
    // merged) and the input rows not yet recorded.
    std::string resumeKey_;
    bool resuming_ = false;
    std::string resumeTable_;
    std::string resumeHead_;
    std::map<std::string, std::map<std::int64_t, std::int64_t>> settled_;
    std::vector<TInputRange> inputRanges_;
    // The input row of each row since the ranges were last taken, with the
    // range (by position) it is in.
    std::vector<std::pair<std::size_t, std::int64_t>> inputRows_;
    TInputRange lastInput_;     // the last input row noted
    bool wholeBefore_ = false;  // the earlier run ended whole
    bool runWhole_ = false;     // this one did (MarkRunWhole)
    // Creates the table; starts the record afresh or reads it (resuming).
    void PrepareResumeRecord();
    // Ranges as the VALUES of the resume record's insert.
    std::string ResumeRowsText(const std::vector<TInputRange>& ranges) const;
    // The statement that records the ranges noted since the last one; empty
    // when there are none or no record is kept.
    std::string TakeResumeRows();
    // Within the run's last transaction on `connection`: the record becomes
    // the one row that says the run ended whole (a resume loads nothing).
    void RecordRunWhole(TMysqlConnection& connection);

private:
    bool singleTransaction_ = false;
    std::vector<std::string> errors_;
    int errorLines_ = 0;  // error lines recorded in the run
};

class TOneByOneExecutor : public TDBWriteExecutor {
public:
    TOneByOneExecutor();
    ~TOneByOneExecutor() override;
    void SetQuery(TMysqlConnection* connection) override;
    void Prepare() override;
    void Close() override;
    void BeginRow() override;
    void EndRow(std::int64_t row) override;
    void SetValue(std::int64_t row, int position, std::string_view value) override;
    void SetNull(std::int64_t row, int position) override;

    // The write statement with its ":p" markers turned into "?", and for each
    // "?" in order the field position it takes.
    static std::string PositionalSql(const std::string& sql,
                                     const std::vector<std::string>& paramNames,
                                     std::vector<int>& positions);

private:
    // Commits the open transaction; on failure the uncommitted rows are
    // rejected as of unknown fate and TTransactionLostError is raised.
    void CommitPending();
    // Runs the statements waiting to go first, then the row: its statement and
    // its lists' (behind a savepoint, so that a failing list takes the row
    // back with it). Returns the statement that failed, through `failed`.
    void ExecuteRow(std::string& failed);
    // The bytes of the largest statement the row sends (its own, or one of
    // its lists').
    std::size_t RowStatementBytes() const;

    std::string sql_;
    std::string dateValues_;  // the row's date values, for diagnostics
    std::unique_ptr<TDBHelper> dialect_;
    std::unique_ptr<TMysqlStatement> statement_;
    std::vector<int> markerPositions_;                   // field position of each "?"
    std::vector<std::optional<std::string>> values_;     // per field position
    std::vector<std::string> raw_;                       // the row's values as given
    std::vector<std::vector<std::string>> uncommitted_;  // rows executed since the last commit
    std::vector<TFieldType> fieldTypes_;
    bool inTransaction_ = false;
    std::size_t maxAllowedPacket_ = 0;  // of the session; 0: not known
};

// The server works on one batch while the next one is being filled: each
// batch runs on its writer's thread, and its outcome (with the row-by-row
// retry of a failed batch) is reported when the next batch is handed over, or
// at Flush. Only that thread uses the connection while a batch is out, and it
// never logs; the reporting happens here, on the caller's thread.
//
// With several writers, each has a connection of its own (the first is the
// run's) and up to one batch out; outcomes are reported in the order the
// batches left, so a batch is waited for only when every writer is busy.
//
// Values reach the server one way: each field's value as the parameter slot
// rules make it (SlotValue), bound to the prepared insert; a server without
// bulk operations gets the same values as quoted literals in one multi-row
// INSERT. The one exception is a date field detected per record, whose
// conversion differs from row to row: such tables send literal row texts.
class TBatchOperateExecutor : public TDBWriteExecutor {
public:
    ~TBatchOperateExecutor() override;
    void Prepare() override;
    void Close() override;
    void BeginRow() override;
    void SetValue(std::int64_t row, int position, std::string_view value) override;
    void SetNull(std::int64_t row, int position) override;
    void EndRow(std::int64_t row) override;
    void Flush() override;
    // Batches that run beside the filling of the next one, each its own
    // transaction.
    bool CarriesRowsOver() const override { return pipelined_ && !SingleTransaction(); }
    void Abort() override;

    // Rows per batch from the width of a row: a date/time field counts 2, a
    // large object 5, any other field 1.
    static int BatchSizeForWidth(int width);

    // The rows of one batch.
    struct TBatch {
        std::int64_t FirstRow = 0;  // run row index of the first row
        std::size_t Rows = 0;
        std::int64_t Number = 0;  // 1, 2, ... in the order the batches are sent
        int Fields = 0;
        std::vector<std::string> Raw;     // rows x fields: the values as given
        std::vector<std::string> Values;  // rows x fields: the slot values
        std::vector<char> Null;           // rows x fields: the slot is NULL
        std::vector<std::string> Texts;   // literal row texts (per-record dates only)
        std::size_t Bytes = 0;            // of the values given
        // Bytes its rows take in their statements (those sent): a batch is
        // sent in as many statements as the server's max_allowed_packet needs.
        std::size_t StatementBytes = 0;
        // Rows that are not sent, each with why: alone they would take a
        // statement larger than the server takes.
        struct TRefused {
            std::size_t Index;  // in the batch
            std::string Reason;
        };
        std::vector<TRefused> Refused;
        // Per row, what its value lists put into their tables (empty without
        // lists); and the statements that go first into the batch's transaction.
        std::vector<std::vector<TListRows>> Lists;
        std::vector<std::string> Before;
        // Its input rows for the resume record (empty without one): the
        // ranges, and each row's range and input row.
        std::vector<TInputRange> ResumeRanges;
        std::vector<std::pair<std::size_t, std::int64_t>> InputRows;
    };

    // What became of one batch.
    struct TOutcome {
        bool Valid = false;
        std::string BatchError;  // why the batch statement failed; empty when it did not
        struct TRowError {
            std::size_t Index;  // in the batch
            std::string Message;
            std::string Statement;
        };
        std::vector<TRowError> RowErrors;
        std::exception_ptr Fatal;     // anything but a statement error
        bool Lost = false;            // the batch's transaction was lost while it was out
        bool ConnectionGone = false;  // ... with the connection
        bool FateUnknown = false;     // ... while its commit was under way
        // The progress row or the commit failed: with a progress row the
        // batch's fate can be read back, whatever the error (a cluster node
        // leaving the primary component while the view changes, say).
        bool EndFailed = false;
        unsigned LostCode = 0;  // the server's (or client's) error number
        std::string LostMessage;
        // Handed back for the rejected rows; of a batch written whole, only
        // its place (FirstRow, Rows, Number).
        TBatch Batch;
        std::size_t Writer = 0;  // the writer that ran it
    };

    // Where a batch goes: shared by the filling thread and the batch's thread,
    // which uses it only while the batch is out.
    struct TTarget {
        TMysqlConnection* Connection = nullptr;
        std::string Head;                 // "insert into ... (...) values"
        std::vector<std::string> Parts;   // the row template cut at its markers
        std::vector<int> Positions;       // field position of each marker
        MYSQL_STMT* Statement = nullptr;  // the prepared insert (null: literal rows)
        bool Bulk = false;                // parameter arrays in one execution
        bool OwnTransaction = true;       // each batch commits itself
        // With a writer that may reconnect: the start of the statement that
        // records a batch in the progress table, completed with its number
        // and last row.
        std::string Progress;
        // With a resume record: the start of the insert of a batch's rows of
        // it, and the run's key.
        std::string ResumeHead;
        std::string ResumeKey;
        // The server's max_allowed_packet, and the bytes of rows one
        // statement may hold below it (room left for the statement's head
        // and the protocol's own bytes); 0: no limit known.
        std::size_t MaxAllowedPacket = 0;
        std::size_t MaxRowBytes = 0;
        bool BackslashEscapes = true;  // how literal rows are escaped
    };

    // Bytes row `row` of the batch adds to the statements it goes in (its
    // value lists' too), sent to `target`.
    static std::size_t RowBytes(const TTarget& target, const TBatch& batch, std::size_t row);

private:
    // One connection writing batches, with its own prepared insert and its own
    // row of the progress table.
    struct TWriter {
        std::unique_ptr<TMysqlConnection> Own;  // null for the run's connection
        TMysqlConnection* Connection = nullptr;
        std::unique_ptr<MYSQL_STMT, MysqlStmtClose> Statement;
        TTarget Target;
        std::string RunId;  // its row of the progress table
        bool Busy = false;  // a batch of it is out
        // Runs its batches; the last member, so that it ends (after the batch
        // under way) before what the batch uses.
        TWorkerThread Thread;
    };
    struct TOut {
        std::future<TOutcome> Future;
        std::size_t Writer;
    };

    void ExecuteBatch();
    // Row `row`, its values set, completes the batch being filled.
    bool BatchFullAt(std::int64_t row) const;
    // Waits for the oldest batch out, if any.
    TOutcome Collect();
    // Waits for every batch out.
    std::vector<TOutcome> CollectAll();
    // Waits for every batch out, making lost ones good or ending the run
    // (`unsent` rows collected and not sent are then counted as not written).
    std::vector<TOutcome> CollectOut(std::size_t unsent);
    // Reports the outcomes: error lines, rejected rows, and the "Write error
    // at index:" error.
    void RecordAll(std::vector<TOutcome>& outcomes);
    // Makes a lost outcome good again (Resume) or ends the run (LostAll).
    // `earlier`: outcomes of batches that left before it, collected and not
    // yet reported (null for none).
    TOutcome Recover(TOutcome lost, std::size_t unsent, std::vector<TOutcome>* earlier = nullptr);
    // A Galera node refuses a transaction beyond its write-set limits
    // (wsrep_max_ws_rows, wsrep_max_ws_size): batches are made to fit them.
    void FitWriteSetLimits();
    // Opens the writers' connections and prepares the insert on each.
    void OpenWriters(const TTarget& target);
    // Statements stay below the smallest max_allowed_packet of the writers'
    // sessions: a batch is sent once its rows fill one, and a row that would
    // not fit alone is refused instead of sent.
    void FitStatementLimit();
    // Ends the run after `lost`: waits for the other batches out and raises
    // TTransactionLostError with the rows certainly not written after the last
    // batch that may be in the table; rows of lost batches before it go to the
    // rejected rows; the failed rows of `earlier` batches (see Recover) are
    // reported with the others'.
    [[noreturn]] void LostAll(TOutcome lost, std::size_t unsent,
                              std::vector<TOutcome>* earlier = nullptr);
    // The same for outcomes in the order their batches left, one of them (or
    // more) lost: rows of unknown fate rejected as such, `unsent` rows
    // collected but never sent counted as not written; `record`: report the
    // failed rows of the others.
    [[noreturn]] void Settle(std::vector<TOutcome>& outcomes, std::size_t unsent, bool record);
    // Puts a lost batch's rows among the rejected rows with `reason` (its
    // failed rows with theirs).
    void RejectBatch(const TOutcome& outcome, const char* reason);
    // Reports an outcome: logs, error lines, rejected rows, and the "Write
    // error at index:" error.
    void Surface(TOutcome& outcome);
    // Logs an outcome's errors and rejects its failed rows; returns their
    // numbers, each after a blank. Raises what escaped the batch.
    std::string Record(TOutcome& outcome);
    static TOutcome RunBatch(const TTarget* target, TBatch batch);
    // Prepares the insert on a writer's connection (again, after a reconnect).
    void PrepareStatement(TWriter& writer);
    // Whether a lost batch may be carried on with: the writer may reconnect,
    // the run is not one transaction, and the connection went, the server
    // rolled the batch back (a deadlock, a cluster's certification failure),
    // or its progress row or commit failed (the progress table tells).
    bool Resumable(const TOutcome& outcome) const;
    // Gets back to the destination within the time allowed and makes sure the
    // lost batch is in the table once: committed already (the progress table
    // says so), or sent again. Raises TTransactionLostError as before when
    // the time runs out.
    TOutcome Resume(TOutcome lost, std::size_t unsent, std::vector<TOutcome>* earlier);
    // The number of the last batch the writer committed; 0 for none.
    std::int64_t CommittedBatch(const TWriter& writer);
    // A batch leaves: it gets its number.
    TBatch TakeBatch();
    // The value a parameter slot takes, nullopt for NULL.
    std::optional<std::string> SlotValue(int position, std::string_view value);
    TBatch NewBatch(std::int64_t firstRow) const;

    // Each field's value expression with its literal filled in (literal rows
    // only): binding into the field's own expression instead of the whole row
    // keeps the work per value independent of the row's width.
    std::vector<std::string> valueExprs_;
    std::vector<std::string> boundExprs_;
    bool literalRows_ = false;
    std::vector<std::unique_ptr<TWriter>> writers_;  // fixed from Prepare on
    std::deque<TOut> inFlight_;                      // oldest first
    std::vector<TFieldType> fieldTypes_;
    TBatch batch_;               // being filled
    bool pipelined_ = false;     // batches may run beside the filling of the next
    std::string insertSql_;      // the prepared insert (parameter rows)
    std::string progressTable_;  // qualified
    // A cluster node's limit of rows in one transaction; 0: none.
    std::size_t maxWriteSetRows_ = 0;
    std::int64_t nextBatch_ = 1;
    std::size_t maxBatchBytes_ = 0;  // a batch goes once its values hold this much; 0: no limit
};

}  // namespace velmora
