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
    // A statement too large for the server would be too large again.
    return outcome.Writer < writers_.size() && !writers_[outcome.Writer]->Target.Progress.empty() &&
           outcome.Lost && outcome.LostCode != kPacketTooLarge &&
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
    if (!inputRanges_.empty() && !resumeHead_.empty()) {
        batch.ResumeRanges = std::exchange(inputRanges_, {});
        batch.InputRows = std::exchange(inputRows_, {});
    }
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

// Executes the prepared insert for the batch's rows `rows`: as parameter
// arrays with bulk operations, else one row (`rows` holds one). Returns the
// statement's error number, 0 on success.
unsigned ExecuteRows(MYSQL_STMT* stmt, const std::vector<int>& positions,
                     const TBatchOperateExecutor::TBatch& batch,
                     const std::vector<std::size_t>& rows, bool bulk) {
    const auto n = static_cast<unsigned>(rows.size());
    std::size_t params = positions.size();
    std::vector<MYSQL_BIND> binds(params);
    std::vector<std::vector<char*>> pointers(params, std::vector<char*>(n));
    std::vector<std::vector<unsigned long>> lengths(params, std::vector<unsigned long>(n));
    std::vector<std::vector<char>> indicators(params, std::vector<char>(n));
    std::vector<my_bool> nulls(params);
    for (std::size_t i = 0; i < params; ++i) {
        int field = positions[i];
        for (unsigned r = 0; r < n; ++r) {
            std::size_t index = rows[r] * static_cast<std::size_t>(batch.Fields) + field;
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

// The batch's rows in runs, each of which goes in statements the server
// takes (one run when its limit is not known); refused rows are in none.
std::vector<std::vector<std::size_t>> Chunks(const TTarget& target, const TBatch& batch) {
    std::vector<char> refused(batch.Rows, 0);
    for (const auto& row : batch.Refused) refused[row.Index] = 1;
    std::vector<std::vector<std::size_t>> chunks(1);
    std::size_t bytes = 0;
    for (std::size_t r = 0; r < batch.Rows; ++r) {
        if (refused[r]) continue;
        const std::size_t row =
            target.MaxRowBytes > 0 ? TBatchOperateExecutor::RowBytes(target, batch, r) : 0;
        if (!chunks.back().empty() && bytes + row > target.MaxRowBytes && target.MaxRowBytes > 0) {
            chunks.emplace_back();
            bytes = 0;
        }
        chunks.back().push_back(r);
        bytes += row;
    }
    if (chunks.back().empty()) chunks.pop_back();
    return chunks;
}

// The error of a statement that failed: a statement too large for the server
// is said so, whatever the server answered (it may only close the connection).
unsigned StatementError(const TTarget& target, unsigned code, std::size_t bytes,
                        std::string& message) {
    code = PacketErrorCode(std::max(1u, code), bytes, target.MaxAllowedPacket);
    if (code == kPacketTooLarge)
        message = TooLargeReason(bytes, target.MaxAllowedPacket) + " (" + message + ")";
    return code;
}

// Sends rows `rows` of the batch in one execution (parameter arrays, or one
// multi-row INSERT: under InnoDB a failing statement leaves none of its rows
// behind). Autocommit is off for the run: the batch's first statement opens
// its transaction. Returns the error number, 0 when the rows went in.
unsigned SendRows(const TTarget& target, const TBatch& batch, const std::vector<std::size_t>& rows,
                  TOutcome& outcome) {
    if (target.Statement && target.Bulk) {
        unsigned code = ExecuteRows(target.Statement, target.Positions, batch, rows, true);
        if (!code) return 0;
        std::size_t bytes = target.Head.size();
        for (std::size_t r : rows) bytes += TBatchOperateExecutor::RowBytes(target, batch, r);
        outcome.BatchError = mysql_stmt_error(target.Statement);
        return StatementError(target, code, bytes, outcome.BatchError);
    }
    std::string sql = target.Head;
    for (std::size_t r : rows) {
        if (sql.size() > target.Head.size()) sql += ',';
        sql += RowText(target, batch, r);
    }
    try {
        target.Connection->Execute(sql, false);
        return 0;
    } catch (const TMysqlError& e) {
        outcome.BatchError = ServerMessage(e);
        return StatementError(target, e.Code, sql.size(), outcome.BatchError);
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

// The lists' rows of the batch's rows `rows`, one insert per table in the
// order the tables first come.
std::vector<std::string> ListInserts(const TBatch& batch, const std::vector<std::size_t>& rowsOf) {
    std::vector<TListRows> merged;
    for (std::size_t r : rowsOf) {
        if (r >= batch.Lists.size()) continue;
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
unsigned SendLists(const TTarget& target, const TBatch& batch, const std::vector<std::size_t>& rows,
                   TOutcome& outcome, std::string& failed) {
    for (std::string& sql : ListInserts(batch, rows)) {
        std::string message;
        unsigned code = TryExecute(target, sql, message);
        if (code == 0) continue;
        code = StatementError(target, code, sql.size(), message);
        failed = std::move(sql);
        outcome.BatchError = message;
        if (!RolledBackWhole(code) && !IsConnectionLost(code))
            TryExecute(target, "rollback to savepoint velmora_rows", message);
        return code;
    }
    return 0;
}

bool HasLists(const TBatch& batch, const std::vector<std::size_t>& rows) {
    return std::any_of(rows.begin(), rows.end(), [&](std::size_t r) {
        return r < batch.Lists.size() && !batch.Lists[r].empty();
    });
}

// The batch's rows, in as many statements as the server's limit needs, behind
// a savepoint when more than one goes: a failing statement takes the others'
// rows back with it, for the row-by-row retry.
unsigned SendWhole(const TTarget& target, const TBatch& batch, TOutcome& outcome) {
    const std::vector<std::vector<std::size_t>> chunks = Chunks(target, batch);
    bool lists = false;
    for (const auto& rows : chunks) lists = lists || HasLists(batch, rows);
    const bool savepoint = lists || chunks.size() > 1;
    std::string message;
    if (savepoint) {
        if (unsigned code = TryExecute(target, "savepoint velmora_rows", message)) {
            outcome.BatchError = message;
            return code;
        }
    }
    for (const auto& rows : chunks) {
        unsigned code = SendRows(target, batch, rows, outcome);
        if (code) {
            if (savepoint && !RolledBackWhole(code))
                TryExecute(target, "rollback to savepoint velmora_rows", message);
            return code;
        }
        if (!HasLists(batch, rows)) continue;
        std::string failed;
        if ((code = SendLists(target, batch, rows, outcome, failed))) return code;
    }
    return 0;
}

// The same values one row at a time, after the batch statement failed: the
// rows that fail go to RowErrors. A row whose error rolled the whole
// transaction back ends the batch there.
std::optional<TLostError> SendRowByRow(const TTarget& target, const TBatch& batch,
                                       TOutcome& outcome) {
    std::vector<char> refused(batch.Rows, 0);
    for (const auto& row : batch.Refused) refused[row.Index] = 1;
    for (std::size_t r = 0; r < batch.Rows; ++r) {
        if (refused[r]) continue;
        const std::vector<std::size_t> one = {r};
        bool lists = HasLists(batch, one);
        std::string message;
        if (lists) {
            if (unsigned code = TryExecute(target, "savepoint velmora_rows", message))
                return TLostError{message, code};
        }
        std::string statement;
        unsigned code = 0;
        if (target.Statement) {
            code = ExecuteRows(target.Statement, target.Positions, batch, one, target.Bulk);
            if (code) message = mysql_stmt_error(target.Statement);
            statement = target.Head + RowText(target, batch, r);
        } else {
            statement = target.Head + batch.Texts[r];
            code = TryExecute(target, statement, message);
        }
        if (code) code = StatementError(target, code, statement.size(), message);
        if (code == 0 && lists) {
            TOutcome listOutcome;
            code = SendLists(target, batch, one, listOutcome, statement);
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
    // A batch sent again after a reconnect records the same rows; rows the
    // server refused are left out (see WithoutRows).
    std::string resumeRows;
    if (!target.ResumeHead.empty() && !batch.ResumeRanges.empty()) {
        std::vector<std::pair<std::size_t, std::int64_t>> refused;
        for (const auto& error : outcome.RowErrors)
            if (error.Index < batch.InputRows.size())
                refused.push_back(batch.InputRows[error.Index]);
        resumeRows = TDBWriteExecutor::ResumeValues(
            target.ResumeKey, refused.empty()
                                  ? batch.ResumeRanges
                                  : TDBWriteExecutor::WithoutRows(batch.ResumeRanges, refused));
    }
    if (!resumeRows.empty())
        if (auto lost = record(target.ResumeHead + resumeRows +
                               " on duplicate key update last_row = "
                               "greatest(last_row, values(last_row))"))
            return lost;
    if (!target.Progress.empty())
        if (auto lost =
                record(target.Progress + std::to_string(batch.Number) + ", " +
                       std::to_string(batch.FirstRow + static_cast<std::int64_t>(batch.Rows)) +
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

std::size_t TBatchOperateExecutor::RowBytes(const TTarget& target, const TBatch& batch,
                                            std::size_t row) {
    std::size_t bytes = 1;  // the comma before it
    if (!target.Statement) {
        bytes += batch.Texts[row].size();
    } else {
        if (!target.Bulk)
            for (const std::string& part : target.Parts) bytes += part.size();
        for (int position : target.Positions) {
            std::size_t index = row * static_cast<std::size_t>(batch.Fields) + position;
            const std::string& value = batch.Values[index];
            if (target.Bulk)
                bytes += batch.Null[index] ? 1 : 1 + LengthBytes(value.size()) + value.size();
            else
                bytes += batch.Null[index] ? 4 : 2 + EscapedLength(value, target.BackslashEscapes);
        }
    }
    if (row < batch.Lists.size())
        for (const TListRows& rows : batch.Lists[row]) bytes += rows.Rows.size() + 1;
    return bytes;
}

TBatchOperateExecutor::TOutcome TBatchOperateExecutor::RunBatch(const TTarget* target,
                                                                TBatch batch) {
    TOutcome outcome;
    outcome.Valid = true;
    for (const auto& row : batch.Refused)
        outcome.RowErrors.push_back({row.Index, row.Reason, target->Head + " ..."});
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
    // Refused rows came first; the lines of a batch go in the order of its rows.
    std::stable_sort(outcome.RowErrors.begin(), outcome.RowErrors.end(),
                     [](const auto& a, const auto& b) { return a.Index < b.Index; });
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
