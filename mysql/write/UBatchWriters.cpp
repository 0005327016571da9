#include "mysql/write/UDBWriteExecutor.h"

#include <fmt/format.h>
#include <strings.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <optional>
#include <random>
#include <stdexcept>
#include <thread>

#include "app/UIniFile.h"
#include "engine/io/UTableStruct.h"
#include "engine/values/UConvertError.h"
#include "engine/values/UConvertUtil.h"
#include "engine/values/UDBFieldTypeMap.h"
#include "engine/values/UNameList.h"
#include "log/ULog.h"
#include "mysql/connect/UDBHelper.h"
#include "mysql/connect/UMysqlConnection.h"
#include "mysql/write/USqlCreator.h"
#include "mysql/write/UTableDestOptions.h"
#include "mysql/write/UWriteExecutorDetail.h"
#include "text/UStringUtil.h"

namespace velmora {

using namespace write_detail;

void TBatchOperateExecutor::PrepareStatement(TWriter& writer) {
    writer.Statement.reset(mysql_stmt_init(writer.Connection->Handle()));
    MYSQL_STMT* stmt = writer.Statement.get();
    if (!stmt || mysql_stmt_prepare(stmt, insertSql_.data(), insertSql_.size()) != 0) {
        std::string error = stmt ? mysql_stmt_error(stmt) : "out of memory";
        throw std::runtime_error(insertSql_ + "\r\n" + error);
    }
    writer.Target.Statement = stmt;
    writer.Target.Bulk = writer.Connection->SupportsBulkExecution();
}

bool TBatchOperateExecutor::Resumable(const TOutcome& outcome) const {
    return outcome.Writer < writers_.size() && !writers_[outcome.Writer]->Target.Progress.empty() &&
           outcome.Lost &&
           (outcome.ConnectionGone || outcome.EndFailed || RolledBackWhole(outcome.LostCode));
}

std::int64_t TBatchOperateExecutor::CommittedBatch(const TWriter& writer) {
    std::optional<std::string> batch = writer.Connection->QueryValue(
        "select batch from " + progressTable_ + " where run_id = '" + writer.RunId + "'");
    std::int64_t number = 0;
    if (batch) TIniFile::TryParseInteger(*batch, number);
    return number;
}

TBatchOperateExecutor::TBatch TBatchOperateExecutor::TakeBatch() {
    TBatch batch = std::exchange(batch_, NewBatch(lastRow_ + 1));
    batch.Number = nextBatch_++;
    batch.Before = std::exchange(before_, {});
    if (!inputRanges_.empty()) batch.ResumeRows = ResumeRowsText(std::exchange(inputRanges_, {}));
    return batch;
}

TBatchOperateExecutor::TOutcome TBatchOperateExecutor::Resume(TOutcome lost, std::size_t unsent,
                                                              std::vector<TOutcome>* earlier) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::seconds(reconnectSeconds_);
    auto say = [](const std::string& text) {
        TLog::Global().Log(TLogLevel::Warn, text);
        TLog::CmdLine().Log(TLogLevel::Warn, text);
    };
    TWriter& writer = *writers_[lost.Writer];
    TMysqlConnection& connection = *writer.Connection;
    const std::int64_t firstRow = lost.Batch.FirstRow + 1;
    const std::int64_t lastRow = lost.Batch.FirstRow + static_cast<std::int64_t>(lost.Batch.Rows);
    for (int attempt = 1;; ++attempt) {
        if (attempt > 1) std::this_thread::sleep_for(std::chrono::milliseconds(200));
        if (Clock::now() > deadline) LostAll(std::move(lost), unsent, earlier);
        try {
            if (lost.ConnectionGone) {
                connection.Connect();
                if (!literalRows_) PrepareStatement(writer);
                connection.SetAutocommit(false);
            } else {
                connection.Rollback();
            }
            if (CommittedBatch(writer) >= lost.Batch.Number) {
                say(fmt::format(
                    "{}; back on {}: input rows {} to {} were committed, the run goes on "
                    "from input row {}.",
                    lost.LostMessage, connection.ConnectedServer(), firstRow, lastRow,
                    lastRow + 1));
                lost.Lost = lost.FateUnknown = lost.ConnectionGone = lost.EndFailed = false;
                return lost;
            }
        } catch (const TMysqlError& e) {
            TLog::Global().Debug("reconnecting: " + std::string(e.what()));
            lost.ConnectionGone = true;
            continue;
        }
        say(fmt::format("{}; back on {}: the run goes on from input row {}.", lost.LostMessage,
                        connection.ConnectedServer(), firstRow));
        const std::size_t index = lost.Writer;
        TOutcome again = RunBatch(&writer.Target, std::move(lost.Batch));
        again.Writer = index;
        if (!again.Lost) return again;
        lost = std::move(again);
    }
}

TBatchOperateExecutor::TOutcome TBatchOperateExecutor::Collect() {
    if (inFlight_.empty()) return {};
    TOut out = std::move(inFlight_.front());
    inFlight_.pop_front();
    writers_[out.Writer]->Busy = false;
    TOutcome outcome = out.Future.get();
    outcome.Writer = out.Writer;
    return outcome;
}

std::vector<TBatchOperateExecutor::TOutcome> TBatchOperateExecutor::CollectAll() {
    std::vector<TOutcome> outcomes;
    while (!inFlight_.empty()) outcomes.push_back(Collect());
    return outcomes;
}

void TBatchOperateExecutor::ExecuteBatch() {
    TWriter& first = *writers_[0];
    // The statement is logged as its head and row count: a batch can be
    // hundreds of kilobytes, too much for the in-memory diagnostic log.
    TLog::Global().Debug(first.Target.Head + " ... " + std::to_string(batch_.Rows) + " rows");
    if (!pipelined_) {
        TOutcome outcome = RunBatch(&first.Target, TakeBatch());
        if (outcome.Lost) outcome = Recover(std::move(outcome), 0);
        Surface(outcome);
        return;
    }
    // A writer is waited for only when all of them have a batch out.
    TOutcome previous;
    if (inFlight_.size() >= writers_.size()) previous = Collect();
    // Nothing more is sent on a connection that is gone, unless it comes back.
    if (previous.Lost) previous = Recover(std::move(previous), batch_.Rows);
    std::size_t free = 0;
    while (writers_[free]->Busy) ++free;
    TWriter& writer = *writers_[free];
    writer.Busy = true;
    inFlight_.push_back(
        {writer.Thread.Run([target = &writer.Target, batch = TakeBatch()]() mutable {
             return RunBatch(target, std::move(batch));
         }),
         free});
    Surface(previous);
}

namespace {

// Executes the prepared insert for rows [first, first + n) of the batch: as
// parameter arrays with bulk operations, else one row (n is then 1). Returns
// the statement's error number, 0 on success.
unsigned ExecuteRows(MYSQL_STMT* stmt, const std::vector<int>& positions,
                     const TBatchOperateExecutor::TBatch& batch, std::size_t first, unsigned n,
                     bool bulk) {
    std::size_t params = positions.size();
    std::vector<MYSQL_BIND> binds(params);
    std::vector<std::vector<char*>> pointers(params, std::vector<char*>(n));
    std::vector<std::vector<unsigned long>> lengths(params, std::vector<unsigned long>(n));
    std::vector<std::vector<char>> indicators(params, std::vector<char>(n));
    std::vector<my_bool> nulls(params);
    for (std::size_t i = 0; i < params; ++i) {
        int field = positions[i];
        for (unsigned r = 0; r < n; ++r) {
            std::size_t index = (first + r) * static_cast<std::size_t>(batch.Fields) + field;
            pointers[i][r] = const_cast<char*>(batch.Values[index].data());
            lengths[i][r] = static_cast<unsigned long>(batch.Values[index].size());
            indicators[i][r] = batch.Null[index] ? STMT_INDICATOR_NULL : STMT_INDICATOR_NONE;
        }
        std::memset(&binds[i], 0, sizeof binds[i]);
        binds[i].buffer_type = MYSQL_TYPE_STRING;
        binds[i].length = lengths[i].data();
        if (bulk) {
            binds[i].buffer = pointers[i].data();
            binds[i].u.indicator = indicators[i].data();
        } else {
            binds[i].buffer = pointers[i][0];
            binds[i].buffer_length = lengths[i][0];
            nulls[i] = indicators[i][0] == STMT_INDICATOR_NULL;
            binds[i].is_null = &nulls[i];
        }
    }
    unsigned size = bulk ? n : 0;
    if ((bulk && mysql_stmt_attr_set(stmt, STMT_ATTR_ARRAY_SIZE, &size) != 0) ||
        mysql_stmt_bind_param(stmt, binds.data()) != 0 || mysql_stmt_execute(stmt) != 0)
        return std::max(1u, mysql_stmt_errno(stmt));
    mysql_stmt_free_result(stmt);
    return 0;
}

}  // namespace

namespace {

using TBatch = TBatchOperateExecutor::TBatch;
using TOutcome = TBatchOperateExecutor::TOutcome;
using TTarget = TBatchOperateExecutor::TTarget;

// Why a batch's transaction ended before the batch did.
struct TLostError {
    std::string Message;
    unsigned Code = 0;
};

void MarkLost(TOutcome& outcome, const std::string& message, unsigned code, bool unknown) {
    outcome.Lost = true;
    outcome.LostCode = code;
    outcome.ConnectionGone = IsConnectionLost(code);
    outcome.FateUnknown = unknown;
    outcome.LostMessage = message;
}

// The text of row r: the literal row, or the statement's row template with
// the row's values quoted.
std::string RowText(const TTarget& target, const TBatch& batch, std::size_t r) {
    if (!target.Statement) return batch.Texts[r];
    std::string text = target.Parts[0];
    for (std::size_t i = 0; i < target.Positions.size(); ++i) {
        std::size_t index = r * static_cast<std::size_t>(batch.Fields) + target.Positions[i];
        text += batch.Null[index]
                    ? "null"
                    : "'" + target.Connection->EscapeString(batch.Values[index]) + "'";
        text += target.Parts[i + 1];
    }
    return text;
}

// Sends the batch in one execution (parameter arrays, or one multi-row
// INSERT: under InnoDB a failing statement leaves none of its rows behind, so
// the row-by-row retry writes every good row once). Autocommit is off for the
// run: the batch's first statement opens its transaction. Returns the error
// number, 0 when the batch went in whole.
unsigned SendRows(const TTarget& target, const TBatch& batch, TOutcome& outcome) {
    if (target.Statement && target.Bulk) {
        unsigned code = ExecuteRows(target.Statement, target.Positions, batch, 0,
                                    static_cast<unsigned>(batch.Rows), true);
        if (code) outcome.BatchError = mysql_stmt_error(target.Statement);
        return code;
    }
    std::string sql = target.Head;
    for (std::size_t r = 0; r < batch.Rows; ++r) {
        if (r) sql += ',';
        sql += RowText(target, batch, r);
    }
    try {
        target.Connection->Execute(sql, false);
        return 0;
    } catch (const TMysqlError& e) {
        outcome.BatchError = ServerMessage(e);
        return std::max(1u, e.Code);
    }
}

// Runs `sql` on the batch's connection: 0, or the error number with its text
// in `message`.
unsigned TryExecute(const TTarget& target, const std::string& sql, std::string& message) {
    try {
        target.Connection->Execute(sql, false);
        return 0;
    } catch (const TMysqlError& e) {
        message = ServerMessage(e);
        return std::max(1u, e.Code);
    }
}

// The lists' rows of rows [first, first + n), one insert per table in the
// order the tables first come.
std::vector<std::string> ListInserts(const TBatch& batch, std::size_t first, std::size_t n) {
    std::vector<TListRows> merged;
    for (std::size_t r = first; r < first + n && r < batch.Lists.size(); ++r) {
        for (const TListRows& rows : batch.Lists[r]) {
            if (rows.Rows.empty()) continue;
            auto same = std::find_if(merged.begin(), merged.end(),
                                     [&](const TListRows& m) { return m.Table == rows.Table; });
            if (same == merged.end())
                merged.push_back(rows);
            else
                same->Rows += "," + rows.Rows;
        }
    }
    std::vector<std::string> inserts;
    for (const TListRows& rows : merged) inserts.push_back(TDBWriteExecutor::ListInsertSql(rows));
    return inserts;
}

// Sends the batch's lists after its rows went in, behind the savepoint set
// before them: a failing list takes the rows back, for the row-by-row retry.
unsigned SendLists(const TTarget& target, const TBatch& batch, std::size_t first, std::size_t n,
                   TOutcome& outcome, std::string& failed) {
    for (std::string& sql : ListInserts(batch, first, n)) {
        std::string message;
        unsigned code = TryExecute(target, sql, message);
        if (code == 0) continue;
        failed = std::move(sql);
        outcome.BatchError = message;
        if (!RolledBackWhole(code) && !IsConnectionLost(code))
            TryExecute(target, "rollback to savepoint velmora_rows", message);
        return code;
    }
    return 0;
}

bool HasLists(const TBatch& batch, std::size_t first, std::size_t n) {
    for (std::size_t r = first; r < first + n && r < batch.Lists.size(); ++r)
        if (!batch.Lists[r].empty()) return true;
    return false;
}

unsigned SendWhole(const TTarget& target, const TBatch& batch, TOutcome& outcome) {
    bool lists = HasLists(batch, 0, batch.Rows);
    std::string message;
    if (lists) {
        if (unsigned code = TryExecute(target, "savepoint velmora_rows", message)) {
            outcome.BatchError = message;
            return code;
        }
    }
    unsigned code = SendRows(target, batch, outcome);
    if (code || !lists) return code;
    std::string failed;
    return SendLists(target, batch, 0, batch.Rows, outcome, failed);
}

// The same values one row at a time, after the batch statement failed: the
// rows that fail go to RowErrors. A row whose error rolled the whole
// transaction back ends the batch there.
std::optional<TLostError> SendRowByRow(const TTarget& target, const TBatch& batch,
                                       TOutcome& outcome) {
    for (std::size_t r = 0; r < batch.Rows; ++r) {
        bool lists = HasLists(batch, r, 1);
        std::string message;
        if (lists) {
            if (unsigned code = TryExecute(target, "savepoint velmora_rows", message))
                return TLostError{message, code};
        }
        std::string statement;
        unsigned code = 0;
        if (target.Statement) {
            code = ExecuteRows(target.Statement, target.Positions, batch, r, 1, target.Bulk);
            if (code) message = mysql_stmt_error(target.Statement);
            statement = target.Head + RowText(target, batch, r);
        } else {
            statement = target.Head + batch.Texts[r];
            code = TryExecute(target, statement, message);
        }
        if (code == 0 && lists) {
            TOutcome listOutcome;
            code = SendLists(target, batch, r, 1, listOutcome, statement);
            message = listOutcome.BatchError;
        }
        if (code == 0) continue;
        if (RolledBackWhole(code)) return TLostError{message, code};
        outcome.RowErrors.push_back({r, message, statement});
    }
    return std::nullopt;
}

// Ends a batch that commits itself: its rows of the resume record and its row
// in the progress table (whose failure loses the transaction before its end),
// then the commit (whose failure leaves the batch's fate unknown when the
// connection went with it).
std::optional<TLostError> EndBatch(const TTarget& target, const TBatch& batch, TOutcome& outcome) {
    if (!target.OwnTransaction) return std::nullopt;
    auto record = [&](const std::string& sql) -> std::optional<TLostError> {
        try {
            target.Connection->Execute(sql, false);
        } catch (const TMysqlError& e) {
            outcome.EndFailed = true;
            return TLostError{e.what(), e.Code};
        }
        return std::nullopt;
    };
    // A batch sent again after a reconnect records the same rows.
    if (!target.ResumeHead.empty() && !batch.ResumeRows.empty())
        if (auto lost = record(target.ResumeHead + batch.ResumeRows +
                               " on duplicate key update last_row = "
                               "greatest(last_row, values(last_row))"))
            return lost;
    if (!target.Progress.empty())
        if (auto lost = record(target.Progress + std::to_string(batch.Number) + ", " +
                               std::to_string(batch.FirstRow +
                                              static_cast<std::int64_t>(batch.Rows)) +
                               ") on duplicate key update batch = values(batch), "
                               "last_row = values(last_row)"))
            return lost;
    try {
        target.Connection->Commit();
    } catch (const TMysqlError& e) {
        MarkLost(outcome, e.what(), e.Code, IsConnectionLost(e.Code));
        outcome.EndFailed = true;
    }
    return std::nullopt;
}

}  // namespace

TBatchOperateExecutor::TOutcome TBatchOperateExecutor::RunBatch(const TTarget* target,
                                                                TBatch batch) {
    TOutcome outcome;
    outcome.Valid = true;
    std::optional<TLostError> lostBefore;
    try {
        for (const std::string& sql : batch.Before) target->Connection->Execute(sql, false);
        unsigned code = SendWhole(*target, batch, outcome);
        if (code && RolledBackWhole(code))
            lostBefore = TLostError{outcome.BatchError, code};
        else if (code)
            lostBefore = SendRowByRow(*target, batch, outcome);
        if (!lostBefore) lostBefore = EndBatch(*target, batch, outcome);
    } catch (...) {
        outcome.Fatal = std::current_exception();
    }
    // The one way out for a batch whose transaction is gone before its end:
    // all of its rows go back with the outcome.
    if (lostBefore) MarkLost(outcome, lostBefore->Message, lostBefore->Code, false);
    if (!outcome.Lost && !outcome.Fatal && outcome.RowErrors.empty()) {
        // Written whole: only its place in the run is reported. Its values are
        // freed here, off the thread that fills the next batch.
        outcome.Batch.FirstRow = batch.FirstRow;
        outcome.Batch.Rows = batch.Rows;
        outcome.Batch.Number = batch.Number;
        outcome.Batch.Fields = batch.Fields;
        return outcome;
    }
    outcome.Batch = std::move(batch);
    return outcome;
}

std::string TBatchOperateExecutor::Record(TOutcome& outcome) {
    if (!outcome.Valid) return {};
    // Batches are reported in the order they left: every row before this
    // batch's last one is settled once it is.
    settledRows_ = std::max(settledRows_,
                            outcome.Batch.FirstRow + static_cast<std::int64_t>(outcome.Batch.Rows));
    if (!outcome.BatchError.empty())
        TLog::Global().Debug("TBatchOperateExecutor.ExecureBatch \r\n" + outcome.BatchError);
    if (outcome.Fatal) std::rethrow_exception(outcome.Fatal);
    const TBatch& b = outcome.Batch;
    std::string numbers;
    for (const auto& e : outcome.RowErrors) {
        std::int64_t number = b.FirstRow + static_cast<std::int64_t>(e.Index) + 1;
        AddError(number, e.Message, e.Statement);
        numbers += " " + std::to_string(number);
        auto first = b.Raw.begin() + static_cast<std::ptrdiff_t>(e.Index * b.Fields);
        rejected_.push_back({RejectedValues({first, first + b.Fields},
                                            e.Index < b.Lists.size() ? &b.Lists[e.Index] : nullptr),
                             e.Message, false, number - 1});
        ++errorCount_;
    }
    return numbers;
}

void TBatchOperateExecutor::Surface(TOutcome& outcome) {
    if (!outcome.Valid) return;
    ClearErrors();
    std::string numbers = Record(outcome);
    if (!numbers.empty()) throw std::runtime_error("Write error at index: " + numbers);
}

}  // namespace velmora
