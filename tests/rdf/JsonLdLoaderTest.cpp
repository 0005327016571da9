/*
 * Tests TJsonLdLoader, which walks a JSON-LD document into rows of subject, property and value,
 * with two trailing columns that stay empty in every case here, and collects class names from
 * @type values. Each parameterised case is loaded once whole and once with StreamFromBytes at 0 to
 * force node-by-node reading, and both must store the same rows. The BadJson cases check that
 * parse errors name the file, line and column, and that a failed reader is not kept in
 * TJsonNodeCache. Tests clear TJsonNodeCache when they finish, so no parsed reader carries over
 * into the next test.
 */
#include "rdf/json/UJsonLdLoader.h"

#include <gtest/gtest.h>

#include "LoaderTestSupport.h"
#include "log/ULog.h"
#include "rdf/json/UJsonNodeCache.h"
#include "rdf/json/UJsonObjectReader.h"

namespace velmora {
namespace {

using test::LoaderHarness;
using test::Row;
using test::TempDir;

// Latin-1 text as UTF-16 little-endian bytes.
std::string Utf16Le(const std::string& latin1) {
    std::string out;
    // A Latin-1 character below 256 becomes one UTF-16 unit whose low byte is the character
    // itself, so the encoding is the byte followed by a zero byte.
    for (char c : latin1) {
        out.push_back(c);
        out.push_back('\0');
    }
    return out;
}

// One walk-rule case: the name doubles as the test name, and rows and classes are the expected
// output of a complete load.
struct JsonLdCase {
    const char* name;
    std::string document;
    std::vector<Row> rows;
    std::vector<std::string> classes;
};

// Failure messages name the case instead of dumping its bytes.
void PrintTo(const JsonLdCase& c, std::ostream* os) {
    *os << c.name;
}

class JsonLdRules : public ::testing::TestWithParam<JsonLdCase> {
protected:
    void TearDown() override { TJsonNodeCache::Clear(); }
};

TEST_P(JsonLdRules, StoresRowsByTheWalkRules) {
    const JsonLdCase& c = GetParam();
    TempDir tmp;
    LoaderHarness h;
    auto& loader = h.Load<TJsonLdLoader>(tmp.Write("doc.jsonld", c.document));
    EXPECT_EQ(h.Rows(), c.rows);
    EXPECT_EQ(h.classes.Items(), c.classes);
    // After a whole load, EstimatedTotal equals the number of stored rows, and nothing is left for
    // a later chunk.
    EXPECT_EQ(loader.EstimatedTotal(), static_cast<int>(c.rows.size()));
    EXPECT_FALSE(loader.HasMore());
}

// A large document is read a node object at a time where its layout allows:
// every case stores the same rows and classes as when read whole.
TEST_P(JsonLdRules, ReadNodeByNodeStoresTheSameRows) {
    const JsonLdCase& c = GetParam();
    TempDir tmp;
    LoaderHarness h;
    // StreamFromBytes is a static size threshold. At 0, every document is large enough to be read
    // node by node. The old value is put back straight after the load so that later tests see the
    // default.
    const auto whole = TJsonLdLoader::StreamFromBytes;
    TJsonLdLoader::StreamFromBytes = 0;
    auto& loader = h.Load<TJsonLdLoader>(tmp.Write("doc.jsonld", c.document));
    TJsonLdLoader::StreamFromBytes = whole;
    EXPECT_EQ(h.Rows(), c.rows);
    EXPECT_EQ(h.classes.Items(), c.classes);
    EXPECT_EQ(loader.EstimatedTotal(), static_cast<int>(c.rows.size()));
    std::vector<Row> first = h.Rows();
    // Restart reads the document again and must store exactly the same rows.
    loader.Restart();
    EXPECT_EQ(h.Rows(), first) << "a reload reads the nodes again";
    // Only this case asserts that streaming really happened, because a top-level @graph of
    // identified node objects is the layout known to allow it.
    if (std::string(c.name) == "GraphNodesWithIdentifiers") {
        EXPECT_TRUE(loader.Streamed());
    }
}

// Key rules shown by the cases: properties keep their short names. @type values keep the text
// after the last /, # or :, minus a trailing .json, so "file.Person.json" gives "file.Person".
// Nested nodes are stored before the row that links to them. Blank labels _:bN count up in walk
// order. Nested maps join their keys with "_". Numbers keep their written text. Only the first
// top-level object of a multi-object file is read.
INSTANTIATE_TEST_SUITE_P(
    JsonLd, JsonLdRules,
    ::testing::Values(
        JsonLdCase{"GraphNodesWithIdentifiers",
                   R"({"@context": {"name": "http://schema.org/name"},
 "@graph": [{"@id": "http://x/a", "name": "A"}, {"@id": "http://x/b", "name": "B"}]})",
                   {{"http://x/a", "name", "A", "", ""}, {"http://x/b", "name", "B", "", ""}},
                   {}},
        JsonLdCase{"BlankLabelsInWalkOrder",
                   R"([{"name": "A"}, {"name": "B"}])",
                   {{"_:b0", "name", "A", "", ""}, {"_:b1", "name", "B", "", ""}},
                   {}},
        JsonLdCase{"TypeStoresTheClassName",
                   R"({"@id": "a", "@type": "http://schema.org/Person", "type": "schema:Org",
 "kind": "x"})",
                   {{"a", "type", "Person", "", ""},
                    {"a", "type", "Org", "", ""},
                    {"a", "kind", "x", "", ""}},
                   {"Person", "Org"}},
        JsonLdCase{"TypeArrayAndExtension",
                   R"({"@id": "a", "@type": ["http://x/v#Agent", "file.Person.json"]})",
                   {{"a", "type", "Agent", "", ""}, {"a", "type", "file.Person", "", ""}},
                   {"Agent", "file.Person"}},
        JsonLdCase{
            "NestedNodeIsLinkedByItsIdentifier",
            R"({"@id": "a", "knows": {"@id": "b", "name": "B"}, "age": 7})",
            {{"b", "name", "B", "", ""}, {"a", "knows", "b", "", ""}, {"a", "age", "7", "", ""}},
            {}},
        JsonLdCase{"NestedBlankNodeIsLinkedByItsLabel",
                   R"({"@id": "a", "address": {"city": "C"}})",
                   {{"_:b0", "city", "C", "", ""}, {"a", "address", "_:b0", "", ""}},
                   {}},
        JsonLdCase{"ValueObjectLinksItsValue",
                   R"({"@id": "a", "label": {"@value": "Hi", "@language": "en"}})",
                   {{"a", "label", "Hi", "", ""}},
                   {}},
        JsonLdCase{
            "ArrayOfStringsGivesOneRowEach",
            R"({"@id": "a", "tag": ["x", "y", "z"]})",
            {{"a", "tag", "x", "", ""}, {"a", "tag", "y", "", ""}, {"a", "tag", "z", "", ""}},
            {}},
        JsonLdCase{"ImmediatesAsWritten",
                   R"({"@id": "a", "n": 1.50, "big": 12345678901234567890, "t": true,
 "f": false, "z": null, "q": "\"quoted\""})",
                   {{"a", "n", "1.50", "", ""},
                    {"a", "big", "12345678901234567890", "", ""},
                    {"a", "t", "true", "", ""},
                    {"a", "f", "false", "", ""},
                    {"a", "z", "null", "", ""},
                    {"a", "q", "quoted", "", ""}},
                   {}},
        JsonLdCase{"IdentifierAndKeywordMembersStoreNothing",
                   R"({"id": "a", "@value": "v", "value": "w", "@language": "en", "@foo": 1,
 "p": "x"})",
                   {{"a", "p", "x", "", ""}},
                   {}},
        JsonLdCase{"ContextAliasesApplyToTheObjectThatCarriesThem",
                   R"({"@context": {"iri": "@id", "val": "@value", "kind": "@type"},
 "iri": "http://x/a", "kind": "http://x/T", "val": "hidden",
 "child": {"iri": "c", "p": "q"}})",
                   {{"http://x/a", "kind", "T", "", ""},
                    {"_:b0", "iri", "c", "", ""},
                    {"_:b0", "p", "q", "", ""},
                    {"http://x/a", "child", "_:b0", "", ""}},
                   {"T"}},
        JsonLdCase{"MapOfNodesCompoundsTheKey",
                   R"({"@id": "a", "addr": {"home": {"city": "X"}, "work": {"@id": "w"}}})",
                   {{"_:b0", "city", "X", "", ""},
                    {"a", "addr_home", "_:b0", "", ""},
                    {"a", "addr_work", "w", "", ""}},
                   {}},
        JsonLdCase{"SingleIdInOneElementArrayIsTheLink",
                   R"({"@id": "a", "knows": {"list": [{"@id": "b"}]}})",
                   {{"_:b0", "list", "b", "", ""}, {"a", "knows", "b", "", ""}},
                   {}},
        JsonLdCase{"GraphElementThatIsNoNodeOnlyTakesALabel",
                   R"({"@graph": ["x", [1], {"p": 1}]})",
                   {{"_:b3", "p", "1", "", ""}},
                   {}},
        JsonLdCase{"RootImmediateStoresNothing", R"("just a string")", {}, {}},
        JsonLdCase{"OneObjectPerLineGivesTheFirstObjectOnly",
                   "{\"@id\": \"a\", \"p\": 1}\n{\"@id\": \"b\", \"p\": 2}\n",
                   {{"a", "p", "1", "", ""}},
                   {}},
        JsonLdCase{"MultiLineObjectsGiveTheFirstObjectOnly",
                   "{\n  \"@id\": \"a\",\n  \"p\": 1\n},\n{\n  \"@id\": \"b\"\n}\n",
                   {{"a", "p", "1", "", ""}},
                   {}},
        JsonLdCase{"SingleLineDocumentIsReadWhole",
                   R"({"@graph": [{"@id": "a", "p": 1}, {"@id": "b", "p": 2}]})",
                   {{"a", "p", "1", "", ""}, {"b", "p", "2", "", ""}},
                   {}},
        JsonLdCase{"JsonpWrapperOnOneLine",
                   R"(data({"@id": "a", "p": 1}))",
                   {{"a", "p", "1", "", ""}},
                   {}},
        JsonLdCase{"JsonpWrapperOverLines",
                   "data(\n{\n \"@id\": \"a\",\n \"p\": 1\n}\n)\n",
                   {{"a", "p", "1", "", ""}},
                   {}},
        JsonLdCase{"LeadingHashLinesCleanedUp",
                   "# exported\n# by a tool\n{\"@id\": \"a\", \"p\": 1}",
                   {{"a", "p", "1", "", ""}},
                   {}},
        JsonLdCase{"Utf16WithByteOrderMark",
                   "\xFF\xFE" + Utf16Le("{\"@id\":\"a\",\"p\":\"\xE9\"}"),
                   {{"a", "p", "\xC3\xA9", "", ""}},
                   {}}),
    [](const auto& info) { return info.param.name; });

TEST(JsonLdLoader, ContextEntriesBecomePrefixes) {
    TempDir tmp;
    LoaderHarness h;
    h.Load<TJsonLdLoader>(tmp.Write(
        "c.jsonld",
        R"({"@context": [{"schema": "http://schema.org/", "n": {"@id": "schema:name"}}, "http://remote/"],
 "@id": "a"})"));
    using Entries = std::vector<std::pair<std::string, std::string>>;
    // Only context entries with a string IRI value become prefixes. The term definition for "n"
    // and the remote context string add none.
    EXPECT_EQ(h.prefixes.Entries(), (Entries{{"schema", "http://schema.org/"}}));
    TJsonNodeCache::Clear();
}

TEST(JsonLdLoader, IdentifierThatIsNotAValueStopsTheWalk) {
    TempDir tmp;
    // An identifier member that holds an object or an array is rejected, whether it is @id or the
    // plain "value" key, and whether at the top level or nested inside an array in a map.
    for (const char* doc : {R"({"@id": {"x": 1}, "p": 1})", R"({"value": [1], "p": 1})",
                            R"({"@id": "a", "k": {"l": [{"@id": ["b"]}]}})"}) {
        SCOPED_TRACE(doc);
        LoaderHarness h;
        try {
            h.Load<TJsonLdLoader>(tmp.Write("bad.jsonld", doc));
            FAIL() << "no error";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "Not a value");
        }
        TJsonNodeCache::Clear();
    }
}

TEST(JsonLdLoader, ReloadStoresTheSameRows) {
    TempDir tmp;
    LoaderHarness h;
    auto& loader = h.Load<TJsonLdLoader>(tmp.Write("r.jsonld", R"([{"p": 1}, {"p": 2}])"));
    std::vector<Row> first = h.Rows();
    loader.Restart();
    // Blank labels restart from _:b0 on a reload, so the same two rows return.
    EXPECT_EQ(h.Rows(), first) << "blank labels restart from _:b0";
    EXPECT_EQ(loader.EstimatedTotal(), 2);
    // After a complete load, a further chunk adds no rows and leaves the total at 2.
    loader.LoadNextChunk();
    EXPECT_EQ(h.Rows(), first);
    EXPECT_EQ(loader.EstimatedTotal(), 2);
    TJsonNodeCache::Clear();
}

TEST(JsonLdLoader, TenThousandLevelsLoadByTheRules) {
    TempDir tmp;
    // Ten thousand levels of arrays or maps must still load. Arrays flatten to the single value
    // "x". Maps compound the key, so at depth 2 the link property would be p_m_m.
    const int depth = 10000;
    std::string arrays = R"({"@id": "a", "p": )" + std::string(depth, '[') + R"("x")" +
                         std::string(depth, ']') + "}";
    std::string maps = R"({"@id": "a", "p": )";
    for (int i = 0; i < depth; ++i) maps += R"({"m": )";
    maps += R"({"v": "y"})" + std::string(depth, '}') + "}";
    std::string key = "p";
    for (int i = 0; i < depth; ++i) key += "_m";

    LoaderHarness h;
    h.Load<TJsonLdLoader>(tmp.Write("arrays.jsonld", arrays));
    EXPECT_EQ(h.Rows(), (std::vector<Row>{{"a", "p", "x", "", ""}}));

    LoaderHarness h2;
    h2.Load<TJsonLdLoader>(tmp.Write("maps.jsonld", maps));
    EXPECT_EQ(h2.Rows(),
              (std::vector<Row>{{"_:b0", "v", "y", "", ""}, {"a", key, "_:b0", "", ""}}));
    TJsonNodeCache::Clear();
}

struct BadJsonCase {
    const char* name;
    std::string document;
    // The message text contains FILE where the temp file's path is substituted before comparing.
    std::string message;  // with FILE for the path
};

// Failure messages name the case instead of dumping its bytes.
void PrintTo(const BadJsonCase& c, std::ostream* os) {
    *os << c.name;
}

class BadJson : public ::testing::TestWithParam<BadJsonCase> {
protected:
    void TearDown() override { TJsonNodeCache::Clear(); }
};

TEST_P(BadJson, FailsNamingTheFile) {
    const BadJsonCase& c = GetParam();
    TempDir tmp;
    std::string path = tmp.Write("bad.jsonld", c.document);
    std::string expected = c.message;
    // The first FILE is replaced with the path; each message has exactly one.
    expected.replace(expected.find("FILE"), 4, path);
    LoaderHarness h;
    try {
        h.Load<TJsonLdLoader>(path);
        FAIL() << "no error";
    } catch (const TJsonParseError& e) {
        EXPECT_EQ(std::string(e.what()), expected);
        EXPECT_EQ(e.FileName(), path);
    }
    // A failed parse must leave no cache entry for that path.
    EXPECT_FALSE(TJsonNodeCache::Contains(path)) << "a failed reader is not cached";
}

// "(cleaned up)" marks errors found after the loader has stripped a JSONP wrapper or cut the text
// down. Without it, line numbers count the original lines, including leading comment lines. Input
// that does not look like JSON on its first line gets only the generic message.
INSTANTIATE_TEST_SUITE_P(
    JsonLd, BadJson,
    ::testing::Values(
        BadJsonCase{"NotJsonOnTheFirstLine", "hello world",
                    "File \"FILE\" maybe not a valid JSON file."},
        BadJsonCase{"BinaryJunk", std::string("\x01\xFF\x00\x7F[", 5),
                    "File \"FILE\" maybe not a valid JSON file."},
        BadJsonCase{"TruncatedAfterTheFirstLine", "{\n \"@id\": \"a\",\n \"p\": [1, 2",
                    "File \"FILE\" (cleaned up), line 3, column 12: Missing a comma or ']' after "
                    "an array element."},
        BadJsonCase{"JsonpWrapperAroundBrokenJson", "data({\"@id\": \"a\" \"p\": 1})",
                    "File \"FILE\" (cleaned up), line 1, column 13: Missing a comma or '}' after "
                    "an object member."},
        BadJsonCase{"BrokenFirstObjectLine", "# comment\n{\"a\": }\n{\"b\": 1}\n",
                    "File \"FILE\", line 2, column 7: Invalid value."},
        BadJsonCase{"BrokenMultiLineObject", "// header\n{\n \"a\": 1,\n}\n{\n \"b\": 2\n}\n",
                    "File \"FILE\", line 4, column 1: Missing a name for object member."}),
    [](const auto& info) { return info.param.name; });

TEST(JsonLdLoader, FirstParseErrorIsLoggedBeforeTheCleanUp) {
    TempDir tmp;
    TMemoryLogAppender log;
    TLog::Global().AddAppender(&log);
    std::string path = tmp.Write("p.jsonld", "data(\n{\"@id\": \"a\"}\n)");
    LoaderHarness h;
    h.Load<TJsonLdLoader>(path);
    // The appender is removed before the assertions so that the global log never keeps a pointer
    // to this local object.
    TLog::Global().RemoveAppender(&log);
    EXPECT_NE(log.GetText().find("ParseFile Exception: File \"" + path +
                                 "\", line 1, column 1: Invalid value."),
              std::string::npos)
        << log.GetText();
    TJsonNodeCache::Clear();
}

}  // namespace
}  // namespace velmora
