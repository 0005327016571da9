// Number kinds and their rewriting for bound parameters and SQL text.
#include <gtest/gtest.h>

#include "engine/values/UConvertError.h"
#include "engine/values/UNumberFormatParser.h"
#include "engine/values/UValueText.h"

namespace velmora {
namespace {

// Each case builds its own parser with the given locale separator, so the same text can classify
// differently. "2,500" is nfNormal under "." but nfNethedland under ",". A point after a comma
// makes the comma a grouping mark under either separator, and a trailing minus as in "5-" gives
// nfNethedland. Blanks around a boolean word, and a blank before "US$", still classify. Empty text
// falls back to nfNormal.
TEST(NumberFormatParser, ClassifyDependsOnTheCommaAndTheLocaleSeparator) {
    struct Case {
        const char* value;
        const char* separator;
        TNumberFormat kind;
    } cases[] = {
        {"1,5", ".", TNumberFormat::nfNethedland},
        {"2,500", ".", TNumberFormat::nfNormal},  // three digits after the comma: grouping
        {"2,500", ",", TNumberFormat::nfNethedland},
        {"0,250", ".", TNumberFormat::nfNethedland},  // "0," can only be a decimal comma
        {"2,500,000", ".", TNumberFormat::nfNormal},
        {"9.876,50", ".", TNumberFormat::nfNethedland},
        {"1,200.50", ".", TNumberFormat::nfNormal},  // the point decides: grouping comma
        {"1,200.50", ",", TNumberFormat::nfNormal},
        {"5-", ".", TNumberFormat::nfNethedland},
        {"-5", ".", TNumberFormat::nfNormal},
        {"FF", ".", TNumberFormat::nfHex},
        {"ff", ".", TNumberFormat::nfNormal},  // upper-case digits only
        {"123", ".", TNumberFormat::nfNormal},
        {"12", ".", TNumberFormat::nfNormal},
        {"yes", ".", TNumberFormat::nfBoolean},
        {" TRUE ", ".", TNumberFormat::nfBoolean},
        {"否", ".", TNumberFormat::nfBoolean},
        {"$12.50", ".", TNumberFormat::nfDollar},
        {" US$12", ".", TNumberFormat::nfDollar},
        {"NumberInt(7)", ".", TNumberFormat::nfNumberInt},
        {"NumberLong(42)", ".", TNumberFormat::nfNumberLong},
        {"", ".", TNumberFormat::nfNormal},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.value) + " sep " + c.separator);
        TNumberFormatParser parser(c.separator);
        // Comparing the NumberFormatName texts rather than the enum values makes a failure print
        // readable kind names.
        EXPECT_EQ(NumberFormatName(parser.Classify(c.value)), NumberFormatName(c.kind));
    }
}

// The target decides the output. "SQL" gives plain text with a point decimal, so "9.876,50"
// becomes "9876.50" and "5-" becomes "-5". "DB" writes the parser's own separator, so "1.5" under
// "," becomes "1,5", and an nfNethedland "1,5" under "," is kept as it is. Hex is read into 64
// bits, so "FF" gives 255. Quotes and blanks around a value are stripped, so "'12'" and " 12 "
// both give "12".
TEST(NumberFormatParser, ConvertNumberForSqlTextAndForParameters) {
    using K = TNumberFormat;
    struct Case {
        const char* value;
        K kind;
        const char* target;
        const char* separator;
        const char* result;
    } cases[] = {
        {"9.876,50", K::nfNethedland, "SQL", ".", "9876.50"},
        {"5-", K::nfNethedland, "SQL", ".", "-5"},
        {"1,5", K::nfNethedland, "DB", ",", "1,5"},  // the locale reads it as it is
        {"1,5", K::nfNethedland, "DB", ".", "1.5"},
        {"2,500,000", K::nfNormal, "SQL", ",", "2500000"},
        {"1.5", K::nfNormal, "DB", ",", "1,5"},
        {"1,234.5", K::nfNormal, "DB", ".", "1234.5"},
        {"1.5", K::nfNormal, "DB", "\xC2\xB7",
         "1\xC2\xB7"
         "5"},  // any other separator
        {"NumberInt(7)", K::nfNumberInt, "SQL", ".", "7"},
        {"NumberLong(42)", K::nfNumberLong, "SQL", ".", "42"},
        {"FF", K::nfHex, "SQL", ".", "255"},
        {"FFFFFFFFFFFFFFFF", K::nfHex, "SQL", ".", "-1"},  // sixteen digits wrap to 64 bits
        {"yes", K::nfBoolean, "SQL", ".", "1"},
        {"是", K::nfBoolean, "SQL", ".", "1"},
        {"N", K::nfBoolean, "SQL", ".", "0"},
        {"$12.50", K::nfDollar, "SQL", ".", "12.50"},
        {"US$1,200.50", K::nfDollar, "SQL", ".", "1200.50"},
        {"'12'", K::nfNormal, "SQL", ".", "12"},
        {"\"12\" ", K::nfNormal, "SQL", ".", "12"},
        {" 12 ", K::nfNormal, "SQL", ".", "12"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.value) + " " + NumberFormatName(c.kind) + " " + c.target);
        TNumberFormatParser parser(c.separator);
        EXPECT_EQ(parser.ConvertNumber(c.value, c.kind, c.target), c.result);
    }
}

// Sixteen F digits still wrap to -1, but a seventeenth digit no longer fits in 64 bits.
// ConvertNumber then throws TConvertError, and the message shows the text with a "$" in front.
TEST(NumberFormatParser, HexWithMoreThanSixteenDigitsIsAnIntegerError) {
    TNumberFormatParser parser(".");
    try {
        parser.ConvertNumber("1FFFFFFFFFFFFFFFF", TNumberFormat::nfHex, "SQL");
        FAIL() << "no error";
    } catch (const TConvertError& e) {
        EXPECT_STREQ(e.what(), "'$1FFFFFFFFFFFFFFFF' is not a valid integer value");
    }
}

// IsNullWord compares with case, so "null" and "(null)" count and "NULL" does not.
TEST(ValueText, NullWords) {
    EXPECT_TRUE(IsNullWord("null"));
    EXPECT_TRUE(IsNullWord("(null)"));
    EXPECT_FALSE(IsNullWord("NULL"));
}

// IsInt32Text accepts exactly the signed 32-bit range, so 2147483648 needs IsInt64Text; a doubled
// sign or a leading blank fails. IsDecimalText accepts only the separator it is given. It allows a
// missing integer part and an exponent, but rejects a lone separator, an "e" with no digits, "nan"
// and grouping commas.
TEST(ValueText, NumberTextsOfTheSampleTests) {
    EXPECT_TRUE(IsInt32Text("2147483647"));
    EXPECT_TRUE(IsInt32Text("-2147483648"));
    EXPECT_FALSE(IsInt32Text("2147483648"));
    EXPECT_TRUE(IsInt64Text("2147483648"));
    EXPECT_FALSE(IsInt32Text("+-1"));
    EXPECT_FALSE(IsInt32Text(" 1"));
    EXPECT_TRUE(IsDecimalText("7.5", "."));
    EXPECT_FALSE(IsDecimalText("7.5", ","));
    EXPECT_TRUE(IsDecimalText("7,5", ","));
    EXPECT_TRUE(IsDecimalText("-1.5e-3", "."));
    EXPECT_TRUE(IsDecimalText(".5", "."));
    EXPECT_FALSE(IsDecimalText(".", "."));
    EXPECT_FALSE(IsDecimalText("1e", "."));
    EXPECT_FALSE(IsDecimalText("nan", "."));
    EXPECT_FALSE(IsDecimalText("1,000", "."));
}

}  // namespace
}  // namespace velmora
