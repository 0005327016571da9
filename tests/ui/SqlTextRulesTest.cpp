// What the SQL window does to a text before it runs it: the defined values
// (DEFINE, &&name, the "Set Value" questions) and the choice between a query
// and a script, with the status texts.
#include <gtest/gtest.h>

#include "automation/USqlRunRules.h"
#include "mysql/connect/UDBHelper.h"
#include "mysql/write/UMysqlClasses.h"
#include "ui/database/UDefinedValuesParser.h"

namespace velmora {
namespace {

// Collect reads DEFINE words from every line, including one after "--". The DEFINE keyword is
// matched with its exact case, and words may be separated by tabs. A quoted value keeps its blanks
// and turns a doubled quote into one quote. A word without "=", such as the trailing "b", defines
// nothing.
TEST(DefinedValues, CollectClosesUpBlanksAroundEqualsAndGroupsQuotedWords) {
    struct Case {
        const char* text;
        std::vector<std::pair<std::string, std::string>> values;
    } cases[] = {
        {"DEFINE a=1 b=2", {{"a", "1"}, {"b", "2"}}},
        {"DEFINE a = 1", {{"a", "1"}}},
        {"  DEFINE name=\"John Smith\" x=\"say \"\"hi\"\"\"",
         {{"name", "John Smith"}, {"x", "say \"hi\""}}},
        // One pass each for " =" and "= ": a second blank keeps the value a word
        // of its own, which holds no "=" and defines nothing.
        {"DEFINE a  =  1", {}},
        {"select 1;\nDEFINE t=books\n-- DEFINE u=x", {{"t", "books"}, {"u", "x"}}},
        {"define a=1", {}},  // the word is case-sensitive
        {"DEFINE\ta=1\tb", {{"a", "1"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TDefinedValuesParser parser;
        parser.Collect(c.text);
        std::vector<std::pair<std::string, std::string>> got;
        // The values are listed in the order they were collected, so each case also checks that
        // order.
        for (int i = 0; i < parser.Values.Count(); ++i)
            got.push_back({parser.Values.Name(i), parser.Values.ValueAt(i)});
        EXPECT_EQ(got, c.values);
    }
}

// Substitute replaces "&&" followed by a defined name, matching the name's exact case and the
// whole name, so "&&T" and "&&tx" stay as they are. Names may contain "|". The DEFINE lines,
// indented ones too, are removed from the result.
TEST(DefinedValues, SubstituteReplacesDefinedNamesWholeAndDropsDefineLines) {
    struct Case {
        const char* text;
        const char* expected;
    } cases[] = {
        {"DEFINE t=books\nselect * from &&t", "select * from books"},
        {"DEFINE t=books\nselect &&T, &&tx, &&u from &&t;", "select books, &&tx, &&u from books;"},
        {"DEFINE a|b=1\nselect &&a|b", "select 1"},
        {"  DEFINE t=x\nselect 'UNDEFINED_X'", "select 'UNDEFINED_X'"},
        {"select &&t", "select &&t"},  // nothing defined: unchanged
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TDefinedValuesParser parser;
        parser.Collect(c.text);
        EXPECT_EQ(parser.Substitute(c.text), c.expected);
    }
}

// Both "&" and "&&" macros are asked once each, in order of first appearance. A macro inside
// quotes, backticks or comments is left alone, and so is an "&" not directly followed by a name. A
// cancelled answer removes the macro, which leaves the two blanks around it.
TEST(DefinedValues, EachMacroIsAskedOnceOutsideQuotesAndComments) {
    std::vector<std::string> asked;
    auto ask = [&](const std::string& name) -> std::optional<std::string> {
        asked.push_back(name);
        if (name == "skip") return std::nullopt;  // cancelled
        return "<" + name + ">";
    };
    std::string text =
        "select &a, &&b, &a, '&quoted', `&q`, 5&3, 1 && 0, &skip -- &comment\n"
        "/* &block */ from t where x = &_u1";
    EXPECT_EQ(TDefinedValuesParser::FillMacros(text, ask),
              "select <a>, <b>, <a>, '&quoted', `&q`, 5&3, 1 && 0,  -- &comment\n"
              "/* &block */ from t where x = <_u1>");
    EXPECT_EQ(asked, (std::vector<std::string>{"a", "b", "skip", "_u1"}));
}

// Fill collects the DEFINE values, substitutes them, and then asks for what is left. An undefined
// "&&undefined" is asked like a single "&" macro.
TEST(DefinedValues, FillRunsTheThreeStepsInOrder) {
    std::vector<std::string> asked;
    TDefinedValuesParser parser;
    std::string filled = parser.Fill(
        "DEFINE tab=books\nselect * from &&tab where id = &id and "
        "x = &&undefined",
        [&](const std::string& name) {
            asked.push_back(name);
            return std::optional<std::string>("7");
        });
    EXPECT_EQ(filled, "select * from books where id = 7 and x = 7");
    EXPECT_EQ(asked, (std::vector<std::string>{"id", "undefined"}));
}

TEST(SqlRunRules, QueriesAreTextsStartingWithSelectOrPragma) {
    struct Case {
        const char* text;
        bool query;
        bool counted;
    } cases[] = {
        {"  \n\tSelect * from t", true, true},
        {"SELECT 1", true, true},
        {"pragma table_info(t)", true, false},
        {"select * from t pivot (x)", true, false},
        {"select * from (select 1) a", true, false},  // the dialect counts single selects only
        {"update t set a = 1", false, false},
        {"-- note\nselect 1", false, false},
        {"with x as (select 1) select * from x", false, false},
    };
    // The MySQL classes are registered before CreateDBHelper is asked for the "Mysql" helper.
    RegisterMysqlClasses();
    auto dialect = CreateDBHelper("Mysql");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(IsQueryText(c.text), c.query);
        if (c.query) {
            EXPECT_EQ(CountsRecords(c.text, *dialect), c.counted);
        }
    }
}

TEST(SqlRunRules, StatusAndProgressTexts) {
    // The count and the seconds are separated by two spaces, and the seconds always have three
    // decimals. With no count, only the time is shown.
    EXPECT_EQ(QueryStatusText(100000, 0.25), "100000 record(s)  0.250 second(s)");
    EXPECT_EQ(QueryStatusText(std::nullopt, 1.5), "1.500 second(s)");
    EXPECT_EQ(ProgressText(2000), "Executing... 2000 Affected");
    // Trailing semicolons and blanks are dropped before the text is wrapped in a counting
    // subquery.
    EXPECT_EQ(CountStatement("select * from t ; ;\n"),
              "select count(*) from (select * from t) velmora_count");
    // PassesThousand is true when the second total is in a higher thousand than the first: 999 to
    // 1000 and 700 to 1500 are, 1000 to 1999 stays in the same thousand, and 0 to 0 does not move.
    EXPECT_TRUE(PassesThousand(999, 1000));
    EXPECT_TRUE(PassesThousand(700, 1500));
    EXPECT_FALSE(PassesThousand(1000, 1999));
    EXPECT_FALSE(PassesThousand(0, 0));
    // RetriesOpen is true for "Invalid expression" with surrounding blanks when the flag is false.
    // It is false when the flag is true or when the message has other words.
    EXPECT_TRUE(RetriesOpen(" Invalid expression ", false));
    EXPECT_FALSE(RetriesOpen("Invalid expression", true));
    EXPECT_FALSE(RetriesOpen("Invalid expression here", false));
}

}  // namespace
}  // namespace velmora
