// Parameter names, statement texts and literals of the statement builder.
#include <gtest/gtest.h>

#include "engine/values/UConvertError.h"
#include "engine/values/UValueText.h"
#include "log/ULog.h"
#include "mysql/write/USqlCreator.h"

namespace velmora {
namespace {

// The expected parameter names are "p_", then the cleaned field name, then "_0". Spaces and
// punctuation each become "_", CR and LF are removed, and everything from the first "/" on is
// dropped. The cleaned name is cut to 26 characters, so "p_" plus 26 plus "_0" is 30 characters at
// most.
TEST(SqlCreatorNames, ParameterNameForCleansAndCuts) {
    // 40 letters, more than the 26 that are kept.
    std::string letters40 = "abcdefghijklmnopqrstuvwxyzabcdefghijklmn";
    std::string e30;
    // Each appended character is two bytes, so 26 characters are 52 bytes; a cut by bytes would
    // give a different string.
    for (int i = 0; i < 30; ++i) e30 += "\xC3\xA9";
    struct Case {
        std::string field;
        std::string param;
    } cases[] = {
        {"name", "p_name_0"},
        {"first name", "p_first_name_0"},
        {"a.b-c:d", "p_a_b_c_d_0"},
        {"x\"y\\z?", "p_x_y_z__0"},
        {"(a)[b]<c>", "p__a__b__c__0"},
        {"it's", "p_it_s_0"},
        {"a|b`c~d!e@f#g$h%i^j&k*l", "p_a_b_c_d_e_f_g_h_i_j_k_l_0"},
        {"line\r\nbreak", "p_linebreak_0"},
        {"http://example.org/name", "p_http__0"},  // only what stands before the first "/"
        {letters40, "p_" + letters40.substr(0, 26) + "_0"},
        {e30, "p_" + e30.substr(0, 52) + "_0"},  // cut by characters, not bytes
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        EXPECT_EQ(ParameterNameFor(c.field), c.param);
    }
}

// A short name just grows by "_001" on each call. A name whose result would pass 30 characters is
// cut first, and a trailing numeric suffix counts up: "_009" becomes "_010". A non-numeric suffix
// such as "_x01" is replaced by "_001".
TEST(SqlCreatorNames, MakeUniqueNameCountsOn) {
    std::string stem = "p_abcdefghijklmnopqrstuvwx";  // 26 characters
    struct Case {
        std::string name;
        std::string unique;
    } cases[] = {
        {"p_a_0", "p_a_0_001"},         {"p_a_0_001", "p_a_0_001_001"},  // short names only grow
        {stem + "yz_0", stem + "_001"}, {stem + "_001", stem + "_002"},
        {stem + "_009", stem + "_010"}, {stem + "_x01", stem + "_001"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MakeUniqueName(c.name, 30, 4), c.unique);
    }
}

// A destination table db.t of kind Mysql with '.' as decimal separator and the
// C locale's date words, whatever the machine's locale.
class SqlCreatorTest : public ::testing::Test {
protected:
    SqlCreatorTest() {
        table.SetDBType("Mysql");
        table.DateParser->DecimalSeparator = ".";
        table.DateParser->LocaleTranslator = std::make_unique<TDateLocaleTranslator>("C");
        table.SchemaName = "db";
        table.TableName = "t";
        // The creator keeps a pointer to table, so later changes to the fields, LoadType or
        // UpdateKey are seen by its next build without calling SetTableStruct again.
        creator.SetTableStruct(&table);
        creator.NumberParser().DecimalSeparator = ".";
    }
    // FieldTypes is cleared first so that no type from an earlier call remains for a field that is
    // no longer listed.
    void SetFields(const std::vector<std::pair<std::string, TFieldType>>& fields) {
        std::vector<std::string> names;
        table.FieldTypes.clear();
        for (const auto& [name, type] : fields) {
            names.push_back(name);
            table.FieldTypes[name] = type;
        }
        table.SetFieldNames(names);
    }
    void SetFourFields() {
        SetFields({{"id", TFieldType::Integer},
                   {"name", TFieldType::String},
                   {"born", TFieldType::Date},
                   {"price", TFieldType::Float}});
        // Giving born a format makes its value expression a str_to_date call.
        table.DateFormats.SetValue("born", "yyyy-mm-dd");
    }
    TDBTableStruct table;
    TSqlCreator creator;
};

// All four short fields clean to "p_a_b_0", and each further collision appends one more "_001". "A
// B" collides as well, so the comparison ignores case. b40 shares its first 26 letters with a40,
// and the 30-character name is then cut to 24 letters so that "_001" fits.
TEST_F(SqlCreatorTest, CollidingNamesAreMadeUnique) {
    std::string a40 = "abcdefghijklmnopqrstuvwxyzabcdefghijklmn";
    std::string b40 = "abcdefghijklmnopqrstuvwxyzZZZZZZZZZZZZZZ";
    SetFields({{"a b", TFieldType::String},
               {"a-b", TFieldType::String},
               {"a.b", TFieldType::String},
               {"A B", TFieldType::String},
               {a40, TFieldType::String},
               {b40, TFieldType::String}});
    creator.Prepare();
    EXPECT_EQ(creator.ParamNames().Items(),
              (std::vector<std::string>{"p_a_b_0", "p_a_b_0_001", "p_a_b_0_001_001",
                                        "p_A_B_0_001_001_001", "p_" + a40.substr(0, 26) + "_0",
                                        "p_" + a40.substr(0, 24) + "_001"}));
}

// LoadType is matched ignoring case, and an empty one writes the same insert as Append and
// Replace. UpdateKey matches a field ignoring case ("ID" finds id). Update sets every other field
// and filters on the key. Upsert inserts all fields and updates all but the key on a duplicate.
TEST_F(SqlCreatorTest, StatementTexts) {
    SetFourFields();
    const std::string values = "(:p_id_0,:p_name_0,str_to_date(:p_born_0,'%Y-%m-%d'),:p_price_0)";
    struct Case {
        const char* loadType;
        const char* key;
        std::string sql;
    } cases[] = {
        {"Append", "",
         "insert into `db`.`t` (`id`,`name`,`born`,`price`) \r\n  values " + values + " "},
        {"Replace", "",
         "insert into `db`.`t` (`id`,`name`,`born`,`price`) \r\n  values " + values + " "},
        {"", "", "insert into `db`.`t` (`id`,`name`,`born`,`price`) \r\n  values " + values + " "},
        {"UPDATE", "ID",
         "update `db`.`t` set `name`=:p_name_0,`born`=str_to_date(:p_born_0,'%Y-%m-%d'),"
         "`price`=:p_price_0\r\nwhere `id`=:p_id_0 "},
        {"update", "price",
         "update `db`.`t` set `id`=:p_id_0,`name`=:p_name_0,"
         "`born`=str_to_date(:p_born_0,'%Y-%m-%d')\r\nwhere `price`=:p_price_0 "},
        {"Upsert", "name",
         "INSERT INTO `db`.`t` (`id`,`name`,`born`,`price`)\r\nVALUES (:p_id_0,:p_name_0,"
         "str_to_date(:p_born_0,'%Y-%m-%d'),:p_price_0)\r\nON DUPLICATE KEY UPDATE "
         "`id`=:p_id_0,`born`=str_to_date(:p_born_0,'%Y-%m-%d'),`price`=:p_price_0"},
        {"upsert", "id",
         "INSERT INTO `db`.`t` (`id`,`name`,`born`,`price`)\r\nVALUES (:p_id_0,:p_name_0,"
         "str_to_date(:p_born_0,'%Y-%m-%d'),:p_price_0)\r\nON DUPLICATE KEY UPDATE "
         "`name`=:p_name_0,`born`=str_to_date(:p_born_0,'%Y-%m-%d'),`price`=:p_price_0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.loadType) + " key " + c.key);
        table.LoadType = c.loadType;
        table.UpdateKey = c.key;
        EXPECT_EQ(creator.BuildWriteSql(), c.sql);
    }
    // The batch insert uses the bare field names as markers, with neither the p_ names nor
    // str_to_date.
    EXPECT_EQ(creator.BuildBatchInsertSql(),
              "insert into `db`.`t` (`id`,`name`,`born`,`price`) \r\n  values "
              "(:id,:name,:born,:price) ");
    EXPECT_EQ(creator.BuildDeleteSql(), "delete from `db`.`t`");
    // A blank schema is left out of the table name.
    table.SchemaName = " ";
    EXPECT_EQ(creator.BuildDeleteSql(), "delete from `t`");
}

// A key that names no field, an empty key and a list of two fields are all refused with the key
// quoted as given.
TEST_F(SqlCreatorTest, UpdateOrUpsertWithoutItsKeyIsRefused) {
    SetFourFields();
    for (const char* loadType : {"Update", "Upsert"}) {
        for (const char* key : {"nokey", "", "id,name"}) {
            SCOPED_TRACE(std::string(loadType) + " key " + key);
            table.LoadType = loadType;
            table.UpdateKey = key;
            try {
                creator.BuildWriteSql();
                ADD_FAILURE() << "no error";
            } catch (const TConvertError& e) {
                EXPECT_EQ(std::string(e.what()), std::string("Please check Update Key: ") + key);
            }
        }
    }
}

// A blank format, whitespace or "Auto Detect" leaves the plain marker. Formats with a SQL form
// wrap the marker in str_to_date. A format containing "ParamName" is used as a template in which
// only the first occurrence becomes the marker.
TEST_F(SqlCreatorTest, DateExpressionsFollowTheFieldFormat) {
    SetFields({{"d", TFieldType::DateTime}});
    struct Case {
        const char* format;
        const char* expression;
    } cases[] = {
        {"", ":p_d_0"},
        {"  ", ":p_d_0"},
        {"Auto Detect", ":p_d_0"},
        {"%Y-%m-%d", "str_to_date(:p_d_0,'%Y-%m-%d')"},
        {"yyyy/mm/dd AM hh:mi:ss", "str_to_date(:p_d_0,'%Y/%m/%d %h:%i:%s %p')"},
        {"Excel Date", "str_to_date(:p_d_0,'%Y-%m-%d')"},
        {"ISODate", "str_to_date(:p_d_0,'%Y-%m-%dT%H:%i:%s.%f')"},
        {"date(ParamName)", "date(:p_d_0)"},
        {"ParamName + ParamName", ":p_d_0 + ParamName"},  // the first only
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        table.DateFormats.SetValue("d", c.format);
        // Prepare is called again after each format change before ValueExprs is read.
        creator.Prepare();
        EXPECT_EQ(creator.ValueExprs().at(0), c.expression);
    }
}

// With destination types, Blob and Memo are LOB fields, and Blob alone also sets HasBlobFields.
// TimeStamp is a date field and Smallint a number field; Boolean is in none of these lists. A date
// field without a format keeps its plain marker.
TEST_F(SqlCreatorTest, FieldClassesComeFromTypesOrFromTheSample) {
    SetFields({{"a", TFieldType::Blob},
               {"b", TFieldType::Memo},
               {"c", TFieldType::TimeStamp},
               {"d", TFieldType::Smallint},
               {"e", TFieldType::Boolean}});
    creator.Prepare();
    EXPECT_TRUE(creator.HasBlobFields());
    EXPECT_TRUE(creator.HasLobFields());
    EXPECT_EQ(creator.LobFields().Items(), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(creator.DateFields().Items(), (std::vector<std::string>{"c"}));
    EXPECT_EQ(creator.NumberFields().Items(), (std::vector<std::string>{"d"}));
    EXPECT_EQ(creator.ValueExprs(),
              (std::vector<std::string>{":p_a_0", ":p_b_0", ":p_c_0", ":p_d_0", ":p_e_0"}));

    // Without destination types (SQL-file output): dates from the formats, numbers
    // from the source types, else from the sampled numeric fields.
    table.FieldTypes.clear();
    // Without destination types, the format makes c a date field and the sampled NumericFields
    // make a a number field.
    table.DateFormats.SetValue("c", "%Y");
    table.NumericFields.Add("a");
    creator.Prepare();
    EXPECT_FALSE(creator.HasLobFields());
    EXPECT_EQ(creator.DateFields().Items(), (std::vector<std::string>{"c"}));
    EXPECT_EQ(creator.NumberFields().Items(), (std::vector<std::string>{"a"}));
    // Source types take over from the sample: d as a Float becomes the only number field, and a
    // drops out. The entry with an empty name and the String entry add nothing.
    creator.SetSourceFieldTypes(
        {{"d", TFieldType::Float}, {"", TFieldType::Float}, {"b", TFieldType::String}});
    creator.Prepare();
    EXPECT_EQ(creator.NumberFields().Items(), (std::vector<std::string>{"d"}));
    EXPECT_EQ(creator.ValueExprs().at(2), "str_to_date(:p_c_0,'%Y')");
}

// Literals: each case binds one value into a fresh insert template and checks
// what stands in that field's place in the VALUES list.
TEST_F(SqlCreatorTest, BindLiteralWritesEachClassItsOwnWay) {
    // One field of each class whose literal is written differently.
    SetFields({{"id", TFieldType::Integer},
               {"name", TFieldType::String},
               {"born", TFieldType::Date},
               {"price", TFieldType::Float},
               {"flag", TFieldType::Boolean},
               {"note", TFieldType::Memo},
               {"stamp", TFieldType::DateTime}});
    table.DateFormats.SetValue("born", "yyyy-mm-dd");
    table.DateFormats.SetValue("stamp", "dd/mon/yyyy:hh24:mi:ss TZR");
    // Null markers are matched ignoring case and surrounding spaces, as "n/a" and "UNKNOWN" show.
    // id and note have none, yet texts such as "NA", "-", "" and "(null)" still give null for id.
    table.NullValues.SetValue("name", "N/A");
    table.NullValues.SetValue("born", "unknown");
    table.NullValues.SetValue("price", "none");
    table.NullValues.SetValue("flag", "-");
    const std::vector<std::string> exprs = {
        ":p_id_0",   ":p_name_0", "str_to_date(:p_born_0,'%Y-%m-%d')",          ":p_price_0",
        ":p_flag_0", ":p_note_0", "str_to_date(:p_stamp_0,'%d/%M/%Y:%H:%i:%s')"};
    // Numbers lose currency signs, grouping and parentheses, and "9.876,50" is read with a decimal
    // comma. Quotes and backslashes in text are escaped with a backslash. Dates equal to a null
    // date, such as 1900-01-01, become null, and a non-number in the integer field is quoted
    // instead of written as SQL. For a date, the whole str_to_date expression is rebuilt around
    // the quoted literal.
    struct Case {
        int position;
        const char* value;
        std::string inPlace;  // what replaces the field's whole value expression
    } cases[] = {
        {0, "12", "12"},
        {0, "(12.5)", "12.5"},
        {0, "9.876,50", "9876.50"},
        {0, "$1,200.50", "1200.50"},
        {0, "1,200.50", "1200.50"},
        {0, "nan", "null"},
        {0, "NA", "null"},
        {0, " N/A ", "null"},
        {0, "-", "null"},
        {0, "", "null"},
        {0, "(null)", "null"},
        // Not a number: written as a quoted text, never as SQL.
        {0, "1); drop table t; #", "'1); drop table t; #'"},
        {1, "O'Brien", "'O\\'Brien'"},
        {1, "back\\slash", "'back\\\\slash'"},
        {1, "a'&b", "'a&b'"},
        {1, "null", "null"},
        {1, "NULL", "'NULL'"},
        {1, "n/a", "null"},  // the field's null marker, any case
        {1, "two\r\nlines", "'two\r\nlines'"},
        {2, "2020-06-25", "str_to_date('2020-06-25','%Y-%m-%d')"},
        {2, "2020-06-25'", "str_to_date('2020-06-25\\'','%Y-%m-%d')"},
        {2, "N/A", "null"},
        {2, "1900-01-01", "null"},
        {2, "0000-00-00 00:00:00.0", "null"},
        {2, " ", "null"},
        {2, "UNKNOWN", "null"},
        {3, "NONE", "null"},
        {3, "2,500,000", "2500000"},
        {4, "true", "1"},
        {4, "no", "0"},
        {4, "", "null"},
        {4, "-", "null"},
        {5, "long text", "'long text'"},
        {6, "10/Oct/2000:13:55:36 -0700",
         "str_to_date('10/oct/2000:13:55:36 ','%d/%M/%Y:%H:%i:%s')"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.position) + " " + c.value);
        table.LoadType = "Append";
        std::string sql = creator.BuildWriteSql();
        std::vector<std::string> expected = exprs;
        // Only the bound position differs from the template's own expressions.
        expected[c.position] = c.inPlace;
        std::string list;
        for (const auto& e : expected) list += (list.empty() ? "" : ",") + e;
        EXPECT_EQ(creator.BindLiteral(sql, c.position, c.value),
                  "insert into `db`.`t` (`id`,`name`,`born`,`price`,`flag`,`note`,`stamp`) "
                  "\r\n  values (" +
                      list + ") ");
    }
}

// "maybe" is neither a boolean word nor an integer, so the Boolean field refuses it. Position 1
// lies past the only field and is refused with the same error type.
TEST_F(SqlCreatorTest, BooleanThatIsNoIntegerIsAnError) {
    SetFields({{"flag", TFieldType::Boolean}});
    std::string sql = creator.BuildWriteSql();
    try {
        creator.BindLiteral(sql, 0, "maybe");
        FAIL() << "no error";
    } catch (const TConvertError& e) {
        EXPECT_STREQ(e.what(), "'maybe' is not a valid integer value");
    }
    EXPECT_THROW(creator.BindLiteral(sql, 1, "x"), TConvertError);
}

// ":p_a_b_0" is a prefix of ":p_a_b_0_001", so binding position 0 must not touch the longer
// marker. Both binding orders must give the same text.
TEST_F(SqlCreatorTest, BindLiteralReplacesWholeMarkersOnly) {
    SetFields({{"a b", TFieldType::String}, {"a-b", TFieldType::String}});
    std::string sql = creator.BuildWriteSql();
    ASSERT_EQ(sql, "insert into `db`.`t` (`a b`,`a-b`) \r\n  values (:p_a_b_0,:p_a_b_0_001) ");
    for (bool firstFirst : {true, false}) {
        SCOPED_TRACE(firstFirst);
        std::string s = sql;
        if (firstFirst) {
            s = creator.BindLiteral(s, 0, "x");
            EXPECT_EQ(s, "insert into `db`.`t` (`a b`,`a-b`) \r\n  values ('x',:p_a_b_0_001) ");
            s = creator.BindLiteral(s, 1, "y");
        } else {
            s = creator.BindLiteral(s, 1, "y");
            s = creator.BindLiteral(s, 0, "x");
        }
        EXPECT_EQ(s, "insert into `db`.`t` (`a b`,`a-b`) \r\n  values ('x','y') ");
    }
    // Marker-like text inside a value already filled in is left alone.
    std::string s = creator.BindLiteral(sql, 0, ":p_a_b_0_001");
    // Marker-like text inside an already bound literal is not replaced when the next position is
    // bound.
    s = creator.BindLiteral(s, 1, "it's :p_a_b_0");
    EXPECT_EQ(s,
              "insert into `db`.`t` (`a b`,`a-b`) \r\n  values (':p_a_b_0_001','it\\'s "
              ":p_a_b_0') ");
}

// In an upsert, each marker appears both in VALUES and in the update part, and both are filled.
// The key id appears only in VALUES, and the null date 1900-01-01 becomes null in both places.
TEST_F(SqlCreatorTest, UpsertValuesAreFilledInBothPlaces) {
    SetFields({{"id", TFieldType::Integer}, {"d", TFieldType::Date}});
    table.DateFormats.SetValue("d", "%Y-%m-%d");
    table.LoadType = "Upsert";
    table.UpdateKey = "id";
    std::string s = creator.BuildWriteSql();
    s = creator.BindLiteral(s, 0, "7");
    s = creator.BindLiteral(s, 1, "1900-01-01");
    EXPECT_EQ(s,
              "INSERT INTO `db`.`t` (`id`,`d`)\r\nVALUES (7,null)\r\n"
              "ON DUPLICATE KEY UPDATE `d`=null");
}

// A marker inside a backtick-quoted column name is not touched. The column ":p_x_0" gets the
// parameter "p__p_x_0_0", with the colon turned into "_".
TEST_F(SqlCreatorTest, MarkerTextInAQuotedColumnNameIsNoMarker) {
    SetFields({{":p_x_0", TFieldType::String}, {"x", TFieldType::String}});
    std::string sql = creator.BuildWriteSql();
    EXPECT_EQ(creator.BindLiteral(sql, 1, "v"),
              "insert into `db`.`t` (`:p_x_0`,`x`) \r\n  values (:p__p_x_0_0,'v') ");
}

// The injected function replaces the built-in escaping, so the trailing backslash stays single and
// the quote is doubled.
TEST_F(SqlCreatorTest, InjectedEscapingIsUsedAndItsQuotingRespected) {
    SetFields({{"a", TFieldType::String}, {"b", TFieldType::String}});
    // As with NO_BACKSLASH_ESCAPES: only quotes are doubled, a backslash is plain.
    creator.SetLiteralEscaping(
        {[](std::string_view t) { return ReplaceAll(t, "'", "''"); }, false});
    std::string s = creator.BuildWriteSql();
    s = creator.BindLiteral(s, 0, "ends with \\");
    s = creator.BindLiteral(s, 1, "O'Brien");
    EXPECT_EQ(s, "insert into `db`.`t` (`a`,`b`) \r\n  values ('ends with \\','O''Brien') ");
}

// The first value "1,5" fixes a decimal comma for the run, so "2,500" is then read as 2.500. After
// Prepare, detection starts again and "2,500" is read as grouped thousands, 2500. Each detection
// logs one line, which gives the two lines checked below.
TEST_F(SqlCreatorTest, NumberFormatIsDecidedByTheFirstValueOfARun) {
    SetFields({{"n", TFieldType::Float}});
    TMemoryLogAppender log;
    // The appender is a local object, so it is removed from the global log before its lines are
    // checked.
    TLog::Global().AddAppender(&log);
    std::string sql = creator.BuildWriteSql();
    EXPECT_EQ(creator.ParseNumber(0, "1,5", "SQL"), "1.5");
    EXPECT_EQ(creator.ParseNumber(0, "2,500", "SQL"), "2.500");  // still a decimal comma
    EXPECT_EQ(creator.NumberFormats().at(0), TNumberFormat::nfNethedland);
    creator.Prepare();  // a new run detects again
    EXPECT_EQ(creator.ParseNumber(0, "2,500", "SQL"), "2500");
    TLog::Global().RemoveAppender(&log);
    ASSERT_EQ(log.Lines().size(), 2u);
    EXPECT_NE(log.Lines()[0].find("In TSqlCreator.ParseNumber, n => nfNethedland"),
              std::string::npos);
    EXPECT_NE(log.Lines()[1].find("In TSqlCreator.ParseNumber, n => nfNormal"), std::string::npos);
}

// "detect per record" detects each value's format on its own. "43831" is read as an Excel serial,
// the day 2020-01-01, and "n/a" becomes null.
TEST_F(SqlCreatorTest, DetectPerRecordWritesEachValueWithItsOwnFormat) {
    SetFields({{"d", TFieldType::DateTime}});
    table.DateFormats.SetValue("d", "detect per record");
    std::string sql = creator.BuildWriteSql();
    EXPECT_EQ(creator.BindLiteral(sql, 0, "25/06/2020"),
              "insert into `db`.`t` (`d`) \r\n  values (str_to_date('25/06/2020','%d/%m/%Y')) ");
    EXPECT_EQ(creator.BindLiteral(sql, 0, "43831"),
              "insert into `db`.`t` (`d`) \r\n  values (str_to_date('2020-01-01','%Y-%m-%d')) ");
    EXPECT_EQ(creator.BindLiteral(sql, 0, "n/a"),
              "insert into `db`.`t` (`d`) \r\n  values (null) ");
}

// Empty text, dashes, "null", "N/A" in either case, 1899-12-31 and 1900-01-01 (alone or at
// midnight) and all-zero dates with a time part count as null dates. "NULL" in upper case,
// "0000-00-00" without a time and a single space do not; the blank date in the literal test is
// made null by other handling.
TEST(SqlCreator, NullDates) {
    for (const char* text :
         {"", "-", "--", "null", "N/A", "n/A", "1899-12-31", "1899-12-31 00:00:00", "1900-01-01",
          "1900-01-01 00:00:00", "0000-00-00 00:00:00.0", "00-00-0000", "0/0/0 0:0:0.0"})
        EXPECT_TRUE(TSqlCreator::IsNullDate(text)) << text;
    for (const char* text : {"NULL", "1900-01-02", "0000-00-00", " "})
        EXPECT_FALSE(TSqlCreator::IsNullDate(text)) << text;
}

}  // namespace
}  // namespace velmora
