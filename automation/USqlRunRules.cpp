/*
 * Free functions with no shared state that sort SQL window text into query or script, decide
 * whether to count rows, build the count and status texts, and decide the single retry of a failed
 * open.
 */
#include "automation/USqlRunRules.h"

#include <fmt/format.h>

#include "engine/values/UConvertUtil.h"
#include "mysql/connect/UDBHelper.h"
#include "text/UStringUtil.h"

namespace velmora {

bool IsQueryText(const std::string& text) {
    std::string t = LowerText(Trim(text));
    return StartsWith(t, "select") || StartsWith(t, "pragma");
}

bool CountsRecords(const std::string& text, const TDBHelper& dialect) {
    std::string t = LowerText(Trim(text));
    // The dialect is handed the untrimmed text, and " pivot" needs a leading blank, so a pivot
    // clause after other words turns counting off.
    if (StartsWith(t, "pragma") || t.find(" pivot") != std::string::npos) return false;
    return dialect.CanCountRecords(text);
}

std::string QueryStatement(const std::string& text) {
    std::string t = TrimRight(text);
    while (!t.empty() && t.back() == ';') t = TrimRight(t.substr(0, t.size() - 1));
    return t;
}

std::string CountStatement(const std::string& query) {
    return "select count(*) from (" + QueryStatement(query) + ") velmora_count";
}

std::string SecondsText(double seconds) {
    return fmt::format("{:.3f}", seconds);
}

std::string QueryStatusText(std::optional<std::uint64_t> records, double seconds) {
    std::string status = records ? std::to_string(*records) + " record(s)  " : std::string();
    return status + SecondsText(seconds) + " second(s)";
}

std::string ProgressText(std::uint64_t affected) {
    return "Executing... " + std::to_string(affected) + " Affected";
}

// Compares integer thousands bands: 999 to 1001 goes from band 0 to band 1, so true; 1001 to 1999
// stays in band 1, so false.
bool PassesThousand(std::uint64_t before, std::uint64_t after) {
    return after / 1000 > before / 1000;
}

bool RetriesOpen(const std::string& serverMessage, bool retried) {
    return !retried && Trim(serverMessage) == "Invalid expression";
}

}  // namespace velmora
