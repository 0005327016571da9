/*
 * Checks the string helpers with table-driven cases: cutting text at separators, dequoting,
 * splitting, trimming, prefix and suffix tests, and an e-mail matcher. The e-mail matcher is
 * compared case by case against a regular expression over the same inputs. SCOPED_TRACE names each
 * input, so a failure shows which case broke.
 */
#include "text/UStringUtil.h"

#include <gtest/gtest.h>

#include <regex>

namespace velmora {
namespace {

// With the separator missing, both TextBefore and TextAfter give empty text rather than the whole
// input. TextAfter cuts at the first separator, so "a:b:c" gives "b:c".
TEST(TextCutting, MissingSeparatorGivesEmptyTextExceptForTextAfterLast) {
    struct Case {
        std::string text, separator, before, after;
    } cases[] = {
        {"a:b:c", ":", "a", "b:c"},
        {"abc", ":", "", ""},
        {"<http://x/y>", "<", "", "http://x/y>"},
        {"key^^<type>", "^^", "key", "<type>"},
        {"", ":", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TextBefore(c.text, c.separator), c.before);
        EXPECT_EQ(TextAfter(c.text, c.separator), c.after);
    }
    // The right separator is looked for after the left one. If either is missing, the result is
    // empty.
    EXPECT_EQ(TextBetween("a:b:c", ":", ":"), "b");
    EXPECT_EQ(TextBetween("<http://x/y>", "<", ">"), "http://x/y");
    EXPECT_EQ(TextBetween("no left>", "<", ">"), "");
    EXPECT_EQ(TextBetween("<no right", "<", ">"), "");

    // Unlike TextAfter, TextAfterLast gives the whole text when the character is missing.
    EXPECT_EQ(TextAfterLast("http://x/y#name", '#'), "name");
    EXPECT_EQ(TextAfterLast("a/b/c", '/'), "c");
    EXPECT_EQ(TextAfterLast("plain", '/'), "plain");
    EXPECT_EQ(TextAfterLast("ends/", '/'), "");
}

TEST(TextCutting, DropTrailingCharDropsOnlyThatCharacterOnce) {
    EXPECT_EQ(DropTrailingChar("a .", '.'), "a ");
    EXPECT_EQ(DropTrailingChar("a..", '.'), "a.");
    EXPECT_EQ(DropTrailingChar("a;", '.'), "a;");
    EXPECT_EQ(DropTrailingChar("", '.'), "");
}

TEST(Dequote, FollowsTheLiteralRules) {
    struct Case {
        std::string text, expected;
    } cases[] = {
        {R"("hello")", "hello"},
        {R"("say ""hi"" now")", R"(say "hi" now)"},
        {R"("a""b")", R"(a"b)"},
        {R"("")", ""},
        {R"("lead only)", "lead only"},
        {R"(trail only")", "trail only"},
        {"unquoted", "unquoted"},
        {R"(in"side)", R"(in"side)"},
        {R"("cut" rest)", "cut"},       // text after the closing quote dropped
        {R"("" rest)", R"(" rest)"},    // empty quoted part: kept, then lead dropped
        {R"("esc\"aped")", R"(esc\)"},  // backslash escapes are not interpreted
        {R"("x\ty")", R"(x\ty)"},
        {R"("")"
         R"("")",
         R"(")"},  // four quotes: one doubled quote inside
        {R"(")", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Dequote(c.text, '"'), c.expected);
    }
}

TEST(SplitText, TrimsTheTextButNotThePiecesAndAlwaysAddsTheLastPiece) {
    // The list starts with a stale entry to show that SplitText clears it before filling.
    std::vector<std::string> list = {"stale"};
    SplitText("  a, b,,c \t", ',', list);
    EXPECT_EQ(list, (std::vector<std::string>{"a", " b", "", "c"}));
    // Empty text still yields one empty piece.
    SplitText("", ',', list);
    EXPECT_EQ(list, (std::vector<std::string>{""}));
    SplitText("a,", ',', list);
    EXPECT_EQ(list, (std::vector<std::string>{"a", ""}));
}

TEST(Trim, RemovesControlCharactersAndSpacesButNotMultiByteCharacters) {
    EXPECT_EQ(Trim("\t\r\n\x01 a b \x1F\x7F"), "a b \x1F\x7F");  // DEL (127) is above 32
    EXPECT_EQ(Trim("\xC2\xA0x\xC2\xA0"), "\xC2\xA0x\xC2\xA0");   // no-break space stays
    // An embedded NUL is a control character and is trimmed with the spaces. StartsWith and
    // EndsWith below are case-sensitive.
    EXPECT_EQ(Trim(std::string(" \0 ", 3)), "");
    EXPECT_TRUE(StartsWith("@prefix", "@pre"));
    EXPECT_FALSE(StartsWith("@prefix", "@PRE"));
    EXPECT_TRUE(EndsWith("x .", " ."));
    EXPECT_FALSE(EndsWith("x .", "X ."));
}

// The hand-written matcher must agree with the expression it stands for.
TEST(IsEmailLike, AgreesWithTheRegularExpression) {
    const std::regex pattern(R"(\w+([-+.']\w+)*@\w+([-.]\w+)*\.\w+([-.]\w+)*)");
    const char* texts[] = {
        "john@example.com",
        "mailto:john.o'neil+x@mail.example.co.uk",
        "<mailto:a@b.c>",
        "a@b",
        "a@b.",
        "a@.b",
        "@b.c",
        "a.@b.c",
        "a@b-c.d",
        "a@b-.c",
        "a@b..c",
        "a@b.c-d",
        "x @b.c",
        "a@@b.c",
        "a@b@c.d",
        "text with me@host.org inside",
        "é@b.c",
        "a@é.c",
        "__@__.__",
        "1@2.3",
        "no at sign",
        "",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        // Both must agree on every input, so IsEmailLike finds an address anywhere in the text, as
        // regex_search does, rather than needing the whole text to match.
        EXPECT_EQ(IsEmailLike(text), std::regex_search(text, pattern));
    }
    EXPECT_TRUE(IsEmailLike("john@example.com"));
    EXPECT_FALSE(IsEmailLike("a@b"));
}

}  // namespace
}  // namespace velmora
