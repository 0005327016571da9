/*
 * Writes converted rows into a MySQL destination. TOneByOneExecutor executes one prepared
 * statement per row and commits every CommitInterval rows when transactions are used.
 * TBatchOperateExecutor gathers rows into batches sent as bulk parameter arrays, multi-row inserts
 * or literal row texts, on one or more connections, each driven by a worker thread. Both are
 * driven by Setup and SetQuery, then Prepare, then BeginRow, SetValue and EndRow per row, and
 * finally Close or Abort. A gone transaction ends in Lost, which throws TTransactionLostError
 * naming the rows to send again; rows that are refused or of unknown fate go to rejected_.
 */
#include "UDBWriteExecutor.h"

#include <fmt/format.h>
#include <strings.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <random>
#include <stdexcept>
#include <thread>

#include "app/UIniFile.h"
#include "engine/UConvertError.h"
#include "engine/UConvertUtil.h"
#include "engine/UDBFieldTypeMap.h"
#include "engine/UNameList.h"
#include "engine/UTableStruct.h"
#include "log/ULog.h"
#include "mysql/UDBHelper.h"
#include "mysql/UMysqlConnection.h"
#include "mysql/USqlCreator.h"
#include "mysql/UTableDestOptions.h"
#include "text/UStringUtil.h"

namespace velmora {

namespace {

bool IsIntegerType(TFieldType t) {
    return t == TFieldType::Smallint || t == TFieldType::Integer || t == TFieldType::Word ||
           t == TFieldType::AutoInc || t == TFieldType::Shortint;
}

bool IsFloatType(TFieldType t) {
    return t == TFieldType::Float || t == TFieldType::Currency || t == TFieldType::BCD ||
           t == TFieldType::Largeint;
}

// Texts that stand for no number and are stored as NULL: empty, "-", "--", or "n/a" in any case.
bool IsNoNumber(std::string_view v) {
    return v.empty() || v == "-" || v == "--" || strcasecmp(std::string(v).c_str(), "n/a") == 0;
}

// Exact and case-sensitive: "NULL" does not match here.
bool IsNullWordValue(std::string_view v) {
    return v == "null" || v == "(null)";
}

// Returns empty text for a missing name list or an out-of-range position, so an error message can
// still be built from a bad position.
std::string FieldName(const std::vector<std::string>* names, int position) {
    return names && position >= 0 && position < static_cast<int>(names->size()) ? (*names)[position]
                                                                                : "";
}

// Prefers the server's own message and falls back to the exception text when the server sent none.
std::string ServerMessage(const TMysqlError& e) {
    return e.ServerMessage.empty() ? e.what() : e.ServerMessage;
}

// A transaction rolled back whole by the server (not only the failing
// statement): its rows are gone as with a lost connection.
bool RolledBackWhole(unsigned code) {
    return IsConnectionLost(code) || code == 1213;  // ER_LOCK_DEADLOCK
}

// 2n hexadecimal digits from the system's random source: a run's id.
std::string RandomHex(int bytes) {
    // Only the low byte of each draw is kept, so RandomHex(15) yields exactly 30 hexadecimal
    // digits.
    std::random_device random;
    std::string text;
    for (int i = 0; i < bytes; ++i) text += fmt::format("{:02x}", random() & 0xff);
    return text;
}

// The text of a statement cut at its "?" markers (those outside quotes).
std::vector<std::string> SplitAtMarkers(const std::string& sql) {
    // Starts with one empty part, so a text with k markers yields k+1 parts; for example "(?,?)"
    // gives "(", "," and ")".
    std::vector<std::string> parts(1);
    for (std::size_t i = 0; i < sql.size(); ++i) {
        char c = sql[i];
        // A quoted run is copied whole, quotes included, so a "?" inside it stays text. A
        // backslash skips the next character, except inside backquotes.
        if (c == '\'' || c == '"' || c == '`') {
            std::size_t j = i + 1;
            while (j < sql.size() && sql[j] != c) {
                if (sql[j] == '\\' && c != '`') ++j;
                ++j;
            }
            // For an unterminated quote, j stops at the end of the text and the rest is copied as
            // it is.
            parts.back().append(sql, i, std::min(j + 1, sql.size()) - i);
            // i lands on the closing quote, and the loop's ++i then steps past it.
            i = j;
        } else if (c == '?') {
            parts.emplace_back();
        } else {
            parts.back() += c;
        }
    }
    return parts;
}

}  // namespace

// Only pointers are kept, so the creator and the name list must outlive the run.
void TDBWriteExecutor::Setup(TSqlCreator* creator, const std::vector<std::string>* fieldNames,
                             bool singleTransaction) {
    creator_ = creator;
    fieldNames_ = fieldNames;
    singleTransaction_ = singleTransaction;
}

// Leaves errorLines_ untouched; only the list and the count are cleared.
void TDBWriteExecutor::ClearErrors() {
    errors_.clear();
    errorCount_ = 0;
}

void TDBWriteExecutor::AddError(std::int64_t number, const std::string& message,
                                const std::string& statement) {
    // kMaxErrorLines lines are kept, then one line saying the limit was passed, then nothing more;
    // errorLines_ ends at kMaxErrorLines + 1.
    if (errorLines_ > kMaxErrorLines) return;
    if (errorLines_ == kMaxErrorLines) {
        errors_.push_back("Write Error Count>50");
        TLog::Global().Error("Write Error Count>50");
        ++errorLines_;
        return;
    }
    // A rejected row may hold megabytes: the line quotes the start of it.
    std::string line = "At: " + std::to_string(number) + ", " + LogExcerpt(message);
    // Messages carrying "ORA-12899" are logged without the statement; every other line gets a
    // statement excerpt on a second line.
    if (message.find("ORA-12899") == std::string::npos) line += "\r\n" + LogExcerpt(statement);
    errors_.push_back(line);
    TLog::Global().Error(line);
    ++errorLines_;
}

// Always throws. lost_ records whether the code means the connection itself is gone, and that
// makes Abort and Close leave the connection alone.
void TDBWriteExecutor::Lost(const std::string& message, std::int64_t pending, unsigned code) {
    lost_ = IsConnectionLost(code);
    throw TTransactionLostError(message, pending, lost_);
}

void TDBWriteExecutor::Abort() {
    // Nothing is rolled back on a connection known lost or closed. A rollback error is only
    // logged, so this step does not throw.
    if (lost_ || !connection_ || !connection_->Connected()) return;
    try {
        connection_->Rollback();
        connection_->SetAutocommit(true);
    } catch (const TMysqlError& e) {
        TLog::Global().Debug(std::string("rollback after a failed run: ") + e.what());
    }
}

// --- one statement per row ---

TOneByOneExecutor::TOneByOneExecutor() = default;
TOneByOneExecutor::~TOneByOneExecutor() = default;

// Keeps its own dialect, chosen the same way as the dictionary's, for CommitInterval and
// UseTransaction.
void TOneByOneExecutor::SetQuery(TMysqlConnection* connection) {
    TDBWriteExecutor::SetQuery(connection);
    dialect_ = CreateDBHelper(connection ? connection->ProviderName() : "MySQL");
}

// Rewrites ":name" parameters into "?" markers and records, in text order, the field index of each
// marker; names match case-insensitively. Example: "values (:B, :a, :B)" with names {a, B} gives
// "values (?, ?, ?)" and positions {1, 0, 1}. A ":" followed by an unknown name is copied
// unchanged, and quoted texts are copied without scanning.
std::string TOneByOneExecutor::PositionalSql(const std::string& sql,
                                             const std::vector<std::string>& paramNames,
                                             std::vector<int>& positions) {
    positions.clear();
    std::string out;
    out.reserve(sql.size());
    std::size_t i = 0;
    while (i < sql.size()) {
        char c = sql[i];
        if (c == '\'' || c == '"' || c == '`') {  // quoted texts and names hold no markers
            std::size_t j = i + 1;
            while (j < sql.size() && sql[j] != c) {
                if (sql[j] == '\\' && c != '`') ++j;
                ++j;
            }
            out.append(sql, i, std::min(j + 1, sql.size()) - i);
            // Unlike SplitAtMarkers, this steps past the closing quote itself, because this loop
            // has no ++i of its own.
            i = j + 1;
            continue;
        }
        if (c == ':') {
            std::size_t j = i + 1;
            while (j < sql.size() &&
                   (std::isalnum(static_cast<unsigned char>(sql[j])) || sql[j] == '_'))
                ++j;
            std::string name = sql.substr(i + 1, j - i - 1);
            int position = -1;
            for (std::size_t p = 0; p < paramNames.size(); ++p) {
                if (strcasecmp(paramNames[p].c_str(), name.c_str()) == 0) {
                    position = static_cast<int>(p);
                    break;
                }
            }
            if (position >= 0) {
                positions.push_back(position);
                out += '?';
                i = j;
                continue;
            }
        }
        out += c;
        ++i;
    }
    return out;
}

void TOneByOneExecutor::Prepare() {
    // batchSize_ is the modulus in EndRow's commit test, so CommitInterval must be positive.
    batchSize_ = dialect_->CommitInterval();
    try {
        // A transaction left open by an earlier Prepare is rolled back before the statement is
        // rebuilt.
        if (inTransaction_) connection_->Rollback();
        statement_.reset();
        sql_ = creator_->BuildWriteSql();
        std::vector<std::string> paramNames;
        // Without a field name list there are no parameter names, so every ":name" in the SQL
        // stays unmatched.
        int count = fieldNames_ ? static_cast<int>(fieldNames_->size()) : 0;
        for (int p = 0; p < count; ++p) paramNames.push_back(creator_->GetParamName(p));
        std::string positional = PositionalSql(sql_, paramNames, markerPositions_);
        statement_ = std::make_unique<TMysqlStatement>(*connection_, positional);
        // Autocommit goes off only when transactions are used; otherwise each Execute commits by
        // itself, and EndRow keeps no rows.
        if (dialect_->UseTransaction() || SingleTransaction()) {
            connection_->SetAutocommit(false);
            inTransaction_ = true;
        }
        // values_ holds each field's converted slot; raw_ holds the source texts, kept for a
        // resend after a lost transaction.
        values_.assign(count, std::nullopt);
        raw_.assign(count, {});
        uncommitted_.clear();
        fieldTypes_.clear();
        for (int p = 0; p < count; ++p) fieldTypes_.push_back(creator_->GetFieldType(p));
    } catch (const std::exception& e) {
        // Any failure is rethrown with the SQL text in front, so the log shows which statement
        // could not be prepared.
        throw std::runtime_error(sql_ + "\r\n" + e.what());
    }
}

void TOneByOneExecutor::BeginRow() {
    for (auto& v : raw_) v.clear();
}

void TOneByOneExecutor::SetValue(std::int64_t row, int position, std::string_view raw) {
    std::string field = FieldName(fieldNames_, position);
    try {
        // at() throws for a position outside the fields, and the catch below reports that with the
        // field name, which is empty for a bad position.
        std::optional<std::string>& slot = values_.at(position);
        raw_[position] = raw;
        // The slot is cleared first, so every early return below leaves it NULL.
        slot.reset();
        TFieldType type = fieldTypes_[position];
        if (IsNullWordValue(raw) || creator_->IsNullValue(field, raw)) return;
        if (IsLobType(type)) {
            slot = std::string(raw);
        } else if (IsIntegerType(type) || IsFloatType(type)) {
            std::string v = Trim(raw);
            if (IsNoNumber(v)) return;
            std::size_t open = v.find('(');
            // For a value containing "(", only the text after it, cut by TextBefore at ")", is
            // parsed.
            if (open != std::string::npos) v = TextBefore(v.substr(open + 1), ")");
            slot = creator_->ParseNumber(position, v, "DB");
        } else if (type == TFieldType::Boolean) {
            // An empty or "n/a" boolean is NULL; any other text is mapped by BooleanText to "1" or
            // "0".
            if (raw.empty() || strcasecmp(std::string(raw).c_str(), "n/a") == 0) return;
            slot = BooleanText(Trim(raw)) ? "1" : "0";
        } else if (IsDateTimeType(type)) {
            std::string v = Trim(raw);
            // Every date text of the row is collected, null dates included, for the line EndRow
            // logs when a statement fails at row 20 or earlier.
            dateValues_ += field + "=>\"" + v + "\"    ";
            if (TSqlCreator::IsNullDate(v)) return;
            slot = creator_->ConvertDate(field, v);
        } else {
            slot = std::string(raw);
        }
    } catch (const std::exception& e) {
        throw std::runtime_error("TOneByOneExecutor.SetValue " + field + "\r\n" + e.what());
    }
}

// On success the kept rows are dropped, because they are now in the table. On failure it always
// ends in Lost. A single-transaction run asks for all rows again. A refused commit reports the
// kept rows as pending for a resend. A commit cut off by a lost connection moves them into
// rejected_ as of unknown fate and reports none pending.
void TOneByOneExecutor::CommitPending() {
    try {
        connection_->Commit();
    } catch (const TMysqlError& e) {
        inTransaction_ = false;
        // A Replace run again from its first row is right either way.
        if (SingleTransaction()) Lost(e.what(), TTransactionLostError::kAllRows, e.Code);
        // Lost in the middle, the commit may or may not have reached the
        // server's log; refused, nothing of the transaction is there.
        bool gone = IsConnectionLost(e.Code);
        auto pending = static_cast<std::int64_t>(gone ? 0 : uncommitted_.size());
        if (gone)
            for (auto& row : uncommitted_)
                rejected_.push_back({std::move(row), kFateUnknown, true});
        uncommitted_.clear();
        inTransaction_ = false;
        Lost(e.what(), pending, e.Code);
    }
    uncommitted_.clear();
}

void TOneByOneExecutor::EndRow(std::int64_t row) {
    lastRow_ = row;
    // Once lost_ is set, every further row throws again with one row pending.
    if (lost_) Lost("The connection to the destination is lost.", 1, 2013);
    try {
        for (std::size_t i = 0; i < markerPositions_.size(); ++i) {
            const auto& v = values_[markerPositions_[i]];
            // Markers bind in text order, so a field used twice is bound twice; a nullopt slot
            // binds SQL NULL.
            statement_->Bind(static_cast<int>(i),
                             v ? std::optional<std::string_view>(*v) : std::nullopt);
        }
        statement_->Execute();
    } catch (const TMysqlError& e) {
        // Example: with 7 rows kept since the last commit, pending is 8, the kept rows plus this
        // one.
        if (inTransaction_ && RolledBackWhole(e.Code)) {
            // The open transaction is gone with this row: its rows were never
            // written and must be loaded again.
            auto pending = SingleTransaction() ? TTransactionLostError::kAllRows
                                               : static_cast<std::int64_t>(uncommitted_.size()) + 1;
            uncommitted_.clear();
            inTransaction_ = false;
            dateValues_.clear();
            Lost(sql_ + "\r\n" + e.what(), pending, e.Code);
        }
        // Without a transaction only this row is lost, so one row is pending.
        if (!inTransaction_ && IsConnectionLost(e.Code)) {
            dateValues_.clear();
            Lost(sql_ + "\r\n" + e.what(), 1, e.Code);
        }
        if (row <= 20 && !dateValues_.empty())
            TLog::Global().Error("In TUniDBWriter.Write, All Date: " + dateValues_);
        dateValues_.clear();
        // Other server errors are not losses; they are rethrown as ordinary errors with the SQL in
        // front.
        throw std::runtime_error(sql_ + "\r\n" + e.what());
    } catch (const std::exception& e) {
        if (row <= 20 && !dateValues_.empty())
            TLog::Global().Error("In TUniDBWriter.Write, All Date: " + dateValues_);
        dateValues_.clear();
        throw std::runtime_error(sql_ + "\r\n" + e.what());
    }
    dateValues_.clear();
    // A run in one transaction keeps no rows: losing it means loading all of
    // them again.
    if (!inTransaction_ || SingleTransaction()) return;
    // The row's raw texts are kept until its commit, so a failed commit can resend or reject them.
    uncommitted_.push_back(raw_);
    // A commit follows each row whose number plus one is a multiple of batchSize_; for 500 that is
    // rows 499, 999 and so on.
    if ((row + 1) % batchSize_ == 0) CommitPending();
}

void TOneByOneExecutor::Close() {
    statement_.reset();
    dateValues_.clear();
    if (!inTransaction_ || lost_) return;
    CommitPending();
    inTransaction_ = false;
    connection_->SetAutocommit(true);
}

// --- batches ---

// Every batch out and the one being filled are rows of unknown fate, which
// the converter must remember to name the row a re-run starts at.
static_assert((TDBWriteExecutor::kMaxWriters + 1) * TDBWriteExecutor::kMaxBatchRows <=
              TDataWriter::kMaxRowsUnsettled);
// The writer limit must match the one the table options accept.
static_assert(TDBWriteExecutor::kMaxWriters == TDestTableOptions::kMaxWriters);

// Wider rows get smaller batches: width 22 gives 800 rows, 47 gives 200, 50 or more gives 100, and
// below 20 gives kMaxBatchRows.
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

// Waits for every batch still out, so no writer thread is left running. Errors are swallowed
// because a destructor must not throw.
TBatchOperateExecutor::~TBatchOperateExecutor() {
    try {
        CollectAll();
    } catch (...) {
    }
}

// Reserves room for a full batch of cells. Literal-row batches keep their rows as texts, so they
// need no slot values or null flags.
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
        // Weights are 2 per date, 5 per large object and 1 otherwise. Example: 10 plain fields, 3
        // dates and 1 blob give 21, so batches of 800.
        width += IsDateTimeType(t) ? 2 : IsLobType(t) ? 5 : 1;
    }
    batchSize_ = BatchSizeForWidth(width);
    // Must follow BatchSizeForWidth, because it can only lower batchSize_.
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
    // Everything before the first "values", in any case, becomes the head shared by every batch
    // statement; "insert into t (a,b) values (?,?)" gives "insert into t (a,b) values".
    std::size_t at = LowerText(sql).find("values");
    if (at == std::string::npos) throw std::runtime_error(insert + "\r\nno values clause");
    target.Head = sql.substr(0, at) + "values";
    // Outside a single-transaction run, each batch commits on its own.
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
        // Parts rebuild each row as quoted text, for the multi-row insert used without bulk
        // support and for the statement quoted with a refused row.
        target.Parts = SplitAtMarkers("\r\n" + sql.substr(at + 6));
        insertSql_ = sql;
        // Only the batch's own thread touches the connection while it is out.
        pipelined_ = true;
    }
    // Batch numbers start at 1, so a missing progress row, which reads as 0, means no batch of
    // that writer was committed.
    nextBatch_ = 1;
    if (reconnectSeconds_ > 0 && !SingleTransaction()) {
        // Each batch records itself in its own transaction: after a reconnect
        // the table tells whether the batch whose commit was under way made it.
        const TTableStruct* table = creator_->Table();
        std::string schema = table ? table->SchemaName : "";
        progressTable_ = (schema.empty() ? "" : creator_->QuoteName(schema) + ".") +
                         creator_->QuoteName(kProgressTable);
        // The progress row is keyed by run id and updated inside each batch's own transaction.
        // After a reconnect, its batch number is therefore the last batch committed.
        connection_->Execute("create table if not exists " + progressTable_ +
                             " (run_id char(32) not null primary key, batch bigint not null, "
                             "last_row bigint not null, at timestamp not null default "
                             "current_timestamp on update current_timestamp) engine=InnoDB");
    }
    OpenWriters(target);
    // FirstRow counts from 0; Record adds 1 when it names a row.
    batch_ = NewBatch(0);
}

// Batches are fitted only on a server reporting wsrep_on = 1. With wsrep_max_ws_rows 1000 and
// batches of 800, batches stay at 800; with 500 they drop to 499, leaving room for the progress
// row. Half of wsrep_max_ws_size becomes the byte bound that BatchFullAt checks.
void TBatchOperateExecutor::FitWriteSetLimits() {
    maxBatchBytes_ = 0;
    auto number = [this](const char* variable) -> std::int64_t {
        std::int64_t value = 0;
        std::optional<std::string> text =
            connection_->QueryValue(std::string("select @@") + variable);
        // A value that is missing or not an integer reads as 0, which counts as no limit below.
        if (text) TIniFile::TryParseInteger(*text, value);
        return value;
    };
    try {
        if (number("wsrep_on") != 1) return;
        // The progress row is one row more in the same transaction; the
        // values are only part of what the write set holds (row images, keys).
        const std::int64_t rows = number("wsrep_max_ws_rows");
        const std::int64_t bytes = number("wsrep_max_ws_size");
        if (rows > 0)
            batchSize_ = static_cast<int>(std::clamp<std::int64_t>(rows - 1, 1, batchSize_));
        if (bytes > 0) maxBatchBytes_ = static_cast<std::size_t>(bytes / 2);
        TLog::Global().Debug(fmt::format("write-set limits: {} rows, {} bytes; batches of {} rows",
                                         rows, bytes, batchSize_));
    } catch (const TMysqlError&) {
        // Not a server with these variables (MySQL): no cluster limits.
    }
}

// Writer 0 uses the run's own connection. Each further writer opens its own connection with the
// same settings and gets a copy of the target pointing at it.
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
        // Each connection needs its own prepared statement; literal rows are sent as text and need
        // none.
        if (!literalRows_) PrepareStatement(*writer);
        if (!run.empty()) {
            // The 30 digits of the run plus 2 of the writer fill the char(32) run_id column.
            writer->RunId = run + fmt::format("{:02x}", i);
            // RunBatch completes this text with the batch number and the last row.
            writer->Target.Progress = "insert into " + progressTable_ +
                                      " (run_id, batch, last_row) values ('" + writer->RunId +
                                      "', ";
        }
        // Transactions are opened by the first statement: a batch (or the
        // whole run) ends with its own commit, without a round trip to begin it.
        writer->Connection->SetAutocommit(false);
        writers_.push_back(std::move(writer));
    }
    if (count > 1) {
        std::string text = fmt::format("Batches are written on {} connections at once.", count);
        TLog::Global().Info(text);
        TLog::CmdLine().Info(text);
    }
}

// Returns nullopt for SQL NULL: null words, values the creator calls null, and numbers or dates
// that IsNoNumber matches. Any other value becomes the text bound as a string parameter.
std::optional<std::string> TBatchOperateExecutor::SlotValue(int position, std::string_view raw) {
    std::string field = FieldName(fieldNames_, position);
    TFieldType type = fieldTypes_[position];
    if (IsNullWordValue(raw) || creator_->IsNullValue(field, raw)) return std::nullopt;
    if (IsLobType(type)) return std::string(raw);
    if (IsIntegerType(type) || IsFloatType(type)) {
        std::string v = Trim(raw);
        if (IsNoNumber(v)) return std::nullopt;
        return creator_->ParseNumber(position, v, "DB");
    }
    if (type == TFieldType::Boolean) return std::string(BooleanText(Trim(raw)) ? "1" : "0");
    if (IsDateTimeType(type)) {
        std::string v = Trim(raw);
        if (IsNoNumber(v)) return std::nullopt;
        return creator_->ConvertDate(field, v);
    }
    return std::string(raw);
}

// Example: with 3 fields and 2 rows already in the batch, cells is 9 and indexes 6 to 8 are reset.
void TBatchOperateExecutor::BeginRow() {
    // Every slot of the row is set, NULL until a value arrives: no slot keeps
    // a value of an earlier row.
    std::size_t cells = (batch_.Rows + 1) * static_cast<std::size_t>(batch_.Fields);
    batch_.Raw.resize(cells);
    for (std::size_t i = cells - batch_.Fields; i < cells; ++i) batch_.Raw[i].clear();
    if (literalRows_) {
        // Literal rows start from the unbound value expressions each time; SetValue fills in those
        // that receive a value.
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
        // Checked explicitly because Raw is indexed with [] below, which would not catch a bad
        // position.
        if (position < 0 || position >= batch_.Fields) throw std::out_of_range("no such field");
        std::size_t index = batch_.Rows * static_cast<std::size_t>(batch_.Fields) + position;
        batch_.Raw[index] = value;
        // Bytes counts raw input text, the measure that BatchFullAt compares with maxBatchBytes_.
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

void TBatchOperateExecutor::EndRow(std::int64_t row) {
    lastRow_ = row;
    if (literalRows_) {
        // 6 covers "\r\n (" and ") ", and each expression adds its length plus one for a comma.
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
    ++batch_.Rows;
    // A full batch is sent at once. That may wait for a writer, or throw the errors of an earlier
    // batch.
    if (BatchFullAt(row)) ExecuteBatch();
}

// Example: with batchSize_ 800, batches end after rows 799 and 1599, or earlier when a write-set
// byte bound is reached.
bool TBatchOperateExecutor::BatchFullAt(std::int64_t row) const {
    return (row + 1) % batchSize_ == 0 || (maxBatchBytes_ > 0 && batch_.Bytes >= maxBatchBytes_);
}

// Every row of the batch goes to rejected_ with its raw values. A refused row carries its own
// message and a known fate; the others carry reason, and are of unknown fate only when the outcome
// is.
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
            {{first, first + b.Fields}, std::move(reasons[r]), unknown && !refused[r]});
    }
}

// Gathers the lost outcome, the earlier collected ones and every batch still out, then settles
// them all. It never returns, because Settle ends in Lost.
void TBatchOperateExecutor::LostAll(TOutcome lost, std::size_t unsent,
                                    std::vector<TOutcome>* earlier) {
    std::vector<TOutcome> all;
    if (earlier) all = std::move(*earlier);
    all.push_back(std::move(lost));
    for (TOutcome& o : CollectAll()) all.push_back(std::move(o));
    Settle(all, unsent, true);
}

// Lost batches numbered below the highest batch that is, or may be, in the table are rejected as
// not written. Lost batches at or above it count as pending, together with unsent. Example: batch
// 4 written, 3 and 5 lost before their end: batch 3's rows are rejected and batch 5's are pending.
void TBatchOperateExecutor::Settle(std::vector<TOutcome>& outcomes, std::size_t unsent,
                                   bool record) {
    auto firstLost =
        std::find_if(outcomes.begin(), outcomes.end(), [](const TOutcome& o) { return o.Lost; });
    // The message and code come from the first lost outcome, or from the first outcome when none
    // is lost.
    const TOutcome& lost = firstLost == outcomes.end() ? outcomes.front() : *firstLost;
    const unsigned code = lost.ConnectionGone ? 2013 : 0;
    // Unless WaitPosted keeps the collected batches, the batch being filled is dropped and
    // restarted after the last row.
    if (!keepCollected_) batch_ = NewBatch(lastRow_ + 1);
    if (SingleTransaction()) {
        // Nothing of the run is committed (or, lost in the final commit, a
        // Replace run again from its first row is right either way).
        Lost(lost.LostMessage, TTransactionLostError::kAllRows, code);
    }
    // The batches that may be in the table decide where the rows certainly
    // not written begin.
    std::int64_t lastMaybeWritten = 0;
    for (TOutcome& o : outcomes) {
        // A lost batch of unknown fate also counts as maybe written.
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
    // Returns the recovered outcome when the writer can resume; otherwise LostAll throws, so
    // control never passes its call.
    if (Resumable(lost)) return Resume(std::move(lost), unsent, earlier);
    LostAll(std::move(lost), unsent, earlier);
}

// Waits for every batch out, in send order. Each lost one is recovered at once, with the outcomes
// gathered so far passed along so that a failed recovery settles them too.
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

void TBatchOperateExecutor::WaitPosted() {
    // keepCollected_ makes Settle keep the batch being filled; the guard resets the flag on every
    // exit, including a throw from Lost.
    keepCollected_ = true;
    struct TReset {
        bool& flag;
        ~TReset() { flag = false; }
    } reset{keepCollected_};
    std::vector<TOutcome> outcomes = CollectOut(0);
    RecordAll(outcomes);
}

bool TBatchOperateExecutor::EndRowWaits(std::int64_t row) const {
    // A row ends with a wait when its batch is full and either batches go one at a time or every
    // writer already has one out.
    return BatchFullAt(row) && (!pipelined_ || inFlight_.size() >= writers_.size());
}

void TBatchOperateExecutor::Flush() {
    // Everything out is collected first; the rows still being filled count as unsent if an earlier
    // loss cannot be recovered.
    std::vector<TOutcome> outcomes = CollectOut(batch_.Rows);
    if (batch_.Rows > 0) {
        TLog::Global().Debug(writers_[0]->Target.Head + " ... " + std::to_string(batch_.Rows) +
                             " rows");
        // The last batch runs on this thread on writer 0, so Flush returns only after it is
        // written or lost.
        TOutcome last = RunBatch(&writers_[0]->Target, TakeBatch());
        last.Writer = 0;
        if (last.Lost) last = Recover(std::move(last), 0, &outcomes);
        outcomes.push_back(std::move(last));
    }
    RecordAll(outcomes);
}

void TBatchOperateExecutor::Post() {
    // When CanPost is false the batch is written and waited for; otherwise a non-empty batch goes
    // to a writer without waiting.
    if (!CanPost()) return Flush();
    if (batch_.Rows > 0) ExecuteBatch();
}

void TBatchOperateExecutor::Close() {
    // A run that stopped early may still have batches out; their rows are
    // written or not, but nobody counts them any more: say so in the log.
    std::vector<TOutcome> pending = CollectAll();
    bool anyLost = false;
    for (TOutcome& o : pending) {
        // A recoverable loss is resumed even now; a resume that runs out of time throws from
        // LostAll.
        if (o.Lost && Resumable(o)) o = Resume(std::move(o), 0, nullptr);
        if (o.Valid && !o.RowErrors.empty())
            TLog::Global().Error(std::to_string(o.RowErrors.size()) +
                                 " rows of the last batch were not written after the run stopped");
        anyLost = anyLost || o.Lost;
    }
    // Remaining losses are settled without recording the other outcomes, which are only logged
    // above; Settle throws.
    if (anyLost) Settle(pending, 0, false);
    if (lost_) return;
    try {
        for (auto& writer : writers_) {
            TMysqlConnection& connection = *writer->Connection;
            // A single-transaction run commits here; that run has exactly one writer.
            if (SingleTransaction()) connection.Commit();
            connection.SetAutocommit(true);
            // The run is whole: its progress rows have served.
            if (!writer->RunId.empty())
                connection.Execute("delete from " + progressTable_ + " where run_id = '" +
                                   writer->RunId + "'");
        }
    } catch (const TMysqlError& e) {
        // A failure here is a loss: all rows for a single transaction, none otherwise, because
        // each batch already committed.
        Lost(e.what(), SingleTransaction() ? TTransactionLostError::kAllRows : 0, e.Code);
    }
    // Extra writers and their own connections are dropped; writer 0 uses the run's connection and
    // stays.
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

void TBatchOperateExecutor::PrepareStatement(TWriter& writer) {
    // The statement handle belongs to the writer, and a re-prepare after a reconnect replaces it.
    writer.Statement.reset(mysql_stmt_init(writer.Connection->Handle()));
    MYSQL_STMT* stmt = writer.Statement.get();
    if (!stmt || mysql_stmt_prepare(stmt, insertSql_.data(), insertSql_.size()) != 0) {
        std::string error = stmt ? mysql_stmt_error(stmt) : "out of memory";
        throw std::runtime_error(insertSql_ + "\r\n" + error);
    }
    writer.Target.Statement = stmt;
    // Bulk parameter arrays are used only when the connection reports support; otherwise rows go
    // as one multi-row insert text.
    writer.Target.Bulk = writer.Connection->SupportsBulkExecution();
}

// Only a writer with a progress row can resume, and only when the connection went away, the
// batch's end failed, or the server rolled back the whole transaction.
bool TBatchOperateExecutor::Resumable(const TOutcome& outcome) const {
    return outcome.Writer < writers_.size() && !writers_[outcome.Writer]->Target.Progress.empty() &&
           outcome.Lost &&
           (outcome.ConnectionGone || outcome.EndFailed || RolledBackWhole(outcome.LostCode));
}

// A missing row or an unreadable value reads as 0, meaning no batch of this writer is committed.
std::int64_t TBatchOperateExecutor::CommittedBatch(const TWriter& writer) {
    std::optional<std::string> batch = writer.Connection->QueryValue(
        "select batch from " + progressTable_ + " where run_id = '" + writer.RunId + "'");
    std::int64_t number = 0;
    if (batch) TIniFile::TryParseInteger(*batch, number);
    return number;
}

TBatchOperateExecutor::TBatch TBatchOperateExecutor::TakeBatch() {
    // The filled batch leaves with the next number, and a fresh one starts after the last row
    // ended.
    TBatch batch = std::exchange(batch_, NewBatch(lastRow_ + 1));
    batch.Number = nextBatch_++;
    return batch;
}

// Retries every 200 ms until reconnectSeconds_ pass. Each attempt reconnects and re-prepares, or
// rolls back, then reads the progress row. If the row shows this batch or a later one, the batch
// counts as committed; otherwise it is sent again. A failure while reconnecting marks the
// connection gone, so the next attempt reconnects; a resend lost again loops with the new outcome.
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
    // Rows are shown counting from 1: FirstRow 800 with 200 rows covers input rows 801 to 1000.
    const std::int64_t firstRow = lost.Batch.FirstRow + 1;
    const std::int64_t lastRow = lost.Batch.FirstRow + static_cast<std::int64_t>(lost.Batch.Rows);
    for (int attempt = 1;; ++attempt) {
        if (attempt > 1) std::this_thread::sleep_for(std::chrono::milliseconds(200));
        // Past the deadline LostAll throws, which ends the loop.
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
                // With every flag cleared, the caller sees an ordinary written batch.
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
    // An empty queue gives a default-constructed outcome.
    if (inFlight_.empty()) return {};
    TOut out = std::move(inFlight_.front());
    inFlight_.pop_front();
    // Busy is cleared before get(), so the writer is free again whatever the outcome.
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

// Not pipelined, the batch runs on this thread and its errors surface at once. Pipelined, the
// oldest batch is collected only when every writer has one out. The new batch goes to the first
// free writer's thread, and the collected outcome's errors are raised after the new batch is on
// its way.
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
    // A free writer always exists here: either fewer batches are out than writers, or one was just
    // collected.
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
    // Binds are column-wise, with n pointers, lengths and indicators per parameter. In bulk mode
    // STMT_ATTR_ARRAY_SIZE sends n rows at once; otherwise n is 1 and plain buffers with is_null
    // flags are bound.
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
            // The pointers refer into the batch's strings, which must stay unchanged until execute
            // returns.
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

// Runs on a writer thread. It sends the batch, retries row by row after a batch error to find the
// refused rows, then writes the progress row and commits when the batch owns its transaction.
// Losses, row errors and any exception are returned in the outcome, the exception in Fatal.
TBatchOperateExecutor::TOutcome TBatchOperateExecutor::RunBatch(const TTarget* target,
                                                                TBatch batch) {
    TOutcome outcome;
    outcome.Valid = true;
    TMysqlConnection* connection = target->Connection;
    auto lost = [&outcome](const std::string& message, unsigned code, bool unknown) {
        outcome.Lost = true;
        outcome.LostCode = code;
        outcome.ConnectionGone = IsConnectionLost(code);
        outcome.FateUnknown = unknown;
        outcome.LostMessage = message;
    };
    // The one way out for a batch whose transaction is gone before its end:
    // all of its rows go back with the outcome.
    auto lostBefore = [&](const std::string& message, unsigned code) {
        lost(message, code, false);
        outcome.Batch = std::move(batch);
        return std::move(outcome);
    };
    // The row texts, either the literal rows or the slot values quoted.
    auto rowText = [&](std::size_t r) {
        // Literal-row runs have no statement and keep their row texts ready-made.
        if (!target->Statement) return batch.Texts[r];
        std::string text = target->Parts[0];
        for (std::size_t i = 0; i < target->Positions.size(); ++i) {
            std::size_t index = r * static_cast<std::size_t>(batch.Fields) + target->Positions[i];
            text += batch.Null[index] ? "null"
                                      : "'" + connection->EscapeString(batch.Values[index]) + "'";
            text += target->Parts[i + 1];
        }
        return text;
    };
    MYSQL_STMT* stmt = target->Statement;
    try {
        // Autocommit is off for the run: the batch's first statement opens
        // its transaction.
        unsigned code = 0;
        if (stmt && target->Bulk) {
            code = ExecuteRows(stmt, target->Positions, batch, 0, static_cast<unsigned>(batch.Rows),
                               true);
            if (code) outcome.BatchError = mysql_stmt_error(stmt);
        } else {
            // One multi-row INSERT: under InnoDB a failing statement leaves
            // none of its rows behind, so the row-by-row retry writes every
            // good row once.
            std::string sql = target->Head;
            for (std::size_t r = 0; r < batch.Rows; ++r) {
                if (r) sql += ',';
                sql += rowText(r);
            }
            try {
                connection->Execute(sql, false);
            } catch (const TMysqlError& e) {
                // A thrown error with code 0 still counts as a failure, as code 1.
                code = std::max(1u, e.Code);
                outcome.BatchError = ServerMessage(e);
            }
        }
        // A transaction rolled back whole leaves none of the batch written: there is no row retry,
        // and all its rows go back.
        if (code && RolledBackWhole(code)) return lostBefore(outcome.BatchError, code);
        for (std::size_t r = 0; code && r < batch.Rows; ++r) {
            // The same values, one row at a time.
            if (stmt) {
                unsigned rowCode = ExecuteRows(stmt, target->Positions, batch, r, 1, target->Bulk);
                if (rowCode == 0) continue;
                std::string message = mysql_stmt_error(stmt);
                if (RolledBackWhole(rowCode)) return lostBefore(message, rowCode);
                outcome.RowErrors.push_back({r, message, target->Head + rowText(r)});
                continue;
            }
            std::string statement = target->Head + batch.Texts[r];
            try {
                connection->Execute(statement, false);
            } catch (const TMysqlError& e) {
                if (RolledBackWhole(e.Code)) return lostBefore(e.what(), e.Code);
                outcome.RowErrors.push_back({r, ServerMessage(e), statement});
            }
        }
        // The progress row goes into the same transaction as the rows, so it is committed exactly
        // when they are.
        if (target->OwnTransaction && !target->Progress.empty()) {
            try {
                connection->Execute(
                    target->Progress + std::to_string(batch.Number) + ", " +
                        std::to_string(batch.FirstRow + static_cast<std::int64_t>(batch.Rows)) +
                        ") on duplicate key update batch = values(batch), "
                        "last_row = values(last_row)",
                    false);
            } catch (const TMysqlError& e) {
                // EndFailed marks a loss at the batch's end, which Resumable accepts.
                outcome.EndFailed = true;
                return lostBefore(e.what(), e.Code);
            }
        }
        if (target->OwnTransaction) {
            try {
                connection->Commit();
            } catch (const TMysqlError& e) {
                // A commit cut off by a lost connection leaves the fate unknown; the batch is kept
                // whole below, for rejection or resend.
                lost(e.what(), e.Code, IsConnectionLost(e.Code));
                outcome.EndFailed = true;
            }
        }
    } catch (...) {
        outcome.Fatal = std::current_exception();
    }
    if (!outcome.Lost && !outcome.Fatal && outcome.RowErrors.empty()) {
        // Written whole: only its place in the run is reported. Its values are
        // freed here, off the thread that fills the next batch.
        outcome.Batch.FirstRow = batch.FirstRow;
        outcome.Batch.Rows = batch.Rows;
        outcome.Batch.Number = batch.Number;
        outcome.Batch.Fields = batch.Fields;
        return outcome;
    }
    // A batch with errors keeps its raw values, so Record and RejectBatch can move its rows into
    // rejected_.
    outcome.Batch = std::move(batch);
    return outcome;
}

// Returns the numbers of the refused rows, counting from 1 and each preceded by a space, after
// logging and rejecting them. Example: FirstRow 800 with error index 4 gives " 805". A Fatal
// exception is rethrown after the batch error is logged.
std::string TBatchOperateExecutor::Record(TOutcome& outcome) {
    if (!outcome.Valid) return {};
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
        rejected_.push_back({{first, first + b.Fields}, e.Message});
        ++errorCount_;
    }
    return numbers;
}

void TBatchOperateExecutor::Surface(TOutcome& outcome) {
    if (!outcome.Valid) return;
    // The error list is cleared first, so only this batch's errors are reported; any refused row
    // throws.
    ClearErrors();
    std::string numbers = Record(outcome);
    if (!numbers.empty()) throw std::runtime_error("Write error at index: " + numbers);
}

}  // namespace velmora
