#pragma once
// One run of the SQL window's text on its own connection, without any widget:
// it connects when needed, opens a query (tried again once when the rules of
// USqlRunRules.h say so) and counts its rows, or runs a script statement by
// statement, telling its progress. The window runs it on a thread of its own
// and shows the outcome; a test runs it as it is.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace velmora {

class TDBHelper;
class TMysqlConnection;
class TMysqlCursor;

// What became of a run.
struct TSqlRunOutcome {
    TSqlRunOutcome();
    TSqlRunOutcome(TSqlRunOutcome&&) noexcept;
    TSqlRunOutcome& operator=(TSqlRunOutcome&&) noexcept;
    ~TSqlRunOutcome();

    bool query = false;                    // the text opened as a query
    std::unique_ptr<TMysqlCursor> cursor;  // the opened query
    std::optional<std::uint64_t> records;  // its count, when counted
    std::string error;                     // what failed, for the message area
    bool errorBox = false;                 // the error goes to an error box instead
    std::uint64_t affected = 0;            // a script's total
    double seconds = 0;
};

class TSqlRun {
public:
    // Both must outlive the run.
    TSqlRun(TMysqlConnection& connection, const TDBHelper& dialect)
        : connection_(connection), dialect_(dialect) {}

    // Runs `text`. `progress` hears "Executing... <n> Affected" each time a
    // script's total passes a multiple of 1000 (on the calling thread); a
    // script stops before its next statement once `stop` is set. Errors end up
    // in the outcome; a connection found lost is closed, so that the next run
    // opens it again.
    TSqlRunOutcome Execute(const std::string& text,
                           const std::function<void(const std::string&)>& progress,
                           const std::atomic<bool>& stop);

private:
    void OpenQuery(const std::string& text, TSqlRunOutcome& outcome);
    void RunScript(const std::string& text, const std::function<void(const std::string&)>& progress,
                   const std::atomic<bool>& stop, TSqlRunOutcome& outcome);

    TMysqlConnection& connection_;
    const TDBHelper& dialect_;
};

}  // namespace velmora
