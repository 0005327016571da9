#pragma once
// Thin ownership wrappers over SQLite, the SQL engine behind the in-memory
// triple table and the views over it.
//
// Errors of the engine throw TSqlError carrying the engine's message, a line
// break and the failing statement.

#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

class TSqlError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct SqliteCloser {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
class TSqliteStatement;

// Statements a database has prepared and no one holds, reset, kept to be handed
// out again for the same text: a folder of small files runs the same few
// queries for each file, and preparing them cost more than running them.
class TStatementCache {
public:
    static constexpr std::size_t kMaxStatements = 32;

    TStatementCache() = default;
    TStatementCache(const TStatementCache&) = delete;
    TStatementCache& operator=(const TStatementCache&) = delete;
    ~TStatementCache();

    // A cached statement for `sql`, or nullptr.
    sqlite3_stmt* Take(const std::string& sql);
    // Resets `stmt` and keeps it; finalizes it when the cache is full.
    void Give(const std::string& sql, sqlite3_stmt* stmt);

private:
    std::vector<std::pair<std::string, sqlite3_stmt*>> entries_;  // oldest first
};

// Returns a statement to its database's cache, or finalizes it once the
// database is gone.
struct StatementReturner {
    std::weak_ptr<TStatementCache> cache;
    std::string sql;
    void operator()(sqlite3_stmt* stmt) const;
};

// One private database. Not thread-safe; one owner uses it.
class TSqliteDatabase {
public:
    enum TStorage {
        kMemory,         // all in memory
        kTemporaryFile,  // a private file deleted on close; memory bounded by kFileCacheKiB
    };
    // Pages a temporary-file database keeps in memory, and the memory its sorts
    // use before they spill to temporary files.
    static constexpr int kFileCacheKiB = 65536;

    explicit TSqliteDatabase(TStorage storage = kMemory);
    TSqliteDatabase(const TSqliteDatabase&) = delete;
    TSqliteDatabase& operator=(const TSqliteDatabase&) = delete;

    sqlite3* Handle() const { return db_.get(); }
    // Runs one or more statements that return no rows.
    void Exec(const std::string& sql);
    TSqliteStatement Prepare(const std::string& sql);
    bool InTransaction() const { return !sqlite3_get_autocommit(db_.get()); }
    // The size the database has grown to (its free pages included).
    std::int64_t PageBytes();

private:
    std::unique_ptr<sqlite3, SqliteCloser> db_;
    // Destroyed before db_: cached statements are finalized before the close.
    std::shared_ptr<TStatementCache> statements_ = std::make_shared<TStatementCache>();
};

// A prepared statement. Text handed to Bind must outlive the next Step (it is
// not copied), which keeps the insert loop free of per-value copies.
class TSqliteStatement {
public:
    TSqliteStatement(sqlite3* db, sqlite3_stmt* stmt, std::weak_ptr<TStatementCache> cache,
                     const std::string& sql)
        : db_(db), stmt_(stmt, StatementReturner{std::move(cache), sql}) {}
    TSqliteStatement(TSqliteStatement&&) = default;
    TSqliteStatement& operator=(TSqliteStatement&&) = default;

    // Parameters are numbered from 1.
    void Bind(int index, std::string_view text);
    // One step: true when a row is available, false when done.
    bool Step();
    // Runs to completion and resets; for statements that return no rows.
    void Execute();
    void Reset();
    int ColumnCount() const { return sqlite3_column_count(stmt_.get()); }
    std::string ColumnName(int index) const;
    // Text of column `index` of the current row ("" for NULL), valid until the next Step.
    std::string_view ColumnText(int index) const;
    std::int64_t ColumnInt(int index) const { return sqlite3_column_int64(stmt_.get(), index); }
    const std::string& Sql() const { return stmt_.get_deleter().sql; }

private:
    [[noreturn]] void Fail(int code) const;

    sqlite3* db_;
    std::unique_ptr<sqlite3_stmt, StatementReturner> stmt_;
};

// Rolls back unless committed.
class TSqliteTransaction {
public:
    explicit TSqliteTransaction(TSqliteDatabase& db);
    ~TSqliteTransaction();
    TSqliteTransaction(const TSqliteTransaction&) = delete;
    TSqliteTransaction& operator=(const TSqliteTransaction&) = delete;
    void Commit();

private:
    TSqliteDatabase& db_;
    bool open_ = true;
};

// The query object the views run through: one statement open at a time,
// positioned on its current row. Values are read as text.
class TSqliteQuery {
public:
    explicit TSqliteQuery(TSqliteDatabase& db) : db_(db) {}

    // Closes any open statement, prepares `sql`, binds `params` (1-based, in
    // order, as text) and moves to the first row.
    void Open(const std::string& sql, const std::vector<std::string>& params = {});
    void Close();
    bool Active() const { return stmt_ != nullptr; }
    // True once the cursor has moved past the last row (or the result is empty).
    bool Eof() const { return eof_; }
    void First();
    void Next();
    int FieldCount() const { return stmt_ ? stmt_->ColumnCount() : 0; }
    std::string_view FieldText(int index) const { return stmt_->ColumnText(index); }
    // Text of the first field of the first row read as an integer; 0 when the
    // result is empty or the text is not a whole number. Closes the query.
    std::int64_t ScalarInteger(const std::string& sql, const std::vector<std::string>& params = {});
    TSqliteDatabase& Database() { return db_; }

private:
    TSqliteDatabase& db_;
    std::unique_ptr<TSqliteStatement> stmt_;
    std::vector<std::string> params_;  // kept alive while the statement is open
    bool eof_ = true;
};

}  // namespace velmora
