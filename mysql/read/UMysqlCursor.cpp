/*
 * Reads a query's rows step by step through a prepared statement, and falls back to a plain query
 * only when the server refuses to prepare it. The constructor prepares the statement, asks for a
 * read-only cursor with the prefetch count, executes it, and stores the rows client-side when the
 * server opened no cursor. It then binds one text buffer per column. Next fetches into those
 * buffers, grows any buffer a value overflowed, and rebinds. IsNull and Text read the current row
 * from the buffers or from the plain result, and Fetch copies rows out as owned strings.
 */
#include "mysql/read/UMysqlCursor.h"

#include <cstring>

namespace velmora {

namespace {

// The server's answer to a statement that has no prepared form.
constexpr unsigned kUnsupportedPreparedStatement = 1295;  // ER_UNSUPPORTED_PS
constexpr unsigned kBinaryCharset = 63;
constexpr std::size_t kFirstBufferSize = 256;

bool IsBlobType(enum_field_types type) {
    return type == MYSQL_TYPE_TINY_BLOB || type == MYSQL_TYPE_BLOB ||
           type == MYSQL_TYPE_MEDIUM_BLOB || type == MYSQL_TYPE_LONG_BLOB;
}

// Copies into owned strings, so the columns stay valid after the result metadata is freed at the
// end of the constructor.
TMysqlColumn ColumnOf(const MYSQL_FIELD* f) {
    TMysqlColumn c;
    c.Name.assign(f->name, f->name_length);
    c.OrgName.assign(f->org_name, f->org_name_length);
    c.OrgTable.assign(f->org_table, f->org_table_length);
    c.Database.assign(f->db, f->db_length);
    c.Type = f->type;
    c.Flags = f->flags;
    c.Binary = f->charsetnr == kBinaryCharset;
    return c;
}

}  // namespace

// High nibble first: bytes 0x0A 0xFF give "0AFF".
std::string HexText(std::string_view bytes) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (unsigned char c : bytes) {
        out += kDigits[c >> 4];
        out += kDigits[c & 15];
    }
    return out;
}

bool TMysqlColumn::IsMemo() const {
    // A blob type with a non-binary character set is text; the binary ones count as bytes in
    // IsBytes.
    return IsBlobType(Type) && !Binary;
}

bool TMysqlColumn::IsBinaryString() const {
    return Binary && (Type == MYSQL_TYPE_STRING || Type == MYSQL_TYPE_VAR_STRING);
}

bool TMysqlColumn::IsBytes() const {
    // A binary VARCHAR and a BIT column also count as bytes.
    return Binary && (IsBlobType(Type) || IsBinaryString() || Type == MYSQL_TYPE_VARCHAR ||
                      Type == MYSQL_TYPE_BIT);
}

TMysqlCursor::TMysqlCursor(TMysqlConnection& connection, const std::string& sql,
                           unsigned long prefetchRows)
    : sql_(sql) {
    if (!connection.Handle()) throw TMysqlError(sql + "\nnot connected", 0);
    stmt_.reset(mysql_stmt_init(connection.Handle()));
    if (!stmt_) connection.ThrowError(sql);
    if (mysql_stmt_prepare(stmt_.get(), sql.data(), sql.size()) != 0) {
        // Only the refusal to prepare falls back to a plain query. Any other error throws while
        // stmt_ still holds its message.
        if (mysql_stmt_errno(stmt_.get()) != kUnsupportedPreparedStatement) Fail();
        stmt_.reset();
        plain_ = connection.Query(sql);
        for (int i = 0; i < plain_->FieldCount(); ++i)
            columns_.push_back(ColumnOf(plain_->Field(i)));
        // A plain statement without result columns has no rows, so the cursor starts at its end.
        atEnd_ = columns_.empty();
        return;
    }
    unsigned long cursorType = CURSOR_TYPE_READ_ONLY;
    mysql_stmt_attr_set(stmt_.get(), STMT_ATTR_CURSOR_TYPE, &cursorType);
    mysql_stmt_attr_set(stmt_.get(), STMT_ATTR_PREFETCH_ROWS, &prefetchRows);
    if (mysql_stmt_execute(stmt_.get()) != 0) Fail();
    // No metadata means the statement has no result set, as with an UPDATE.
    std::unique_ptr<MYSQL_RES, MysqlResultFree> meta(mysql_stmt_result_metadata(stmt_.get()));
    if (!meta) {  // a statement without rows
        atEnd_ = true;
        return;
    }
    // Rows the server sent at once (no cursor) are taken now, so that the
    // connection is free again.
    unsigned int status = 0;
    mariadb_get_infov(connection.Handle(), MARIADB_CONNECTION_SERVER_STATUS, &status);
    // When the server opened no cursor, its rows are stored now; otherwise the connection would
    // stay busy until they were all read.
    if ((status & SERVER_STATUS_CURSOR_EXISTS) == 0 && mysql_stmt_store_result(stmt_.get()) != 0)
        Fail();
    unsigned count = mysql_num_fields(meta.get());
    for (unsigned i = 0; i < count; ++i)
        columns_.push_back(ColumnOf(mysql_fetch_field_direct(meta.get(), i)));
    // Each column starts with a 256-byte buffer, and binds_ points into buffers_, lengths_ and
    // nulls_.
    buffers_.assign(count, std::string(kFirstBufferSize, '\0'));
    lengths_.assign(count, 0);
    nulls_.assign(count, 0);
    binds_.resize(count);
    Bind();
}

TMysqlCursor::~TMysqlCursor() = default;

void TMysqlCursor::Fail() const {
    std::string message = mysql_stmt_error(stmt_.get());
    // Reads the error from stmt_, so it must run while stmt_ is set.
    throw TMysqlError(sql_ + "\n" + message, mysql_stmt_errno(stmt_.get()), message);
}

void TMysqlCursor::Bind() {
    for (std::size_t i = 0; i < binds_.size(); ++i) {
        MYSQL_BIND& b = binds_[i];
        std::memset(&b, 0, sizeof b);
        // Every column is bound as a string, so numbers and dates arrive as the server's text.
        b.buffer_type = MYSQL_TYPE_STRING;
        b.buffer = buffers_[i].data();
        b.buffer_length = buffers_[i].size();
        b.length = &lengths_[i];
        b.is_null = reinterpret_cast<my_bool*>(&nulls_[i]);
    }
    // A result without columns binds nothing.
    if (!binds_.empty() && mysql_stmt_bind_result(stmt_.get(), binds_.data()) != 0) Fail();
}

bool TMysqlCursor::Next() {
    if (atEnd_) return false;
    if (plain_) {
        atEnd_ = !plain_->Next();
        return !atEnd_;
    }
    int rc = mysql_stmt_fetch(stmt_.get());
    if (rc == MYSQL_NO_DATA) {
        atEnd_ = true;
        return false;
    }
    // Only 1 is an error; truncation counts as a fetched row and is repaired by the length check.
    if (rc == 1) Fail();
    bool grown = false;
    for (std::size_t i = 0; i < buffers_.size(); ++i) {
        if (nulls_[i] || lengths_[i] <= buffers_[i].size()) continue;
        // Longer than the buffer: read the whole value into a larger one.
        buffers_[i].assign(lengths_[i], '\0');
        MYSQL_BIND whole{};
        whole.buffer_type = MYSQL_TYPE_STRING;
        whole.buffer = buffers_[i].data();
        whole.buffer_length = buffers_[i].size();
        if (mysql_stmt_fetch_column(stmt_.get(), &whole, static_cast<unsigned>(i), 0) != 0) Fail();
        grown = true;
    }
    // Binding again is needed because the grown buffer may have moved and the bound length is
    // stale.
    if (grown) Bind();  // later rows of the same width fit at once
    return true;
}

bool TMysqlCursor::IsNull(int index) const {
    return plain_ ? plain_->IsNull(index) : nulls_[index] != 0;
}

std::string_view TMysqlCursor::Text(int index) const {
    if (plain_) return plain_->Text(index);
    // NULL gives an empty view, and a view is valid only until the next Next.
    return nulls_[index] ? std::string_view()
                         : std::string_view(buffers_[index].data(), lengths_[index]);
}

std::vector<TMysqlRow> TMysqlCursor::Fetch(std::size_t count) {
    std::vector<TMysqlRow> rows;
    while (rows.size() < count && Next()) {
        // NULL columns stay nullopt, and the others are copied, so the rows outlive the buffers.
        TMysqlRow row(columns_.size());
        for (int i = 0; i < ColumnCount(); ++i)
            if (!IsNull(i)) row[i] = std::string(Text(i));
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace velmora
