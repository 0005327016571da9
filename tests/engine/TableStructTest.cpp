// Type sampling, date detection and SQL-file sampling of table structures; the
// column type map and the row-size rule; the date format matchers.
#include <gtest/gtest.h>

#include <string>

#include "app/UApp.h"
#include "app/UAppSettings.h"
#include "engine/io/UDateFormatMatcher.h"
#include "engine/io/UTableStruct.h"
#include "engine/values/UColumnTypeDecision.h"
#include "engine/values/UConvertError.h"
#include "engine/values/UDBFieldTypeMap.h"

namespace velmora {
namespace {

// The general parser registered as a database kind's parser, to see SetDBType
// create by name without the MySQL layer.
class TFakeDateFormatParser : public TDateFormatParser {
public:
    // Build runs in the constructor, so the format lists are made with this class's
    // TranslateFormat, which wraps each format in angle brackets. The brackets later show in
    // DefaultFormat and FormatChoices.
    TFakeDateFormatParser() { Build(); }
    std::string TranslateFormat(std::string_view format) const override {
        return "<" + std::string(format) + ">";
    }
};

// Gives each test a fresh TTableStruct whose "." separator lets sampled floats such as "7.5" and
// "1.5" read as numbers.
class TableStructTest : public ::testing::Test {
protected:
    TableStructTest() { table.DecimalSeparator = "."; }
    TTableStruct table;
};

// Each column is judged over every row, skipping empty and N/A texts in either case. Column 0 with
// 12 and 7 is integer, and also float and numeric. "7.5" makes column 1 float but not integer. A
// column left with no values, as columns 2 and 3 are, is none of the three. "2147483648" passes as
// float but not as integer. An index past the row width, or any column of an empty sample, is
// false.
TEST(SampleValueTests, EmptyAndNATextsAreSkipped) {
    TSampleRows sample = {{"12", "12", "", "N/A", "12", "2147483648", "1.5e3"},
                          {"7", "7.5", "", "n/a", "abc", "1", "-2"},
                          {"", "", "", "", "", "", ""}};
    struct Case {
        int column;
        bool integer, floating, numeric;
    } cases[] = {
        {0, true, true, true},    {1, false, true, true},   {2, false, false, false},
        {3, false, false, false}, {4, false, false, false}, {5, false, true, true},
        {6, false, true, true},   {7, false, false, false},  // beyond the first row
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.column);
        EXPECT_EQ(IsIntegerColumn(sample, c.column), c.integer);
        EXPECT_EQ(IsFloatColumn(sample, c.column, "."), c.floating);
        EXPECT_EQ(IsNumericColumn(sample, c.column), c.numeric);
    }
    // Float detection uses only the separator passed, so "7.5" fails under "," and "7,5" passes.
    EXPECT_FALSE(IsFloatColumn({{"7.5"}}, 0, ","));
    EXPECT_TRUE(IsFloatColumn({{"7,5"}}, 0, ","));
    EXPECT_FALSE(IsIntegerColumn({}, 0));
}

// IsMemoColumn counts characters, not bytes. 256 characters make a memo, while 255 two-byte
// characters, 510 bytes, do not.
TEST(SampleValueTests, MemoNeedsMoreThan255Characters) {
    std::string chars255(255, 'x');
    // 255 two-byte characters are still 255 characters.
    std::string wide255;
    for (int i = 0; i < 255; ++i) wide255 += "\xC3\xA9";
    EXPECT_FALSE(IsMemoColumn({{chars255}, {wide255}}, 0));
    EXPECT_TRUE(IsMemoColumn({{"a"}, {chars255 + "x"}}, 0));
}

// Date kinds are decided by the last non-empty value, so "x" before a time stamp and "abc" before
// a date do not make String. The other kinds need every value to fit: "2147483648" moves a column
// to Float, one "abc" to String, and one 256-character value to Memo. "20200131" reads as a date,
// while "202001" and "43831" stay Integer.
TEST_F(TableStructTest, FieldTypesFollowTheSamplePrecedence) {
    struct Case {
        const char* name;
        std::vector<std::string> column;
        TFieldType type;
    } cases[] = {
        {"ints", {"12", "7", ""}, TFieldType::Integer},
        {"floats", {"12", "7.5"}, TFieldType::Float},
        {"text", {"12", "abc"}, TFieldType::String},
        {"wide", {"2147483648", "1"}, TFieldType::Float},
        {"memo", {"1", std::string(256, 'x'), "2"}, TFieldType::Memo},
        {"stamp", {"x", "2020-01-31 10:00:00.123", ""}, TFieldType::TimeStamp},
        {"datetime", {"2020-01-31"}, TFieldType::DateTime},
        {"compact", {"20200131"}, TFieldType::DateTime},
        {"month", {"202001"}, TFieldType::Integer},  // "yyyymm" look-alike
        {"serial", {"43831"}, TFieldType::Integer},  // only a serial-number form
        {"na", {"N/A", "n/a"}, TFieldType::String},
        {"lastdate", {"abc", "2020-01-31"}, TFieldType::DateTime},  // the last value decides
    };
    std::vector<std::string> names;
    TSampleRows sample(3);
    for (const auto& c : cases) {
        names.push_back(c.name);
        for (std::size_t r = 0; r < sample.size(); ++r)
            sample[r].push_back(r < c.column.size() ? c.column[r] : "");
    }
    table.SetFieldNames(names);
    table.ReadSourceSampleForFieldTypes(sample);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // FieldTypes is keyed by field name, and at() throws if sampling left a field without a
        // type.
        EXPECT_EQ(FieldTypeDisplayName(table.FieldTypes.at(c.name)), FieldTypeDisplayName(c.type));
    }
    // The names carry the "ft" prefix, so TimeStamp reads "ftTimeStamp".
    TNameValueList names2 = table.GetFieldTypeNames();
    EXPECT_EQ(names2.Value("stamp"), "ftTimeStamp");
}

// With no rows every field becomes String, and an "auto detect" format stays as it is because
// nothing is sampled. A field missing from FieldTypes is still named "ftString" by
// GetFieldTypeNames.
TEST_F(TableStructTest, EmptySampleLeavesEveryFieldAString) {
    table.SetFieldNames({"a", "b"});
    table.DateFormats.SetValue("a", "auto detect");
    table.ReadSourceSampleForFieldTypes({});
    EXPECT_EQ(table.FieldTypes.at("a"), TFieldType::String);
    EXPECT_EQ(table.FieldTypes.at("b"), TFieldType::String);
    table.ReadSourceSample({});
    EXPECT_EQ(table.DateFormats.Value("a"), "auto detect");
    table.FieldTypes.erase("b");
    EXPECT_EQ(table.GetFieldTypeNames().Value("b"), "ftString");
}

// A field past the last sample column throws TConvertError. The message names the method, the
// field and its index against the column count minus one, so field c at index 2 with 2 columns
// gives "2 >  Source Column Count: 2 - 1". ReadSourceSample reaches the check through the
// auto-detect format set for "C", and reports the name spelled as in DateFormats.
TEST_F(TableStructTest, FieldBeyondTheSampleColumnsIsAnError) {
    table.SetFieldNames({"a", "b", "c"});
    TSampleRows sample = {{"1", "2"}};
    struct Case {
        std::function<void()> call;
        const char* message;
    } cases[] = {
        {[&] { table.ReadSourceSampleForFieldTypes(sample); },
         "TTableStruct.ReadSourceSampleForFieldTypes, FieldName: c FieldIndex: 2 >  Source Column "
         "Count: 2 - 1"},
        {[&] { table.ReadSourceSampleForToFile(sample); },
         "TTableStruct.ReadSourceSampleForToFile, FieldName: c FieldIndex: 2 >  Source Column "
         "Count: 2 - 1"},
        {[&] {
             // Set inside the lambda, so the two earlier cases run with no date format to detect.
             table.DateFormats.SetValue("C", "Auto Detect");
             table.ReadSourceSample(sample);
         },
         "TTableStruct.ReadSourceSample, FieldName: C FieldIndex: 2 >  Source Column Count: 2 - 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        try {
            c.call();
            ADD_FAILURE() << "no error";
        } catch (const TConvertError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}

// Only formats reading "auto detect" in any case are resolved. Born's "25/06/2020" gives
// "dd/mm/yyyy", with N/A skipped. Seen finds no date among N/A and "abc", so it gets "yyyy-mm-dd
// hh24:mi:ss". Note keeps the format set for it. With nothing left to detect, NeedsDateDetection
// turns false.
TEST_F(TableStructTest, AutoDetectFormatsAreResolvedOthersKept) {
    table.SetFieldNames({"id", "born", "seen", "note"});
    table.DateFormats.SetValue("Born", "Auto Detect");  // names compare ignoring case
    table.DateFormats.SetValue("seen", "auto detect");
    table.DateFormats.SetValue("note", "dd/mm/yyyy");
    EXPECT_TRUE(table.NeedsDateDetection());
    table.ReadSourceSample({{"1", "25/06/2020", "N/A", "x"}, {"2", "N/A", "abc", "y"}});
    EXPECT_EQ(table.DateFormats.Value("born"), "dd/mm/yyyy");
    EXPECT_EQ(table.DateFormats.Value("seen"), "yyyy-mm-dd hh24:mi:ss");
    EXPECT_EQ(table.DateFormats.Value("note"), "dd/mm/yyyy");
    EXPECT_FALSE(table.NeedsDateDetection());
}

// Sampling for a SQL file replaces the whole date format list, so "old" goes and only day's
// "yyyy-mm-dd" remains. NumericFields lists in field order the columns whose values are all
// numbers. "a1" keeps code out, "-2e3" still counts, and "202001" puts ym in. An empty sample
// leaves the date formats as they were.
TEST_F(TableStructTest, SqlFileSamplingFindsDatesAndNumbers) {
    table.SetFieldNames({"id", "price", "day", "code", "ym"});
    table.DateFormats.SetValue("old", "x");
    table.ReadSourceSampleForToFile(
        {{"1", "1.5", "2020-01-31", "a1", "202001"}, {"2", "-2e3", "2020-02-01", "7", "202002"}});
    EXPECT_EQ(table.DateFormats.Count(), 1);
    EXPECT_EQ(table.DateFormats.Value("day"), "yyyy-mm-dd");
    EXPECT_EQ(table.NumericFields.Items(), (std::vector<std::string>{"id", "price", "ym"}));
    // An empty sample changes nothing.
    table.ReadSourceSampleForToFile({});
    EXPECT_EQ(table.DateFormats.Count(), 1);
}

// SetDBType finds the class registered as "U" plus the kind plus "DateFormatParser.T" plus the
// kind plus "DateFormatParser", so "Fake" reaches TFakeDateFormatParser. A registered class that
// is not a TDateFormatParser throws a cast error naming its real type. An empty kind goes back to
// the general TDateFormatParser.
TEST_F(TableStructTest, DBTypeChoosesTheRegisteredParser) {
    TClassRegistry::Register<TFakeDateFormatParser>("UFakeDateFormatParser.TFakeDateFormatParser");
    TClassRegistry::Register<TTableStruct>("UWrongDateFormatParser.TWrongDateFormatParser");
    table.SetDBType("Fake");
    EXPECT_EQ(table.DBType, "Fake");
    EXPECT_EQ(table.DateParser->ClassName(), "TFakeDateFormatParser");
    // The parser's lists were made with its own translation.
    EXPECT_EQ(table.DateParser->DefaultFormat(), "<yyyy-mm-dd hh24:mi:ss>");
    EXPECT_EQ(table.DateParser->FormatChoices.at(1), "<dd/mon/yyyy:hh24:mi:ss TZR>");
    try {
        table.SetDBType("Wrong");
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Cast Error: TObject to TDateFormatParser, Real type: TTableStruct");
    }
    EXPECT_EQ(table.DBType, "Fake");  // unchanged by the failure
    table.SetDBType("");
    EXPECT_EQ(table.DateParser->ClassName(), "TDateFormatParser");
}

// Clear empties the field and null-value lists, the schema, table and update-key names, and sets
// LoadType back to "Replace". It keeps the same DateParser object, so the parser chosen for a kind
// outlives a Clear.
TEST_F(TableStructTest, ClearKeepsKindAndParser) {
    table.SetFieldNames({"a"});
    table.SchemaName = "s";
    table.TableName = "t";
    table.UpdateKey = "a";
    table.LoadType = "Update";
    table.NullValues.SetValue("a", "-");
    TDateFormatParser* parser = table.DateParser.get();
    table.Clear();
    EXPECT_TRUE(table.FieldNames.Empty());
    EXPECT_TRUE(table.NullValues.Empty());
    EXPECT_EQ(table.SchemaName + table.TableName + table.UpdateKey, "");
    EXPECT_EQ(table.LoadType, "Replace");
    EXPECT_EQ(table.DateParser.get(), parser);
}

// Until a known kind is selected every lookup gives "". "Oracle" selects nothing, while "MySQL
// provider", and "Mysql" in the next test, select the MySQL map. Lookups ignore case and take
// names with or without "ft". A type not in the list gets the "unknown" row, varchar(255).
// Selecting an unknown kind later keeps the earlier map.
TEST(FieldTypeColumnMap, MysqlColumnTypes) {
    TFieldTypeColumnMap map;
    EXPECT_EQ(map.GetColumnType("ftString"), "");  // nothing selected yet
    map.SelectDBType("Oracle");
    EXPECT_FALSE(map.HasSelection());
    map.SelectDBType("MySQL provider");
    ASSERT_TRUE(map.HasSelection());
    struct Case {
        const char* type;
        const char* column;
    } cases[] = {
        {"ftString", "varchar(255)"},   {"ftDateTime", "datetime"}, {"datetime", "datetime"},
        {"ftTimeStamp", "timestamp"},   {"ftInteger", "bigint"},    {"ftLargeint", "bigint"},
        {"ftMemo", "longtext"},         {"ftBlob", "longblob"},     {"ftBoolean", "boolean"},
        {"ftSmallint", "varchar(255)"},  // not in the list: the "unknown" row
        {"ftGuid", "varchar(255)"},     {"FTFLOAT", "float"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(map.GetColumnType(c.type), c.column);
    }
    // GetColumnType also accepts a TFieldType value, and Date maps to "date".
    EXPECT_EQ(map.GetColumnType(TFieldType::Date), "date");
    map.SelectDBType("Unknown kind");  // keeps the selection
    EXPECT_EQ(map.GetColumnType("time"), "time");
}

// DefaultStringType changes the column type for ftString alone. ftWideString keeps varchar(255)
// and ftMemo keeps longtext.
TEST(FieldTypeColumnMap, DefaultFieldTypeReplacesStringOnly) {
    TFieldTypeColumnMap map;
    map.SelectDBType("Mysql");
    EXPECT_EQ(map.GetColumnType("ftString"), "varchar(255)");
    map.DefaultStringType = "text";
    EXPECT_EQ(map.GetColumnType("ftString"), "text");
    EXPECT_EQ(map.GetColumnType("ftWideString"), "varchar(255)");
    EXPECT_EQ(map.GetColumnType("ftMemo"), "longtext");
}

// Beside one bigint, 78 varchar(255) columns stay as they are and 79 pass the limit. Then every
// such varchar becomes text, while the bigint is kept.
TEST(FieldTypeColumnMap, RowSizeRuleTurnsLongVarcharsIntoText) {
    for (int count : {78, 79}) {
        SCOPED_TRACE(count);
        TNameValueList columns;
        for (int i = 0; i < count; ++i) columns.Add("c" + std::to_string(i), "varchar(255)");
        columns.Add("id", "bigint");
        AdjustVarcharRowSize(columns);
        const char* expected = count == 79 ? "text" : "varchar(255)";
        for (int i = 0; i < count; ++i) EXPECT_EQ(columns.ValueAt(i), expected);
        EXPECT_EQ(columns.Value("id"), "bigint");
    }
    // Over the limit, only lengths above 250 change; case does not matter.
    TNameValueList columns;
    // One varchar(20000) alone passes the limit. The other long varchar then becomes plain "text",
    // and its "not null" goes with it.
    columns.Add("a", "VARCHAR(20000)");
    columns.Add("b", "varchar(250)");
    columns.Add("c", "varchar(251) not null");
    AdjustVarcharRowSize(columns);
    EXPECT_EQ(columns.Value("a"), "text");
    EXPECT_EQ(columns.Value("b"), "varchar(250)");
    EXPECT_EQ(columns.Value("c"), "text");
}

// Suggestions come from TTableDateFormatMatcher for fields typed as dates in its table, so born's
// "25/06/2020" gives "dd/mm/yyyy" and the String name gives "". A plain matcher suggests "" even
// for born. With the table's parser it lists 86 choices, and with no parser it lists none. The
// table matcher puts "Auto Detect" first.
TEST(DateFormatMatcher, OnlyTheTableMatcherProposesForDateFields) {
    TDBTableStruct table;
    table.FieldTypes["born"] = TFieldType::Date;
    table.FieldTypes["name"] = TFieldType::String;
    TSampleRows sample = {{"25/06/2020", "x"}};

    TDateFormatMatcher plain(table.DateParser.get());
    EXPECT_EQ(SuggestFormat(plain, "born", 0, sample), "");
    EXPECT_EQ(FormatChoices(plain).size(), 86u);
    EXPECT_TRUE(FormatChoices(TDateFormatMatcher()).empty());

    TTableDateFormatMatcher matcher(table);
    EXPECT_EQ(SuggestFormat(matcher, "born", 0, sample), "dd/mm/yyyy");
    EXPECT_EQ(SuggestFormat(matcher, "name", 1, sample), "");
    EXPECT_EQ(FormatChoices(matcher).front(), "Auto Detect");
}

}  // namespace
}  // namespace velmora

namespace velmora {
namespace {

// Every value is tested, not ten, with the datatype it was written with: the
// one value in a thousand that breaks the rule decides, as it would break the
// insert, and a type is only proposed when it gives each value back unchanged.
TEST(ColumnTypeDecision, TakesEveryValueBackUnchanged) {
    // The XML Schema namespace; each typed case appends a type name to it, as "long", "date" or
    // "gYear".
    const std::string xsd = "http://www.w3.org/2001/XMLSchema#";
    struct Case {
        const char* name;
        std::vector<std::string> values;
        std::string datatype;  // of every value; "" for untyped literals
        const char* type;
        const char* reason;
    };
    // lateText copies the thousand integers and appends one word, so only the 1001st value
    // differs.
    std::vector<std::string> integers(1000, "17");
    std::vector<std::string> lateText = integers;
    lateText.push_back("seventeen");
    const std::vector<Case> cases = {
        {"untyped whole numbers", integers, "", "tinyint", "whole numbers, 17 to 17"},
        {"text after a thousand integers", lateText, "", "varchar(255)",
         "text, longest 9 characters"},
        {"untyped past 32 bits",
         {"1", "4294967296"},
         "",
         "bigint",
         "whole numbers, 1 to 4294967296"},
        {"codes of one length",
         {"9780141439518", "9784101010014"},
         "",
         "varchar(255)",
         "13-digit identifiers stay text"},
        {"a leading zero",
         {"01234", "90210"},
         "",
         "varchar(255)",
         "numbers with a leading zero stay text"},
        {"more than 15 digits",
         {"1234567890123456", "7"},
         "",
         "varchar(255)",
         "numbers of more than 15 digits stay text"},
        {"untyped money",
         {"7.99", "12", "1234567.50"},
         "",
         "decimal(9,2)",
         "decimal numbers, 2 decimals"},
        {"untyped exponent", {"1.5e3", "2"}, "", "double", "numbers with an exponent"},
        {"untyped ISO dates", {"2024-02-29", "1813-01-28"}, "", "date", "dates (yyyy-mm-dd)"},
        {"untyped date and time",
         {"2024-02-29 10:00:00.123", "2024-02-29T10:00:00"},
         "",
         "datetime(3)",
         "dates and times, 3 fraction digits"},
        {"untyped times", {"05:06:07", "23:59:59.5"}, "", "time(1)", "times, 1 fraction digit"},
        {"eight digits are a number, not a date",
         {"20200131", "20200201"},
         "",
         "int",
         "whole numbers, 20200131 to 20200201"},
        {"another date form",
         {"28.01.1813", "29.02.2024"},
         "",
         "datetime",
         "dates written dd.mm.yyyy"},
        {"xsd:long at its limit",
         {"9223372036854775807", "-9223372036854775808"},
         xsd + "long",
         "bigint",
         "xsd:long, -9223372036854775808 to 9223372036854775807"},
        {"past 64 bits",
         {"18446744073709551615"},
         xsd + "integer",
         "bigint unsigned",
         "xsd:integer, 18446744073709551615 to 18446744073709551615"},
        {"past unsigned 64 bits",
         {"18446744073709551616"},
         xsd + "integer",
         "decimal(65,0)",
         "xsd:integer, 18446744073709551616 to 18446744073709551616"},
        {"an unsigned kind",
         {"200", "0"},
         xsd + "unsignedByte",
         "tinyint unsigned",
         "xsd:unsignedByte, 0 to 200"},
        {"not an integer",
         {"12", "12.5"},
         xsd + "integer",
         "varchar(255)",
         "values that are not all xsd:integer stay text"},
        {"typed decimals",
         {"12.00", "0.5", "-3"},
         xsd + "decimal",
         "decimal(4,2)",
         "xsd:decimal, 2 decimals"},
        {"a decimal of 66 digits",
         {std::string(60, '9') + "." + std::string(6, '1')},
         xsd + "decimal",
         "varchar(255)",
         "xsd:decimal of more than 65 digits stay text"},
        {"doubles", {"1.5E3", "-0.25", "7"}, xsd + "double", "double", "xsd:double"},
        {"infinity",
         {"1.5E3", "INF"},
         xsd + "double",
         "varchar(255)",
         "values that are not all xsd:double stay text (or INF, NaN)"},
        {"truth values", {"true", "0"}, xsd + "boolean", "boolean", "xsd:boolean"},
        {"a word for a truth value",
         {"true", "yes"},
         xsd + "boolean",
         "varchar(255)",
         "values that are not all xsd:boolean stay text"},
        {"a day that does not exist",
         {"2023-02-29"},
         xsd + "date",
         "varchar(255)",
         "values that are not all xsd:date stay text"},
        {"dates with an offset",
         {"2024-02-29+01:00"},
         xsd + "date",
         "varchar(255)",
         "xsd:date with a time zone stays text: MySQL keeps no offset"},
        {"dateTime without fractions",
         {"2020-01-31T10:00:00"},
         xsd + "dateTime",
         "datetime",
         "xsd:dateTime"},
        {"dateTime in UTC",
         {"2020-01-31T10:00:00Z"},
         xsd + "dateTime",
         "varchar(255)",
         "xsd:dateTime with a time zone stays text: MySQL keeps no offset"},
        {"nanoseconds",
         {"2020-01-31T10:00:00.123456789"},
         xsd + "dateTime",
         "varchar(255)",
         "xsd:dateTime with more than 6 fraction digits stays text"},
        {"years MySQL's YEAR holds",
         {"1901", "2155"},
         xsd + "gYear",
         "year",
         "xsd:gYear, 1901 to 2155"},
        {"older years",
         {"1813", "2024"},
         xsd + "gYear",
         "smallint",
         "xsd:gYear, before 1901 or after 2155"},
        {"language-tagged text",
         {"Caf\xC3\xA9"},
         "fr",
         "varchar(255)",
         "text in fr, longest 4 characters"},
        {"long text",
         {"a", std::string(256, 'x')},
         xsd + "string",
         "text",
         "xsd:string, longest 256 characters"},
        {"text past 64 KiB",
         {std::string(70000, 'x')},
         "",
         "mediumtext",
         "text, longest 70000 characters"},
        {"only empty values", {"", ""}, "", "varchar(255)", "only empty values: text"},
    };
    // Untyped whole numbers get the smallest type that holds their range: 17 to 17 gives tinyint,
    // up to 4294967296 bigint, and 20200131 to 20200201 int. A leading zero, more than 15 digits
    // or 13-digit codes keep text. A decimal's precision covers its digits, so "1234567.50" needs
    // 7+2, decimal(9,2), and "12.00" with "-3" needs decimal(4,2). Typed values must all be valid
    // for their datatype, so "12.5" as xsd:integer, "INF", "yes" or 2023-02-29 keeps text, as does
    // any time zone offset.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TColumnTypeDecision decision;
        for (const auto& value : c.values) decision.Add(value, c.datatype);
        // Decide reads every value added so far and can be called more than once, as the joined
        // case below does.
        TColumnTypeChoice choice = decision.Decide();
        EXPECT_EQ(choice.SqlType, c.type);
        EXPECT_EQ(choice.Reason, c.reason);
    }

    // Two datatypes in one column, and cells that join several values.
    TColumnTypeDecision mixed;
    // The same text, once as xsd:integer and once untyped, counts as two datatypes, so the column
    // stays text.
    mixed.Add("12", xsd + "integer");
    mixed.Add("12", "");
    EXPECT_EQ(mixed.Decide().Reason, "values of 2 datatypes stay text");
    TColumnTypeDecision joined;
    joined.Add("1", xsd + "integer");
    joined.Add("2", xsd + "integer");
    // AddJoined records a cell that joins several values. Decide() leaves it out and gives tinyint
    // for 1 and 2, while Decide(true) turns the column to text whatever the 300 digits hold.
    joined.AddJoined(std::string(300, '1'));
    EXPECT_EQ(joined.Decide().SqlType, "tinyint");
    EXPECT_EQ(joined.Decide(true).SqlType, "text");
    EXPECT_EQ(joined.Decide(true).Reason, "several values joined with \",\" stay text");
}

}  // namespace
}  // namespace velmora
