#pragma once
// JSON texts of plain strings: what a JSON column or a JSON array cell holds.

#include <string>
#include <string_view>
#include <vector>

namespace velmora {

// Appends text as a JSON string, quotes included (UTF-8 kept as it is;
// control characters escaped).
void AppendJsonString(std::string& out, std::string_view text);
// ["a","b"]: the values as a JSON array of strings.
std::string JsonArrayOf(const std::vector<std::string>& values);

}  // namespace velmora
