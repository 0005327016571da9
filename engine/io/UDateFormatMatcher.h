#pragma once
// What the field-mapping page asks when it proposes a date format for a field:
// whether to propose at all, which parser to ask and which formats to offer.
// The base matcher proposes nothing; the table matcher proposes for the
// date/time fields of the destination table, with that table's parser.

#include <string>
#include <vector>

#include "engine/values/UDateFormatParser.h"

namespace velmora {

class TDBTableStruct;

class TDateFormatMatcher {
public:
    explicit TDateFormatMatcher(TDateFormatParser* parser = nullptr) : parser_(parser) {}
    virtual ~TDateFormatMatcher() = default;

    // The parser to ask (base: the one given at construction, not owned).
    virtual TDateFormatParser* GetParser() const { return parser_; }
    // The parser's column detection with default.
    virtual std::string DetectColumnFormat(int column, const TSampleRows& sample);
    // Whether the matcher proposes formats at all (base: no).
    virtual bool IsEnabled() const { return false; }
    // Whether the field takes a date format (base: no).
    virtual bool IsDateField(const std::string& fieldName) const { return false; }

private:
    TDateFormatParser* parser_;  // not owned; may be null
};

class TTableDateFormatMatcher : public TDateFormatMatcher {
public:
    // The destination structure is not owned and must outlive the matcher.
    explicit TTableDateFormatMatcher(TDBTableStruct& table) : table_(table) {}

    TDateFormatParser* GetParser() const override;
    bool IsEnabled() const override { return true; }
    bool IsDateField(const std::string& fieldName) const override;

private:
    TDBTableStruct& table_;
};

// The format to propose for a field: empty unless the matcher is enabled, the
// field is a date field and there is a parser; else its column detection.
std::string SuggestFormat(TDateFormatMatcher& matcher, const std::string& fieldName, int column,
                          const TSampleRows& sample);

// The parser's format choices; an empty list when there is no parser.
std::vector<std::string> FormatChoices(const TDateFormatMatcher& matcher);

}  // namespace velmora
