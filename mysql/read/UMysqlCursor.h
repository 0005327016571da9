#pragma once
// A query whose rows are read in steps (a result grid as it scrolls, a
// database reader row by row) instead of all at once. The rows wait on the
// server under a read-only cursor, so the connection stays free for other
// statements meanwhile (counting, posting edits). A statement the server runs
// without a cursor (SHOW ...) sends its rows at once, and one it cannot
// prepare at all is run plainly: their rows are held here, handed out in the
// same steps.
//
// Values come as text (numbers and dates as the server writes them, binary
// columns as their bytes); NULL is nullopt.

#include <mysql.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mysql/connect/UMysqlConnection.h"

namespace velmora {

// What the server says about one result column.
struct TMysqlColumn {
    std::string Name;      // the title (alias or expression)
    std::string OrgName;   // the base table's column; empty for an expression
    std::string OrgTable;  // the base table; empty for an expression
    std::string Database;  // the base table's database
    enum_field_types Type = MYSQL_TYPE_NULL;
    unsigned Flags = 0;   // NOT_NULL_FLAG, PRI_KEY_FLAG, BLOB_FLAG, ...
    bool Binary = false;  // bytes, not characters (binary character set)
    // A long text (TEXT types): shown in a viewer rather than edited in place.
    bool IsMemo() const;
    // Bytes of a fixed or variable length (BINARY, VARBINARY, BLOB, BIT).
    bool IsBytes() const;
    // BINARY or VARBINARY.
    bool IsBinaryString() const;
};

using TMysqlRow = std::vector<std::optional<std::string>>;

// Two upper-case hexadecimal digits per byte.
std::string HexText(std::string_view bytes);

class TMysqlCursor {
public:
    static constexpr unsigned long kDefaultPrefetch = 256;

    // Runs the query on the connection (not owned; must outlive the cursor and
    // stay open); the server sends prefetchRows rows per round trip. Throws
    // TMysqlError with the statement and the server's message.
    TMysqlCursor(TMysqlConnection& connection, const std::string& sql,
                 unsigned long prefetchRows = kDefaultPrefetch);
    ~TMysqlCursor();
    TMysqlCursor(const TMysqlCursor&) = delete;
    TMysqlCursor& operator=(const TMysqlCursor&) = delete;

    const std::vector<TMysqlColumn>& Columns() const { return columns_; }
    int ColumnCount() const { return static_cast<int>(columns_.size()); }
    // Moves to the next row; false (and AtEnd) when there is none.
    bool Next();
    // The current row's values (after a Next that returned true).
    bool IsNull(int index) const;
    std::string_view Text(int index) const;
    // Up to `count` further rows; fewer (or none) once the rows run out.
    std::vector<TMysqlRow> Fetch(std::size_t count);
    bool AtEnd() const { return atEnd_; }

private:
    void Bind();
    [[noreturn]] void Fail() const;

    std::string sql_;
    std::vector<TMysqlColumn> columns_;
    bool atEnd_ = false;
    // The prepared statement, with its output buffers (grown for long values).
    std::unique_ptr<MYSQL_STMT, MysqlStmtClose> stmt_;
    std::vector<std::string> buffers_;
    std::vector<unsigned long> lengths_;
    std::vector<char> nulls_;
    std::vector<MYSQL_BIND> binds_;
    // The rows of a statement the server could not prepare.
    std::unique_ptr<TMysqlResult> plain_;
};

}  // namespace velmora
