/*
 * Wraps a private SQLite connection, its prepared statements, transactions and a row cursor.
 * Statements are prepared through TSqliteDatabase and lent out as TSqliteStatement objects whose
 * deleter hands them back to the database's TStatementCache. They are taken out of that cache
 * again when the same SQL text is prepared or executed. TSqliteQuery and TSqliteTransaction build
 * on Prepare and Exec.
 */
#include "rdf/files/USqliteDB.h"

#include <charconv>
#include <cstring>
#include <iterator>

namespace velmora {

namespace {

[[noreturn]] void ThrowSql(sqlite3* db, const std::string& sql) {
    throw TSqlError(std::string(sqlite3_errmsg(db)) + "\n" + sql);
}

}  // namespace

TSqliteDatabase::TSqliteDatabase(TStorage storage) {
    // Each database has one owner on one thread: the library's memory
    // statistics and connection mutexes only cost time here.
    static const bool configured = [] {
        sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
        return true;
    }();
    (void)configured;
    sqlite3* raw = nullptr;
    // An empty name is a private file that SQLite deletes when it closes.
    const char* name = storage == kMemory ? ":memory:" : "";
    int rc = sqlite3_open_v2(
        name, &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    // Owning the handle before checking rc means it is closed even when opening fails.
    db_.reset(raw);
    if (rc != SQLITE_OK) ThrowSql(raw, name);
    // Nothing here needs to survive a crash: skip the journal and syncing.
    Exec("pragma journal_mode=off; pragma synchronous=off;");
    if (storage == kMemory) {
        Exec("pragma temp_store=memory;");
    } else {
        // Sorts of a whole large document spill to files instead of growing
        // in memory.
        Exec("pragma temp_store=file; pragma cache_size=-" + std::to_string(kFileCacheKiB) + ";");
    }
}

std::int64_t TSqliteDatabase::PageBytes() {
    auto pragma = [this](const char* name) {
        TSqliteStatement statement = Prepare(std::string("pragma ") + name);
        return statement.Step() ? statement.ColumnInt(0) : 0;
    };
    return pragma("page_count") * pragma("page_size");
}

void TSqliteDatabase::Exec(const std::string& sql) {
    // One statement runs through the cache: the triple table empties itself
    // and opens its transactions once per file.
    sqlite3_stmt* stmt = statements_->Take(sql);
    if (!stmt) {
        const char* tail = nullptr;
        if (sqlite3_prepare_v2(db_.get(), sql.c_str(), static_cast<int>(sql.size()), &stmt,
                               &tail) != SQLITE_OK)
            ThrowSql(db_.get(), sql);
        if (!stmt || (tail && tail[std::strspn(tail, " \t\r\n;")] != '\0')) {
            // Several statements (or none): the library runs them in turn.
            sqlite3_finalize(stmt);
            stmt = nullptr;
        }
    }
    if (stmt) {
        // When statement goes out of scope its deleter returns stmt to the cache, so the next Exec
        // of this text skips preparing.
        TSqliteStatement statement(db_.get(), stmt, statements_, sql);
        statement.Execute();
        return;
    }
    char* err = nullptr;
    if (sqlite3_exec(db_.get(), sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
        std::string message = err ? err : sqlite3_errmsg(db_.get());
        sqlite3_free(err);
        throw TSqlError(message + "\n" + sql);
    }
}

TStatementCache::~TStatementCache() {
    for (auto& entry : entries_) sqlite3_finalize(entry.second);
}

sqlite3_stmt* TStatementCache::Take(const std::string& sql) {
    // Searches newest first, so if the same text was given back twice the most recent is taken;
    // taking removes the entry so each statement has one holder.
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
        if (it->first == sql) {
            sqlite3_stmt* stmt = it->second;
            // std::next(it).base() is the forward iterator to the element that it points at.
            entries_.erase(std::next(it).base());
            return stmt;
        }
    }
    return nullptr;
}

void TStatementCache::Give(const std::string& sql, sqlite3_stmt* stmt) {
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    // At 32 entries the oldest is finalized to make room.
    if (entries_.size() >= kMaxStatements) {
        sqlite3_finalize(entries_.front().second);
        entries_.erase(entries_.begin());
    }
    entries_.emplace_back(sql, stmt);
}

void StatementReturner::operator()(sqlite3_stmt* stmt) const {
    if (auto owner = cache.lock())
        owner->Give(sql, stmt);
    else
        sqlite3_finalize(stmt);
}

TSqliteStatement TSqliteDatabase::Prepare(const std::string& sql) {
    if (sqlite3_stmt* cached = statements_->Take(sql))
        return TSqliteStatement(db_.get(), cached, statements_, sql);
    sqlite3_stmt* stmt = nullptr;
    // With no tail pointer only the first statement of sql is compiled.
    if (sqlite3_prepare_v2(db_.get(), sql.c_str(), static_cast<int>(sql.size()), &stmt, nullptr) !=
        SQLITE_OK)
        ThrowSql(db_.get(), sql);
    return TSqliteStatement(db_.get(), stmt, statements_, sql);
}

void TSqliteStatement::Fail(int code) const {
    (void)code;
    ThrowSql(db_, Sql());
}

void TSqliteStatement::Bind(int index, std::string_view text) {
    // A null pointer would bind SQL NULL, so an empty view with no data binds "" instead.
    int rc = sqlite3_bind_text(stmt_.get(), index, text.data() ? text.data() : "",
                               static_cast<int>(text.size()), SQLITE_STATIC);
    if (rc != SQLITE_OK) Fail(rc);
}

bool TSqliteStatement::Step() {
    int rc = sqlite3_step(stmt_.get());
    // Any other code, such as a busy database or a broken constraint, throws.
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    sqlite3_reset(stmt_.get());
    Fail(rc);
}

void TSqliteStatement::Execute() {
    while (Step()) {
    }
    sqlite3_reset(stmt_.get());
}

void TSqliteStatement::Reset() {
    sqlite3_reset(stmt_.get());
}

std::string TSqliteStatement::ColumnName(int index) const {
    const char* name = sqlite3_column_name(stmt_.get(), index);
    return name ? name : "";
}

std::string_view TSqliteStatement::ColumnText(int index) const {
    const unsigned char* text = sqlite3_column_text(stmt_.get(), index);
    if (!text) return {};
    return std::string_view(reinterpret_cast<const char*>(text),
                            static_cast<std::size_t>(sqlite3_column_bytes(stmt_.get(), index)));
}

TSqliteTransaction::TSqliteTransaction(TSqliteDatabase& db) : db_(db) {
    // If begin throws, no object exists and the destructor does not run.
    db_.Exec("begin");
}

TSqliteTransaction::~TSqliteTransaction() {
    if (open_) {
        try {
            // Destructors must not throw, so a failing rollback is ignored.
            db_.Exec("rollback");
        } catch (...) {
        }
    }
}

void TSqliteTransaction::Commit() {
    db_.Exec("commit");
    // If commit throws, open_ stays true and the destructor rolls back.
    open_ = false;
}

void TSqliteQuery::Open(const std::string& sql, const std::vector<std::string>& params) {
    // The old statement is released before params_ is overwritten, since its bindings point into
    // the old strings.
    Close();
    params_ = params;
    auto stmt = std::make_unique<TSqliteStatement>(db_.Prepare(sql));
    for (std::size_t i = 0; i < params_.size(); ++i)
        stmt->Bind(static_cast<int>(i + 1), params_[i]);
    eof_ = !stmt->Step();
    // Stored only after the first Step succeeds; a throw on the way leaves the query closed.
    stmt_ = std::move(stmt);
}

void TSqliteQuery::Close() {
    stmt_.reset();
    eof_ = true;
}

void TSqliteQuery::First() {
    if (!stmt_) return;
    // sqlite3_reset keeps the bindings, so the rerun uses the same params_.
    stmt_->Reset();
    eof_ = !stmt_->Step();
}

void TSqliteQuery::Next() {
    if (!stmt_ || eof_) return;
    eof_ = !stmt_->Step();
}

std::int64_t TSqliteQuery::ScalarInteger(const std::string& sql,
                                         const std::vector<std::string>& params) {
    Open(sql, params);
    std::int64_t value = 0;
    if (!eof_ && FieldCount() > 0) {
        std::string_view text = FieldText(0);
        std::int64_t parsed = 0;
        auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), parsed);
        // Example: "42" gives 42, while "4.5" or " 7" stop from_chars before the end and give 0.
        if (ec == std::errc() && ptr == text.data() + text.size()) value = parsed;
    }
    Close();
    return value;
}

}  // namespace velmora
