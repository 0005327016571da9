/*
 * Parses a reader's object text with RapidJSON and turns a parser failure into a TJsonParseError
 * whose message names the file, line and column.
 */
#include "rdf/json/UJsonObjectReader.h"

#include <rapidjson/error/en.h>

#include <algorithm>
#include <limits>

namespace velmora {

void TJsonObjectReader::ParseObjectText(std::string_view text, std::int64_t firstLine) {
    constexpr unsigned kFlags = rapidjson::kParseIterativeFlag |
                                rapidjson::kParseNumbersAsStringsFlag |
                                rapidjson::kParseStopWhenDoneFlag;
    parsedValue_.Parse<kFlags>(text.data(), text.size());
    if (!parsedValue_.HasParseError()) return;
    std::int64_t line = 0;
    std::string message = JsonParseErrorText(fileName_, text, parsedValue_.GetErrorOffset(),
                                             parsedValue_.GetParseError(), firstLine, "", &line);
    // The failed document is reset to an empty object, so ParsedValue is still an object after the
    // throw.
    parsedValue_.SetObject();
    throw TJsonParseError(message, fileName_, line);
}

std::string JsonParseErrorText(const std::string& fileName, std::string_view text,
                               std::size_t offset, rapidjson::ParseErrorCode code,
                               std::int64_t firstLine, std::string_view context,
                               std::int64_t* line) {
    offset = std::min(offset, text.size());
    std::string_view before = text.substr(0, offset);
    std::int64_t lineNo = firstLine + std::count(before.begin(), before.end(), '\n');
    std::size_t lineStart = before.rfind('\n');
    std::size_t column = lineStart == std::string_view::npos ? offset + 1 : offset - lineStart;
    if (line) *line = lineNo;
    std::string out = "File \"" + fileName + "\"";
    if (!context.empty()) {
        out += " ";
        out += context;
    }
    out += ", line " + std::to_string(lineNo) + ", column " + std::to_string(column) + ": ";
    out += rapidjson::GetParseError_En(code);
    return out;
}

// Example: 3000000000 becomes 2147483647, and values inside the int range pass through unchanged.
int ClampToInt(std::int64_t value) {
    return static_cast<int>(std::clamp<std::int64_t>(value, std::numeric_limits<int>::min(),
                                                     std::numeric_limits<int>::max()));
}

}  // namespace velmora
