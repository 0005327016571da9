/*
 * Holds the row-by-row write path and the resume record used by batch writers too. Setup hands
 * over the SQL creator and field names, and Prepare builds the positional statement, opens a
 * transaction when asked and loads the resume table. For each row, BeginRow, SetValue or SetNull,
 * and EndRow convert the values, execute them and commit every batchSize_ rows; Close sends
 * leftover statements, records a whole run and commits. NoteInputRow collects input ranges that
 * TakeResumeRows writes in the same transaction as their rows, and Settled lets a resuming run
 * skip rows earlier runs committed. Failures that lose a transaction end in TTransactionLostError
 * through Lost.
 */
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
#include "text/UJsonText.h"
#include "text/UStringUtil.h"

namespace velmora {

using namespace write_detail;

// The creator and field names are kept as pointers, so they must stay valid through Prepare and
// every row.
void TDBWriteExecutor::Setup(TSqlCreator* creator, const std::vector<std::string>* fieldNames,
                             bool singleTransaction) {
    creator_ = creator;
    fieldNames_ = fieldNames;
    singleTransaction_ = singleTransaction;
}

// errorLines_ is left as it is, so the cap on logged error lines is not reset here.
void TDBWriteExecutor::ClearErrors() {
    errors_.clear();
    errorCount_ = 0;
}

// Logs up to kMaxErrorLines lines, then one overflow line, then nothing: errorLines_ goes one past
// the limit so that later calls return at once.
void TDBWriteExecutor::AddError(std::int64_t number, const std::string& message,
                                const std::string& statement) {
    if (errorLines_ > kMaxErrorLines) return;
    if (errorLines_ == kMaxErrorLines) {
        errors_.push_back("Write Error Count>50");
        TLog::Global().Error("Write Error Count>50");
        ++errorLines_;
        return;
    }
    // A rejected row may hold megabytes: the line quotes the start of it.
    std::string line = "At: " + std::to_string(number) + ", " + LogExcerpt(message);
    // Messages holding that code get no statement excerpt, only the message.
    if (message.find("ORA-12899") == std::string::npos) line += "\r\n" + LogExcerpt(statement);
    errors_.push_back(line);
    TLog::Global().Error(line);
    ++errorLines_;
}

// Each list becomes one more field, a JSON array of its values, after the row's own fields; with a
// null list pointer the fields come back unchanged.
std::vector<std::string> RejectedValues(std::vector<std::string> fields,
                                        const std::vector<TListRows>* lists) {
    if (lists)
        for (const TListRows& list : *lists) fields.push_back(JsonArrayOf(list.Values));
    return fields;
}

// rows.Rows must already be a comma-separated VALUES list; nothing is quoted or escaped here.
std::string TDBWriteExecutor::ListInsertSql(const TListRows& rows) {
    return "insert into " + rows.Table + " (subject, position, value) values " + rows.Rows;
}

// Always throws; lost_ remembers whether the code meant a lost connection, and Abort, EndRow and
// Close check it afterwards.
void TDBWriteExecutor::Lost(const std::string& message, std::int64_t pending, unsigned code) {
    lost_ = IsConnectionLost(code);
    throw TTransactionLostError(message, pending, lost_);
}

// Skipped when the connection was lost or is closed, where a rollback could only fail. Errors are
// logged at debug level and swallowed, so the caller still sees the failure that led here.
void TDBWriteExecutor::Abort() {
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

// The dialect helper follows the connection's provider, or MySQL when no connection is given;
// Prepare takes the commit interval and transaction use from it.
void TOneByOneExecutor::SetQuery(TMysqlConnection* connection) {
    TDBWriteExecutor::SetQuery(connection);
    dialect_ = CreateDBHelper(connection ? connection->ProviderName() : "MySQL");
}

// Turns each :name marker whose name matches a parameter (compared without case) into ? and
// records that parameter's index per ?. Text inside single, double or backtick quotes is copied
// untouched, with backslash escapes honoured except in backticks, and a colon whose name matches
// nothing is copied as is. Example: "values (:ID, ':x', :b)" with names {id, b} gives "values (?,
// ':x', ?)" and positions {0, 1}.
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
            // An unterminated quote copies through to the end of the text; min keeps the count
            // inside the string even after a trailing backslash has pushed j past it.
            out.append(sql, i, std::min(j + 1, sql.size()) - i);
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

namespace {

// A text as an SQL hexadecimal literal: no escaping to get wrong, whatever
// bytes a file name holds.
std::string HexLiteral(std::string_view text) {
    // Each byte becomes two uppercase hex digits, high nibble first: the byte 'A' gives 41, so
    // "AA" becomes X'4141'.
    static const char* digits = "0123456789ABCDEF";
    std::string hex = "X'";
    for (unsigned char c : text) {
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    return hex + "'";
}

// The one row that says a run ended whole: nothing is left to resume.
constexpr std::int64_t kWholeRow = -1;

}  // namespace

// Resets all resume state, then, only when a resume key is set, makes sure the resume table exists
// in the target table's schema. A fresh run deletes this key's earlier rows; a resuming run loads
// them into settled_, merged per source, and turns a kWholeRow marker into wholeBefore_.
void TDBWriteExecutor::PrepareResumeRecord() {
    resumeTable_.clear();
    resumeHead_.clear();
    settled_.clear();
    inputRanges_.clear();
    lastInput_ = {};
    wholeBefore_ = false;
    if (resumeKey_.empty()) return;
    const TTableStruct* table = creator_->Table();
    std::string schema = table ? table->SchemaName : "";
    resumeTable_ = (schema.empty() ? "" : creator_->QuoteName(schema) + ".") +
                   creator_->QuoteName(kResumeTable);
    connection_->Execute(
        "create table if not exists " + resumeTable_ +
        " (run_key char(16) not null, source_hash char(64) not null, "
        "first_row bigint not null, last_row bigint not null, source text not "
        "null, at timestamp not null default current_timestamp, primary key "
        "(run_key, source_hash, first_row)) engine=InnoDB default charset=utf8mb4");
    const std::string where = " where run_key = '" + resumeKey_ + "'";
    if (!resuming_) {
        connection_->Execute("delete from " + resumeTable_ + where);
    } else {
        auto result =
            connection_->Query("select source, first_row, last_row from " + resumeTable_ + where);
        while (result->Next()) {
            std::int64_t first = 0, last = 0;
            TIniFile::TryParseInteger(std::string(result->Text(1)), first);
            TIniFile::TryParseInteger(std::string(result->Text(2)), last);
            if (first == kWholeRow) {
                wholeBefore_ = true;
                continue;
            }
            // Ranges that touch or overlap become one.
            auto& ranges = settled_[std::string(result->Text(0))];
            auto [at, added] = ranges.emplace(first, last);
            // The same first row twice keeps the larger last row.
            if (!added) at->second = std::max(at->second, last);
            // Example: with 1-10 and 20-30 stored, 11-19 arrives; since 10+1 >= 11 it joins the
            // earlier range as 1-19, then the loop below takes in 20-30 because 19+1 >= 20,
            // leaving 1-30.
            if (at != ranges.begin() && std::prev(at)->second + 1 >= at->first) {
                std::prev(at)->second = std::max(std::prev(at)->second, at->second);
                at = std::prev(ranges.erase(at));
            }
            for (auto next = std::next(at); next != ranges.end() && at->second + 1 >= next->first;
                 next = ranges.erase(next))
                at->second = std::max(at->second, next->second);
        }
    }
    // Batches that commit themselves record their rows; a run in one
    // transaction is whole or not there at all.
    if (!SingleTransaction())
        resumeHead_ = "insert into " + resumeTable_ +
                      " (run_key, source_hash, first_row, last_row, source) values ";
}

// Does nothing unless PrepareResumeRecord found a resume key. Extends the last range when the row
// comes from the same source, otherwise opens a new one; inputRows_ pairs each row with its range
// index, which WithoutRows uses to cut refused rows out.
void TDBWriteExecutor::NoteInputRow(const std::string& source, std::int64_t row) {
    if (resumeTable_.empty()) return;
    if (!inputRanges_.empty() && inputRanges_.back().Source == source) {
        inputRanges_.back().Last = row;
    } else {
        // Rows since the last one noted were settled before it (refused before
        // they reached the writer, or filtered out): the range covers them.
        std::int64_t first = lastInput_.Source == source ? lastInput_.Last + 1 : 1;
        inputRanges_.push_back({source, std::min(first, row), row});
    }
    // Once per row: the path is copied only when the source changes.
    if (lastInput_.Source != source) lastInput_.Source = source;
    lastInput_.First = lastInput_.Last = row;
    inputRows_.emplace_back(inputRanges_.size() - 1, row);
}

// True for every row once a whole run was recorded. Otherwise the range with the greatest first
// row not above row must reach row: with {1-10, 20-30}, row 15 finds 1-10 and gives false.
bool TDBWriteExecutor::Settled(const std::string& source, std::int64_t row) const {
    if (wholeBefore_) return true;
    auto ranges = settled_.find(source);
    if (ranges == settled_.end()) return false;
    auto after = ranges->second.upper_bound(row);
    return after != ranges->second.begin() && std::prev(after)->second >= row;
}

// One VALUES tuple per range with First <= Last: the key, sha2 of the source, the two rows, and
// the source, both source values as hex literals. Reversed ranges are skipped, and no usable range
// gives an empty text, which EndBatch takes as nothing to record.
std::string TDBWriteExecutor::ResumeValues(const std::string& key,
                                           const std::vector<TInputRange>& ranges) {
    std::string text;
    for (const TInputRange& range : ranges) {
        if (range.First > range.Last) continue;
        if (!text.empty()) text += ',';
        std::string source = HexLiteral(range.Source);
        text += "('" + key + "', sha2(" + source + ", 256), " + std::to_string(range.First) + ", " +
                std::to_string(range.Last) + ", " + source + ")";
    }
    return text;
}

std::string TDBWriteExecutor::ResumeRowsText(const std::vector<TInputRange>& ranges) const {
    return ResumeValues(resumeKey_, ranges);
}

// Splits each range around the refused rows that name its index. Example: range 1-10 with rows 4
// and 7 refused gives 1-3, 5-6 and 8-10; rows outside the range or repeated are ignored, and a
// range with all its rows refused gives nothing.
std::vector<TDBWriteExecutor::TInputRange> TDBWriteExecutor::WithoutRows(
    const std::vector<TInputRange>& ranges,
    const std::vector<std::pair<std::size_t, std::int64_t>>& refused) {
    std::vector<TInputRange> pieces;
    for (std::size_t at = 0; at < ranges.size(); ++at) {
        std::vector<std::int64_t> cut;
        for (const auto& [range, row] : refused)
            if (range == at) cut.push_back(row);
        std::sort(cut.begin(), cut.end());
        TInputRange piece = ranges[at];
        for (std::int64_t row : cut) {
            if (row < piece.First || row > piece.Last) continue;
            if (row > piece.First) pieces.push_back({piece.Source, piece.First, row - 1});
            piece.First = row + 1;
        }
        if (piece.First <= piece.Last) pieces.push_back(piece);
    }
    return pieces;
}

// inputRows_ is cleared on every call, even when nothing is returned. greatest keeps last_row from
// shrinking when the same first row is written again.
std::string TDBWriteExecutor::TakeResumeRows() {
    inputRows_.clear();
    if (resumeHead_.empty() || inputRanges_.empty()) return {};
    // A batch sent again after a reconnect records the same rows.
    return resumeHead_ + ResumeRowsText(std::exchange(inputRanges_, {})) +
           " on duplicate key update last_row = greatest(last_row, values(last_row))";
}

// Only for a run with runWhole_ set and a resume table: the key's range rows are replaced by one
// kWholeRow row, so a later resuming run finds every row settled. Close calls it before the last
// commit, so it commits together with the final rows.
void TDBWriteExecutor::RecordRunWhole(TMysqlConnection& connection) {
    if (resumeTable_.empty() || !runWhole_) return;
    inputRanges_.clear();
    connection.Execute("delete from " + resumeTable_ + " where run_key = '" + resumeKey_ + "'",
                       false);
    connection.Execute("insert into " + resumeTable_ +
                           " (run_key, source_hash, first_row, last_row, source) values " +
                           ResumeRowsText({{"", kWholeRow, kWholeRow}}),
                       false);
}

// Rolls back any transaction left open, builds the write SQL and its positional statement, turns
// autocommit off when the dialect or a single-transaction run asks for it, sizes the per-field
// slots, reads the packet limit and sets up the resume record. Any failure is rethrown with the
// SQL in front.
void TOneByOneExecutor::Prepare() {
    batchSize_ = dialect_->CommitInterval();
    try {
        if (inTransaction_) connection_->Rollback();
        statement_.reset();
        sql_ = creator_->BuildWriteSql();
        std::vector<std::string> paramNames;
        int count = fieldNames_ ? static_cast<int>(fieldNames_->size()) : 0;
        for (int p = 0; p < count; ++p) paramNames.push_back(creator_->GetParamName(p));
        std::string positional = PositionalSql(sql_, paramNames, markerPositions_);
        statement_ = std::make_unique<TMysqlStatement>(*connection_, positional);
        // inTransaction_ later decides whether EndRow keeps rows for the commit and whether Close
        // commits at all.
        if (dialect_->UseTransaction() || SingleTransaction()) {
            connection_->SetAutocommit(false);
            inTransaction_ = true;
        }
        values_.assign(count, std::nullopt);
        raw_.assign(count, {});
        // Zero means the limit is unknown, and EndRow then skips the size check because its
        // estimate is also 0.
        maxAllowedPacket_ = connection_->MaxAllowedPacket();
        uncommitted_.clear();
        PrepareResumeRecord();
        if (writerCount_ > 1) {
            // Asked for and not given: said, so that nobody waits for a speed-up.
            std::string text = fmt::format(
                "Writers={} is not used: this run writes row by row (Update, Upsert, or a "
                "table with large binary columns), on one connection.",
                writerCount_);
            TLog::Global().Info(text);
            TLog::CmdLine().Info(text);
        }
        fieldTypes_.clear();
        for (int p = 0; p < count; ++p) fieldTypes_.push_back(creator_->GetFieldType(p));
    } catch (const std::exception& e) {
        throw std::runtime_error(sql_ + "\r\n" + e.what());
    }
}

// values_ slots are reset only by SetValue and SetNull, not here.
void TOneByOneExecutor::BeginRow() {
    for (auto& v : raw_) v.clear();
    rowLists_.clear();
}

// Keeps the raw text for rejected-row reports, then converts by field type. Null words leave the
// slot empty. Numbers are trimmed, and when they hold '(' only the text after it, cut at ')', is
// parsed. Booleans become 1 or 0. Dates are collected in dateValues_ for the error log and
// converted by the creator. Other types pass through as given.
void TOneByOneExecutor::SetValue(std::int64_t row, int position, std::string_view raw) {
    std::string field = FieldName(fieldNames_, position);
    try {
        // at() throws for a bad position before raw_ is indexed, and the catch wraps that error
        // with the field name.
        std::optional<std::string>& slot = values_.at(position);
        raw_[position] = raw;
        slot.reset();
        TFieldType type = fieldTypes_[position];
        if (IsNullWordValue(raw) || creator_->IsNullValue(field, raw)) return;
        if (IsLobType(type)) {
            slot = std::string(raw);
        } else if (IsIntegerType(type) || IsFloatType(type)) {
            std::string v = Trim(raw);
            if (IsNoNumber(v)) return;
            std::size_t open = v.find('(');
            if (open != std::string::npos) v = TextBefore(v.substr(open + 1), ")");
            slot = creator_->ParseNumber(position, v, "DB");
        } else if (type == TFieldType::Boolean) {
            // An empty text, or n/a in any case, is null for a boolean.
            if (raw.empty() || strcasecmp(std::string(raw).c_str(), "n/a") == 0) return;
            slot = BooleanText(Trim(raw)) ? "1" : "0";
        } else if (IsDateTimeType(type)) {
            std::string v = Trim(raw);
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

// Same effect as a null word in SetValue: an empty slot and an empty raw text.
void TOneByOneExecutor::SetNull(std::int64_t row, int position) {
    try {
        values_.at(position).reset();
        raw_.at(position).clear();
    } catch (const std::exception& e) {
        throw std::runtime_error("TOneByOneExecutor.SetNull " + FieldName(fieldNames_, position) +
                                 "\r\n" + e.what());
    }
}

// Writes the transaction's resume rows, then commits. On failure, a single-transaction run loses
// all rows. Otherwise a lost connection moves every uncommitted row to rejected_ with an unknown
// fate and reports none pending, while a refused commit reports all of them pending. Each failure
// path ends in Lost, which throws.
void TOneByOneExecutor::CommitPending() {
    try {
        // The rows of the transaction are recorded as settled in it.
        if (std::string record = TakeResumeRows(); !record.empty())
            connection_->Execute(record, false);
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
    // Reached only on success, since every failure path above ends in Lost, which throws.
    uncommitted_.clear();
}

// Sends the queued before_ statements, binds the values by marker position and executes the row,
// then its lists, first deleting the subject's old list rows when replaceLists_ is set. failed
// always names the statement in progress for the caller's message.
void TOneByOneExecutor::ExecuteRow(std::string& failed) {
    for (std::string& sql : before_) {
        failed = sql;
        connection_->Execute(sql, false);
    }
    before_.clear();
    failed = sql_;
    bool lists = !rowLists_.empty() && inTransaction_;
    // Taken only inside a transaction, where rolling back to it takes the row back if one of its
    // lists fails.
    if (lists) connection_->Execute("savepoint velmora_row", false);
    try {
        for (std::size_t i = 0; i < markerPositions_.size(); ++i) {
            const auto& v = values_[markerPositions_[i]];
            statement_->Bind(static_cast<int>(i),
                             v ? std::optional<std::string_view>(*v) : std::nullopt);
        }
        statement_->Execute();
        for (const TListRows& rows : rowLists_) {
            if (replaceLists_) {
                failed = "delete from " + rows.Table + " where subject = " + rows.Key;
                connection_->Execute(failed, false);
            }
            if (rows.Rows.empty()) continue;
            failed = ListInsertSql(rows);
            connection_->Execute(failed, false);
        }
    } catch (const TMysqlError& e) {
        // The row's statement may have gone in before one of its lists failed.
        if (lists && !RolledBackWhole(e.Code) && !IsConnectionLost(e.Code)) {
            // A failing rollback is ignored; the original error is rethrown either way.
            try {
                connection_->Execute("rollback to savepoint velmora_row", false);
            } catch (const TMysqlError&) {
            }
        }
        throw;
    }
}

// Estimates the largest packet the row sends: 64 bytes plus 3 per marker, each non-null value with
// its length prefix, or the longest list insert if that is larger. Example: two markers with null
// values and no lists give 70.
std::size_t TOneByOneExecutor::RowStatementBytes() const {
    // The execution's own bytes: its header, and the types and the NULL map
    // of the parameters.
    std::size_t bytes = 64 + 3 * markerPositions_.size();
    for (int position : markerPositions_)
        if (const auto& v = values_[position]) bytes += LengthBytes(v->size()) + v->size();
    for (const TListRows& rows : rowLists_) bytes = std::max(bytes, ListInsertSql(rows).size());
    return bytes;
}

// Checks the size, executes the row and sorts any failure. A transaction rolled back whole, or a
// lost connection outside a transaction, throws TTransactionLostError through Lost. Any other
// error throws runtime_error with the failing SQL, so only this row is rejected. On success, the
// row's raw values are kept until the next commit.
void TOneByOneExecutor::EndRow(std::int64_t row) {
    lastRow_ = row;
    // After a lost connection, each further row fails at once, with one row pending.
    if (lost_) Lost("The connection to the destination is lost.", 1, 2013);
    std::string failed = sql_;
    const std::size_t bytes = maxAllowedPacket_ > 0 ? RowStatementBytes() : 0;
    if (bytes > maxAllowedPacket_) {
        // Sent, it would make the server close the connection.
        dateValues_.clear();
        throw std::runtime_error(TooLargeReason(bytes, maxAllowedPacket_));
    }
    try {
        ExecuteRow(failed);
    } catch (TMysqlError& e) {
        // PacketErrorCode is given the row's size and the limit, so an oversized row's error can
        // come out as kPacketTooLarge, which is checked below.
        e.Code = PacketErrorCode(e.Code, bytes, maxAllowedPacket_);
        if (inTransaction_ && RolledBackWhole(e.Code)) {
            // The open transaction is gone with this row: its rows were never
            // written and must be loaded again.
            auto pending = SingleTransaction() ? TTransactionLostError::kAllRows
                                               : static_cast<std::int64_t>(uncommitted_.size()) + 1;
            uncommitted_.clear();
            inTransaction_ = false;
            dateValues_.clear();
            std::string why = e.what();
            if (e.Code == kPacketTooLarge)
                why = TooLargeReason(bytes, maxAllowedPacket_) + " (" + why + ")";
            Lost(failed + "\r\n" + why, pending, e.Code);
        }
        // Without a transaction, only this row was at stake, so one row is pending.
        if (!inTransaction_ && IsConnectionLost(e.Code)) {
            dateValues_.clear();
            Lost(failed + "\r\n" + e.what(), 1, e.Code);
        }
        // Date values are logged only for rows numbered up to 20.
        if (row <= 20 && !dateValues_.empty())
            TLog::Global().Error("In TUniDBWriter.Write, All Date: " + dateValues_);
        dateValues_.clear();
        throw std::runtime_error(failed + "\r\n" + e.what());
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
    uncommitted_.push_back(RejectedValues(raw_, &rowLists_));
    // Example: with batchSize_ 1000, commits follow rows 999, 1999 and so on.
    if ((row + 1) % batchSize_ == 0) CommitPending();
}

// Sends leftover before_ statements, records a whole run, commits the last partial batch and turns
// autocommit back on; nothing is sent after a lost connection. Without a transaction there is
// nothing to commit, so the whole-run record is written only inside one, where it commits with the
// last rows.
void TOneByOneExecutor::Close() {
    statement_.reset();
    dateValues_.clear();
    if (lost_) return;
    try {
        for (const std::string& sql : std::exchange(before_, {})) connection_->Execute(sql, false);
    } catch (const TMysqlError& e) {
        // In a single-transaction run a failure here loses every row.
        Lost(e.what(), SingleTransaction() ? TTransactionLostError::kAllRows : 0, e.Code);
    }
    if (!inTransaction_) return;
    try {
        RecordRunWhole(*connection_);
    } catch (const TMysqlError& e) {
        Lost(e.what(), SingleTransaction() ? TTransactionLostError::kAllRows : 0, e.Code);
    }
    CommitPending();
    inTransaction_ = false;
    connection_->SetAutocommit(true);
}

}  // namespace velmora
