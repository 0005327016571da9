#pragma once
// Rows of a table or query of a MySQL connection, read forward only through a
// server-side cursor, so that memory stays bounded whatever the result's size
// and the connection stays free for other statements (the row count) while
// the cursor is open.
//
// SQL may hold several statements (a script): all but the last run in order,
// the last one's rows are read. Values are texts: binary and varbinary columns
// as upper-case hexadecimal, two digits a byte; NULL as the empty text; every
// other column (dates, numbers, large objects) in its text form.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/io/UDBReader.h"

namespace velmora {

class TDBHelper;
class TMysqlConnection;
class TMysqlCursor;

class TUniDBReader : public TDBReader {
public:
    // Rows per fetch start at the "ReadBuffer" setting (TDBReadSettings).
    TUniDBReader();
    ~TUniDBReader() override;

    // Runs SQL (for a "Table" source without SQL: "select * from " + the
    // qualified table) and stands on row 1. Statement errors are logged
    // ("Script Error: " on Global, "Run sql error: " on cmdline) and thrown.
    void Open() override;
    void Close() override;
    // A "Query" source reads only its first `count` rows: SQL gets the dialect's
    // row limit and keeps it. An error while opening is logged and leaves the
    // reader without rows.
    void OpenFirst(int count) override;
    // Moves forward to row `index`; never backwards. Going to row 1 when not on
    // row 1 throws "Query is nil", "Query is not active" or "Query is end".
    void GotoIndex(std::int64_t index) override;
    bool HasNext() override { return active_ && !eof_; }
    void Next() override;
    std::string_view GetValue(int index) override;

    void SetFetchRows(int rows) override;
    bool IsQueryActive() const override { return active_; }

    // TotalRows = "select count(1) from (" + the last statement + ") a"; -1 when
    // that fails (logged at debug level as "count query error: ...").
    void CalcTotalRows();
    // The connection (not owned); the dialect is made for its provider.
    void SetConnection(TMysqlConnection* connection);

private:
    // Runs the script's leading statements, counts the last one's rows, opens
    // the cursor on it and reads row 1.
    void OpenQuery(const std::string& sql);
    void FetchRow();

    TMysqlConnection* connection_ = nullptr;  // not owned
    std::unique_ptr<TDBHelper> dialect_;
    std::unique_ptr<TMysqlCursor> cursor_;
    std::vector<std::string> values_;  // the current row as read
    std::string lastStatement_;        // the statement whose rows are read
    int fetchRows_ = 50;
    bool active_ = false;
    bool eof_ = true;
};

}  // namespace velmora
