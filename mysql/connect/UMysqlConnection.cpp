/*
 * Wraps the MariaDB Connector/C client API. TMysqlConnection opens a TCP connection to the first
 * usable server of a comma-separated list, passing over Galera nodes that are not primary and
 * synced. It runs plain statements and queries on that connection and turns client failures into
 * TMysqlError through ThrowError. TMysqlResult holds a stored result and walks it row by row.
 * TMysqlStatement prepares a statement on the connection's handle, copies parameter values at Bind
 * and binds them all as strings only when executed. Literals are escaped either through the handle
 * (EscapeString) or by a detached function chosen from the character set and the backslash mode.
 */
#include "mysql/connect/UMysqlConnection.h"

#include <strings.h>

#include <charconv>
#include <cstring>

#include "log/ULog.h"
#include "text/UStringUtil.h"

namespace velmora {

// Accepts true/yes and false/no in any case. Any other text is read as an integer by std::stoll,
// which reads only a leading number, so "-1", "2" and "1x" are true and "0" is false. Text that
// does not start with a number, or overflows long long, is false.
bool BooleanText(std::string_view text) {
    std::string t(text);
    if (t.empty()) return false;
    if (strcasecmp(t.c_str(), "true") == 0 || strcasecmp(t.c_str(), "yes") == 0) return true;
    if (strcasecmp(t.c_str(), "false") == 0 || strcasecmp(t.c_str(), "no") == 0) return false;
    try {
        return std::stoll(t) != 0;
    } catch (...) {
        return false;
    }
}

// Takes ownership of res, which is null for a statement without a result set; FieldCount is then 0
// and Next returns false at once.
TMysqlResult::TMysqlResult(MYSQL_RES* res) : res_(res) {
    fieldCount_ = res ? static_cast<int>(mysql_num_fields(res)) : 0;
}

std::string TMysqlResult::FieldName(int index) const {
    // An out-of-range index or a null result gives an empty name instead of calling the library.
    if (!res_ || index < 0 || index >= fieldCount_) return "";
    return mysql_fetch_field_direct(res_.get(), index)->name;
}

const MYSQL_FIELD* TMysqlResult::Field(int index) const {
    return mysql_fetch_field_direct(res_.get(), index);
}

bool TMysqlResult::Next() {
    if (!res_) return false;
    // mysql_fetch_row returns null past the last row, and lengths_ is cleared with it. The lengths
    // are kept because a field may hold binary data with embedded zero bytes.
    row_ = mysql_fetch_row(res_.get());
    lengths_ = row_ ? mysql_fetch_lengths(res_.get()) : nullptr;
    return row_ != nullptr;
}

std::string_view TMysqlResult::Text(int index) const {
    // A null field pointer is SQL NULL, so Text gives an empty view both for NULL and for no
    // current row; IsNull tells these apart from an empty string. The view points into memory
    // owned by the result.
    if (!row_ || !row_[index]) return {};
    return std::string_view(row_[index], lengths_[index]);
}

TMysqlStatement::TMysqlStatement(TMysqlConnection& connection, const std::string& sql)
    : connection_(connection), sql_(sql) {
    // Checks the handle first, so an unconnected connection gives a TMysqlError with the statement
    // text instead of a library call on null.
    if (!connection.Handle()) throw TMysqlError(sql + "\nnot connected", 0);
    TLog::Global().Debug(sql);
    stmt_.reset(mysql_stmt_init(connection.Handle()));
    // Without a statement handle, the error has to be read from the connection.
    if (!stmt_) connection.ThrowError(sql);
    // Fail reads the error from the statement handle, so it is usable only once stmt_ exists.
    if (mysql_stmt_prepare(stmt_.get(), sql.data(), sql.size()) != 0) Fail();
    paramCount_ = static_cast<int>(mysql_stmt_param_count(stmt_.get()));
    // Every parameter starts as NULL (flag 1) with empty text, so a parameter never given to Bind
    // is sent as NULL. These vectors are sized once here, because BindAll stores pointers into
    // them.
    values_.resize(paramCount_);
    nulls_.assign(paramCount_, 1);
    lengths_.assign(paramCount_, 0);
    binds_.resize(paramCount_);
}

void TMysqlStatement::Fail() const {
    std::string message = mysql_stmt_error(stmt_.get());
    throw TMysqlError(sql_ + "\n" + message, mysql_stmt_errno(stmt_.get()), message);
}

// An index outside the statement's "?" count throws. nullopt sets the NULL flag and clears the
// stored text, and binding the same index again replaces the earlier value.
void TMysqlStatement::Bind(int index, std::optional<std::string_view> value) {
    if (index < 0 || index >= paramCount_)
        throw TMysqlError(sql_ + "\nno parameter " + std::to_string(index), 0);
    nulls_[index] = value ? 0 : 1;
    values_[index] = value ? std::string(*value) : std::string();
}

// Rebuilds every MYSQL_BIND just before execution, because assigning a new string in Bind can move
// the buffer a bind entry would point to.
void TMysqlStatement::BindAll() {
    for (int i = 0; i < paramCount_; ++i) {
        MYSQL_BIND& b = binds_[i];
        std::memset(&b, 0, sizeof b);
        b.buffer_type = MYSQL_TYPE_STRING;
        b.buffer = values_[i].data();
        lengths_[i] = static_cast<unsigned long>(values_[i].size());
        b.buffer_length = lengths_[i];
        b.length = &lengths_[i];
        // nulls_ is a char vector read by the library as my_bool, the NULL flag of each parameter.
        b.is_null = reinterpret_cast<my_bool*>(&nulls_[i]);
    }
    // A statement without parameters skips mysql_stmt_bind_param.
    if (paramCount_ > 0 && mysql_stmt_bind_param(stmt_.get(), binds_.data()) != 0) Fail();
}

std::uint64_t TMysqlStatement::Execute() {
    BindAll();
    if (mysql_stmt_execute(stmt_.get()) != 0) Fail();
    std::uint64_t affected = mysql_stmt_affected_rows(stmt_.get());
    // Freeing the result discards any rows the statement produced, so the same handle can be
    // executed again.
    mysql_stmt_free_result(stmt_.get());
    return affected;
}

// Fetches every row as strings. Each column is bound to a 256-byte buffer and the whole result is
// stored on the client. A value longer than its buffer is fetched again at full length. A
// statement without a result set (null metadata) yields no rows.
std::vector<std::vector<std::optional<std::string>>> TMysqlStatement::Query() {
    BindAll();
    if (mysql_stmt_execute(stmt_.get()) != 0) Fail();
    std::vector<std::vector<std::optional<std::string>>> rows;
    std::unique_ptr<MYSQL_RES, MysqlResultFree> meta(mysql_stmt_result_metadata(stmt_.get()));
    if (!meta) return rows;
    unsigned columns = mysql_num_fields(meta.get());
    std::vector<MYSQL_BIND> out(columns);
    // For example, a 300-byte value reports lengths[i] = 300, fails the size test below and is
    // refetched into a 300-byte string.
    std::vector<std::string> buffers(columns, std::string(256, '\0'));
    std::vector<unsigned long> lengths(columns);
    std::vector<char> isNull(columns);
    for (unsigned i = 0; i < columns; ++i) {
        std::memset(&out[i], 0, sizeof out[i]);
        out[i].buffer_type = MYSQL_TYPE_STRING;
        out[i].buffer = buffers[i].data();
        out[i].buffer_length = buffers[i].size();
        out[i].length = &lengths[i];
        out[i].is_null = reinterpret_cast<my_bool*>(&isNull[i]);
    }
    if (mysql_stmt_bind_result(stmt_.get(), out.data()) != 0) Fail();
    // Storing the whole result on the client is what allows mysql_stmt_fetch_column during the
    // fetch loop.
    if (mysql_stmt_store_result(stmt_.get()) != 0) Fail();
    while (true) {
        // mysql_stmt_fetch returns 0 for a row, MYSQL_NO_DATA at the end and 1 on error.
        // MYSQL_DATA_TRUNCATED (a value did not fit) is taken as a row, since the length test
        // below refetches those columns.
        int rc = mysql_stmt_fetch(stmt_.get());
        if (rc == MYSQL_NO_DATA) break;
        if (rc == 1) Fail();
        std::vector<std::optional<std::string>> row(columns);
        for (unsigned i = 0; i < columns; ++i) {
            // NULL columns stay nullopt in the row.
            if (isNull[i]) continue;
            if (lengths[i] <= buffers[i].size()) {
                row[i] = std::string(buffers[i].data(), lengths[i]);
            } else {  // longer than the buffer: fetch the column whole
                std::string whole(lengths[i], '\0');
                MYSQL_BIND b{};
                b.buffer_type = MYSQL_TYPE_STRING;
                b.buffer = whole.data();
                b.buffer_length = whole.size();
                // Offset 0 reads the column from its start into the full-size buffer.
                if (mysql_stmt_fetch_column(stmt_.get(), &b, i, 0) != 0) Fail();
                row[i] = std::move(whole);
            }
        }
        rows.push_back(std::move(row));
    }
    mysql_stmt_free_result(stmt_.get());
    return rows;
}

TMysqlConnection::~TMysqlConnection() = default;

// Each params entry binds to the "?" at the same position: more entries than parameters make Bind
// throw, and fewer leave the rest NULL. The prepared statement is closed when it leaves scope
// after Query.
std::vector<std::vector<std::optional<std::string>>> TMysqlConnection::QueryBound(
    const std::string& sql, const std::vector<std::string>& params) {
    TMysqlStatement statement(*this, sql);
    for (std::size_t i = 0; i < params.size(); ++i) statement.Bind(static_cast<int>(i), params[i]);
    return statement.Query();
}

// Without a handle it assumes backslash escapes. Otherwise it reads the server status flags from
// the connection and tests SERVER_STATUS_NO_BACKSLASH_ESCAPES.
bool TMysqlConnection::BackslashEscapes() const {
    if (!handle_) return true;
    unsigned int status = 0;
    mariadb_get_infov(handle_.get(), MARIADB_CONNECTION_SERVER_STATUS, &status);
    return (status & SERVER_STATUS_NO_BACKSLASH_ESCAPES) == 0;
}

std::function<std::string(std::string_view)> TMysqlConnection::DetachedEscaper() const {
    if (!handle_) return {};
    std::string charset = mysql_character_set_name(handle_.get());
    // The detached escapers work byte by byte, so one is returned only for character sets whose
    // names start with utf8, or that are latin1, ascii or binary. Any other set gives an empty
    // function, and callers must use EscapeString instead.
    bool asciiSafe = charset.rfind("utf8", 0) == 0 || charset == "latin1" || charset == "ascii" ||
                     charset == "binary";
    if (!asciiSafe) return {};
    // Under NO_BACKSLASH_ESCAPES the only escape is doubling the single quote, so it's becomes
    // it''s and backslashes pass unchanged.
    if (!BackslashEscapes()) {
        return [](std::string_view text) {
            std::string out;
            out.reserve(text.size() + 8);
            for (char c : text) {
                if (c == '\'') out += '\'';
                out += c;
            }
            return out;
        };
    }
    // What mysql_real_escape_string writes for these character sets; runs
    // without special characters are copied whole.
    return [](std::string_view text) {
        std::string out;
        out.reserve(text.size() + 8);
        // start marks the first byte not yet copied. At each special byte, the plain run before it
        // is appended in one piece, then its escape. For a'b this appends "a", then \', and then,
        // after the loop, the tail "b".
        std::size_t start = 0;
        for (std::size_t i = 0; i < text.size(); ++i) {
            const char* escaped = nullptr;
            switch (text[i]) {
                case '\0':
                    escaped = "\\0";
                    break;
                case '\n':
                    escaped = "\\n";
                    break;
                case '\r':
                    escaped = "\\r";
                    break;
                case '\\':
                    escaped = "\\\\";
                    break;
                case '\'':
                    escaped = "\\'";
                    break;
                case '"':
                    escaped = "\\\"";
                    break;
                case '\x1a':
                    escaped = "\\Z";
                    break;
                default:
                    // Ordinary bytes stay in the pending run and are copied later with it.
                    continue;
            }
            out.append(text, start, i - start);
            out += escaped;
            start = i + 1;
        }
        out.append(text, start, text.size() - start);
        return out;
    };
}

// Returns true only for a MariaDB server that offers bulk statement operations: CLIENT_MYSQL clear
// in the basic capabilities and the bulk flag set in the extended ones. The extended capabilities
// are the upper 32 bits of the 64-bit flag set, so the constant is shifted down by 32 to test
// them.
bool TMysqlConnection::SupportsBulkExecution() const {
    if (!handle_ || !BulkExecutionAllowed) return false;
    unsigned long capabilities = 0, extended = 0;
    mariadb_get_infov(handle_.get(), MARIADB_CONNECTION_SERVER_CAPABILITIES, &capabilities);
    mariadb_get_infov(handle_.get(), MARIADB_CONNECTION_EXTENDED_SERVER_CAPABILITIES, &extended);
    return (capabilities & CLIENT_MYSQL) == 0 &&
           (extended & (MARIADB_CLIENT_STMT_BULK_OPERATIONS >> 32)) != 0;
}

// Any TMysqlError, missing value or unparsable text yields 0. std::stoull throws invalid_argument
// or out_of_range, and both derive from std::logic_error.
std::size_t TMysqlConnection::MaxAllowedPacket() {
    try {
        std::optional<std::string> text = QueryValue("select @@session.max_allowed_packet");
        return text ? static_cast<std::size_t>(std::stoull(*text)) : 0;
    } catch (const TMysqlError&) {
        return 0;
    } catch (const std::logic_error&) {  // not a number
        return 0;
    }
}

void TMysqlConnection::SetAutocommit(bool on) {
    // With no handle, ThrowError reports "not connected" under the equivalent SQL text.
    if (!handle_ || mysql_autocommit(handle_.get(), on ? 1 : 0) != 0)
        ThrowError(on ? "set autocommit=1" : "set autocommit=0");
}

void TMysqlConnection::Commit() {
    if (!handle_ || mysql_commit(handle_.get()) != 0) ThrowError("commit");
}

void TMysqlConnection::Rollback() {
    if (!handle_ || mysql_rollback(handle_.get()) != 0) ThrowError("rollback");
}

// Every code not listed here returns false.
bool IsConnectionLost(unsigned code) {
    switch (code) {
        case 1053:  // ER_SERVER_SHUTDOWN
        case 1927:  // ER_CONNECTION_KILLED
        case 2002:  // CR_CONNECTION_ERROR
        case 2003:  // CR_CONN_HOST_ERROR
        case 2006:  // CR_SERVER_GONE_ERROR
        case 2013:  // CR_SERVER_LOST
        case 2055:  // CR_SERVER_LOST_EXTENDED
            return true;
        default:
            return false;
    }
}

// With no handle the message is "not connected" and the code is 0. The exception text is the SQL,
// a newline and the message, or only the message when sql is empty; ServerMessage always holds
// just the message.
void TMysqlConnection::ThrowError(const std::string& sql) const {
    MYSQL* m = handle_.get();
    std::string message = m ? mysql_error(m) : "not connected";
    unsigned code = m ? mysql_errno(m) : 0;
    throw TMysqlError(sql.empty() ? message : sql + "\n" + message, code, message);
}

// Splits on commas, trims each item and skips empty ones, so "a,,b," gives two servers. The <=
// condition reads the item after the last comma: there, comma is set to size, start becomes size+1
// and the loop ends.
std::vector<std::pair<std::string, unsigned>> ParseServerList(const std::string& servers,
                                                              unsigned defaultPort) {
    std::vector<std::pair<std::string, unsigned>> list;
    std::size_t start = 0;
    while (start <= servers.size()) {
        std::size_t comma = servers.find(',', start);
        if (comma == std::string::npos) comma = servers.size();
        std::string item = Trim(servers.substr(start, comma - start));
        start = comma + 1;
        if (item.empty()) continue;
        std::string host = item;
        unsigned port = defaultPort;
        std::size_t close = item.rfind(']');
        std::size_t colon = item.rfind(':');
        bool bracketed = !item.empty() && item.front() == '[';
        // "host:port", "[v6]:port"; an unbracketed address with several
        // colons is an IPv6 address without a port.
        if (colon != std::string::npos && (bracketed ? colon > close : item.find(':') == colon)) {
            unsigned value = 0;
            std::string digits = item.substr(colon + 1);
            auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
            // The port must be all digits and lie in 1..65535. Otherwise the whole item is kept as
            // the host with defaultPort, so "h:x" stays "h:x".
            if (ec == std::errc() && end == digits.data() + digits.size() && value > 0 &&
                value < 65536) {
                port = value;
                host = item.substr(0, colon);
            }
        }
        // Brackets are stripped only when they enclose the whole remaining host, as with "[::1]"
        // once its port has been split off.
        if (bracketed && host.size() >= 2 && host.back() == ']')
            host = host.substr(1, host.size() - 2);
        list.emplace_back(host, port);
    }
    return list;
}

std::unique_ptr<MYSQL, MysqlCloser> TMysqlConnection::ConnectTo(const std::string& host,
                                                                unsigned port) const {
    // A fresh handle is built for each attempt, and the unique_ptr closes it on every throw below.
    std::unique_ptr<MYSQL, MysqlCloser> m(mysql_init(nullptr));
    if (!m) throw TMysqlError("Out of memory", 0);
    unsigned timeout = ConnectTimeoutSeconds;
    // This timeout bounds how long an unreachable server blocks before the next server of the list
    // is tried.
    mysql_optionsv(m.get(), MYSQL_OPT_CONNECT_TIMEOUT, &timeout);
    unsigned int protocol = MYSQL_PROTOCOL_TCP;
    // Forcing TCP keeps "localhost" from being taken as a local socket, so the port is always
    // used.
    mysql_optionsv(m.get(), MYSQL_OPT_PROTOCOL, &protocol);
    // Files are read only by this program, never at the server's request.
    my_bool noLocalInfile = 0;
    mysql_optionsv(m.get(), MYSQL_OPT_LOCAL_INFILE, &noLocalInfile);
    // Unless UseUnicode reads as true, the library's default character set stays in force.
    if (BooleanText(UseUnicode)) mysql_optionsv(m.get(), MYSQL_SET_CHARSET_NAME, "utf8mb4");
    const char* db = Database.empty() ? nullptr : Database.c_str();
    // CLIENT_MULTI_RESULTS lets the server return several result sets, which Execute and Query
    // drain.
    if (!mysql_real_connect(m.get(), host.c_str(), Username.c_str(), Password.c_str(), db, port,
                            nullptr, CLIENT_MULTI_RESULTS))
        throw TMysqlError(mysql_error(m.get()), mysql_errno(m.get()));
    // A Galera node outside the primary component refuses writes (or takes
    // them into a cluster that is going away): pass it over. A plain server
    // (replication off, or a build without it) is used as it is.
    auto value = [&m](const char* query) -> std::string {
        std::string text;
        if (mysql_query(m.get(), query) != 0) return text;
        if (MYSQL_RES* res = mysql_store_result(m.get())) {
            MYSQL_ROW row = mysql_fetch_row(res);
            if (row && row[1]) text = row[1];
            mysql_free_result(res);
        }
        return text;
    };
    if (strcasecmp(value("show variables like 'wsrep_on'").c_str(), "ON") == 0) {
        std::string status = value("show status like 'wsrep_cluster_status'");
        // Any status but Primary, including an empty one, refuses the node, and Connect then tries
        // the next server.
        if (status != "Primary")
            throw TMysqlError("the Galera node is not in the primary component (" + status + ")",
                              0);
        // A node that has just come back is in the primary component while it
        // still receives the cluster's state: it is not to be written to yet.
        std::string state = value("show status like 'wsrep_local_state_comment'");
        if (state != "Synced")
            throw TMysqlError("the Galera node is not synced with the cluster (" + state + ")", 0);
    }
    return m;
}

// Copies only the settings, never the handle, so this connection opens its own link when Connect
// is called.
void TMysqlConnection::TakeSettingsOf(const TMysqlConnection& other) {
    Server = other.Server;
    Port = other.Port;
    Username = other.Username;
    Password = other.Password;
    Database = other.Database;
    UseUnicode = other.UseUnicode;
    ConnectTimeoutSeconds = other.ConnectTimeoutSeconds;
    BulkExecutionAllowed = other.BulkExecutionAllowed;
}

// Closes any current connection first. A Server text that parses to no entries (empty, or only
// commas) is still tried once as a literal host with Port.
void TMysqlConnection::Connect() {
    Disconnect();
    auto servers = ParseServerList(Server, Port);
    if (servers.empty()) servers.emplace_back(Server, Port);
    // A single server's error propagates unchanged, with its own message and code.
    if (servers.size() == 1) {
        handle_ = ConnectTo(servers[0].first, servers[0].second);
        connectedServer_ = servers[0].first + ":" + std::to_string(servers[0].second);
        return;
    }
    // In the list's order every time: a server that went away refuses at
    // once, and one that is back is used again.
    std::string errors;
    unsigned lastCode = 0;
    // Only TMysqlError moves on to the next server. Failures are joined as "host:port: message"
    // with "; ", and the final error carries the code of the last attempt.
    for (std::size_t i = 0; i < servers.size(); ++i) {
        const auto& [host, port] = servers[i];
        try {
            handle_ = ConnectTo(host, port);
            connectedServer_ = host + ":" + std::to_string(port);
            return;
        } catch (const TMysqlError& e) {
            errors +=
                (errors.empty() ? "" : "; ") + host + ":" + std::to_string(port) + ": " + e.what();
            lastCode = e.Code;
        }
    }
    throw TMysqlError("No server of the list can be used: " + errors, lastCode);
}

std::string TMysqlConnection::ConnectedServer() const {
    // connectedServer_ is not cleared by Disconnect, so the handle decides whether it is reported.
    return handle_ ? connectedServer_ : "";
}

void TMysqlConnection::Disconnect() {
    handle_.reset();
}

// The name is stored even without a connection, so the next Connect opens that database. An empty
// name sends nothing to an open connection.
void TMysqlConnection::SetDatabase(const std::string& database) {
    Database = database;
    if (handle_ && !database.empty() && mysql_select_db(handle_.get(), database.c_str()) != 0)
        ThrowError("use " + database);
}

std::string TMysqlConnection::ServerVersion() const {
    return handle_ ? mysql_get_server_info(handle_.get()) : "";
}

// Sums the affected rows over every statement of a multi-statement text and frees every result set
// produced.
std::uint64_t TMysqlConnection::Execute(const std::string& sql, bool logSql) {
    if (!handle_) throw TMysqlError(sql + "\nnot connected", 0);
    if (logSql) TLog::Global().Debug(sql);
    if (mysql_real_query(handle_.get(), sql.data(), sql.size()) != 0) ThrowError(sql);
    std::uint64_t affected = 0;
    // Drain every result so the connection is ready for the next statement.
    do {
        if (MYSQL_RES* res = mysql_store_result(handle_.get())) {
            mysql_free_result(res);
        } else if (mysql_field_count(handle_.get()) == 0) {
            affected += mysql_affected_rows(handle_.get());
        } else {
            ThrowError(sql);
        }
        // mysql_next_result returns 0 when another result follows, -1 when none is left, and a
        // positive value when a later statement failed.
        int next = mysql_next_result(handle_.get());
        if (next > 0) ThrowError(sql);
        if (next < 0) break;
    } while (true);
    return affected;
}

// Keeps only the first result set; later ones are read and freed so the connection can take the
// next command. A statement without rows gives a TMysqlResult over null.
std::unique_ptr<TMysqlResult> TMysqlConnection::Query(const std::string& sql) {
    if (!handle_) throw TMysqlError(sql + "\nnot connected", 0);
    TLog::Global().Debug(sql);
    if (mysql_real_query(handle_.get(), sql.data(), sql.size()) != 0) ThrowError(sql);
    MYSQL_RES* res = mysql_store_result(handle_.get());
    if (!res && mysql_field_count(handle_.get()) != 0) ThrowError(sql);
    auto result = std::make_unique<TMysqlResult>(res);
    while (mysql_next_result(handle_.get()) == 0) {
        if (MYSQL_RES* extra = mysql_store_result(handle_.get())) mysql_free_result(extra);
    }
    return result;
}

std::optional<std::string> TMysqlConnection::QueryValue(const std::string& sql) {
    auto result = Query(sql);
    if (!result->Next() || result->FieldCount() == 0 || result->IsNull(0)) return std::nullopt;
    // The text is copied into a std::string before the result is destroyed on return.
    return std::string(result->Text(0));
}

std::string TMysqlConnection::EscapeString(std::string_view text) const {
    if (!handle_) throw TMysqlError("not connected", 0);
    // 2n+1 bytes is the most mysql_real_escape_string can write for n input bytes plus its
    // terminator. The returned length then trims the buffer.
    std::string out(text.size() * 2 + 1, '\0');
    unsigned long n = mysql_real_escape_string(handle_.get(), out.data(), text.data(), text.size());
    out.resize(n);
    return out;
}

}  // namespace velmora
