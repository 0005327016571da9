/*
 * Exercises the JSON input side: comment-line detection, text repair before parsing, layout
 * detection from a file's first lines, the three readers CreateJsonReader chooses between, and the
 * process-wide reader cache. Every case writes its input to a TempDir file, because each function
 * under test takes a path rather than text. The detector is reached through Instance(), and the
 * cache is used through static calls. For that reason the cache fixture clears it before and after
 * each test.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "rdf/json/UJsonFormatDetector.h"
#include "rdf/json/UJsonNodeCache.h"
#include "rdf/json/UJsonUtil.h"
#include "rdf/json/UMultipleLineJsonObjectReader.h"
#include "rdf/json/UOneLineJsonObjectReader.h"
#include "rdf/json/UWholeJsonObjectReader.h"
#include "support/TempDir.h"

namespace velmora {
namespace {

using test::TempDir;

TEST(JsonUtil, CommentLines) {
    for (const char* line : {"# x", "#", "// x", "/* x */", "/**/"})
        EXPECT_TRUE(IsJsonCommentLine(line)) << line;
    for (const char* line : {"", " # x", "/* open", "{\"a\": \"#\"}", "/"})
        EXPECT_FALSE(IsJsonCommentLine(line)) << line;
}

// One repair case: the file's text and the exact string CleanJsonText must return, with name
// labelling the generated test.
struct CleanCase {
    const char* name;
    std::string text;
    std::string cleaned;
};

// Failure messages name the case instead of dumping its bytes.
void PrintTo(const CleanCase& c, std::ostream* os) {
    *os << c.name;
}

class CleanJson : public ::testing::TestWithParam<CleanCase> {};

TEST_P(CleanJson, RepairsByTheFirstCharacter) {
    TempDir tmp;
    EXPECT_EQ(CleanJsonText(tmp.Write("c.json", GetParam().text)), GetParam().cleaned);
}

// The first non-space character and what surrounds the first brace pick the repair. An object
// wrapping an array yields text from "[" up to, not including, the last "}". A call wrapper ending
// in ")" yields what lies between its parentheses, but one ending in ");" is only cut at the first
// "{". Leading "#" lines, indented or not, are dropped, and a trailing newline is not kept.
INSTANTIATE_TEST_SUITE_P(
    Json, CleanJson,
    ::testing::Values(CleanCase{"ArrayInBraces", " { [1, 2] } \n", "[1, 2] "},
                      CleanCase{"ObjectUnchanged", "{\"a\": 1}}\n", "{\"a\": 1}}"},
                      CleanCase{"Jsonp", "data({\"a\": 1});", "{\"a\": 1});"},
                      CleanCase{"JsonpWithoutSemicolon", "data( {\"a\": 1} )\n", " {\"a\": 1} "},
                      CleanCase{"HashLines", "# one\n  # two\n{\"a\": 1}", "{\"a\": 1}"},
                      CleanCase{"OnlyHashLines", "# one\n# two", ""},
                      CleanCase{"ArrayUnchanged", "[1]", "[1]"},
                      CleanCase{"GarbageBeforeTheFirstBrace", "var x = {\"a\": 1}", "{\"a\": 1}"},
                      CleanCase{"NoBraceAtAll", "hello", "{"}),
    [](const auto& info) { return info.param.name; });

// oneObjectPerLine and multiLineObjects are the answers expected from the two detector queries;
// both false means the file is read as one document.
struct LayoutCase {
    const char* name;
    std::string text;
    bool oneObjectPerLine;
    bool multiLineObjects;
};

// Failure messages name the case instead of dumping its bytes.
void PrintTo(const LayoutCase& c, std::ostream* os) {
    *os << c.name;
}

class JsonLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(JsonLayout, IsRecognisedFromTheFirstLines) {
    const LayoutCase& c = GetParam();
    TempDir tmp;
    std::string path = tmp.Write("l.json", c.text);
    TJsonFormatDetector& detector = TJsonFormatDetector::Instance();
    EXPECT_EQ(detector.IsOneObjectPerLine(path), c.oneObjectPerLine);
    EXPECT_EQ(detector.IsMultiLineObjects(path), c.multiLineObjects);
}

// Only the first five lines are examined, comment lines are passed over, and a trailing comma
// after an object line is allowed. One object line alone is not enough for one-per-line, yet an
// empty file answers true. Multi-line needs a closing brace at column zero followed, past blank
// and comment lines, by an opening brace at column zero. Indented braces and a top-level array do
// not qualify.
INSTANTIATE_TEST_SUITE_P(
    Json, JsonLayout,
    ::testing::Values(
        LayoutCase{"ObjectLines", "{\"a\": 1}\n{\"a\": 2},\n", true, false},
        LayoutCase{"ObjectLinesAfterComments", "# c\n// c\n{\"a\": 1}\n{\"a\": 2}\n", true, false},
        LayoutCase{"SingleObjectLine", "{\"a\": 1}\n", false, false},
        LayoutCase{"SixthLineNotLookedAt", "{}\n{}\n{}\n{}\n{}\nnot json\n", true, false},
        LayoutCase{"BrokenSecondLine", "{\"a\": 1}\n{\"a\":\n2}\n", false, false},
        LayoutCase{"EmptyFile", "", true, false},
        LayoutCase{"ObjectsOverLines", "{\n \"a\": 1\n},\n\n// next\n{\n \"a\": 2\n}\n", false,
                   true},
        LayoutCase{"OneObjectOverLines", "{\n \"a\": {\n  \"b\": 1\n }\n}\n", false, false},
        LayoutCase{"IndentedClosingBraceIsNoBoundary", "{\n \"a\": {\n }\n {\n }\n}\n", false,
                   false},
        LayoutCase{"ArrayDocument", "[\n{\n}\n]\n", false, false}),
    [](const auto& info) { return info.param.name; });

TEST(JsonReaders, CreateJsonReaderPicksTheReaderOfTheLayout) {
    TempDir tmp;
    auto oneLine = CreateJsonReader(tmp.Write("a.json", "{\"a\": 1}\n{\"a\": 2}\n"));
    EXPECT_NE(dynamic_cast<TOneLineJsonObjectReader*>(oneLine.get()), nullptr);
    EXPECT_TRUE(oneLine->IsStreaming());
    auto multi = CreateJsonReader(tmp.Write("b.json", "{\n\"a\": 1\n}\n{\n\"a\": 2\n}\n"));
    EXPECT_NE(dynamic_cast<TMultipleLineJsonObjectReader*>(multi.get()), nullptr);
    auto whole = CreateJsonReader(tmp.Write("c.json", "{\"a\": [1,\n 2]}"));
    EXPECT_NE(dynamic_cast<TWholeJsonObjectReader*>(whole.get()), nullptr);
    EXPECT_FALSE(whole->IsStreaming());
    EXPECT_EQ(whole->EstimatedObjectCount(), 1);
    EXPECT_EQ(whole->CurrentLineNo(), 1);
    EXPECT_EQ(whole->ParsedValue()["a"].Size(), 2u);
}

// The reader is already on its first object once constructed, so ObjectsRead starts at 1, but
// Reset rewinds to before the first object and needs a ReadNext. CurrentText trims surrounding
// spaces but keeps a trailing comma. CurrentLineNo counts file lines including the skipped
// comments, and a JSON number comes back through GetString as its text.
TEST(JsonReaders, OneLineReaderSkipsLeadingCommentsAndStreamsLines) {
    TempDir tmp;
    TOneLineJsonObjectReader reader(
        tmp.Write("a.json", "# exported\n// twice\n  {\"n\": 1}  \n{\"n\": 2},\n{\"n\": 3}\n"));
    EXPECT_EQ(reader.LeadingCommentLines(), 2);
    EXPECT_EQ(reader.EstimatedObjectCount(), 3);
    EXPECT_EQ(reader.ObjectsRead(), 1);
    EXPECT_EQ(reader.CurrentText(), "{\"n\": 1}");
    EXPECT_STREQ(reader.ParsedValue()["n"].GetString(), "1");
    ASSERT_TRUE(reader.ReadNext());
    EXPECT_EQ(reader.CurrentText(), "{\"n\": 2},");
    EXPECT_EQ(reader.CurrentLineNo(), 4);
    ASSERT_TRUE(reader.ReadNext());
    EXPECT_FALSE(reader.ReadNext());
    reader.Reset();
    EXPECT_EQ(reader.ObjectsRead(), 0);
    ASSERT_TRUE(reader.ReadNext());
    EXPECT_EQ(reader.CurrentText(), "{\"n\": 1}");
}

TEST(JsonReaders, MultipleLineReaderGathersObjectsBetweenBraceLines) {
    TempDir tmp;
    TMultipleLineJsonObjectReader reader(tmp.Write(
        "m.json",
        "// header\n{\n  \"n\": 1   \n},\n\n# between\n{\n  \"n\": 2\n}\n]\n{\n  \"n\": 3\n}\n"));
    // 13 lines / 3 lines of the first object.
    EXPECT_EQ(reader.EstimatedObjectCount(), 4);
    // An object's lines are joined with "\r\n" after their trailing spaces are trimmed;
    // indentation and the comma after "}" are kept.
    EXPECT_EQ(reader.CurrentText(), "{\r\n  \"n\": 1\r\n},\r\n");
    EXPECT_STREQ(reader.ParsedValue()["n"].GetString(), "1");
    ASSERT_TRUE(reader.ReadNext());
    // The blank line and the "# between" comment separating the objects do not enter the gathered
    // text.
    EXPECT_EQ(reader.CurrentText(), "{\r\n  \"n\": 2\r\n}\r\n");
    // The "]" after the second object is not "{": it ends the lookahead, and the
    // next object is gathered from the following line.
    ASSERT_TRUE(reader.ReadNext());
    EXPECT_EQ(reader.CurrentText(), "{\r\n  \"n\": 3\r\n}\r\n");
    EXPECT_FALSE(reader.ReadNext());
    reader.Reset();
    ASSERT_TRUE(reader.ReadNext());
    // LinesOfCurrent counts the object's own lines, from "{" to "}".
    EXPECT_EQ(reader.LinesOfCurrent(), 3);
}

class JsonNodeCacheTest : public ::testing::Test {
protected:
    void SetUp() override { TJsonNodeCache::Clear(); }
    void TearDown() override { TJsonNodeCache::Clear(); }
    TempDir tmp;
};

TEST_F(JsonNodeCacheTest, CreatesAgainOnlyWhenTheFileChanges) {
    std::string path = tmp.Write("a.json", "{\"v\": \"a\"}");
    auto first = TJsonNodeCache::GetJsonReader(path);
    EXPECT_EQ(TJsonNodeCache::GetJsonReader(path), first);
    tmp.Write("a.json", "{\"v\": \"b\"}");
    // Pushing the timestamp two seconds forward makes the rewrite visible to the cache even where
    // the file system's time resolution would leave it unchanged.
    std::filesystem::last_write_time(
        path, std::filesystem::last_write_time(path) + std::chrono::seconds(2));
    auto second = TJsonNodeCache::GetJsonReader(path);
    EXPECT_NE(second, first);
    EXPECT_STREQ(second->ParsedValue()["v"].GetString(), "b");
    EXPECT_STREQ(first->ParsedValue()["v"].GetString(), "a") << "its holder keeps the old one";
    // The new reader replaces the entry for the path instead of adding a second one.
    EXPECT_EQ(TJsonNodeCache::Size(), 1u);
}

TEST_F(JsonNodeCacheTest, FailedReaderIsNotCachedAndDropsTheStaleEntry) {
    std::string path = tmp.Write("a.json", "{}");
    TJsonNodeCache::GetJsonReader(path);
    tmp.Write("a.json", "nonsense");
    // The parse error reaches the caller, and the entry made from the valid "{}" is removed rather
    // than left serving the old content.
    EXPECT_THROW(TJsonNodeCache::GetJsonReader(path), TJsonParseError);
    EXPECT_FALSE(TJsonNodeCache::Contains(path));
}

TEST_F(JsonNodeCacheTest, HoldsAtMost21ReadersDroppingTheOldest) {
    // Twenty-two distinct paths against a limit of 21 evict exactly one reader: the first one
    // inserted.
    for (int i = 0; i < 22; ++i)
        TJsonNodeCache::GetJsonReader(tmp.Write(std::to_string(i) + ".json", "{}"));
    EXPECT_EQ(TJsonNodeCache::Size(), 21u);
    EXPECT_FALSE(TJsonNodeCache::Contains(tmp.File("0.json")));
    EXPECT_TRUE(TJsonNodeCache::Contains(tmp.File("21.json")));
}

}  // namespace
}  // namespace velmora
