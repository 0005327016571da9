#pragma once
// The MySQL connection every database part works on, over MariaDB Connector/C.
//
// Errors throw TMysqlError carrying the server's error number and a message:
// for statements, the failing statement, a line break and the server's message.
// "UseUnicode" on (any boolean text that reads as true) selects utf8mb4, so no
// character of the data is lost; off leaves the client library's default.

#include <mysql.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

class TMysqlError : public std::runtime_error {
public:
    TMysqlError(const std::string& message, unsigned code, std::string serverMessage = "")
        : std::runtime_error(message), Code(code), ServerMessage(std::move(serverMessage)) {}
    unsigned Code;              // server error number; 0 when not from the server
    std::string ServerMessage;  // the server's own text, without the statement
};

struct MysqlCloser {
    void operator()(MYSQL* m) const { mysql_close(m); }
};
struct MysqlResultFree {
    void operator()(MYSQL_RES* r) const { mysql_free_result(r); }
};
struct MysqlStmtClose {
    void operator()(MYSQL_STMT* s) const { mysql_stmt_close(s); }
};

// A result held on the client: rows of nullable texts.
class TMysqlResult {
public:
    explicit TMysqlResult(MYSQL_RES* res);
    int FieldCount() const { return fieldCount_; }
    std::string FieldName(int index) const;
    // The server's description of column `index` (type, flags, length, charset).
    const MYSQL_FIELD* Field(int index) const;
    // Moves to the next row; false when there is none.
    bool Next();
    bool IsNull(int index) const { return !row_ || !row_[index]; }
    std::string_view Text(int index) const;
    std::uint64_t RowCount() const { return res_ ? mysql_num_rows(res_.get()) : 0; }

private:
    std::unique_ptr<MYSQL_RES, MysqlResultFree> res_;
    int fieldCount_ = 0;
    MYSQL_ROW row_ = nullptr;
    unsigned long* lengths_ = nullptr;
};

// The error number says the connection is gone (the server went away, was
// killed or shut down, or the link broke): nothing more can be sent on it, and
// the server rolls back what was not committed.
bool IsConnectionLost(unsigned code);

// "True", "-1", "1", "yes" ... read as true; "False", "0", "" as false.
bool BooleanText(std::string_view text);

class TMysqlConnection;

// A server-side prepared statement with "?" parameters, all sent as text (the
// server converts them to the column types). Values are copied at Bind, so the
// caller's texts need not outlive the call.
class TMysqlStatement {
public:
    TMysqlStatement(TMysqlConnection& connection, const std::string& sql);
    // Value of parameter `index` (from 0); nullopt binds NULL.
    void Bind(int index, std::optional<std::string_view> value);
    // Executes with the bound values; returns the affected row count.
    std::uint64_t Execute();
    // Executes and returns every row as nullable texts.
    std::vector<std::vector<std::optional<std::string>>> Query();
    const std::string& Sql() const { return sql_; }

private:
    [[noreturn]] void Fail() const;
    void BindAll();

    TMysqlConnection& connection_;
    std::string sql_;
    std::unique_ptr<MYSQL_STMT, MysqlStmtClose> stmt_;
    int paramCount_ = 0;
    std::vector<std::string> values_;
    std::vector<char> nulls_;
    std::vector<unsigned long> lengths_;
    std::vector<MYSQL_BIND> binds_;
};

class TMysqlConnection {
public:
    TMysqlConnection() = default;
    ~TMysqlConnection();
    TMysqlConnection(const TMysqlConnection&) = delete;
    TMysqlConnection& operator=(const TMysqlConnection&) = delete;

    // Connects to Server, which may list several servers
    // ("host1:4306,host2:4307,host3"; a server without its port takes Port),
    // tried in order; a server that is a Galera node outside the primary
    // component is passed over. Throws TMysqlError with the servers' messages
    // when none can be used.
    void Connect();
    // The server of the open connection ("host:port").
    std::string ConnectedServer() const;
    void Disconnect();
    bool Connected() const { return handle_ != nullptr; }
    // Changes the database; on an open connection the server switches at once.
    void SetDatabase(const std::string& database);
    std::string ServerVersion() const;
    std::string ProviderName() const { return "MySQL"; }

    // Runs a statement that returns no rows (or discards them); returns the
    // affected row count. The statement goes to the debug log unless logSql is
    // false (callers that send huge statements log a summary instead).
    std::uint64_t Execute(const std::string& sql, bool logSql = true);
    // Runs a query and holds its rows.
    std::unique_ptr<TMysqlResult> Query(const std::string& sql);
    // The first field of the first row, or nullopt for no row or NULL.
    std::optional<std::string> QueryValue(const std::string& sql);
    // Escapes for a string literal the way this connection's server reads it
    // (it follows NO_BACKSLASH_ESCAPES). Needs an open connection.
    std::string EscapeString(std::string_view text) const;

    // Runs a query whose "?" parameters take params, all as text.
    std::vector<std::vector<std::optional<std::string>>> QueryBound(
        const std::string& sql, const std::vector<std::string>& params);
    // The server reads a backslash inside a string literal as an escape (false
    // under sql_mode NO_BACKSLASH_ESCAPES).
    bool BackslashEscapes() const;
    // An escaper for string literals that needs no call on the connection, for
    // work that runs while another thread uses it. Null when the connection's
    // character set is not one in which every byte below 0x80 stands for
    // itself (then only EscapeString is right).
    std::function<std::string(std::string_view)> DetachedEscaper() const;
    // The server takes arrays of parameter rows in one execution (MariaDB's
    // bulk operations).
    bool SupportsBulkExecution() const;
    // The most bytes one statement may take to this server: the session's
    // max_allowed_packet (a bigger one is refused, and the server closes the
    // connection). 0 when the server does not say.
    std::size_t MaxAllowedPacket();
    // Transactions for the writers.
    void SetAutocommit(bool on);
    void Commit();
    void Rollback();

    // Logs on as `other` does (its server list, user, database and options),
    // for a connection of its own beside it.
    void TakeSettingsOf(const TMysqlConnection& other);

    MYSQL* Handle() const { return handle_.get(); }
    [[noreturn]] void ThrowError(const std::string& sql) const;

    std::string Server;
    unsigned Port = 3306;
    std::string Username;
    std::string Password;
    std::string Database;
    std::string UseUnicode;  // boolean text; on = utf8mb4
    unsigned ConnectTimeoutSeconds = 30;
    // Batches may use the server's bulk operations when it offers them (off:
    // one multi-row statement per batch, as for a MySQL server).
    bool BulkExecutionAllowed = true;

private:
    // One server of the list; throws TMysqlError when it cannot be used.
    std::unique_ptr<MYSQL, MysqlCloser> ConnectTo(const std::string& host, unsigned port) const;

    std::unique_ptr<MYSQL, MysqlCloser> handle_;
    std::string connectedServer_;
};

// The servers of a list: "h1:4306, h2" -> {h1, 4306}, {h2, defaultPort}. A
// bracketed IPv6 address keeps its colons ("[::1]:4306").
std::vector<std::pair<std::string, unsigned>> ParseServerList(const std::string& servers,
                                                              unsigned defaultPort);

}  // namespace velmora
