#include "rdf/UXmlLoader.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "LoaderTestSupport.h"
#include "rdf/UXmlDocCache.h"

namespace velmora {
namespace {

using test::LoaderHarness;
using test::Row;
using test::TempDir;

const std::string kRdf = "http://www.w3.org/1999/02/22-rdf-syntax-ns#";
const std::string kEx = "http://example.org/";

std::string Doc(const std::string& body) {
    return "<?xml version=\"1.0\"?>\n<rdf:RDF xmlns:rdf=\"" + kRdf + "\" xmlns:ex=\"" + kEx +
           "\">\n" + body + "</rdf:RDF>\n";
}

struct XmlCase {
    const char* name;
    std::string document;
    std::vector<Row> rows;
    std::vector<std::string> classes;
};

// Failure messages name the case instead of dumping its bytes.
void PrintTo(const XmlCase& c, std::ostream* os) {
    *os << c.name;
}

class XmlRules : public ::testing::TestWithParam<XmlCase> {
protected:
    void TearDown() override { TXmlDocCache::Clear(); }
};

TEST_P(XmlRules, StoresRowsByTheDescriptionRules) {
    const XmlCase& c = GetParam();
    TempDir tmp;
    LoaderHarness h;
    h.Load<TXmlLoader>(tmp.Write("doc.rdf", c.document));
    EXPECT_EQ(h.Rows(), c.rows);
    EXPECT_EQ(h.classes.Items(), c.classes);
}

INSTANTIATE_TEST_SUITE_P(
    Xml, XmlRules,
    ::testing::Values(
        XmlCase{"RepeatedPropertyJoinedWithComma",
                Doc("<rdf:Description rdf:about=\"http://x/a\">\n"
                    "  <ex:name>Anna</ex:name>\n  <ex:age>7</ex:age>\n  <ex:name>Anne</ex:name>\n"
                    "</rdf:Description>\n"),
                {{"http://x/a", kEx + "name", "Anna,Anne", "", ""},
                 {"http://x/a", kEx + "age", "7", "", ""}},
                {}},
        XmlCase{"NamesJoinIgnoringCaseUnderTheFirstSpelling",
                Doc("<rdf:Description rdf:about=\"a\"><ex:Name>A</ex:Name><ex:name>B</ex:name>"
                    "</rdf:Description>\n"),
                {{"a", kEx + "Name", "A,B", "", ""}},
                {}},
        XmlCase{"EmptyFirstValueIsSkippedLaterEmptyLeavesComma",
                Doc("<rdf:Description rdf:about=\"a\"><ex:p></ex:p><ex:p>v</ex:p><ex:p/>"
                    "</rdf:Description>\n"),
                {{"a", kEx + "p", "v,", "", ""}},
                {}},
        XmlCase{"ResourceAttributeWhenThereIsNoText",
                Doc("<rdf:Description rdf:about=\"a\"><ex:knows rdf:resource=\"http://x/b\"/>"
                    "</rdf:Description>\n"),
                {{"a", kEx + "knows", "http://x/b", "", ""}},
                {}},
        XmlCase{"RdfTypeFeedsTheClassListOnceIgnoringCase",
                Doc("<rdf:Description rdf:about=\"a\"><rdf:type rdf:resource=\"http://x/Person\"/>"
                    "</rdf:Description>\n"
                    "<rdf:Description rdf:about=\"b\"><rdf:type>http://x/person</rdf:type>"
                    "</rdf:Description>\n"),
                {{"a", kRdf + "type", "http://x/Person", "", ""},
                 {"b", kRdf + "type", "http://x/person", "", ""}},
                {"http://x/Person"}},
        XmlCase{"TypedNodeElementAddsNoClass",
                Doc("<ex:Person rdf:about=\"a\"><ex:name>A</ex:name></ex:Person>\n"),
                {{"a", kEx + "name", "A", "", ""}},
                {}},
        XmlCase{"UndeclaredPrefixKeptAsWritten",
                Doc("<rdf:Description rdf:about=\"a\"><foaf:name>A</foaf:name>"
                    "</rdf:Description>\n"),
                {{"a", "foaf:name", "A", "", ""}},
                {}},
        XmlCase{"SubjectFromRdfIdElseFirstAttribute",
                Doc("<rdf:Description ex:code=\"c1\" rdf:ID=\"id1\"><ex:p>1</ex:p>"
                    "</rdf:Description>\n<ex:Thing ex:code=\"c2\"><ex:p>2</ex:p></ex:Thing>\n"),
                {{"id1", kEx + "p", "1", "", ""}, {"c2", kEx + "p", "2", "", ""}},
                {}},
        XmlCase{"ElementWithoutAttributesStoresNothing",
                Doc("<rdf:Description><ex:p>1</ex:p></rdf:Description>\n"),
                {},
                {}},
        XmlCase{"NestedDescriptionIsNotDescendedInto",
                Doc("<rdf:Description rdf:about=\"a\">\n  <ex:knows>\n"
                    "    <rdf:Description rdf:about=\"b\"><ex:name>B</ex:name></rdf:Description>\n"
                    "  </ex:knows>\n  <ex:home rdf:parseType=\"Resource\"><ex:city>C</ex:city>"
                    "</ex:home>\n</rdf:Description>\n"),
                {{"a", kEx + "home", "Resource", "", ""}},
                {}},
        XmlCase{"DatatypeAndLanguageAreNotStored",
                Doc("<rdf:Description rdf:about=\"a\">"
                    "<ex:age rdf:datatype=\"http://www.w3.org/2001/XMLSchema#int\">42</ex:age>"
                    "<ex:label xml:lang=\"en\">  Hi  </ex:label></rdf:Description>\n"),
                {{"a", kEx + "age", "42", "", ""}, {"a", kEx + "label", "Hi", "", ""}},
                {}},
        XmlCase{"InternalEntitiesAndCdataAreText",
                "<?xml version=\"1.0\"?>\n<!DOCTYPE rdf:RDF [<!ENTITY x \"http://x/\">]>\n"
                "<rdf:RDF xmlns:rdf=\"" +
                    kRdf + "\" xmlns:ex=\"" + kEx +
                    "\">\n"
                    "<rdf:Description rdf:about=\"&x;a\"><ex:p rdf:resource=\"&x;b\"/>"
                    "<ex:q><![CDATA[a <b> &amp;]]></ex:q><ex:r>1 &lt; 2</ex:r></rdf:Description>\n"
                    "</rdf:RDF>\n",
                {{"http://x/a", kEx + "p", "http://x/b", "", ""},
                 {"http://x/a", kEx + "q", "a <b> &amp;", "", ""},
                 {"http://x/a", kEx + "r", "1 < 2", "", ""}},
                {}},
        XmlCase{"DeclaredEncodingIsHonoured",
                "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<rdf:RDF xmlns:rdf=\"" + kRdf +
                    "\" xmlns:ex=\"" + kEx +
                    "\"><rdf:Description rdf:about=\"a\"><ex:p>caf\xE9</ex:p>"
                    "</rdf:Description></rdf:RDF>\n",
                {{"a", kEx + "p", "caf\xC3\xA9", "", ""}},
                {}},
        XmlCase{"PrefixMatchesInsideLongerWords",
                "<r xmlns:ex=\"http://e/\"><d about=\"a\"><index:p xmlns:index=\"http://i/\">v"
                "</index:p></d></r>",
                {{"a", "indhttp://e/p", "v", "", ""}},
                {}}),
    [](const auto& info) { return info.param.name; });

TEST(XmlLoader, EveryAttributeOfTheDocumentElementIsAPrefixEntry) {
    TempDir tmp;
    LoaderHarness h;
    h.Load<TXmlLoader>(
        tmp.Write("ns.rdf", "<rdf:RDF xmlns=\"http://d/\" xmlns:rdf=\"" + kRdf +
                                "\" xml:base=\"http://b/\" xmlns:foaf=\"http://f/\"/>"));
    using Entries = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(h.prefixes.Entries(), (Entries{{"xmlns", "http://d/"},
                                             {"rdf", kRdf},
                                             {"foaf", "http://f/"},
                                             {"xml:base", "http://b/"}}));
}

TEST(XmlLoader, ChunksOf200TopLevelElementsAndRestart) {
    TempDir tmp;
    std::string body;
    for (int i = 0; i < 450; ++i) {
        // Every tenth description has no attribute: it stores nothing but counts.
        if (i % 10 == 9)
            body += "<rdf:Description><ex:p>x</ex:p></rdf:Description>\n";
        else
            body += "<rdf:Description rdf:about=\"s" + std::to_string(i) + "\"><ex:p>v</ex:p>" +
                    "</rdf:Description>\n";
    }
    LoaderHarness h;
    auto& loader = h.Load<TXmlLoader>(tmp.Write("big.rdf", Doc(body)), false);
    EXPECT_EQ(loader.TopLevelElements(), 450);
    EXPECT_EQ(loader.DescriptionsProcessed(), 200);
    EXPECT_EQ(h.table.Count(), 180);
    EXPECT_EQ(loader.EstimatedTotal(), 405);  // 450 / 200 x 180
    ASSERT_TRUE(loader.HasMore());
    loader.LoadNextChunk();
    EXPECT_EQ(h.Rows().front().s, "s200");
    EXPECT_EQ(h.table.Count(), 180);
    ASSERT_TRUE(loader.HasMore());
    loader.LoadNextChunk();
    EXPECT_EQ(h.table.Count(), 45);
    EXPECT_FALSE(loader.HasMore());
    loader.LoadNextChunk();
    EXPECT_EQ(h.table.Count(), 0) << "past the end a chunk only empties the table";
    loader.Restart();
    EXPECT_EQ(loader.DescriptionsProcessed(), 200);
    EXPECT_EQ(h.Rows().front().s, "s0");
}

TEST(XmlLoader, LoadAllReadsEveryElement) {
    TempDir tmp;
    std::string body;
    for (int i = 0; i < 250; ++i)
        body += "<rdf:Description rdf:about=\"s\"><ex:p>v</ex:p></rdf:Description>\n";
    LoaderHarness h;
    auto& loader = h.Load<TXmlLoader>(tmp.Write("all.rdf", Doc(body)), true);
    EXPECT_EQ(h.table.Count(), 250);
    EXPECT_EQ(loader.EstimatedTotal(), 250);
    EXPECT_FALSE(loader.HasMore());
}

TEST(XmlLoader, DocumentWithoutElementLoadsNothing) {
    TempDir tmp;
    for (const std::string& text : {std::string(), std::string(" \n"),
                                    std::string("<?xml version=\"1.0\"?>\n<!-- none -->\n")}) {
        SCOPED_TRACE(text);
        LoaderHarness h;
        auto& loader = h.Load<TXmlLoader>(tmp.Write("empty.rdf", text));
        EXPECT_TRUE(h.Rows().empty());
        EXPECT_FALSE(loader.HasMore());
        EXPECT_EQ(loader.EstimatedTotal(), 0);
        TXmlDocCache::Clear();
    }
}

struct BadXmlCase {
    const char* name;
    std::string bytes;
    int line;                // where the parser stopped
    std::string parserText;  // start of the parser's message
};

// Failure messages name the case instead of dumping its bytes.
void PrintTo(const BadXmlCase& c, std::ostream* os) {
    *os << c.name;
}

class BadXml : public ::testing::TestWithParam<BadXmlCase> {
protected:
    void TearDown() override { TXmlDocCache::Clear(); }
};

TEST_P(BadXml, FailsWithTheParsersMessageFileAndLine) {
    const BadXmlCase& c = GetParam();
    TempDir tmp;
    std::string path = tmp.Write("bad.rdf", c.bytes);
    LoaderHarness h;
    try {
        h.Load<TXmlLoader>(path);
        FAIL() << "no error";
    } catch (const TXmlParseError& e) {
        EXPECT_EQ(e.FileName(), path);
        EXPECT_EQ(e.Line(), c.line);
        std::string prefix = "File \"" + path + "\", line " + std::to_string(c.line) + ": ";
        EXPECT_EQ(std::string(e.what()).substr(0, prefix.size() + c.parserText.size()),
                  prefix + c.parserText);
    }
    EXPECT_FALSE(TXmlDocCache::Contains(path)) << "a failed parse is not cached";
}

// A document cut in the middle of a text on line 5.
std::string Truncated() {
    std::string doc =
        Doc("<rdf:Description rdf:about=\"a\">\n<ex:p>v</ex:p>\n<ex:q>cut here</ex:q>\n");
    return doc.substr(0, doc.find("cut here") + 3);
}

std::string Nested(int depth) {
    std::string s;
    for (int i = 0; i < depth; ++i) s += "<a>";
    for (int i = 0; i < depth; ++i) s += "</a>";
    return s;
}

INSTANTIATE_TEST_SUITE_P(
    Xml, BadXml,
    ::testing::Values(
        BadXmlCase{"Truncated", Truncated(), 5, "Premature end of data in tag q line 5"},
        BadXmlCase{"MismatchedTags", "<r>\n<a>\n</b>\n</r>\n", 3,
                   "Opening and ending tag mismatch: a line 2 and b"},
        BadXmlCase{"PlainText", "hello, world\n", 1, "Start tag expected, '<' not found"},
        BadXmlCase{"BinaryJunk", std::string("\x00\x01\xFF\xFE<\x80\x00junk", 12), 1, ""},
        BadXmlCase{"NestedTenThousandLevels", Nested(10000), 1, "Excessive depth in document"},
        BadXmlCase{"HugeTextNode", "<r>" + std::string(11000000, 'x') + "</r>", 1,
                   "xmlSAX2Characters: huge text node"}),
    [](const auto& info) { return info.param.name; });

TEST(XmlLoader, ExternalEntitiesAreNeverRead) {
    TempDir tmp;
    std::string secret = tmp.Write("secret.txt", "SECRET");
    std::string doc = "<?xml version=\"1.0\"?>\n<!DOCTYPE r [<!ENTITY s SYSTEM \"file://" + secret +
                      "\">]>\n<r><d about=\"a\"><p>[&s;]</p></d></r>\n";
    LoaderHarness h;
    h.Load<TXmlLoader>(tmp.Write("xxe.rdf", doc));
    EXPECT_EQ(h.Rows(), (std::vector<Row>{{"a", "p", "[]", "", ""}}));
    TXmlDocCache::Clear();
}

TEST(XmlLoader, EntityExpansionBombFailsInsteadOfGrowing) {
    TempDir tmp;
    std::string doc = "<?xml version=\"1.0\"?>\n<!DOCTYPE r [\n<!ENTITY l0 \"lol\">\n";
    for (int i = 1; i < 10; ++i) {
        doc += "<!ENTITY l" + std::to_string(i) + " \"";
        for (int k = 0; k < 10; ++k) doc += "&l" + std::to_string(i - 1) + ";";
        doc += "\">\n";
    }
    doc += "]>\n<r><d about=\"a\"><p>&l9;</p></d></r>\n";
    LoaderHarness h;
    EXPECT_THROW(h.Load<TXmlLoader>(tmp.Write("bomb.rdf", doc)), TXmlParseError);
    TXmlDocCache::Clear();
}

class XmlDocCacheTest : public ::testing::Test {
protected:
    void SetUp() override { TXmlDocCache::Clear(); }
    void TearDown() override { TXmlDocCache::Clear(); }
    TempDir tmp;
};

TEST_F(XmlDocCacheTest, ParsesAgainOnlyWhenTheFileChanges) {
    std::string path = tmp.Write("a.rdf", "<r><d about=\"a\"/></r>");
    auto first = TXmlDocCache::GetDocument(path);
    EXPECT_EQ(TXmlDocCache::GetDocument(path), first) << "unchanged file: same document";

    tmp.Write("a.rdf", "<r><d about=\"b\"/></r>");
    // Same size: only the modification time tells the versions apart.
    std::filesystem::last_write_time(
        path, std::filesystem::last_write_time(path) + std::chrono::seconds(2));
    auto second = TXmlDocCache::GetDocument(path);
    EXPECT_NE(second, first);
    EXPECT_EQ(TXmlDocCache::Size(), 1u) << "refreshed in place";
    auto about = [](xmlDoc* doc) {
        xmlAttr* attr = xmlDocGetRootElement(doc)->children->properties;
        return std::string(reinterpret_cast<const char*>(attr->children->content));
    };
    EXPECT_EQ(about(second.get()), "b");
    EXPECT_EQ(about(first.get()), "a") << "a holder of the old document keeps it";
}

TEST_F(XmlDocCacheTest, FailedReparseDropsTheStaleEntry) {
    std::string path = tmp.Write("a.rdf", "<r/>");
    TXmlDocCache::GetDocument(path);
    tmp.Write("a.rdf", "<r>");
    std::filesystem::last_write_time(
        path, std::filesystem::last_write_time(path) + std::chrono::seconds(2));
    EXPECT_THROW(TXmlDocCache::GetDocument(path), TXmlParseError);
    EXPECT_FALSE(TXmlDocCache::Contains(path));
}

TEST_F(XmlDocCacheTest, HoldsAtMost21DocumentsDroppingTheOldest) {
    std::vector<std::string> paths;
    for (int i = 0; i < 22; ++i) paths.push_back(tmp.Write(std::to_string(i) + ".rdf", "<r/>"));
    auto oldest = TXmlDocCache::GetDocument(paths[0]);
    for (int i = 1; i < 21; ++i) TXmlDocCache::GetDocument(paths[i]);
    EXPECT_EQ(TXmlDocCache::Size(), 21u);
    TXmlDocCache::GetDocument(paths[21]);
    EXPECT_EQ(TXmlDocCache::Size(), 21u);
    EXPECT_FALSE(TXmlDocCache::Contains(paths[0]));
    EXPECT_TRUE(TXmlDocCache::Contains(paths[1]));
    EXPECT_NE(xmlDocGetRootElement(oldest.get()), nullptr) << "still usable by its holder";
}

TEST_F(XmlDocCacheTest, MissingFileNamesThePath) {
    try {
        TXmlDocCache::GetDocument("/nonexistent/x.rdf");
        FAIL();
    } catch (const std::system_error& e) {
        EXPECT_NE(std::string(e.what()).find("\"/nonexistent/x.rdf\""), std::string::npos)
            << e.what();
    }
}

}  // namespace
}  // namespace velmora
