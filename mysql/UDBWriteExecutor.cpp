#include "UDBWriteExecutor.h"

#include <strings.h>

#include <cstring>
#include <stdexcept>

#include "engine/UDBFieldTypeMap.h"
#include "engine/UNameList.h"
#include "engine/UTableStruct.h"
#include "log/ULog.h"
#include "mysql/UDBHelper.h"
#include "mysql/UMysqlConnection.h"
#include "mysql/USqlCreator.h"
#include "rdf/text/UStringUtil.h"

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

bool IsNoNumber(std::string_view v) {
    return v.empty() || v == "-" || v == "--" || strcasecmp(std::string(v).c_str(), "n/a") == 0;
}

bool IsNullWordValue(std::string_view v) {
    return v == "null" || v == "(null)";
}

std::string FieldName(const std::vector<std::string>* names, int position) {
    return names && position >= 0 && position < static_cast<int>(names->size()) ? (*names)[position] : "";
}

}  // namespace

void TDBWriteExecutor::AddError(std::int64_t number, const std::string& message,
                                const std::string& statement) {
    if (ErrorLines > kMaxErrorLines) return;
    if (ErrorLines == kMaxErrorLines) {
        Errors.push_back("Write Error Count>50");
        TLog::Global().Error("Write Error Count>50");
        ++ErrorLines;
        return;
    }
    std::string line = "At: " + std::to_string(number) + ", " + message;
    if (message.find("ORA-12899") == std::string::npos) line += "\r\n" + statement;
    Errors.push_back(line);
    TLog::Global().Error(line);
    ++ErrorLines;
}

// --- one statement per row ---

TOneByOneExecutor::TOneByOneExecutor() = default;
TOneByOneExecutor::~TOneByOneExecutor() = default;

void TOneByOneExecutor::SetQuery(TMysqlConnection* connection) {
    TDBWriteExecutor::SetQuery(connection);
    dialect_ = CreateDBHelper(connection ? connection->ProviderName() : "MySQL");
}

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
            i = j + 1;
            continue;
        }
        if (c == ':') {
            std::size_t j = i + 1;
            while (j < sql.size() && (std::isalnum(static_cast<unsigned char>(sql[j])) || sql[j] == '_')) ++j;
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
    BatchSize = dialect_->CommitInterval();
    try {
        if (inTransaction_) connection_->Rollback();
        statement_.reset();
        sql_ = Creator->BuildWriteSql();
        std::vector<std::string> paramNames;
        int count = FieldNames ? static_cast<int>(FieldNames->size()) : 0;
        for (int p = 0; p < count; ++p) paramNames.push_back(Creator->GetParamName(p));
        std::string positional = PositionalSql(sql_, paramNames, markerPositions_);
        statement_ = std::make_unique<TMysqlStatement>(*connection_, positional);
        if (dialect_->UseTransaction()) {
            connection_->SetAutocommit(false);
            inTransaction_ = true;
        }
        values_.assign(count, std::nullopt);
        fieldTypes_.clear();
        for (int p = 0; p < count; ++p) fieldTypes_.push_back(Creator->GetFieldType(p));
    } catch (const std::exception& e) {
        throw std::runtime_error(sql_ + "\r\n" + e.what());
    }
}

void TOneByOneExecutor::SetValue(std::int64_t row, int position, std::string_view raw) {
    std::string field = FieldName(FieldNames, position);
    try {
        std::optional<std::string>& slot = values_.at(position);
        slot.reset();
        TFieldType type = fieldTypes_[position];
        if (IsNullWordValue(raw) || Creator->IsNullValue(field, raw)) return;
        if (IsLobType(type)) {
            slot = std::string(raw);
        } else if (IsIntegerType(type) || IsFloatType(type)) {
            std::string v = Trim(raw);
            if (IsNoNumber(v)) return;
            std::size_t open = v.find('(');
            if (open != std::string::npos) v = TextBefore(v.substr(open + 1), ")");
            slot = Creator->ParseNumber(position, v, "DB");
        } else if (type == TFieldType::Boolean) {
            if (raw.empty() || strcasecmp(std::string(raw).c_str(), "n/a") == 0) return;
            slot = BooleanText(Trim(raw)) ? "1" : "0";
        } else if (IsDateTimeType(type)) {
            std::string v = Trim(raw);
            dateValues_ += field + "=>\"" + v + "\"    ";
            if (TSqlCreator::IsNullDate(v)) return;
            slot = Creator->ConvertDate(field, v);
        } else {
            slot = std::string(raw);
        }
    } catch (const std::exception& e) {
        throw std::runtime_error("TOneByOneExecutor.SetValue " + field + "\r\n" + e.what());
    }
}

void TOneByOneExecutor::EndRow(std::int64_t row) {
    LastRow = row;
    try {
        for (std::size_t i = 0; i < markerPositions_.size(); ++i) {
            const auto& v = values_[markerPositions_[i]];
            statement_->Bind(static_cast<int>(i), v ? std::optional<std::string_view>(*v) : std::nullopt);
        }
        statement_->Execute();
        if (inTransaction_ && (row + 1) % BatchSize == 0) connection_->Commit();
    } catch (const std::exception& e) {
        if (row <= 20 && !dateValues_.empty())
            TLog::Global().Error("In TUniDBWriter.Write, All Date: " + dateValues_);
        dateValues_.clear();
        throw std::runtime_error(sql_ + "\r\n" + e.what());
    }
    dateValues_.clear();
}

void TOneByOneExecutor::Close() {
    if (inTransaction_) {
        inTransaction_ = false;
        connection_->Commit();
        connection_->SetAutocommit(true);
    }
    statement_.reset();
    dateValues_.clear();
}

// --- batches ---

int TBatchOperateExecutor::BatchSizeForWidth(int width) {
    if (width < 20) return 1000;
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
        Collect();
    } catch (...) {
    }
}

void TBatchOperateExecutor::SetQuery(TMysqlConnection* connection) {
    TDBWriteExecutor::SetQuery(connection);
    // The literals of the next batch are escaped while the connection is busy
    // with the previous one: that needs an escaper that does not call it.
    auto escaper = connection ? connection->DetachedEscaper() : nullptr;
    pipelined_ = static_cast<bool>(escaper);
    if (pipelined_ && Creator)
        Creator->SetLiteralEscaping({escaper, connection->BackslashEscapes()});
}

void TBatchOperateExecutor::Prepare() {
    Creator->BuildBatchInsertSql();  // prepares the builder for this run
    int count = FieldNames ? static_cast<int>(FieldNames->size()) : 0;
    int width = 0;
    for (int p = 0; p < count; ++p) {
        TFieldType t = Creator->GetFieldType(p);
        width += IsDateTimeType(t) ? 2 : IsLobType(t) ? 5 : 1;
    }
    BatchSize = BatchSizeForWidth(width);
    std::string insert = Creator->BuildInsertSql();
    std::string lower = insert;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::size_t at = lower.find("values");
    if (at == std::string::npos) throw std::runtime_error(insert + "\r\nno values clause");
    insertHead_ = insert.substr(0, at) + "values";
    valueExprs_ = Creator->ValueExprs();
    boundExprs_ = valueExprs_;
    rows_.clear();
    rows_.reserve(BatchSize);
    fieldTypes_.clear();
    for (int p = 0; p < count; ++p) fieldTypes_.push_back(Creator->GetFieldType(p));
    slots_ = TSlots{count, {}, {}};
    bulk_.reset();
    bool perRecordDates = false;
    if (Creator->Table())
        for (const auto& [field, format] : Creator->Table()->DateFormats)
            if (SameTextIgnoringCase(format, "detect per record")) perRecordDates = true;
    if (pipelined_ && !perRecordDates && connection_->SupportsBulkExecution()) {
        std::vector<std::string> paramNames;
        for (int p = 0; p < count; ++p) paramNames.push_back(Creator->GetParamName(p));
        std::string positional = TOneByOneExecutor::PositionalSql(insert, paramNames, bulkPositions_);
        bulk_.reset(mysql_stmt_init(connection_->Handle()));
        if (bulk_ && mysql_stmt_prepare(bulk_.get(), positional.data(), positional.size()) != 0) {
            TLog::Global().Debug(std::string("bulk insert not prepared: ") + mysql_stmt_error(bulk_.get()));
            bulk_.reset();
        }
    }
}

std::optional<std::string> TBatchOperateExecutor::SlotValue(int position, std::string_view raw) {
    std::string field = FieldName(FieldNames, position);
    TFieldType type = fieldTypes_[position];
    if (IsNullWordValue(raw) || Creator->IsNullValue(field, raw)) return std::nullopt;
    if (IsLobType(type)) return std::string(raw);
    if (IsIntegerType(type) || IsFloatType(type)) {
        std::string v = Trim(raw);
        if (IsNoNumber(v)) return std::nullopt;
        return Creator->ParseNumber(position, v, "DB");
    }
    if (type == TFieldType::Boolean) return std::string(BooleanText(Trim(raw)) ? "1" : "0");
    if (IsDateTimeType(type)) {
        std::string v = Trim(raw);
        if (IsNoNumber(v)) return std::nullopt;
        return Creator->ConvertDate(field, v);
    }
    return std::string(raw);
}

void TBatchOperateExecutor::BeginRow() {
    for (std::size_t i = 0; i < valueExprs_.size(); ++i) boundExprs_[i] = valueExprs_[i];
    if (bulk_) {
        // Every slot of the row is set, NULL until a value arrives: no slot
        // keeps a value of an earlier row.
        std::size_t base = rows_.size() * static_cast<std::size_t>(slots_.Fields);
        slots_.Values.resize(base + slots_.Fields);
        slots_.Null.resize(base + slots_.Fields);
        for (int f = 0; f < slots_.Fields; ++f) {
            slots_.Values[base + f].clear();
            slots_.Null[base + f] = 1;
        }
    }
}

void TBatchOperateExecutor::SetValue(std::int64_t row, int position, std::string_view value) {
    try {
        boundExprs_.at(position) = Creator->BindLiteral(valueExprs_[position], position, value);
        if (bulk_) {
            std::size_t index = rows_.size() * static_cast<std::size_t>(slots_.Fields) + position;
            std::optional<std::string> slot = SlotValue(position, value);
            slots_.Null[index] = slot ? 0 : 1;
            if (slot) slots_.Values[index] = std::move(*slot);
        }
    } catch (const std::exception& e) {
        throw std::runtime_error("TBatchOperateExecutor.SetValue " + FieldName(FieldNames, position) +
                                 "\r\n" + e.what());
    }
}

void TBatchOperateExecutor::EndRow(std::int64_t row) {
    LastRow = row;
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
    rows_.push_back(std::move(text));
    if ((row + 1) % BatchSize == 0) ExecuteBatch();
}

void TBatchOperateExecutor::Flush() {
    TOutcome previous = Collect();
    TOutcome last;
    if (!rows_.empty()) {
        std::int64_t first = LastRow + 1 - static_cast<std::int64_t>(rows_.size());
        TLog::Global().Debug(insertHead_ + " ... " + std::to_string(rows_.size()) + " rows");
        last = RunBatch(connection_, insertHead_, std::move(rows_), first, bulk_.get(), &bulkPositions_,
                        std::move(slots_));
        rows_.clear();
        slots_ = TSlots{static_cast<int>(fieldTypes_.size()), {}, {}};
    }
    // Both outcomes are reported together: a Flush that threw for the first
    // would leave the second unreported.
    if (previous.Valid && last.Valid) {
        if (!last.BatchError.empty()) previous.BatchError += (previous.BatchError.empty() ? "" : "\r\n") + last.BatchError;
        previous.RowErrors.insert(previous.RowErrors.end(), last.RowErrors.begin(), last.RowErrors.end());
        previous.FailedRows += last.FailedRows;
        if (!previous.Fatal) previous.Fatal = last.Fatal;
        Surface(previous);
    } else {
        Surface(previous.Valid ? previous : last);
    }
}

void TBatchOperateExecutor::Close() {
    // A run that stopped early may still have a batch out; its rows are
    // written or not, but nobody counts them any more: say so in the log.
    TOutcome pending = Collect();
    if (pending.Valid && !pending.RowErrors.empty())
        TLog::Global().Error(std::to_string(pending.RowErrors.size()) +
                             " rows of the last batch were not written after the run stopped");
}

TBatchOperateExecutor::TOutcome TBatchOperateExecutor::Collect() {
    if (!inFlight_.valid()) return {};
    return inFlight_.get();
}

void TBatchOperateExecutor::ExecuteBatch() {
    std::int64_t first = LastRow + 1 - static_cast<std::int64_t>(rows_.size());
    // The statement is logged as its head and row count: a batch can be
    // hundreds of kilobytes, too much for the in-memory diagnostic log.
    TLog::Global().Debug(insertHead_ + " ... " + std::to_string(rows_.size()) + " rows");
    TOutcome previous = Collect();
    std::vector<std::string> rows = std::move(rows_);
    rows_.clear();
    rows_.reserve(BatchSize);
    TSlots slots = std::move(slots_);
    slots_ = TSlots{static_cast<int>(fieldTypes_.size()), {}, {}};
    if (pipelined_) {
        inFlight_ = std::async(std::launch::async, &TBatchOperateExecutor::RunBatch, connection_,
                               insertHead_, std::move(rows), first, bulk_.get(), &bulkPositions_,
                               std::move(slots));
        Surface(previous);
    } else {
        Surface(previous);
        Surface(RunBatch(connection_, insertHead_, std::move(rows), first, nullptr, nullptr, TSlots{}));
    }
}

TBatchOperateExecutor::TOutcome TBatchOperateExecutor::RunBatch(
    TMysqlConnection* connection, const std::string& head, std::vector<std::string> rows,
    std::int64_t firstRow, MYSQL_STMT* bulk, const std::vector<int>* bulkPositions, TSlots slots) {
    TOutcome outcome;
    outcome.Valid = true;
    try {
        if (bulk && !rows.empty() && slots.Values.size() == rows.size() * slots.Fields) {
            // Column-wise parameter arrays: one pointer, length and indicator per row.
            unsigned int n = static_cast<unsigned int>(rows.size());
            std::size_t params = bulkPositions->size();
            std::vector<MYSQL_BIND> binds(params);
            std::vector<std::vector<char*>> pointers(params, std::vector<char*>(n));
            std::vector<std::vector<unsigned long>> lengths(params, std::vector<unsigned long>(n));
            std::vector<std::vector<char>> indicators(params, std::vector<char>(n));
            for (std::size_t i = 0; i < params; ++i) {
                int field = (*bulkPositions)[i];
                for (unsigned int r = 0; r < n; ++r) {
                    std::size_t index = static_cast<std::size_t>(r) * slots.Fields + field;
                    pointers[i][r] = slots.Values[index].data();
                    lengths[i][r] = static_cast<unsigned long>(slots.Values[index].size());
                    indicators[i][r] = slots.Null[index] ? STMT_INDICATOR_NULL : STMT_INDICATOR_NONE;
                }
                std::memset(&binds[i], 0, sizeof binds[i]);
                binds[i].buffer_type = MYSQL_TYPE_STRING;
                binds[i].buffer = pointers[i].data();
                binds[i].length = lengths[i].data();
                binds[i].u.indicator = indicators[i].data();
            }
            if (mysql_stmt_attr_set(bulk, STMT_ATTR_ARRAY_SIZE, &n) == 0 &&
                mysql_stmt_bind_param(bulk, binds.data()) == 0 && mysql_stmt_execute(bulk) == 0) {
                mysql_stmt_free_result(bulk);
                return outcome;
            }
            outcome.BatchError = mysql_stmt_error(bulk);
        }
        // One multi-row INSERT (unless the bulk execution above failed): under
        // InnoDB a failing statement leaves none of its rows behind, so the
        // row-by-row retry writes every good row once.
        if (outcome.BatchError.empty()) {
        std::string sql = head;
        std::size_t size = sql.size();
        for (const auto& r : rows) size += r.size() + 1;
        sql.reserve(size);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (i) sql += ',';
            sql += rows[i];
        }
        try {
            connection->Execute(sql, false);
            return outcome;
        } catch (const TMysqlError& e) {
            outcome.BatchError = e.ServerMessage.empty() ? e.what() : e.ServerMessage;
        }
        }
        for (std::size_t k = 0; k < rows.size(); ++k) {
            std::string statement = head + rows[k];
            try {
                connection->Execute(statement, false);
            } catch (const TMysqlError& e) {
                std::string values = TextAfter(TextAfter(Trim(statement), "values"), "(");
                if (!values.empty() && values.back() == ')') values.pop_back();
                outcome.FailedRows += "\r\n" + values;
                outcome.RowErrors.push_back({firstRow + static_cast<std::int64_t>(k) + 1,
                                             e.ServerMessage.empty() ? e.what() : e.ServerMessage,
                                             statement});
            }
        }
    } catch (...) {
        outcome.Fatal = std::current_exception();
    }
    return outcome;
}

void TBatchOperateExecutor::Surface(const TOutcome& outcome) {
    if (!outcome.Valid) return;
    if (!outcome.BatchError.empty())
        TLog::Global().Debug("TBatchOperateExecutor.ExecureBatch \r\n" + outcome.BatchError);
    if (outcome.Fatal) std::rethrow_exception(outcome.Fatal);
    if (outcome.RowErrors.empty()) return;
    ErrorCount = static_cast<std::int64_t>(outcome.RowErrors.size());
    Errors.clear();
    FailedRows = outcome.FailedRows;
    std::string numbers;
    for (const auto& e : outcome.RowErrors) {
        AddError(e.Number, e.Message, e.Statement);
        numbers += " " + std::to_string(e.Number);
    }
    throw std::runtime_error("Write error at index: " + numbers);
}

}  // namespace velmora
