// The MySQL dialect and dialect creation by kind.
#include <gtest/gtest.h>

#include "mysql/connect/UMysqlDBHelper.h"

namespace velmora {
namespace {

// The dialect is built with no arguments and no connection, so every check here is on the text the
// helper returns by itself.
TEST(MysqlDBHelper, QuotesNamesAndEscapesTexts) {
    TMysqlDBHelper d;
    EXPECT_EQ(d.QuoteName("order"), "`order`");
    // Every name is quoted whole and an inner backquote doubled, so no name can
    // end the quoting early, even one that looks quoted already.
    struct Case {
        const char* name;
        const char* quoted;
    } cases[] = {
        {"we`ird", "`we``ird`"},
        {"`", "````"},
        {"``", "``````"},
        {"`order`", "```order```"},
        {"`a`; drop table t; `b`", "```a``; drop table t; ``b```"},
        {"`a`.`b`", "```a``.``b```"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(d.QuoteName(c.name), c.quoted);
    }
    EXPECT_EQ(d.EscapeString("a\\'b"), "a\\\\\\'b");  // backslash, quote -> 3 backslashes, quote
    EXPECT_EQ(d.EscapeString("it's"), "it\\'s");
    // Both names are trimmed before quoting. A schema that is blank once trimmed is dropped, so
    // only the quoted table is left.
    EXPECT_EQ(d.GetQualifiedName(" db ", " t "), "`db`.`t`");
    EXPECT_EQ(d.GetQualifiedName("  ", "t"), "`t`");
    EXPECT_EQ(d.QuoteNames({"a", "b c"}), "`a`,`b c`");
    EXPECT_EQ(d.AddRowLimit("select * from t", 100), "select * from t limit 100");
    // Upper-case keywords are accepted. A from clause that holds a derived table is refused.
    EXPECT_TRUE(d.CanCountRecords("SELECT * FROM t"));
    EXPECT_FALSE(d.CanCountRecords("select * from (Select a from t) x"));
    // The MySQL dialect commits every 50 rows, where the base dialect commits every 1000 (see
    // BaseDialectDefaults).
    EXPECT_EQ(d.CommitInterval(), 50);
    EXPECT_EQ(d.GetClobTypeName(), "TEXT");
    EXPECT_EQ(d.GetStringToDateFunction(TFieldType::Date), "str_to_date");
}

TEST(MysqlDBHelper, UpsertAssignsEveryFieldButTheKey) {
    TMysqlDBHelper d;
    // Parameters pair with fields by position. Each non-key field reuses its own VALUES parameter
    // in the update list, and the three parts are joined by CRLF.
    EXPECT_EQ(d.GetUpsertSql("s", "t", {":p_a_0", ":p_id_0", ":p_b_0"}, {"a", "id", "b"}, "id"),
              "INSERT INTO `s`.`t` (`a`,`id`,`b`)\r\nVALUES (:p_a_0,:p_id_0,:p_b_0)\r\n"
              "ON DUPLICATE KEY UPDATE `a`=:p_a_0,`b`=:p_b_0");
    // The key is matched exactly: another case is not the key.
    EXPECT_EQ(
        d.GetUpsertSql("", "t", {":x", ":y"}, {"ID", "b"}, "id"),
        "INSERT INTO `t` (`ID`,`b`)\r\nVALUES (:x,:y)\r\nON DUPLICATE KEY UPDATE `ID`=:x,`b`=:y");
    // With only the key there is nothing to update: an existing row stays.
    EXPECT_EQ(d.GetUpsertSql("", "t", {":k"}, {"k"}, "k"),
              "INSERT INTO `t` (`k`)\r\nVALUES (:k)\r\nON DUPLICATE KEY UPDATE `k`=`k`");
}

// Only the upsert and ConvertsDatesInSql are overridden, so every other call in
// BaseDialectDefaults reaches TDBHelper's own behaviour.
class TSqlDateDialect : public TDBHelper {
public:
    std::string GetUpsertSql(const std::string&, const std::string&,
                             const std::vector<std::string>&, const std::vector<std::string>&,
                             const std::string&) const override {
        return {};
    }
    bool ConvertsDatesInSql() const override { return true; }
};

TEST(DBHelper, BaseDialectDefaults) {
    TSqlDateDialect d;
    // The base dialect leaves names unquoted and doubles a single quote, where the MySQL dialect
    // escapes it with a backslash.
    EXPECT_EQ(d.QuoteName("a b"), "a b");
    EXPECT_EQ(d.EscapeString("it's"), "it''s");
    EXPECT_EQ(d.GetParamExpr("p_a_0", "int"), ":p_a_0");
    EXPECT_EQ(d.CommitInterval(), 1000);
    EXPECT_EQ(d.GetClobTypeName(), "CLOB");
    // This dialect says it converts dates in SQL but gives no function for it, so the base throws,
    // naming the dialect's class.
    try {
        d.GetStringToDateFunction(TFieldType::Date);
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Class: TSqlDateDialect Should implement GetStringToDateFunction");
    }
}

TEST(DBHelper, CreatedByKindOrProviderName) {
    // Kind and provider text both reach the MySQL helper, whatever the case of "MySQL" and despite
    // the trailing word.
    EXPECT_EQ(CreateDBHelper("Mysql")->ClassName(), "TMysqlDBHelper");
    EXPECT_EQ(CreateDBHelper("MySQL provider")->ClassName(), "TMysqlDBHelper");
    try {
        // An unknown kind throws, and the message names the unit and class it looked for, built
        // from the kind.
        CreateDBHelper("Oracle");
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Can not find class type: UOracleDBHelper.TOracleDBHelper");
    }
}

}  // namespace
}  // namespace velmora
