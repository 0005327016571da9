// Date format detection, column detection, serial numbers and the locale words
// of the general parser.
#include <gtest/gtest.h>

#include "engine/values/UConvertError.h"
#include "engine/values/UDateFormatDetector.h"
#include "engine/values/UDateFormatParser.h"
#include "engine/values/UDateLocaleTranslator.h"

namespace velmora {
namespace {

// Detect tries the table in order and names the first format whose expression matches; the value
// is trimmed, taken out of its quotes and upper-cased first.
TEST(DateFormatDetector, FirstMatchingFormatOfTheTableWins) {
    struct Case {
        const char* value;
        const char* format;
    } cases[] = {
        {"05/06/2020", "mm/dd/yyyy"},  // month first wins while the day allows it
        {"25/06/2020", "dd/mm/yyyy"},
        {"2020-06-25", "yyyy-mm-dd"},
        {"20200625", "yyyymmdd"},
        {"21000625", "Cannot Detect"},  // eight digits outside 19xx/20xx: no form fits
        {"202006", "yyyymm"},
        {"200625", "yymmdd"},
        {"43831", "Excel Date"},
        {"0.25", "Excel Time"},
        {"44000.5", "Excel DateTime"},
        {"abc", "Cannot Detect"},
        {"", "Cannot Detect"},
        {"'2020-06-25'", "yyyy-mm-dd"},
        {"\"2020-06-25\"", "yyyy-mm-dd"},
        {"\"2020-06-25\" trailing", "yyyy-mm-dd"},  // after the closing quote: dropped
        {" 2020-06-25 ", "yyyy-mm-dd"},
        {"\t2020-06-25\r\n", "yyyy-mm-dd"},
        {"2020-06-25t10:00:00", "yyyy-mm-ddThh24:mi:ss"},  // upper-cased before matching
        {"2020-06-25 10:00:00", "yyyy-mm-dd hh24:mi:ss"},
        {"2020-06-25 10:00", "yyyy-mm-dd hh24:mi"},
        {"2020-06-25 10:00:00.1", "yyyy-mm-dd hh24:mi:ss.f"},
        {"2020-06-25 10:00:00.123", "yyyy-mm-dd hh24:mi:ss.fff"},
        {"2020-06-25 10:00:00.123456", "yyyy-mm-dd hh24:mi:ss.ffffff"},
        {"2020-06-25 10:00:00.1234567", "yyyy-mm-dd hh24:mi:ss.fffffff"},
        {"2020-06-25 10:00:00.123456789", "yyyy-mm-dd hh24:mi:ss.fffffffff"},
        {"2020-06-25 10:00:00.1234567 +01:00", "yyyy-mm-dd hh24:mi:ss.fffffff TZR"},
        {"2020-06-25T10:00:00.123Z", "yyyy-mm-ddThh24:mi:ss.fffZ"},
        {"2020-06-25T10:00:00+0100", "yyyy-mm-ddThh24:mi:ssTZR"},
        {"2020-06-25 10:00:00 UTC", "yyyy-mm-dd hh24:mi:ss UTC"},
        {"10/Oct/2000:13:55:36 -0700", "dd/mon/yyyy:hh24:mi:ss TZR"},
        {"Jan 15 2020 10:30AM", "mon dd yyyy hh:miAM"},
        {"15 Jan 2020", "dd mon yyyy"},
        {"Jan 15, 2020", "mon dd, yyyy"},
        {"15-JAN-20", "dd-mon-yy"},
        {"Tue, 05 Mar 2019", "dy, dd mon yyyy"},
        {"Tue, 05 Mar 2019 10:20:30 +0100", "dy, dd mon yyyy hh24:mi:ss TZR"},
        {"Tue Mar 05 2019 10:20:30 GMT+0100", "dy mon dd yyyy hh24:mi:ss GMTTZR"},
        {"Tue Mar 05 10:20:30 +0100 2019", "dy mon dd hh24:mi:ss TZR yyyy"},
        {"ISODate(\"2020-06-25T10:00:00.000Z\")", "ISODate"},
        {"2020/01/31 PM 02:05:00", "yyyy/mm/dd AM hh:mi:ss"},
        {"10:20:30", "hh24:mi:ss"},
        {"10:20:30 PM", "hh24:mi:ss AM"},
        {"31.12.2020.", "dd.mm.yyyy."},
        {"2020_06_25 10_20_30", "yyyy_mm_dd hh24_mi_ss"},
        {"2020:06:25", "yyyy:mm:dd"},
        {"20200625102030", "yyyymmddhh24miss"},
        {"2020-06-25-10.20.30.123456", "yyyy-mm-dd-hh24.mi.ss.ffffff"},
    };
    // One detector serves every case.
    TDateFormatDetector detector;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(detector.Detect(c.value), c.format);
    }
}

TEST(DateFormatDetector, TableHoldsTheCanonicalFormatsThenTheSerialForms) {
    const auto& table = DateFormatTable();
    // 85 canonical formats, then three serial-number forms: 88 in all.
    ASSERT_EQ(table.size(), 88u);
    ASSERT_EQ(CanonicalDateFormats().size(), 85u);
    EXPECT_EQ(table.front().Name, "dd/mon/yyyy:hh24:mi:ss TZR");
    EXPECT_EQ(table[84].Name, "yyyy-mm-dd hh24:mi:ss UTC");
    EXPECT_EQ(table[85].Expression, R"(^0\.(\d*)$)");
    EXPECT_EQ(table[87].Name, "Excel DateTime");
    EXPECT_EQ(DateTokenNames().Count(), 14);
}

// Each token becomes a regex group and separators stay literal (a space becomes \s+, a dot is
// escaped); compact forms need two-digit fields, and yyyymmdd splits its year into (19|20) and two
// digits.
TEST(DateFormatDetector, ExpressionsAreBuiltTokenByToken) {
    struct Case {
        const char* format;
        const char* expression;
    } cases[] = {
        {"dd/mon/yyyy:hh24:mi:ss TZR",
         R"(^([1|2][0-9]|3[0-1]|0?[0-9])/([^\d\s\-\\]*)/(\d{4}):(2[0-4]|1[0-9]|0?[0-9]):)"
         R"(([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])\s+[+|-]?(2[0-4]|1[0-9]|0?[0-9]):?([0-5]?[0-9])?$)"},
        {"yyyy-mm-dd hh24:mi:ss.f",
         R"(^(\d{4})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])\s+(2[0-4]|1[0-9]|0?[0-9]):)"
         R"(([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])\.(\d)$)"},
        {"yyyy-mm", R"(^(\d{4})-(1[0-2]|0[0-9])$)"},
        {"yymmdd", R"(^(\d{2})(1[0-2]|0[0-9])([1|2][0-9]|3[0-1]|0[0-9])$)"},
        {"yyyymmdd", R"(^(19|20)(\d{2})(1[0-2]|0[0-9])([1|2][0-9]|3[0-1]|0[0-9])$)"},
        {"ISODate", "^ISODATE"},
        {"dy, dd mon yyyy", R"(^\w{3},\s+([1|2][0-9]|3[0-1]|0?[0-9])\s+([^\d\s\-\\]*)\s+(\d{4})$)"},
        {"yyyy-mm-ddThh24:mi:ss.ffffffZ",
         R"(^(\d{4})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])T(2[0-4]|1[0-9]|0?[0-9]):)"
         R"(([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])\.(\d{6})Z$)"},
        {"dy mon dd yyyy hh24:mi:ss GMTTZR",
         R"(^\w{3}\s+([^\d\s\-\\]*)\s+([1|2][0-9]|3[0-1]|0?[0-9])\s+(\d{4})\s+)"
         R"((2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])\s+(GMT))"
         R"([+|-]?(2[0-4]|1[0-9]|0?[0-9]):?([0-5]?[0-9])?$)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(DateFormatExpression(c.format), c.expression);
    }
}

class DateFormatParserTest : public ::testing::Test {
protected:
    // A fixed decimal point makes serial numbers parse the same whatever the machine's locale.
    DateFormatParserTest() { parser.DecimalSeparator = "."; }
    TDateFormatParser parser;
};

TEST_F(DateFormatParserTest, ColumnByLastValueTakesTheLastNonEmptyText) {
    TSampleRows sample = {{"x", "2020-01-31"}, {"y", "abc"}, {"z", "31/12/2020"}, {"w", ""}};
    // The last non-empty text of column 1 is the day-first one, so it decides. Column 0 ends in
    // "w", which is no date; column 2 exists in no row and gives the upper-case form, as does an
    // empty sample.
    EXPECT_EQ(parser.DetectColumnByLastValue(sample, 1), "dd/mm/yyyy");
    EXPECT_EQ(parser.DetectColumnByLastValue(sample, 0), "Cannot Detect");
    EXPECT_EQ(parser.DetectColumnByLastValue(sample, 2), "CANNOT DETECT");
    EXPECT_EQ(parser.DetectColumnByLastValue({}, 0), "CANNOT DETECT");
    // The last text decides even when it is not a date.
    TSampleRows lastNotDate = {{"2020-01-31"}, {"n/a"}};
    EXPECT_EQ(parser.DetectColumnByLastValue(lastNotDate, 0), "Cannot Detect");
}

TEST_F(DateFormatParserTest, ColumnWithDefaultSkipsNAAndFallsBackToTheDefault) {
    TSampleRows sample = {{"2020-01-31", "abc", "N/A"}, {"n/a", "", ""}};
    // N/A in any case and empty cells are skipped; a column with no detectable value, or none at
    // all, gets the default format.
    EXPECT_EQ(parser.DetectColumnWithDefault(sample, 0), "yyyy-mm-dd");
    EXPECT_EQ(parser.DetectColumnWithDefault(sample, 1), "yyyy-mm-dd hh24:mi:ss");
    EXPECT_EQ(parser.DetectColumnWithDefault(sample, 2), "yyyy-mm-dd hh24:mi:ss");
    EXPECT_EQ(parser.DetectColumnWithDefault(sample, 3), "yyyy-mm-dd hh24:mi:ss");
    EXPECT_EQ(parser.DetectColumnWithDefault({}, 0), "yyyy-mm-dd hh24:mi:ss");
    // DetectAndTranslate applies the same fallback to a single value.
    EXPECT_EQ(parser.DetectAndTranslate("nonsense"), "yyyy-mm-dd hh24:mi:ss");
    EXPECT_EQ(parser.DetectAndTranslate("2020-01-31"), "yyyy-mm-dd");
}

TEST_F(DateFormatParserTest, SerialNumbersBecomeDatesAndTimes) {
    struct Case {
        const char* value;
        const char* format;
        const char* result;
    } cases[] = {
        {"44000.5", "Excel DateTime", "2020-06-18 12:00:00"},
        {"0.5", "Excel Time", "12:00:00"},
        {"0.75", "Excel DateTime", "18:00:00"},  // below 1: the time of day alone
        {"43831", "Excel Date", "2020-01-01"},
        {"1", "Excel Date", "1899-12-31"},
        {"60", "Excel Date", "1900-02-28"},
        {"2958465", "Excel Date", "9999-12-31"},
        {"44000.999999999", "Excel DateTime", "2020-06-19 00:00:00"},  // rounds into the next day
        {"", "Excel Date", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(parser.NormalizeDateValue(c.value, c.format), c.result);
    }
}

TEST_F(DateFormatParserTest, SerialNumberOutsideTheDateRangeIsAnError) {
    try {
        // Above the largest serial number accepted in the previous test.
        parser.NormalizeDateValue("3000000", "Excel Date");
        FAIL() << "no error";
    } catch (const TConvertError& e) {
        EXPECT_STREQ(e.what(), "Date serial number out of range: 3000000");
    }
}

TEST_F(DateFormatParserTest, SerialNumberWithPointIsReadInADecimalCommaLocale) {
    parser.DecimalSeparator = ",";
    EXPECT_EQ(parser.NormalizeDateValue("44000.5", "Excel DateTime"), "2020-06-18 12:00:00");
    // With a comma as the separator, a point is still read as the decimal sign.
    EXPECT_EQ(parser.NormalizeDateValue("0,5", "Excel Time"), "12:00:00");
}

TEST_F(DateFormatParserTest, GeneralParserKeepsCanonicalFormatsAndOffersThemAll) {
    // "Auto Detect" followed by the 85 canonical formats; the serial forms are not offered.
    ASSERT_EQ(parser.FormatChoices.size(), 86u);
    EXPECT_EQ(parser.FormatChoices[0], "Auto Detect");
    EXPECT_EQ(parser.FormatChoices[1], "dd/mon/yyyy:hh24:mi:ss TZR");
    EXPECT_EQ(parser.DefaultFormat(), "yyyy-mm-dd hh24:mi:ss");
    EXPECT_TRUE(parser.SpecialFormats.Empty());
    // "detect per record" takes each value's own format.
    EXPECT_EQ(parser.NormalizeDateValue("43831", "detect per record"), "2020-01-01");
    EXPECT_EQ(parser.CanonicalFormat, "Excel Date");
    EXPECT_EQ(parser.NormalizeDateValue("2020-01-31", "Detect Per Record"), "2020-01-31");
    EXPECT_EQ(parser.CanonicalFormat, "yyyy-mm-dd");
}

TEST(DateLocaleTranslator, LocalWordsBecomeEnglishOnes) {
    // Built from explicit words: two for AM and PM, twelve months.
    TDateLocaleTranslator t({"vorm.", "nachm."}, {"Jan", "Feb", "Mär", "Apr", "Mai", "Jun", "Jul",
                                                  "Aug", "Sep", "Okt", "Nov", "Dez"});
    EXPECT_TRUE(t.HasLocalMonth("05 Mär 2019"));
    EXPECT_FALSE(t.HasLocalMonth("05 mär 2019"));  // case-sensitive
    // The month becomes lower-case English, and only its first occurrence is replaced.
    EXPECT_EQ(t.TranslateMonths("05 Mär 2019"), "05 mar 2019");
    EXPECT_EQ(t.TranslateMonths("Okt Okt"), "oct Okt");  // first occurrence only
    EXPECT_EQ(t.MonthNumber("05 Okt 2019"), "05 10 2019");
    // An English abbreviation in any case becomes its number as well.
    EXPECT_EQ(t.MonthNumber("DEC 1"), "12 1");
    EXPECT_TRUE(t.HasLocalAmPm("10:00 nachm."));
    EXPECT_EQ(t.TranslateAmPm("10:00 nachm."), "10:00 PM");
    EXPECT_FALSE(t.HasLocalAmPm("10:00 PM"));
}

TEST(DateLocaleTranslator, EmptyLocalWordsNeverMatch) {
    // Empty words must never match, or every text would seem to contain them.
    TDateLocaleTranslator t({"", ""}, {"", "", "", "", "", "", "", "", "", "", "", ""});
    EXPECT_FALSE(t.HasLocalAmPm("anything"));
    EXPECT_FALSE(t.HasLocalMonth("anything"));
    EXPECT_EQ(t.TranslateAmPm("10 AM"), "10 AM");
}

TEST(DateLocaleTranslator, WordsComeFromTheNamedLocale) {
    // The words are read from the named locale; an unknown locale name throws std::runtime_error.
    TDateLocaleTranslator c("C");
    EXPECT_EQ(c.LocalAmPm[0], "AM");
    EXPECT_EQ(c.LocalAmPm[1], "PM");
    EXPECT_EQ(c.LocalMonths[0], "Jan");
    EXPECT_EQ(c.LocalMonths[11], "Dec");
    EXPECT_THROW(TDateLocaleTranslator("xx_NOWHERE.UTF-8"), std::runtime_error);
}

TEST(DateLocaleTranslator, GermanMonthNamesWhenThatLocaleIsInstalled) {
    // The words come from the system's locale data, so the test skips where that locale is
    // missing.
    if (!TDateLocaleTranslator::IsLocaleAvailable("de_DE.UTF-8"))
        GTEST_SKIP() << "locale de_DE.UTF-8 is not installed";
    TDateLocaleTranslator de("de_DE.UTF-8");
    EXPECT_EQ(de.LocalMonths[9], "Okt");
}

}  // namespace
}  // namespace velmora
