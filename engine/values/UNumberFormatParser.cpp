/*
 * Sorts a number text into a TNumberFormat and rewrites it as plain digits. Classify tests the
 * forms in a fixed order, so a decimal comma wins over every other reading. ConvertNumber applies
 * the rewrite for the kind, adjusts separators for the target, then drops one layer of quotes and
 * blanks. Both read DecimalSeparator, which is set when the parser is made.
 */
#include "engine/values/UNumberFormatParser.h"

#include <fmt/format.h>

#include <cstdint>

#include "engine/values/UConvertError.h"
#include "engine/values/UConvertUtil.h"
#include "engine/values/UValueText.h"
#include "text/UFileUtil.h"
#include "text/UStringUtil.h"

namespace velmora {

std::string NumberFormatName(TNumberFormat format) {
    switch (format) {
        case TNumberFormat::nfUndefined:
            return "nfUndefined";
        case TNumberFormat::nfNethedland:
            return "nfNethedland";
        case TNumberFormat::nfBoolean:
            return "nfBoolean";
        case TNumberFormat::nfHex:
            return "nfHex";
        case TNumberFormat::nfDollar:
            return "nfDollar";
        case TNumberFormat::nfNumberInt:
            return "nfNumberInt";
        case TNumberFormat::nfNumberLong:
            return "nfNumberLong";
        case TNumberFormat::nfNormal:
            return "nfNormal";
    }
    return "nfUndefined";
}

TNumberFormatParser::TNumberFormatParser() : DecimalSeparator(LocaleDecimalSeparator()) {}

namespace {

// Only upper-case A to F count as letters, and at least one is required: "1A" is hex, while "123",
// "1a" and the empty text are not. Blanks are not skipped.
bool IsHexText(std::string_view value) {
    if (value.empty()) return false;
    bool letter = false;
    for (char c : value) {
        if (c >= 'A' && c <= 'F')
            letter = true;
        else if (c < '0' || c > '9')
            return false;
    }
    return letter;
}

// "1.234,5" -> "1234.5"; a trailing minus ("5-") moves to the front first.
std::string DecimalCommaRewrite(std::string_view value) {
    std::string text(value);
    if (!text.empty() && text.back() == '-') text = "-" + TextBefore(text, "-");
    text = ReplaceAll(text, ".", "");
    return ReplaceAll(text, ",", ".");
}

std::string HexToDecimal(std::string_view value) {
    if (value.size() > 16)
        throw TConvertError(fmt::format("'${}' is not a valid integer value", value));
    std::uint64_t n = 0;
    // Each digit shifts the sum by one hex place: "1A" gives 1*16+10 = 26, and sixteen F digits
    // give -1 after the cast.
    for (char c : value) n = n * 16 + static_cast<std::uint64_t>(c <= '9' ? c - '0' : c - 'A' + 10);
    // Sixteen digits fill the 64 bits: the top bit makes the value negative.
    return std::to_string(static_cast<std::int64_t>(n));
}

std::string WrappedNumber(std::string_view value, std::string_view opening) {
    std::string inner = TextAfter(value, opening);
    if (!inner.empty() && inner.back() == ')') inner.pop_back();
    return inner;
}

}  // namespace

TNumberFormat TNumberFormatParser::Classify(std::string_view value) const {
    if (!value.empty() && value.back() == '-') return TNumberFormat::nfNethedland;
    std::string after = TextAfter(value, ",");
    // A point after the comma makes the comma a thousands separator ("1,200.50").
    if (!after.empty() && !Contains(after, ".")) {
        std::size_t length = CharCount(after);
        // With "." as the locale separator, "1,5" and "0,125" are decimal commas, but "1,200"
        // falls through to nfNormal. With "," as the separator, "1,200" is a decimal comma too.
        if (length == 3 ? (TextBefore(value, ",") == "0" || DecimalSeparator == ",")
                        : !Contains(after, ","))
            return TNumberFormat::nfNethedland;
    }
    std::string trimmed = Trim(value);
    std::string lower = LowerText(trimmed);
    static const char* const kTruthWords[] = {"true", "false", "y", "n", "yes", "no", "是", "否"};
    for (const char* word : kTruthWords)
        if (lower == word) return TNumberFormat::nfBoolean;
    // Tested on the untrimmed value, so blanks around a hex text keep it from being hex; a lone
    // "E" is hex and converts to 14.
    if (IsHexText(value)) return TNumberFormat::nfHex;
    if (StartsWith(trimmed, "$") || StartsWith(trimmed, "US$")) return TNumberFormat::nfDollar;
    if (StartsWith(trimmed, "NumberInt")) return TNumberFormat::nfNumberInt;
    if (StartsWith(trimmed, "NumberLong")) return TNumberFormat::nfNumberLong;
    return TNumberFormat::nfNormal;
}

std::string TNumberFormatParser::ConvertNumber(std::string_view value, TNumberFormat kind,
                                               std::string_view target) const {
    const bool toDB = target == "DB";
    std::string text(value);
    switch (kind) {
        case TNumberFormat::nfBoolean: {
            std::string lower = LowerText(Trim(value));
            // Every text outside the four true words becomes "0", including later values of the
            // field that are not truth words at all.
            text = lower == "true" || lower == "y" || lower == "yes" || lower == "是" ? "1" : "0";
            break;
        }
        case TNumberFormat::nfHex:
            text = HexToDecimal(value);
            break;
        case TNumberFormat::nfDollar:
            // Grouping commas are dropped like those of a plain number: left in,
            // "$1,200" would read as two values in a statement.
            text = TextAfter(value, "$");
            if (!(toDB && DecimalSeparator == ",")) text = ReplaceAll(text, ",", "");
            break;
        case TNumberFormat::nfNumberInt:
            text = WrappedNumber(value, "NumberInt(");
            break;
        case TNumberFormat::nfNumberLong:
            text = WrappedNumber(value, "NumberLong(");
            break;
        case TNumberFormat::nfNethedland:
            // A DB target with a comma locale takes the decimal comma as written, so "1,5" passes
            // unchanged; otherwise "9.876,50" becomes "9876.50".
            if (!(toDB && DecimalSeparator == ",")) text = DecimalCommaRewrite(value);
            break;
        case TNumberFormat::nfNormal:
        case TNumberFormat::nfUndefined:
            // With a comma locale, a DB value turns "1.5" into "1,5"; otherwise grouping commas
            // go, and "1,200" gives "1200".
            if (toDB && DecimalSeparator == ",")
                text = ReplaceAll(value, ".", ",");
            else
                text = ReplaceAll(value, ",", "");
            break;
    }
    // For a DB target whose separator is none of blank, comma, point or empty, every point left by
    // the steps above becomes that separator; literals keep the point.
    if (toDB && DecimalSeparator != " " && DecimalSeparator != "," && DecimalSeparator != "." &&
        !DecimalSeparator.empty())
        text = ReplaceAll(text, ".", DecimalSeparator);
    // Quotes are removed only when they are the first character, and trimming comes after, so a
    // blank before a quote keeps it; single quotes are tried before double ones.
    text = DequoteValue(text, '\'');
    text = DequoteValue(text, '"');
    return Trim(text);
}

}  // namespace velmora
