/*
 * Reads a MySQL result forward through a server-side cursor. OpenQuery runs a script's leading
 * statements, counts the last one's rows, opens the cursor on that statement and fetches row 1.
 * Next and GotoIndex then advance one row at a time. FetchRow copies the current row into values_,
 * turning binary strings into hexadecimal, and sets eof_ once the cursor is exhausted. Open
 * rethrows errors while OpenFirst leaves an empty reader, and SetConnection must come first
 * because OpenQuery throws without a connected connection.
 */
#include "mysql/read/UUniDBReader.h"

#include "app/UAppSettings.h"
#include "engine/values/UConvertUtil.h"
#include "log/ULog.h"
#include "mysql/connect/UDBHelper.h"
#include "mysql/connect/UMysqlConnection.h"
#include "mysql/read/UMysqlCursor.h"
#include "mysql/read/USqlExecutor.h"

namespace velmora {

TUniDBReader::TUniDBReader() : fetchRows_(TDBReadSettings::EffectiveReadBuffer()) {}

TUniDBReader::~TUniDBReader() = default;

void TUniDBReader::SetConnection(TMysqlConnection* connection) {
    connection_ = connection;
    dialect_ = CreateDBHelper(connection ? connection->ProviderName() : "MySQL");
}

void TUniDBReader::SetFetchRows(int rows) {
    // Values outside 1..65535 fall back to 50 rather than being clamped, so both 0 and 70000 give
    // 50.
    fetchRows_ = rows < 1 || rows > 65535 ? 50 : rows;
}

void TUniDBReader::OpenQuery(const std::string& sql) {
    // State is reset before the connection check, so a failed open never leaves an earlier cursor
    // or row readable.
    cursor_.reset();
    active_ = false;
    eof_ = true;
    if (!connection_ || !connection_->Connected()) throw TMysqlError(sql + "\nnot connected", 0);
    std::vector<std::string> statements = SplitSqlScript(sql);
    // A script that splits into nothing is still run once, exactly as given.
    if (statements.empty()) statements.push_back(sql);
    lastStatement_ = statements.back();
    // The i + 1 < size bound skips the last statement: with three statements, 0 and 1 run here and
    // 2 is the one read.
    for (std::size_t i = 0; i + 1 < statements.size(); ++i) connection_->Execute(statements[i]);
    // Counted before the cursor opens, so that a statement the server cannot
    // keep under a cursor never shares the connection with the count.
    CalcTotalRows();
    cursor_ = std::make_unique<TMysqlCursor>(*connection_, lastStatement_,
                                             static_cast<unsigned long>(fetchRows_));
    active_ = true;
    // Names from an earlier open are kept, because only Close clears them.
    if (ColumnNames.empty())
        for (const TMysqlColumn& column : cursor_->Columns()) ColumnNames.push_back(column.Name);
    // recNo_ is 1 even for an empty result; eof_ is what tells that no row exists.
    recNo_ = 1;
    FetchRow();
}

void TUniDBReader::FetchRow() {
    eof_ = !cursor_ || !cursor_->Next();
    if (eof_) return;
    values_.resize(cursor_->ColumnCount());
    for (int i = 0; i < cursor_->ColumnCount(); ++i) {
        // BINARY and VARBINARY values are read as hexadecimal digits.
        std::string_view text = cursor_->Text(i);
        // values_ owns each text, so a view from GetValue stays valid until the next FetchRow.
        values_[i] = cursor_->Columns()[i].IsBinaryString() ? HexText(text) : std::string(text);
    }
}

void TUniDBReader::Open() {
    auto& log = TLog::Global();
    log.Debug("TUniDBReader.Open");
    // The built statement is stored in SQL, so later opens reuse it.
    if (SQL.empty() && SourceType == "Table" && dialect_)
        SQL = "select * from " + dialect_->GetQualifiedName(SchemaName, TableName);
    log.Debug(SQL);
    try {
        OpenQuery(SQL);
    } catch (const std::exception& e) {
        log.Debug("Script Error: " + SQL + "\r\n" + e.what());
        TLog::CmdLine().Error("Run sql error: " + SQL + "\r\n" + e.what());
        throw;
    }
}

void TUniDBReader::OpenFirst(int count) {
    if (SourceType != "Query") {
        Open();
        return;
    }
    if (dialect_) SQL = dialect_->AddRowLimit(SQL, count);
    TLog::Global().Debug("TUniDBReader.OpenFirst");
    TLog::Global().Debug(SQL);
    try {
        OpenQuery(SQL);
    } catch (const std::exception& e) {
        // A sample that cannot be read leaves the reader without rows; the full
        // Open reports the error.
        TLog::Global().Debug("TUniDBReader.OpenFirst: " + std::string(e.what()));
        cursor_.reset();
        active_ = false;
        eof_ = true;
        TotalRows = -1;
    }
}

void TUniDBReader::Close() {
    ColumnNames.clear();
    cursor_.reset();
    active_ = false;
    eof_ = true;
    TotalRows = 0;
}

void TUniDBReader::CalcTotalRows() {
    std::string sql = "select count(1) from (" + lastStatement_ + ") a";
    try {
        if (!connection_) throw TMysqlError("not connected", 0);
        // A count that returns no value also gives -1, through the "-1" fallback.
        TotalRows = std::stoll(connection_->QueryValue(sql).value_or("-1"));
    } catch (const std::exception& e) {
        TLog::Global().Debug("count query error: " + sql + "\r\n" + e.what());
        TotalRows = -1;
    }
}

void TUniDBReader::GotoIndex(std::int64_t index) {
    TLog::Global().Debug("TUniDBReader.GotoIndex, param index: " + std::to_string(index) +
                         ", self index: " + std::to_string(recNo_) +
                         ", RecNo: " + std::to_string(active_ ? recNo_ : 0));
    // Only a return to row 1 is checked; any other lower index leaves the reader where it is,
    // because the loop below never runs.
    if (index == 1 && recNo_ != 1) {
        if (!cursor_) throw std::runtime_error("Query is nil");
        if (!active_) throw std::runtime_error("Query is not active");
        if (eof_) throw std::runtime_error("Query is end");
    }
    while (recNo_ < index && HasNext()) Next();
}

void TUniDBReader::Next() {
    ++recNo_;
    FetchRow();
}

std::string_view TUniDBReader::GetValue(int index) {
    // An out-of-range index or a missing current row yields an empty view, the same text a NULL
    // gives.
    if (!cursor_ || eof_ || index < 0 || index >= cursor_->ColumnCount()) return {};
    return values_[index];
}

}  // namespace velmora
