/*
 * Runs SQL text on one connection and returns everything about the run in a TSqlRunOutcome.
 * Execute decides between a query and a script, connects if needed, and records any error in the
 * outcome rather than throwing. A query opens a cursor, retried once, and may count its records. A
 * script runs statement by statement, adding up the affected rows and reporting progress.
 */
#include "automation/USqlRun.h"

#include <chrono>

#include "automation/USqlRunRules.h"
#include "log/ULog.h"
#include "mysql/connect/UMysqlConnection.h"
#include "mysql/read/UMysqlCursor.h"
#include "mysql/read/USqlExecutor.h"

namespace velmora {

// The members are defaulted here, where TMysqlCursor's definition is included, as the unique_ptr
// cursor needs for its destruction.
TSqlRunOutcome::TSqlRunOutcome() = default;
TSqlRunOutcome::TSqlRunOutcome(TSqlRunOutcome&&) noexcept = default;
TSqlRunOutcome& TSqlRunOutcome::operator=(TSqlRunOutcome&&) noexcept = default;
TSqlRunOutcome::~TSqlRunOutcome() = default;

TSqlRunOutcome TSqlRun::Execute(const std::string& text,
                                const std::function<void(const std::string&)>& progress,
                                const std::atomic<bool>& stop) {
    TSqlRunOutcome outcome;
    outcome.query = IsQueryText(text);
    auto start = std::chrono::steady_clock::now();
    try {
        // The connection is made on first use, or again after a lost one was dropped.
        if (!connection_.Connected()) connection_.Connect();
        if (outcome.query)
            OpenQuery(text, outcome);
        else
            RunScript(text, progress, stop, outcome);
    } catch (const TMysqlError& e) {
        // Other server errors keep the connection open for the next run.
        outcome.error = e.what();
        // A lost connection is opened again by the next run.
        if (IsConnectionLost(e.Code)) connection_.Disconnect();
    } catch (const std::exception& e) {
        // Nothing above the run's thread would report it: the run ends with it.
        outcome.error = e.what();
    }
    // The time is taken on both success and failure and includes connecting.
    outcome.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return outcome;
}

void TSqlRun::OpenQuery(const std::string& text, TSqlRunOutcome& outcome) {
    // The loop ends either by break or by rethrow. RetriesOpen decides, given whether a retry has
    // already been made, and errorBox records whether the failure came after a retry.
    for (bool retried = false;;) {
        try {
            outcome.cursor = std::make_unique<TMysqlCursor>(connection_, QueryStatement(text));
            break;
        } catch (const TMysqlError& e) {
            if (!RetriesOpen(e.ServerMessage, retried)) {
                outcome.errorBox = retried;
                throw;
            }
            retried = true;
        }
    }
    // The count is only a detail: a cursor that opened is kept even when counting fails.
    if (!CountsRecords(text, dialect_)) return;
    try {
        // A missing value counts as 0; a non-numeric one throws from stoull and is only logged,
        // leaving records at its default.
        outcome.records = std::stoull(connection_.QueryValue(CountStatement(text)).value_or("0"));
    } catch (const std::exception& e) {
        TLog::Global().Debug(std::string("count not available: ") + e.what());
    }
}

void TSqlRun::RunScript(const std::string& text,
                        const std::function<void(const std::string&)>& progress,
                        const std::atomic<bool>& stop, TSqlRunOutcome& outcome) {
    for (const std::string& statement : SplitSqlScript(text)) {
        // Stop is checked between statements only, so a running statement finishes first, and its
        // affected rows count.
        if (stop) break;
        std::uint64_t before = outcome.affected;
        outcome.affected += connection_.Execute(statement);
        // `before` is kept so PassesThousand can see whether this statement crossed a thousand
        // mark, which limits progress calls on long scripts.
        if (progress && PassesThousand(before, outcome.affected))
            progress(ProgressText(outcome.affected));
    }
}

}  // namespace velmora
