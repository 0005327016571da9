#include "mysql/write/UDBWriteExecutor.h"

#include <fmt/format.h>
#include <strings.h>

#include <algorithm>
#include <chrono>
#include <cstring>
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

// --- batches ---

// Every batch out and the one being filled are rows of unknown fate, which
// the converter must remember to name the row a re-run starts at.
static_assert((TDBWriteExecutor::kMaxWriters + 1) * TDBWriteExecutor::kMaxBatchRows <=
              TDataWriter::kMaxRowsUnsettled);
static_assert(TDBWriteExecutor::kMaxWriters == TDestTableOptions::kMaxWriters);

int TBatchOperateExecutor::BatchSizeForWidth(int width) {
    if (width < 20) return kMaxBatchRows;
    if (width < 25) return 800;
    if (width < 30) return 600;
    if (width < 35) return 500;
    if (width < 40) return 400;
    if (width < 45) return 300;
    if (width < 50) return 200;
    return 100;
}

TBatchOperateExecutor::~TBatchOperateExecutor() {
    try {
        CollectAll();
    } catch (...) {
    }
}

TBatchOperateExecutor::TBatch TBatchOperateExecutor::NewBatch(std::int64_t firstRow) const {
    TBatch batch;
    batch.FirstRow = firstRow;
    batch.Fields = static_cast<int>(fieldTypes_.size());
    std::size_t cells = static_cast<std::size_t>(batchSize_) * batch.Fields;
    batch.Raw.reserve(cells);
    if (!literalRows_) {
        batch.Values.reserve(cells);
        batch.Null.reserve(cells);
    }
    return batch;
}

void TBatchOperateExecutor::Prepare() {
    creator_->BuildBatchInsertSql();  // prepares the builder for this run
    int count = fieldNames_ ? static_cast<int>(fieldNames_->size()) : 0;
    int width = 0;
    for (int p = 0; p < count; ++p) {
        TFieldType t = creator_->GetFieldType(p);
        width += IsDateTimeType(t) ? 2 : IsLobType(t) ? 5 : 1;
    }
    batchSize_ = BatchSizeForWidth(width);
    FitWriteSetLimits();
    std::string insert = creator_->BuildInsertSql();
    fieldTypes_.clear();
    for (int p = 0; p < count; ++p) fieldTypes_.push_back(creator_->GetFieldType(p));

    literalRows_ = false;
    if (creator_->Table())
        for (const auto& [field, format] : creator_->Table()->DateFormats)
            if (SameTextIgnoringCase(format, "detect per record")) literalRows_ = true;

    std::vector<std::string> paramNames;
    for (int p = 0; p < count; ++p) paramNames.push_back(creator_->GetParamName(p));
    TTarget target;
    target.Connection = connection_;
    std::string sql = literalRows_
                          ? insert
                          : TOneByOneExecutor::PositionalSql(insert, paramNames, target.Positions);
    std::size_t at = LowerText(sql).find("values");
    if (at == std::string::npos) throw std::runtime_error(insert + "\r\nno values clause");
    target.Head = sql.substr(0, at) + "values";
    target.OwnTransaction = !SingleTransaction();
    insertSql_.clear();
    if (literalRows_) {
        valueExprs_ = creator_->ValueExprs();
        boundExprs_ = valueExprs_;
        // The literals of the next batch are escaped while the connection is
        // busy with the previous one: that needs an escaper that does not call it.
        auto escaper = connection_->DetachedEscaper();
        pipelined_ = static_cast<bool>(escaper);
        if (pipelined_) creator_->SetLiteralEscaping({escaper, connection_->BackslashEscapes()});
    } else {
        target.Parts = SplitAtMarkers("\r\n" + sql.substr(at + 6));
        insertSql_ = sql;
        // Only the batch's own thread touches the connection while it is out.
        pipelined_ = true;
    }
    nextBatch_ = 1;
    settledRows_ = 0;
    if (reconnectSeconds_ > 0 && !SingleTransaction()) {
        // Each batch records itself in its own transaction: after a reconnect
        // the table tells whether the batch whose commit was under way made it.
        const TTableStruct* table = creator_->Table();
        std::string schema = table ? table->SchemaName : "";
        progressTable_ = (schema.empty() ? "" : creator_->QuoteName(schema) + ".") +
                         creator_->QuoteName(kProgressTable);
        connection_->Execute("create table if not exists " + progressTable_ +
                             " (run_id char(32) not null primary key, batch bigint not null, "
                             "last_row bigint not null, at timestamp not null default "
                             "current_timestamp on update current_timestamp) engine=InnoDB");
    }
    PrepareResumeRecord();
    target.ResumeHead = resumeHead_;
    target.ResumeKey = resumeKey_;
    OpenWriters(target);
    FitStatementLimit();
    batch_ = NewBatch(0);
}

void TBatchOperateExecutor::FitStatementLimit() {
    std::size_t packet = 0;
    for (const auto& writer : writers_) {
        std::size_t own = writer->Connection->MaxAllowedPacket();
        if (own > 0 && (packet == 0 || own < packet)) packet = own;
    }
    // The statement's head, a list's head, and the protocol's bytes beside the
    // rows (a bulk execution sends two per parameter).
    const std::size_t room = writers_[0]->Target.Head.size() + 2 * fieldTypes_.size() + 1024;
    const std::size_t rows = packet > room ? packet - room : packet > 0 ? 1 : 0;
    const bool backslashes = connection_->BackslashEscapes();
    for (auto& writer : writers_) {
        writer->Target.MaxAllowedPacket = packet;
        writer->Target.MaxRowBytes = rows;
        writer->Target.BackslashEscapes = backslashes;
    }
    TLog::Global().Debug(
        fmt::format("max_allowed_packet {}: rows of up to {} bytes a statement", packet, rows));
}

void TBatchOperateExecutor::FitWriteSetLimits() {
    maxBatchBytes_ = 0;
    maxWriteSetRows_ = 0;
    auto number = [this](const char* variable) -> std::int64_t {
        std::int64_t value = 0;
        std::optional<std::string> text =
            connection_->QueryValue(std::string("select @@") + variable);
        if (text) TIniFile::TryParseInteger(*text, value);
        return value;
    };
    try {
        if (number("wsrep_on") != 1) return;
        // The progress row and the resume record's rows (one per file the
        // batch holds rows of) are more rows in the same transaction; the
        // values are only part of what the write set holds (row images, keys).
        const std::int64_t rows = number("wsrep_max_ws_rows");
        const std::int64_t bytes = number("wsrep_max_ws_size");
        if (rows > 0) {
            batchSize_ = static_cast<int>(std::clamp<std::int64_t>(rows - 2, 1, batchSize_));
            maxWriteSetRows_ = static_cast<std::size_t>(rows);
        }
        if (bytes > 0) maxBatchBytes_ = static_cast<std::size_t>(bytes / 2);
        TLog::Global().Debug(fmt::format("write-set limits: {} rows, {} bytes; batches of {} rows",
                                         rows, bytes, batchSize_));
    } catch (const TMysqlError&) {
        // Not a server with these variables (MySQL): no cluster limits.
    }
}

void TBatchOperateExecutor::OpenWriters(const TTarget& target) {
    // One transaction cannot span connections, and batches that are not
    // pipelined go one at a time anyway.
    const int count = SingleTransaction() || !pipelined_ ? 1 : writerCount_;
    // Each writer's progress row has an id of its own: the run's 30 digits and
    // the writer's 2.
    const std::string run = reconnectSeconds_ > 0 && !SingleTransaction() ? RandomHex(15) : "";
    writers_.clear();
    for (int i = 0; i < count; ++i) {
        auto writer = std::make_unique<TWriter>();
        if (i == 0) {
            writer->Connection = connection_;
        } else {
            writer->Own = std::make_unique<TMysqlConnection>();
            writer->Own->TakeSettingsOf(*connection_);
            writer->Own->Connect();
            writer->Connection = writer->Own.get();
        }
        writer->Target = target;
        writer->Target.Connection = writer->Connection;
        if (!literalRows_) PrepareStatement(*writer);
        if (!run.empty()) {
            writer->RunId = run + fmt::format("{:02x}", i);
            writer->Target.Progress = "insert into " + progressTable_ +
                                      " (run_id, batch, last_row) values ('" + writer->RunId +
                                      "', ";
        }
        // Transactions are opened by the first statement: a batch (or the
        // whole run) ends with its own commit, without a round trip to begin it.
        writer->Connection->SetAutocommit(false);
        writers_.push_back(std::move(writer));
    }
    std::string text;
    if (count > 1)
        text = fmt::format("Batches are written on {} connections at once.", count);
    else if (writerCount_ > 1)
        // Asked for and not given: said, so that nobody waits for a speed-up.
        text = fmt::format("Writers={} is not used: {}, on one connection.", writerCount_,
                           SingleTransaction() ? "a Replace is one transaction"
                                               : "this run's batches go one at a time");
    if (!text.empty()) {
        TLog::Global().Info(text);
        TLog::CmdLine().Info(text);
    }
}

std::optional<std::string> write_detail::SlotValueOf(TSqlCreator& creator, const std::string& field,
                                                     TFieldType type, int position,
                                                     std::string_view raw) {
    if (IsNullWordValue(raw) || creator.IsNullValue(field, raw)) return std::nullopt;
    if (IsLobType(type)) return std::string(raw);
    if (IsIntegerType(type) || IsFloatType(type)) {
        std::string v = Trim(raw);
        if (IsNoNumber(v)) return std::nullopt;
        return creator.ParseNumber(position, v, "DB");
    }
    if (type == TFieldType::Boolean) return std::string(BooleanText(Trim(raw)) ? "1" : "0");
    if (IsDateTimeType(type)) {
        std::string v = Trim(raw);
        if (IsNoNumber(v)) return std::nullopt;
        return creator.ConvertDate(field, v);
    }
    return std::string(raw);
}

std::optional<std::string> TBatchOperateExecutor::SlotValue(int position, std::string_view raw) {
    return SlotValueOf(*creator_, FieldName(fieldNames_, position), fieldTypes_[position], position,
                       raw);
}

void TBatchOperateExecutor::BeginRow() {
    rowLists_.clear();
    // Every slot of the row is set, NULL until a value arrives: no slot keeps
    // a value of an earlier row.
    std::size_t cells = (batch_.Rows + 1) * static_cast<std::size_t>(batch_.Fields);
    batch_.Raw.resize(cells);
    for (std::size_t i = cells - batch_.Fields; i < cells; ++i) batch_.Raw[i].clear();
    if (literalRows_) {
        for (std::size_t i = 0; i < valueExprs_.size(); ++i) boundExprs_[i] = valueExprs_[i];
        return;
    }
    batch_.Values.resize(cells);
    batch_.Null.resize(cells);
    for (std::size_t i = cells - batch_.Fields; i < cells; ++i) {
        batch_.Values[i].clear();
        batch_.Null[i] = 1;
    }
}

void TBatchOperateExecutor::SetValue(std::int64_t row, int position, std::string_view value) {
    try {
        if (position < 0 || position >= batch_.Fields) throw std::out_of_range("no such field");
        std::size_t index = batch_.Rows * static_cast<std::size_t>(batch_.Fields) + position;
        batch_.Raw[index] = value;
        batch_.Bytes += value.size();
        if (literalRows_) {
            boundExprs_[position] = creator_->BindLiteral(valueExprs_[position], position, value);
            return;
        }
        std::optional<std::string> slot = SlotValue(position, value);
        batch_.Null[index] = slot ? 0 : 1;
        if (slot) batch_.Values[index] = std::move(*slot);
    } catch (const std::exception& e) {
        throw std::runtime_error("TBatchOperateExecutor.SetValue " +
                                 FieldName(fieldNames_, position) + "\r\n" + e.what());
    }
}

void TBatchOperateExecutor::SetNull(std::int64_t row, int position) {
    if (position < 0 || position >= batch_.Fields)
        throw std::runtime_error("TBatchOperateExecutor.SetNull " +
                                 FieldName(fieldNames_, position) + "\r\nno such field");
    std::size_t index = batch_.Rows * static_cast<std::size_t>(batch_.Fields) + position;
    batch_.Raw[index].clear();
    if (literalRows_) {
        boundExprs_[position] = "null";
        return;
    }
    batch_.Null[index] = 1;
}

void TBatchOperateExecutor::EndRow(std::int64_t row) {
    lastRow_ = row;
    if (literalRows_) {
        std::size_t size = 6;
        for (const auto& e : boundExprs_) size += e.size() + 1;
        std::string text;
        text.reserve(size);
        text += "\r\n (";
        for (std::size_t i = 0; i < boundExprs_.size(); ++i) {
            if (i) text += ',';
            text += boundExprs_[i];
        }
        text += ") ";
        batch_.Texts.push_back(std::move(text));
    }
    if (!rowLists_.empty()) {
        // Rows without lists before this one keep their places empty.
        batch_.Lists.resize(batch_.Rows);
        for (const TListRows& rows : rowLists_) batch_.Bytes += rows.Rows.size();
        batch_.Lists.push_back(std::exchange(rowLists_, {}));
    }
    if (const TTarget& target = writers_[0]->Target; target.MaxRowBytes > 0) {
        // The row keeps its place in the batch, so that rows and their
        // numbers stay aligned; it is reported with the batch's failed rows.
        const std::size_t bytes = RowBytes(target, batch_, batch_.Rows);
        if (bytes > target.MaxRowBytes)
            batch_.Refused.push_back(
                {batch_.Rows, TooLargeReason(bytes + target.MaxAllowedPacket - target.MaxRowBytes,
                                             target.MaxAllowedPacket)});
        else
            batch_.StatementBytes += bytes;
    }
    ++batch_.Rows;
    if (BatchFullAt(row)) ExecuteBatch();
}

bool TBatchOperateExecutor::BatchFullAt(std::int64_t row) const {
    if (maxWriteSetRows_ > 0 && batch_.Rows + inputRanges_.size() + 2 >= maxWriteSetRows_)
        return true;
    const std::size_t maxRowBytes = writers_[0]->Target.MaxRowBytes;
    return (row + 1) % batchSize_ == 0 || (maxBatchBytes_ > 0 && batch_.Bytes >= maxBatchBytes_) ||
           (maxRowBytes > 0 && batch_.StatementBytes >= maxRowBytes);
}

void TBatchOperateExecutor::RejectBatch(const TOutcome& outcome, const char* reason) {
    // Rows the server refused are known; the others share the batch's fate.
    const TBatch& b = outcome.Batch;
    std::vector<std::string> reasons(b.Rows, reason);
    std::vector<char> refused(b.Rows, 0);
    for (const auto& e : outcome.RowErrors) {
        reasons[e.Index] = e.Message;
        refused[e.Index] = 1;
    }
    const bool unknown = outcome.FateUnknown;
    for (std::size_t r = 0; r < b.Rows; ++r) {
        auto first = b.Raw.begin() + static_cast<std::ptrdiff_t>(r * b.Fields);
        rejected_.push_back(
            {RejectedValues({first, first + b.Fields}, r < b.Lists.size() ? &b.Lists[r] : nullptr),
             std::move(reasons[r]), unknown && !refused[r],
             b.FirstRow + static_cast<std::int64_t>(r)});
    }
}

void TBatchOperateExecutor::LostAll(TOutcome lost, std::size_t unsent,
                                    std::vector<TOutcome>* earlier) {
    std::vector<TOutcome> all;
    if (earlier) all = std::move(*earlier);
    all.push_back(std::move(lost));
    for (TOutcome& o : CollectAll()) all.push_back(std::move(o));
    Settle(all, unsent, true);
}

void TBatchOperateExecutor::Settle(std::vector<TOutcome>& outcomes, std::size_t unsent,
                                   bool record) {
    auto firstLost =
        std::find_if(outcomes.begin(), outcomes.end(), [](const TOutcome& o) { return o.Lost; });
    const TOutcome& lost = firstLost == outcomes.end() ? outcomes.front() : *firstLost;
    const unsigned code = lost.ConnectionGone ? 2013 : 0;
    batch_ = NewBatch(lastRow_ + 1);
    if (SingleTransaction()) {
        // Nothing of the run is committed (or, lost in the final commit, a
        // Replace run again from its first row is right either way).
        Lost(lost.LostMessage, TTransactionLostError::kAllRows, code);
    }
    // The batches that may be in the table decide where the rows certainly
    // not written begin.
    std::int64_t lastMaybeWritten = 0;
    for (TOutcome& o : outcomes) {
        if (!o.Lost || o.FateUnknown) lastMaybeWritten = std::max(lastMaybeWritten, o.Batch.Number);
        if (o.Lost || !record) continue;
        try {
            Record(o);  // their failed rows are rejected as usual
        } catch (...) {
            TLog::Global().Debug("a batch beside a lost one: " + CurrentExceptionMessage());
        }
    }
    std::int64_t pending = static_cast<std::int64_t>(unsent);
    for (const TOutcome& o : outcomes) {
        if (!o.Lost) continue;
        if (o.FateUnknown)
            RejectBatch(o, kFateUnknown);
        else if (o.Batch.Number < lastMaybeWritten)
            RejectBatch(o, kNotWritten);
        else
            pending += static_cast<std::int64_t>(o.Batch.Rows);
    }
    Lost(lost.LostMessage, pending, code);
}

TBatchOperateExecutor::TOutcome TBatchOperateExecutor::Recover(TOutcome lost, std::size_t unsent,
                                                               std::vector<TOutcome>* earlier) {
    if (Resumable(lost)) return Resume(std::move(lost), unsent, earlier);
    LostAll(std::move(lost), unsent, earlier);
}

std::vector<TBatchOperateExecutor::TOutcome> TBatchOperateExecutor::CollectOut(std::size_t unsent) {
    std::vector<TOutcome> outcomes;
    while (!inFlight_.empty()) {
        TOutcome previous = Collect();
        if (previous.Lost) previous = Recover(std::move(previous), unsent, &outcomes);
        outcomes.push_back(std::move(previous));
    }
    return outcomes;
}

void TBatchOperateExecutor::RecordAll(std::vector<TOutcome>& outcomes) {
    // The outcomes are reported together: one that threw for the first would
    // leave the others unreported.
    ClearErrors();
    std::string numbers;
    for (TOutcome& outcome : outcomes) numbers += Record(outcome);
    if (!numbers.empty()) throw std::runtime_error("Write error at index: " + numbers);
}

void TBatchOperateExecutor::Flush() {
    std::vector<TOutcome> outcomes = CollectOut(batch_.Rows);
    if (batch_.Rows > 0) {
        TLog::Global().Debug(writers_[0]->Target.Head + " ... " + std::to_string(batch_.Rows) +
                             " rows");
        TOutcome last = RunBatch(&writers_[0]->Target, TakeBatch());
        last.Writer = 0;
        if (last.Lost) last = Recover(std::move(last), 0, &outcomes);
        outcomes.push_back(std::move(last));
    }
    RecordAll(outcomes);
}

void TBatchOperateExecutor::Close() {
    // A run that stopped early may still have batches out; their rows are
    // written or not, but nobody counts them any more: say so in the log.
    std::vector<TOutcome> pending = CollectAll();
    bool anyLost = false;
    for (TOutcome& o : pending) {
        if (o.Lost && Resumable(o)) o = Resume(std::move(o), 0, nullptr);
        if (o.Valid && !o.RowErrors.empty())
            TLog::Global().Error(std::to_string(o.RowErrors.size()) +
                                 " rows of the last batch were not written after the run stopped");
        anyLost = anyLost || o.Lost;
    }
    if (anyLost) Settle(pending, 0, false);
    if (lost_) return;
    try {
        // No row came after them: they go into the run's transaction alone.
        for (const std::string& sql : std::exchange(before_, {}))
            writers_[0]->Connection->Execute(sql, false);
        // A run that ended whole leaves one row saying so, in its own
        // transaction when it is one: a resume then finds nothing to load.
        if (!resumeTable_.empty() && runWhole_) {
            RecordRunWhole(*writers_[0]->Connection);
            if (!SingleTransaction()) writers_[0]->Connection->Commit();
        }
        for (auto& writer : writers_) {
            TMysqlConnection& connection = *writer->Connection;
            if (SingleTransaction()) connection.Commit();
            connection.SetAutocommit(true);
            // The run is whole: its progress rows have served.
            if (!writer->RunId.empty())
                connection.Execute("delete from " + progressTable_ + " where run_id = '" +
                                   writer->RunId + "'");
        }
    } catch (const TMysqlError& e) {
        Lost(e.what(), SingleTransaction() ? TTransactionLostError::kAllRows : 0, e.Code);
    }
    writers_.resize(std::min<std::size_t>(writers_.size(), 1));
}

void TBatchOperateExecutor::Abort() {
    try {
        CollectAll();
    } catch (...) {
        TLog::Global().Debug("the last batch of a failed run: " + CurrentExceptionMessage());
    }
    // Each batch committed itself, unless the run is one transaction.
    TDBWriteExecutor::Abort();
    writers_.resize(std::min<std::size_t>(writers_.size(), 1));
}

}  // namespace velmora
