// The MySQL table creator without a server: name cleaning, name checks and the
// statements Build makes.
#include <gtest/gtest.h>

#include "app/UAppSettings.h"
#include "mysql/create_table/UMysqlTableCreator.h"
#include "mysql/read/USqlExecutor.h"

namespace velmora {
namespace {

// Tests a TMysqlTableCreator with no server. CleanTableName and CleanFieldName turn raw source
// names into identifiers of at most 64 characters, and the Check methods report the characters
// they refuse. Build turns a TTableInfo into CreateSql plus a list of IndexStatements; it needs
// SetTable first. SqlText joins the create statement and each index statement, each followed by
// CRLF. BuildAndExecute sends these statements through the executor given to SetExecutor, and the
// recording executor shows which ones ran and lets chosen ones fail.
struct NameCase {
    const char* input;
    const char* expected;
};

TEST(TableCreatorNames, CleanTableName) {
    TMysqlTableCreator c;
    const NameCase cases[] = {
        {"My Table (2020)", "my_table_2020"},
        {"  \"quoted\" [x] ", "quoted_x"},
        {"a.b-c+d", "a_b_c_d"},  // no dotted-path rule for tables
        {"price$#'", "price"},
        {"a|b/c,d;e:f\tg", "a_b_c_d_e_f_g"},
        {"one<br/>two<br>three", "one_two_three"},
        {"full\xEF\xBC\x88width\xEF\xBC\x89", "full_width_"},  // full-width parentheses
        {"we`ird", "we`ird"},                                  // kept: the statement quotes it
    };
    // On failure, the input is streamed after the message so the failing case can be found.
    for (const auto& t : cases) EXPECT_EQ(c.CleanTableName(t.input), t.expected) << t.input;
    // Seventy T's are expected to be lowercased and cut to the 64-character limit.
    EXPECT_EQ(c.CleanTableName(std::string(70, 'T')), std::string(64, 't'));
}

TEST(TableCreatorNames, CleanFieldNameFollowsDottedPaths) {
    TMysqlTableCreator c;
    const NameCase cases[] = {
        {"items.item.name", "item_name"},  // plural container dropped
        {"order.id", "order_id"},
        {"books.book.authors.author", "author"},
        {"order-x.xid", "order_xid"},  // "order-x" becomes "order" before "xid"
        {"order-x.yid", "order_x_yid"},
        {"Amount (USD)", "amount_usd"},
        {"data.items.item", "item"},  // all before the container goes too
        {"\"Name\"", "name"},
    };
    for (const auto& t : cases) EXPECT_EQ(c.CleanFieldName(t.input), t.expected) << t.input;
    // Cut by characters, not bytes: 70 two-byte letters keep 64 letters.
    std::string wide;
    for (int i = 0; i < 70; ++i) wide += "\xC3\xA9";
    // Sixty-four two-byte letters make 128 bytes, so the cut fell on a character boundary.
    EXPECT_EQ(c.CleanFieldName(wide).size(), 128u);
}

TEST(TableCreatorNames, ChecksReportLengthThenEveryOffendingEntry) {
    TMysqlTableCreator c;
    EXPECT_EQ(c.CheckTableName(std::string(64, 'a')), "");
    EXPECT_EQ(c.CheckTableName(std::string(65, 'a')), "Table Name length can not > 64.");
    EXPECT_EQ(c.CheckFieldName("a-b"), "Field Name can not contain char \" - \".");
    // Removed entries first, then replaced ones, each followed by a blank.
    EXPECT_EQ(c.CheckIndexName("x y(1).z"), "Index Name can not contain char \" ( )   . \".");
    EXPECT_EQ(c.CheckFieldName("a<br/>b"), "Field Name can not contain char \" / <br/> \".");
    // The reserved word "order" passes the check, because the statements quote every name.
    EXPECT_EQ(c.CheckFieldName("order"), "");
}

TEST(TableCreatorSlots, MysqlTypeListsAndDefaults) {
    TMysqlTableCreator c;
    // The list holds 32 MySQL types, from bigint to year, with "decimal(18, 2)" at index 9.
    ASSERT_EQ(c.DataTypes.size(), 32u);
    EXPECT_EQ(c.DataTypes.front(), "bigint");
    EXPECT_EQ(c.DataTypes[9], "decimal(18, 2)");
    EXPECT_EQ(c.DataTypes.back(), "year");
    EXPECT_EQ(c.LobTypes.size(), 10u);
    EXPECT_EQ(c.DefaultColumnType, "varchar(255)");
    EXPECT_EQ(c.DefaultTypeChoices, (std::vector<std::string>{"varchar(255)", "text"}));
}

TEST(TableCreatorSlots, DefaultFieldTypeSettingReplacesTheDefaultTypeOnly) {
    TMysqlTableCreator c;
    // Only DefaultColumnType follows the setting; DefaultTypeChoices stays the same in every case.
    c.UseDefaultFieldType("");
    EXPECT_EQ(c.DefaultColumnType, "varchar(255)") << "an empty setting keeps the kind's type";
    c.UseDefaultFieldType("text");
    EXPECT_EQ(c.DefaultColumnType, "text");
    EXPECT_EQ(c.DefaultTypeChoices, (std::vector<std::string>{"varchar(255)", "text"}));
}

// Builds the statements of a table.
class BuildTest : public ::testing::Test {
protected:
    std::string Build() {
        // SetTable is called on every Build so that the fixture's table, filled in by the test, is
        // the one that gets built.
        creator.SetTable(&table);
        creator.Build();
        return creator.CreateSql;
    }
    TMysqlTableCreator creator;
    TTableInfo table;
};

TEST_F(BuildTest, PersonExample) {
    table.TableName = "person";
    // As the expected statements show, the third flag gives not null, the fourth the primary key,
    // the fifth AUTO_INCREMENT and the sixth argument a default.
    table.AddColumn("id", "int", false, true);
    table.AddColumn("name", "varchar(255)");
    // The blank is removed from the index name ("ixname"), and the single-column unique index
    // makes name not null.
    table.AddIndexColumn("ix name", "name", "UNIQUE");
    EXPECT_EQ(Build(),
              "create table `person` (\r\n"
              "`id` int not null ,\r\n"
              "`name` varchar(255) not null ,\r\n"
              "CONSTRAINT pk_person PRIMARY KEY(`id`)\r\n"
              ") ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci");
    EXPECT_EQ(creator.IndexStatements,
              std::vector<std::string>{"create unique index ixname on `person` (`name`)"});
    // SqlText is the create statement and each index statement, in that order, each ending in
    // CRLF.
    EXPECT_EQ(creator.SqlText(), creator.CreateSql + "\r\n" + creator.IndexStatements[0] + "\r\n");
}

TEST_F(BuildTest, WithoutKeyTheLastColumnHasNoComma) {
    table.SchemaName = "shop";
    table.TableName = "t";
    // An empty type falls back to DefaultColumnType, varchar(255).
    table.AddColumn("a", "");           // the default type
    table.AddColumn("b", "int", true);  // a ticked "Not Null" is kept
    table.AddIndexColumn("ab", "a", "UNIQUE");
    table.AddIndexColumn("ab", "b", "UNIQUE");
    EXPECT_EQ(Build(),
              "create table `shop`.`t` (\r\n"
              "`a` varchar(255),\r\n"
              "`b` int not null \r\n"
              ") ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci");
    // The two-column unique index does not make `a` not null.
    EXPECT_EQ(creator.IndexStatements,
              std::vector<std::string>{"create unique index ab on `shop`.`t` (`a`,`b`)"});
}

TEST_F(BuildTest, IndexesOnKeyColumnsAreSkippedAndRepeatedNamesMadeUnique) {
    table.TableName = "t";
    // id is the auto-increment primary key, so the unique index "by id" on it is left out of
    // IndexStatements.
    table.AddColumn("id", "int", false, true, true);
    table.AddColumn("Code", "varchar(20)");
    table.AddIndexColumn("by id", "id", "UNIQUE");
    table.AddIndexColumn("ix.code", "code", "NON_UNIQUE");
    table.AddIndexColumn("ix code", "code", "NON_UNIQUE");  // blanks removed: "ixcode"
    table.AddIndexColumn("ixcode", "Code", "NON_UNIQUE");
    Build();
    // The id line is expected to follow the header directly, with two blanks before
    // AUTO_INCREMENT.
    EXPECT_EQ(creator.CreateSql.find("`id` int not null  AUTO_INCREMENT,"),
              std::string("create table `t` (\r\n").size());
    // "ix.code" gives ix_code and "ix code" gives ixcode, so the later "ixcode" repeats a name and
    // becomes ixc_0; "code" is expected to resolve to the column "Code".
    EXPECT_EQ(creator.IndexStatements,
              (std::vector<std::string>{"create index ix_code on `t` (`Code`)",
                                        "create index ixcode on `t` (`Code`)",
                                        "create index ixc_0 on `t` (`Code`)"}));
}

TEST_F(BuildTest, RepeatedColumnNamesGetASuffixWithinTheLimit) {
    table.TableName = "t";
    const std::string n63(63, 'x'), n64(64, 'y');
    for (const auto& name :
         {std::string("a"), std::string("A"), std::string("a"), n63, n63, n64, n64 + "z"})
        table.ColumnNames.Add(name);
    table.ColumnTypes.SetValue("A", "int");
    Build();
    // Repeats are matched case-insensitively and numbered by their place: "A" is the second "a",
    // giving A_2. Long repeats are cut to 62 characters before "_2" so they stay at 64, and the
    // 65-character n64+"z" is expected to repeat n64 once cut.
    EXPECT_EQ(creator.UniqueColumnNames.Items(),
              (std::vector<std::string>{"a", "A_2", "a_3", n63, n63.substr(0, 62) + "_2", n64,
                                        n64.substr(0, 62) + "_2"}));
    for (const auto& name : creator.UniqueColumnNames) EXPECT_LE(name.size(), 64u);
    // A renamed column keeps the type given under its original name.
    EXPECT_NE(creator.CreateSql.find("`A_2` int,"), std::string::npos);
}

TEST_F(BuildTest, DefaultClausesByType) {
    struct Case {
        const char* type;
        const char* value;
        const char* line;
    };
    const Case cases[] = {
        {"timestamp", "x", "`c` timestamp DEFAULT CURRENT_TIMESTAMP "},
        {"date", "2020-01-01", "`c` date DEFAULT NOW() "},
        {"datetime", "x", "`c` datetime DEFAULT NOW() "},
        {"boolean", "1", "`c` boolean DEFAULT 1 "},
        {"bit", "b'1'", "`c` bit DEFAULT b'1' "},
        // Not a bit literal: a string, so the value cannot add to the statement.
        {"boolean", "1, `x` int", "`c` boolean DEFAULT '1, `x` int' "},
        {"varchar(9)", "it's", "`c` varchar(9) DEFAULT 'it''s' "},
        {"varchar(9)", "a\\'b", "`c` varchar(9) DEFAULT 'a\\\\''b' "},
    };
    for (const auto& t : cases) {
        TTableInfo info;
        info.TableName = "t";
        info.AddColumn("c", t.type, false, false, false, t.value);
        creator.SetTable(&info);
        creator.Build();
        EXPECT_EQ(creator.CreateSql.substr(0, creator.CreateSql.find("\r\n)")),
                  std::string("create table `t` (\r\n") + t.line)
            << t.type << " " << t.value;
    }
    // Under NO_BACKSLASH_ESCAPES a backslash is an ordinary character.
    creator.SetBackslashEscapes(false);
    // The fixture's own table is used here because the loop above built only local infos.
    table.TableName = "t";
    table.AddColumn("c", "text", false, false, false, "a\\'b");
    EXPECT_NE(Build().find("DEFAULT 'a\\''b' "), std::string::npos);
}

TEST_F(BuildTest, NamesFromTheDataAreAlwaysQuoted) {
    // Every backtick inside a name is doubled within the quotes, and the constraint name built
    // from "`t`" is quoted for the same reason.
    table.TableName = "`t`";
    table.AddColumn("a`b", "int", false, true);
    table.AddColumn("x", "int");
    table.AddIndexColumn("i`x", "x", "NON_UNIQUE");
    EXPECT_EQ(Build(),
              "create table ```t``` (\r\n"
              "`a``b` int not null ,\r\n"
              "`x` int,\r\n"
              "CONSTRAINT `pk_``t``` PRIMARY KEY(`a``b`)\r\n"
              ") ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci");
    EXPECT_EQ(creator.IndexStatements,
              std::vector<std::string>{"create index `i``x` on ```t``` (`x`)"});
}

// Records the statements it runs; fails those containing `failOn`.
class TRecordingExecutor : public TSqlExecutor {
public:
    bool ExecuteSql(const std::string& text) override {
        // The statement is recorded before any throw, so a refused statement still counts in
        // Statements.
        Statements.push_back(text);
        if (!FailOn.empty() && text.find(FailOn) != std::string::npos)
            throw std::runtime_error(text + "\nrefused");
        return true;
    }
    std::vector<std::string> Statements;
    std::string FailOn;
};

TEST_F(BuildTest, ExecuteRunsIndexesOnlyAfterTheTableAndIgnoresTheirFailures) {
    TRecordingExecutor executor;
    creator.SetExecutor(&executor);
    table.TableName = "t";
    table.AddColumn("a", "int");
    table.AddIndexColumn("i1", "a", "NON_UNIQUE");
    table.AddIndexColumn("i2", "a", "NON_UNIQUE");
    creator.SetTable(&table);

    executor.FailOn = "index i1";
    // A failing index statement does not make BuildAndExecute return false: the table and both
    // index statements run, three in all, and one error is kept.
    EXPECT_TRUE(creator.BuildAndExecute());
    EXPECT_EQ(executor.Statements.size(), 3u);
    EXPECT_EQ(creator.IndexErrors.size(), 1u);

    executor.Statements.clear();
    executor.FailOn = "create table";
    EXPECT_FALSE(creator.BuildAndExecute());
    // With the create statement refused, only it was tried.
    EXPECT_EQ(executor.Statements.size(), 1u);  // no index without its table
    // LastError is expected to hold the thrown message, which here is the statement followed by
    // "refused".
    EXPECT_EQ(creator.LastError, creator.CreateSql + "\nrefused");
}

}  // namespace
}  // namespace velmora
