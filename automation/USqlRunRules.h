#pragma once
// What the SQL window decides about a text it runs and the texts it shows,
// without any widget:
//   - a text whose trimmed, lower-cased form starts with "select" or
//     "pragma" opens as a query (the grid); anything else runs as a script;
//   - a query's records are counted when the dialect allows it for the text,
//     except for "pragma" and texts containing " pivot";
//   - a failed open is retried once when the server says only "Invalid
//     expression"; the rows are counted by a statement of their own once the
//     query is open, and a count that fails (for whatever reason) leaves the
//     query open without a count.

#include <cstdint>
#include <optional>
#include <string>

namespace velmora {

class TDBHelper;

bool IsQueryText(const std::string& text);
bool CountsRecords(const std::string& text, const TDBHelper& dialect);
// The statement that counts the rows of a query text (its trailing ";" and
// blanks dropped): "select count(*) from (<query>) velmora_count".
std::string CountStatement(const std::string& query);
// The query as the server prepares it: without trailing ";" and blanks.
std::string QueryStatement(const std::string& text);

// Seconds with three decimals ("0.250").
std::string SecondsText(double seconds);
// The status of an opened query: "<n> record(s)  " when counted, then
// "<seconds> second(s)".
std::string QueryStatusText(std::optional<std::uint64_t> records, double seconds);
// "Executing... <n> Affected", shown each time a script's total passes a
// multiple of 1000.
std::string ProgressText(std::uint64_t affected);
// Whether the total passed a multiple of 1000 from `before` to `after`.
bool PassesThousand(std::uint64_t before, std::uint64_t after);

// A failed open is tried again: the server's own text, trimmed, is "Invalid
// expression" and it was not retried yet.
bool RetriesOpen(const std::string& serverMessage, bool retried);

}  // namespace velmora
