/*
 * Routes date-format proposals through a matcher: the table matcher answers with its table's
 * parser and date-time fields, and SuggestFormat calls detection only after checking that the
 * matcher is enabled, the field is a date field and a parser exists.
 */
#include "engine/io/UDateFormatMatcher.h"

#include "engine/io/UTableStruct.h"

namespace velmora {

std::string TDateFormatMatcher::DetectColumnFormat(int column, const TSampleRows& sample) {
    TDateFormatParser* parser = GetParser();
    return parser ? parser->DetectColumnWithDefault(sample, column) : std::string();
}

TDateFormatParser* TTableDateFormatMatcher::GetParser() const {
    return table_.DateParser.get();
}

bool TTableDateFormatMatcher::IsDateField(const std::string& fieldName) const {
    return table_.IsDateTimeField(fieldName);
}

std::string SuggestFormat(TDateFormatMatcher& matcher, const std::string& fieldName, int column,
                          const TSampleRows& sample) {
    if (!matcher.IsEnabled() || !matcher.IsDateField(fieldName) || !matcher.GetParser()) return {};
    return matcher.DetectColumnFormat(column, sample);
}

std::vector<std::string> FormatChoices(const TDateFormatMatcher& matcher) {
    TDateFormatParser* parser = matcher.GetParser();
    // Returns the parser's list by value, so the caller's list stays independent of the parser.
    return parser ? parser->FormatChoices : std::vector<std::string>();
}

}  // namespace velmora
