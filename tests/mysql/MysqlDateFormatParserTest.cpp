// Translation of formats into MySQL codes and the rewriting of values that
// str_to_date cannot read as they are.
#include <gtest/gtest.h>

#include <set>

#include "mysql/write/UMysqlDateFormatParser.h"

namespace velmora {
namespace {

// Fixed English AM/PM words and three-letter month names, so the results do not depend on the
// machine's locale.
std::unique_ptr<TDateLocaleTranslator> EnglishWords() {
    return std::make_unique<TDateLocaleTranslator>(
        std::array<std::string, 2>{"AM", "PM"},
        std::array<std::string, 12>{"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep",
                                    "Oct", "Nov", "Dec"});
}

// Each test gets a fresh parser with '.' as the decimal separator and the English words.
class MysqlDateFormatParserTest : public ::testing::Test {
protected:
    MysqlDateFormatParserTest() {
        parser.DecimalSeparator = ".";
        parser.LocaleTranslator = EnglishWords();
    }
    TMysqlDateFormatParser parser;
};

// TranslateFormat maps each token to a MySQL code as it stands, while TranslateFormatForSql gives
// what str_to_date can take for a DateTime field. For example, "yyyy/mm/dd AM hh:mi:ss" keeps %p
// in place in the first, but moves it to the end in the second. The SQL form also drops TZR and a
// leading "dy" weekday, yet keeps the "GMT" of "GMTTZR". Named formats such as ISODate and Excel
// pass through TranslateFormat unchanged and only gain codes in the SQL form.
TEST_F(MysqlDateFormatParserTest, TranslateFormatIntoMysqlCodes) {
    struct Case {
        const char* format;
        const char* translated;
        const char* forSql;
    } cases[] = {
        {"dd/mon/yyyy:hh24:mi:ss TZR", "%d/%M/%Y:%H:%i:%s TZR", "%d/%M/%Y:%H:%i:%s"},
        {"yyyy-mm-ddThh24:mi:ss.fffZ", "%Y-%m-%dT%H:%i:%s.%fZ", "%Y-%m-%dT%H:%i:%s.%fZ"},
        {"yyyy-mm-dd hh24:mi:ss.ffffff", "%Y-%m-%d %H:%i:%s.%f", "%Y-%m-%d %H:%i:%s.%f"},
        {"%Y-%m-%d %H:%i:%s.%f", "%Y-%m-%d %H:%i:%s.%f", "%Y-%m-%d %H:%i:%s.%f"},
        {"mon dd yyyy hh:miAM", "%M %d %Y %h:%i%p", "%M %d %Y %h:%i%p"},
        {"yy/mm/dd", "%y/%m/%d", "%y/%m/%d"},
        {"yyyy/mm/dd AM hh:mi:ss", "%Y/%m/%d %p %h:%i:%s", "%Y/%m/%d %h:%i:%s %p"},
        {"dy, dd mon yyyy hh24:mi:ss TZR", "%w, %d %M %Y %H:%i:%s TZR", "%d %M %Y %H:%i:%s"},
        {"dy mon dd yyyy hh24:mi:ss GMTTZR", "%w %M %d %Y %H:%i:%s GMTTZR",
         "%M %d %Y %H:%i:%s GMT"},
        {"yyyy-mm-dd hh24:mi:ss.ffffffTZR", "%Y-%m-%d %H:%i:%s.%fTZR", "%Y-%m-%d %H:%i:%s.%f"},
        {"ISODate", "ISODate", "%Y-%m-%dT%H:%i:%s.%f"},
        {"Excel DateTime", "Excel DateTime", "%Y-%m-%d %H:%i:%s"},
        {"Excel Date", "Excel Date", "%Y-%m-%d"},
        {"Excel Time", "Excel Time", "%H:%i:%s"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(parser.TranslateFormat(c.format), c.translated);
        EXPECT_EQ(parser.TranslateFormatForSql(c.format, TFieldType::DateTime), c.forSql);
    }
    // The default equals the SQL form of "Excel DateTime".
    EXPECT_EQ(parser.DefaultFormat(), "%Y-%m-%d %H:%i:%s");
}

// Reverse lookup from MySQL codes to a format name. ".ffffff" also translates to "%Y-%m-%d
// %H:%i:%s.%f", yet the answer expected is the nine-f form.
TEST_F(MysqlDateFormatParserTest, TranslatedFormatsLeadBackToTheLastCanonicalForm) {
    EXPECT_EQ(parser.TranslatedFormats.Value("%Y-%m-%d %H:%i:%s.%f"),
              "yyyy-mm-dd hh24:mi:ss.fffffffff");
    EXPECT_EQ(parser.TranslatedFormats.Value("%y/%m/%d"), "yy/mm/dd");
    EXPECT_EQ(parser.TranslatedFormats.Value("%Y/%m/%d"), "yyyy/mm/dd");  // names are exact
    // The choices are "Auto Detect" followed by one distinct entry per translated format.
    ASSERT_FALSE(parser.FormatChoices.empty());
    EXPECT_EQ(parser.FormatChoices[0], "Auto Detect");
    std::set<std::string> unique(parser.FormatChoices.begin(), parser.FormatChoices.end());
    EXPECT_EQ(unique.size(), parser.FormatChoices.size());
    EXPECT_EQ(static_cast<int>(parser.FormatChoices.size()), parser.TranslatedFormats.Count() + 1);
    // Only three of the 14 special formats are checked by position: the first, the tenth and the
    // last.
    ASSERT_EQ(parser.SpecialFormats.Count(), 14);
    EXPECT_EQ(parser.SpecialFormats[0], "dd/mon/yyyy:hh24:mi:ss TZR");
    EXPECT_EQ(parser.SpecialFormats[9], "yyyy:mm:dd hh24:mi:ssTZR");
    EXPECT_EQ(parser.SpecialFormats[13], "dy, dd mon yyyy");
}

// Detection answers in MySQL codes, not in format names. A value that matches nothing falls back
// to the default format.
TEST_F(MysqlDateFormatParserTest, ColumnDetectionAnswersInMysqlCodes) {
    EXPECT_EQ(parser.DetectColumnWithDefault({{"25/06/2020"}}, 0), "%d/%m/%Y");
    EXPECT_EQ(parser.DetectColumnWithDefault({{"nonsense"}}, 0), "%Y-%m-%d %H:%i:%s");
    EXPECT_EQ(parser.DetectAndTranslate("2020-06-25T10:00:00"), "%Y-%m-%dT%H:%i:%s");
}

// NormalizeDateValue rewrites a value into text that str_to_date reads with the SQL form of its
// format. Fractions are cut to six digits (".1234567" becomes ".123456"), weekdays and zone
// offsets are dropped, and month names are lowered. AM/PM is moved to the end, and the ISODate
// wrapper is removed. Excel serials become dates: 44000.5 gives 2020-06-18 at noon, since .5 of a
// day is 12:00:00. Some results keep the space that stood before a removed offset.
TEST_F(MysqlDateFormatParserTest, ValuesAreRewrittenForStrToDate) {
    struct Case {
        const char* value;
        const char* format;
        const char* result;
    } cases[] = {
        {"2020-06-25 10:00:00.1234567", "yyyy-mm-dd hh24:mi:ss.fffffff",
         "2020-06-25 10:00:00.123456"},
        {"2020-06-25 10:00:00.1234567 +01:00", "yyyy-mm-dd hh24:mi:ss.fffffff TZR",
         "2020-06-25 10:00:00.123456"},
        {"2020/01/31 PM 02:05:00", "yyyy/mm/dd AM hh:mi:ss", "2020/01/31 02:05:00 PM"},
        {"2020-01-31 AM 02:05:00", "%Y-%m-%d %p %h:%i:%s", "2020-01-31 02:05:00 AM"},
        {"Tue Mar 05 10:20:30 +0100 2019", "dy mon dd hh24:mi:ss TZR yyyy", "mar 05 10:20:30 2019"},
        {"10/Oct/2000:13:55:36 -0700", "%d/%M/%Y:%H:%i:%s TZR", "10/oct/2000:13:55:36 "},
        {"Tue, 05 Mar 2019 10:20:30 +0100", "dy, dd mon yyyy hh24:mi:ss TZR",
         "05 mar 2019 10:20:30"},
        {"Tue, 05 Mar 2019", "dy, dd mon yyyy", "05 mar 2019"},
        {"Tue Mar 05 2019 10:20:30 GMT+0100", "dy mon dd yyyy hh24:mi:ss GMTTZR",
         "mar 05 2019 10:20:30"},
        {"2020-06-25 10:00:00+01:00", "yyyy-mm-dd hh24:mi:ssTZR", "2020-06-25 10:00:00"},
        {"ISODate(\"2020-06-25T10:00:00.000Z\")", "ISODate", "2020-06-25T10:00:00.000Z"},
        {"ISODate(\"2020-06-25T10:00:00.000+02:00\")", "ISODate", "2020-06-25T10:00:00.000"},
        {"44000.5", "Excel DateTime", "2020-06-18 12:00:00"},
        {"0.5", "Excel Time", "12:00:00"},
        {"2020-06-25", "%Y-%m-%d", "2020-06-25"},
        // Regression: a value without the zone its format allows keeps its time
        // (the trailing "00:00" is part of the seconds, not an offset).
        {"2020-06-25 10:00:00", "yyyy-mm-dd hh24:mi:ssTZR", "2020-06-25 10:00:00"},
        {"2020-06-25 10:00:00 0700", "yyyy-mm-dd hh24:mi:ssTZR", "2020-06-25 10:00:00 "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(parser.NormalizeDateValue(c.value, c.format), c.result);
    }
}

// German words are swapped in, so the local month and AM/PM words must be translated to English:
// "Okt" becomes "oct", and "nachm." becomes "PM".
TEST_F(MysqlDateFormatParserTest, LocalMonthAndAmPmWordsBecomeEnglish) {
    parser.LocaleTranslator = std::make_unique<TDateLocaleTranslator>(
        std::array<std::string, 2>{"vorm.", "nachm."},
        std::array<std::string, 12>{"Jan", "Feb", "Mär", "Apr", "Mai", "Jun", "Jul", "Aug", "Sep",
                                    "Okt", "Nov", "Dez"});
    EXPECT_EQ(parser.NormalizeDateValue("05 Okt 2019", "dd mon yyyy"), "05 oct 2019");
    // A format that needed a month-word translation is remembered in MonthNameFormats, and one
    // that needed an AM/PM translation in AmPmFormats.
    EXPECT_TRUE(parser.MonthNameFormats.Contains("dd mon yyyy"));
    EXPECT_EQ(parser.NormalizeDateValue("10:20:30 nachm.", "hh24:mi:ss AM"), "10:20:30 PM");
    EXPECT_TRUE(parser.AmPmFormats.Contains("hh24:mi:ss AM"));
    // Formats without month names or AM/PM words are left alone.
    EXPECT_EQ(parser.NormalizeDateValue("Mai", "yyyy-mm-dd"), "Mai");
    // ResetCaches empties the remembered formats.
    parser.ResetCaches();
    EXPECT_TRUE(parser.MonthNameFormats.Empty());
}

}  // namespace
}  // namespace velmora
