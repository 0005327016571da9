#pragma once
// Recognition and rewriting of number texts: decimal commas, truth words,
// hexadecimal, dollar amounts and the NumberInt(...) / NumberLong(...) wrappers
// of document-store exports. The statement builder classifies the first value
// of a field and converts every later value of that field with the same kind.

#include <string>
#include <string_view>

namespace velmora {

enum class TNumberFormat {
    nfUndefined,   // not classified yet
    nfNethedland,  // decimal comma ("1,5", "9.876,50", "5-")
    nfBoolean,     // true/false, y/n, yes/no, 是/否
    nfHex,         // upper-case hexadecimal digits with at least one letter
    nfDollar,      // "$12.50", "US$12.50"
    nfNumberInt,   // NumberInt(7)
    nfNumberLong,  // NumberLong(42)
    nfNormal,      // anything else
};

// The member's name as written to the log ("nfNormal").
std::string NumberFormatName(TNumberFormat format);

class TNumberFormatParser {
public:
    // The user's locale decimal separator.
    TNumberFormatParser();
    explicit TNumberFormatParser(std::string decimalSeparator)
        : DecimalSeparator(std::move(decimalSeparator)) {}

    // The kind of a value; never nfUndefined. A decimal comma is a value ending
    // with "-", or one whose text after the first "," has no "." and either has
    // 3 characters (then only after "0" or with "," as the locale's separator)
    // or another length and no further ",".
    TNumberFormat Classify(std::string_view value) const;

    // The value rewritten for its kind. Target "DB" gives the text of a bound
    // parameter (the locale's decimal separator), any other target the text of
    // an SQL literal ("." as separator, no grouping). Enclosing quotes are
    // removed and the result trimmed. Throws TConvertError for a hexadecimal
    // text longer than 16 digits.
    std::string ConvertNumber(std::string_view value, TNumberFormat kind,
                              std::string_view target) const;

    std::string DecimalSeparator;  // of the user's locale, read at creation
};

}  // namespace velmora
