/*
 * Pins the RDF/XML loader's behaviour on small documents written to a temporary directory and
 * loaded through LoaderHarness, whose table rows and class list are compared with expected values.
 * Parameterised suites cover the description rules, forbidden constructs that are skipped with a
 * logged warning, and malformed XML that must throw TXmlParseError naming the file and line. Each
 * description case is checked twice, parsed whole and read element by element, by switching the
 * static TXmlLoader::StreamFromBytes. Further tests cover prefix entries, chunking and Restart,
 * empty and non-XML input, entity handling, and TXmlDocCache, which keeps parsed documents by
 * path. Most fixtures clear that cache when they finish so that no parse outlives its case.
 */
#include "rdf/loaders/UXmlLoader.h"

#include <gtest/gtest.h>

#include <cstdint>

#include <filesystem>

#include "LoaderTestSupport.h"
#include "log/ULog.h"
#include "rdf/loaders/UXmlDocCache.h"

namespace velmora {
namespace {

using test::LoaderHarness;
using test::Row;
using test::TempDir;

// Rows hold full IRIs, so expected values are built from these namespace strings.
const std::string kRdf = "http://www.w3.org/1999/02/22-rdf-syntax-ns#";
const std::string kEx = "http://example.org/";

std::string Doc(const std::string& body) {
    return "<?xml version=\"1.0\"?>\n<rdf:RDF xmlns:rdf=\"" + kRdf + "\" xmlns:ex=\"" + kEx +
           "\">\n" + body + "</rdf:RDF>\n";
}

// Rows are compared in the order the loader stores them, and classes in the order the class list
// first saw them.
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

// Clears the static document cache so no parse outlives its case.
class XmlRules : public ::testing::TestWithParam<XmlCase> {
protected:
    void TearDown() override { TXmlDocCache::Clear(); }
};

TEST_P(XmlRules, StoresRowsByTheDescriptionRules) {
    const XmlCase& c = GetParam();
    TempDir tmp;
    std::string path = tmp.Write("doc.rdf", c.document);
    // UINT64_MAX as the threshold keeps every file parsed whole, while 0 makes every file read
    // element by element. Both passes must give the same rows and classes.
    for (std::uint64_t streamFrom : {std::uint64_t{UINT64_MAX}, std::uint64_t{0}}) {
        SCOPED_TRACE(streamFrom == 0 ? "read element by element" : "parsed whole");
        // StreamFromBytes is static, so it is saved here and put back before the checks, leaving
        // later passes and tests the value they expect.
        const auto saved = TXmlLoader::StreamFromBytes;
        TXmlLoader::StreamFromBytes = streamFrom;
        LoaderHarness h;
        h.Load<TXmlLoader>(path);
        TXmlLoader::StreamFromBytes = saved;
        // Rows are compared in full and in order, so an extra or reordered row fails the case.
        EXPECT_EQ(h.Rows(), c.rows);
        EXPECT_EQ(h.classes.Items(), c.classes);
        // Drops this path's cached parse so the next pass reads the file again.
        TXmlDocCache::Clear();
    }
}

// The cases pin these rules. Repeated properties of one description join into one comma-separated
// row, placed where the first one was and under its spelling. rdf:type rows never join and feed
// the class list. Blank nodes are labelled _:genidN from 1 per load. Nested descriptions are
// described after their holder, and each holder's properties get labels first: in the nested case
// "home" gets genid1 before the "pet" inside "b" gets genid2 and "street" gets genid3.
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
        XmlCase{"EmptyValuesAreEmptyLiteralsAndJoinToo",
                Doc("<rdf:Description rdf:about=\"a\"><ex:p></ex:p><ex:p>v</ex:p><ex:p/>"
                    "<ex:q/></rdf:Description>\n"),
                {{"a", kEx + "p", ",v,", "", ""}, {"a", kEx + "q", "", "", ""}},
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
        XmlCase{"TypedNodeElementGivesItsClass",
                Doc("<ex:Person rdf:about=\"a\"><ex:name>A</ex:name></ex:Person>\n"),
                {{"a", kRdf + "type", kEx + "Person", "", ""}, {"a", kEx + "name", "A", "", ""}},
                {kEx + "Person"}},
        XmlCase{"TypeStatementsAreNeverJoined",
                Doc("<ex:Person rdf:about=\"a\"><rdf:type rdf:resource=\"http://x/A\"/>"
                    "<ex:n>1</ex:n><rdf:type rdf:resource=\"http://x/B\"/><ex:n>2</ex:n>"
                    "</ex:Person>\n"),
                {{"a", kRdf + "type", kEx + "Person", "", ""},
                 {"a", kRdf + "type", "http://x/A", "", ""},
                 {"a", kEx + "n", "1,2", "", ""},
                 {"a", kRdf + "type", "http://x/B", "", ""}},
                {kEx + "Person", "http://x/A", "http://x/B"}},
        XmlCase{"UndeclaredPrefixKeptAsWritten",
                Doc("<rdf:Description rdf:about=\"a\"><foaf:name>A</foaf:name>"
                    "</rdf:Description>\n"),
                {{"a", "foaf:name", "A", "", ""}},
                {}},
        XmlCase{"SubjectFromRdfIdPropertyAttributesAreRows",
                Doc("<rdf:Description ex:code=\"c1\" rdf:ID=\"id1\"><ex:p>1</ex:p>"
                    "</rdf:Description>\n<ex:Thing ex:code=\"c2\"><ex:p>2</ex:p></ex:Thing>\n"),
                {{"id1", kEx + "code", "c1", "", ""},
                 {"id1", kEx + "p", "1", "", ""},
                 {"_:genid1", kRdf + "type", kEx + "Thing", "", ""},
                 {"_:genid1", kEx + "code", "c2", "", ""},
                 {"_:genid1", kEx + "p", "2", "", ""}},
                {kEx + "Thing"}},
        XmlCase{"PropertyAttributeJoinsElementsOfItsName",
                Doc("<rdf:Description rdf:about=\"a\" ex:n=\"A\" rdf:type=\"http://x/C\">"
                    "<ex:n>B</ex:n></rdf:Description>\n"),
                {{"a", kEx + "n", "A,B", "", ""}, {"a", kRdf + "type", "http://x/C", "", ""}},
                {"http://x/C"}},
        XmlCase{"UnqualifiedSyntaxNamesOfEarlyRdfXml",
                "<r xmlns:ex=\"" + kEx +
                    "\"><d about=\"a\" type=\"http://x/C\"><ex:p resource=\"b\"/>"
                    "<ex:q parseType=\"Resource\"><ex:r>1</ex:r></ex:q></d><d ID=\"i\"/></r>\n",
                {{"a", kRdf + "type", "http://x/C", "", ""},
                 {"a", kEx + "p", "b", "", ""},
                 {"a", kEx + "q", "_:genid1", "", ""},
                 {"_:genid1", kEx + "r", "1", "", ""}},
                {"http://x/C"}},
        XmlCase{"DescriptionWithoutSubjectIsABlankNode",
                Doc("<rdf:Description><ex:p>1</ex:p></rdf:Description>\n"
                    "<rdf:Description><ex:p>2</ex:p></rdf:Description>\n"),
                {{"_:genid1", kEx + "p", "1", "", ""}, {"_:genid2", kEx + "p", "2", "", ""}},
                {}},
        XmlCase{"NodeIdNamesBlankNodes",
                Doc("<rdf:Description rdf:nodeID=\"n1\"><ex:knows rdf:nodeID=\"n2\"/>"
                    "</rdf:Description>\n<rdf:Description rdf:nodeID=\"n2\"><ex:name>B</ex:name>"
                    "</rdf:Description>\n"),
                {{"_:n1", kEx + "knows", "_:n2", "", ""}, {"_:n2", kEx + "name", "B", "", ""}},
                {}},
        XmlCase{"NestedDescriptionsAreLinkedAndDescribedAfterTheirHolder",
                Doc("<rdf:Description rdf:about=\"a\">\n  <ex:knows>\n"
                    "    <ex:Person rdf:about=\"b\"><ex:name>B</ex:name>\n"
                    "      <ex:pet><rdf:Description><ex:name>P</ex:name></rdf:Description></ex:pet>"
                    "\n    </ex:Person>\n"
                    "  </ex:knows>\n  <ex:home rdf:parseType=\"Resource\"><ex:city>C</ex:city>"
                    "<ex:street rdf:parseType=\"Resource\"><ex:no>5</ex:no></ex:street>"
                    "</ex:home>\n</rdf:Description>\n"),
                {{"a", kEx + "knows", "b", "", ""},
                 {"a", kEx + "home", "_:genid1", "", ""},
                 {"b", kRdf + "type", kEx + "Person", "", ""},
                 {"b", kEx + "name", "B", "", ""},
                 {"b", kEx + "pet", "_:genid2", "", ""},
                 {"_:genid1", kEx + "city", "C", "", ""},
                 {"_:genid1", kEx + "street", "_:genid3", "", ""},
                 {"_:genid2", kEx + "name", "P", "", ""},
                 {"_:genid3", kEx + "no", "5", "", ""}},
                {kEx + "Person"}},
        XmlCase{"EmptyPropertyWithAttributesDescribesItsObject",
                Doc("<rdf:Description rdf:about=\"a\"><ex:p ex:q=\"v\"/>"
                    "<ex:r rdf:resource=\"http://x/r\" ex:q=\"w\" rdf:type=\"http://x/C\"/>"
                    "<ex:s rdf:nodeID=\"n\" ex:q=\"u\"></ex:s></rdf:Description>\n"),
                {{"a", kEx + "p", "_:genid1", "", ""},
                 {"a", kEx + "r", "http://x/r", "", ""},
                 {"a", kEx + "s", "_:n", "", ""},
                 {"_:genid1", kEx + "q", "v", "", ""},
                 {"http://x/r", kEx + "q", "w", "", ""},
                 {"http://x/r", kRdf + "type", "http://x/C", "", ""},
                 {"_:n", kEx + "q", "u", "", ""}},
                {"http://x/C"}},
        XmlCase{"ContainerMembersAreNumberedPerDescription",
                Doc("<rdf:Seq rdf:about=\"s\"><rdf:li>a</rdf:li><rdf:li rdf:resource=\"b\"/>"
                    "<rdf:li>c</rdf:li></rdf:Seq>\n<rdf:Bag rdf:about=\"t\"><rdf:li>d</rdf:li>"
                    "</rdf:Bag>\n"),
                {{"s", kRdf + "type", kRdf + "Seq", "", ""},
                 {"s", kRdf + "_1", "a", "", ""},
                 {"s", kRdf + "_2", "b", "", ""},
                 {"s", kRdf + "_3", "c", "", ""},
                 {"t", kRdf + "type", kRdf + "Bag", "", ""},
                 {"t", kRdf + "_1", "d", "", ""}},
                {kRdf + "Seq", kRdf + "Bag"}},
        XmlCase{"XmlLiteralIsTheCanonicalContent",
                Doc("<rdf:Description rdf:about=\"a\"><ex:p rdf:parseType=\"Literal\">\n"
                    "  <b xmlns:q=\"http://q/\">x &amp; <q:i z=\"1\" a=\"2\"/><!--c--></b>\n"
                    "</ex:p><ex:e rdf:parseType=\"Literal\"/></rdf:Description>\n"),
                {{"a", kEx + "p",
                  "\n  <b>x &amp; <q:i xmlns:q=\"http://q/\" a=\"2\" z=\"1\"></q:i><!--c--></b>\n",
                  "", kRdf + "XMLLiteral"},
                 {"a", kEx + "e", "", "", kRdf + "XMLLiteral"}},
                {}},
        XmlCase{"CollectionGivesOneRowPerMemberInOrder",
                Doc("<rdf:Description rdf:about=\"a\"><ex:list rdf:parseType=\"Collection\">"
                    "<rdf:Description rdf:about=\"m1\"/><ex:Thing rdf:about=\"m2\"><ex:n>2</ex:n>"
                    "</ex:Thing><rdf:Description/></ex:list>"
                    "<ex:none rdf:parseType=\"Collection\"/></rdf:Description>\n"),
                {{"a", kEx + "list", "m1", "", ""},
                 {"a", kEx + "list", "m2", "", ""},
                 {"a", kEx + "list", "_:genid1", "", ""},
                 {"a", kEx + "none", kRdf + "nil", "", ""},
                 {"m2", kRdf + "type", kEx + "Thing", "", ""},
                 {"m2", kEx + "n", "2", "", ""}},
                {kEx + "Thing"}},
        XmlCase{"WithoutABaseIrisStayAsWritten",
                Doc("<rdf:Description rdf:ID=\"i\"><ex:p rdf:resource=\"../c\"/>"
                    "<ex:q rdf:datatype=\"#t\">v</ex:q></rdf:Description>\n"),
                {{"i", kEx + "p", "../c", "", ""}, {"i", kEx + "q", "v", "", "#t"}},
                {}},
        XmlCase{
            "RelativeIrisResolvedAgainstTheXmlBaseInScope",
            "<rdf:RDF xmlns:rdf=\"" + kRdf + "\" xmlns:ex=\"" + kEx +
                "\" xml:base=\"http://b/dir/x\">"
                "<rdf:Description rdf:about=\"a\"><ex:p rdf:resource=\"../c\"/>"
                "<ex:q rdf:datatype=\"#t\">v</ex:q></rdf:Description>"
                "<rdf:Description rdf:ID=\"i\" xml:base=\"http://o/p\"><ex:r rdf:resource=\"\"/>"
                "<ex:s><rdf:Description rdf:about=\"n\" xml:base=\"q/\"/></ex:s>"
                "</rdf:Description></rdf:RDF>\n",
            {{"http://b/dir/a", kEx + "p", "http://b/c", "", ""},
             {"http://b/dir/a", kEx + "q", "v", "", "http://b/dir/x#t"},
             {"http://o/p#i", kEx + "r", "http://o/p", "", ""},
             {"http://o/p#i", kEx + "s", "http://o/q/n", "", ""}},
            {}},
        XmlCase{"DatatypeAndLanguageGoToObjectDatatype",
                Doc("<rdf:Description rdf:about=\"a\">"
                    "<ex:age rdf:datatype=\"http://www.w3.org/2001/XMLSchema#int\">42</ex:age>"
                    "<ex:label xml:lang=\"en\">  Hi  </ex:label>"
                    "<ex:empty rdf:datatype=\"http://d/t\"/></rdf:Description>\n"),
                {{"a", kEx + "age", "42", "", "http://www.w3.org/2001/XMLSchema#int"},
                 {"a", kEx + "label", "  Hi  ", "", "en"},
                 {"a", kEx + "empty", "", "", "http://d/t"}},
                {}},
        XmlCase{"WhiteSpaceBesideCdataAndCommentsIsText",
                Doc("<rdf:Description rdf:about=\"a\">\n  <ex:p>  <![CDATA[x]]>  </ex:p>\n"
                    "  <ex:q> a <!-- c --> b </ex:q>\n  <ex:r> <!-- c --> </ex:r>\n"
                    "</rdf:Description>\n"),
                {{"a", kEx + "p", "  x  ", "", ""},
                 {"a", kEx + "q", " a  b ", "", ""},
                 {"a", kEx + "r", "  ", "", ""}},
                {}},
        XmlCase{"LanguageIsInheritedAndJoinsOnlyItsOwn",
                // The element's own xml:lang counts for its property attributes
                // wherever it stands among them.
                Doc("<rdf:Description rdf:about=\"a\" ex:u=\"w\" xml:lang=\"de\">"
                    "<ex:p>x</ex:p><ex:p xml:lang=\"en\">y</ex:p><ex:p>z</ex:p>"
                    "<ex:q xml:lang=\"\">n</ex:q><ex:r rdf:parseType=\"Resource\"><ex:s>s</ex:s>"
                    "</ex:r><ex:t rdf:datatype=\"http://d\">1</ex:t></rdf:Description>\n"),
                {{"a", kEx + "u", "w", "", "de"},
                 {"a", kEx + "p", "x,z", "", "de"},
                 {"a", kEx + "p", "y", "", "en"},
                 {"a", kEx + "q", "n", "", ""},
                 {"a", kEx + "r", "_:genid1", "", ""},
                 {"a", kEx + "t", "1", "", "http://d"},
                 {"_:genid1", kEx + "s", "s", "", "de"}},
                {}},
        XmlCase{"PropertyIdReifiesTheStatement",
                Doc("<rdf:Description rdf:about=\"a\"><ex:p rdf:ID=\"st\">v</ex:p>"
                    "</rdf:Description>\n"),
                {{"a", kEx + "p", "v", "", ""},
                 {"st", kRdf + "type", kRdf + "Statement", "", ""},
                 {"st", kRdf + "subject", "a", "", ""},
                 {"st", kRdf + "predicate", kEx + "p", "", ""},
                 {"st", kRdf + "object", "v", "", ""}},
                {kRdf + "Statement"}},
        XmlCase{"NamesOutsideTheDocumentElementsPrefixesKeepTheirNamespace",
                Doc("<rdf:Description rdf:about=\"a\"><p xmlns=\"http://d/\">1</p>"
                    "<dc:t xmlns:dc=\"http://dc/\">2</dc:t></rdf:Description>\n"),
                {{"a", "http://d/p", "1", "", ""}, {"a", "http://dc/t", "2", "", ""}},
                {}},
        XmlCase{"DocumentElementMayBeTheDescription",
                "<ex:Book xmlns:ex=\"" + kEx + "\" xmlns:rdf=\"" + kRdf +
                    "\" rdf:about=\"b\"><ex:title>T</ex:title></ex:Book>\n",
                {{"b", kRdf + "type", kEx + "Book", "", ""}, {"b", kEx + "title", "T", "", ""}},
                {kEx + "Book"}},
        XmlCase{"InternalEntitiesAndCdataAreText",
                "<?xml version=\"1.0\"?>\n<!DOCTYPE rdf:RDF [<!ENTITY x \"http://x/\">]>\n"
                "<rdf:RDF xmlns:rdf=\"" +
                    kRdf + "\" xmlns:ex=\"" + kEx +
                    "\">\n"
                    "<rdf:Description rdf:about=\"&x;a\"><ex:p rdf:resource=\"&x;b\"/>"
                    "<ex:q><![CDATA[a <b> &amp;]]></ex:q><ex:r>1 &lt; 2</ex:r>"
                    "<ex:s>&lt;b&gt;x&lt;/b&gt;</ex:s></rdf:Description>\n"
                    "</rdf:RDF>\n",
                {{"http://x/a", kEx + "p", "http://x/b", "", ""},
                 {"http://x/a", kEx + "q", "a <b> &amp;", "", ""},
                 {"http://x/a", kEx + "r", "1 < 2", "", ""},
                 {"http://x/a", kEx + "s", "<b>x</b>", "", ""}},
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

// Each listed warning stands for one skipped statement, so their count is also the expected
// SkippedStatements.
struct ForbiddenCase {
    const char* name;
    std::string body;                   // on line 3 of the document
    std::vector<Row> rows;              // what the rest of the document stores
    std::vector<std::string> warnings;  // after "file, line N: "
};

// Failure messages name the case instead of dumping its bytes.
void PrintTo(const ForbiddenCase& c, std::ostream* os) {
    *os << c.name;
}

// Captures the warnings of the global logger while it lives.
class WarningLog {
public:
    // The appender's address is registered with the global logger, so the log must stay in place
    // while it lives. The destructor removes it before the appender is destroyed.
    WarningLog() : appender_(0, TLogLevel::Warn) { TLog::Global().AddAppender(&appender_); }
    ~WarningLog() { TLog::Global().RemoveAppender(&appender_); }
    // Every line from the file name on (without its timestamp and level).
    std::vector<std::string> Texts(const std::string& fileName) const {
        std::vector<std::string> out;
        for (const std::string& line : appender_.Lines()) {
            // A line that does not contain the file name is kept whole, so an unexpected warning
            // still shows in the comparison.
            std::size_t pos = line.find(fileName);
            out.push_back(pos == std::string::npos ? line : line.substr(pos));
        }
        return out;
    }

private:
    TMemoryLogAppender appender_;
};

class XmlForbidden : public ::testing::TestWithParam<ForbiddenCase> {
protected:
    void TearDown() override { TXmlDocCache::Clear(); }
};

TEST_P(XmlForbidden, IsSkippedWithAWarningNamingTheLine) {
    const ForbiddenCase& c = GetParam();
    TempDir tmp;
    std::string path = tmp.Write("bad.rdf", Doc(c.body));
    // Created before the load so that every warning the load logs is captured.
    WarningLog log;
    LoaderHarness h;
    auto& loader = h.Load<TXmlLoader>(path);
    EXPECT_EQ(h.Rows(), c.rows);
    std::vector<std::string> expected;
    // Warnings are expected as "<path>, line N: <text>", and Texts cuts each logged line to start
    // at the path.
    for (const auto& w : c.warnings) expected.push_back(path + ", line " + w);
    EXPECT_EQ(log.Texts(path), expected);
    EXPECT_EQ(loader.SkippedStatements(), static_cast<std::int64_t>(c.warnings.size()));
}

// A forbidden construct loses only its own statement. An invalid subject attribute drops its whole
// description, and a bad property drops that property while its siblings stay ("ex:r" in
// IdGivenTwice). A forbidden attribute on a typed node drops the attribute but keeps the type row.
INSTANTIATE_TEST_SUITE_P(
    Xml, XmlForbidden,
    ::testing::Values(
        ForbiddenCase{"NestedRdfRdf",
                      "<rdf:RDF/>\n<rdf:Description rdf:about=\"a\" ex:p=\"v\"/>\n",
                      {{"a", kEx + "p", "v", "", ""}},
                      {"3: rdf:RDF is not allowed as a description; the statement was skipped"}},
        ForbiddenCase{"LiAsAttributeSkipsOnlyTheAttribute",
                      "<ex:Bar rdf:li=\"1\"/>\n",
                      {{"_:genid1", kRdf + "type", kEx + "Bar", "", ""}},
                      {"3: the attribute rdf:li is not allowed on a description; the statement "
                       "was skipped"}},
        ForbiddenCase{"InvalidIdSkipsTheDescription",
                      "<rdf:Description rdf:ID=\"a/b\" ex:p=\"v\"/>\n"
                      "<rdf:Description rdf:nodeID=\"1x\"><ex:p>v</ex:p></rdf:Description>\n",
                      {},
                      {"3: rdf:ID \"a/b\" is not a valid name; the statement was skipped",
                       "4: rdf:nodeID \"1x\" is not a valid name; the statement was skipped"}},
        ForbiddenCase{"IdGivenTwice",
                      "<rdf:Description rdf:ID=\"x\" ex:p=\"1\"/>\n"
                      "<rdf:Description rdf:about=\"a\"><ex:q rdf:ID=\"x\">2</ex:q>"
                      "<ex:r>3</ex:r></rdf:Description>\n",
                      {{"x", kEx + "p", "1", "", ""}, {"a", kEx + "r", "3", "", ""}},
                      {"4: rdf:ID \"x\" is given twice; the statement was skipped"}},
        ForbiddenCase{"SubjectGivenTwice",
                      "<rdf:Description rdf:nodeID=\"n\"\n rdf:about=\"a\" ex:p=\"1\"/>\n",
                      {},
                      // The parser numbers an element by the line its start tag ends on.
                      {"4: a description takes only one of rdf:about, rdf:ID and rdf:nodeID; the "
                       "statement was skipped"}},
        ForbiddenCase{"AboutEach",
                      "<rdf:Description rdf:aboutEach=\"#b\"><ex:p>v</ex:p></rdf:Description>\n",
                      {},
                      {"3: rdf:aboutEach is no longer part of RDF/XML; the statement was skipped"}},
        ForbiddenCase{"SyntaxNamesAsProperties",
                      "<rdf:Description rdf:about=\"a\">\n<rdf:about rdf:resource=\"b\"/>\n"
                      "<rdf:Description/>\n<ex:ok>v</ex:ok>\n</rdf:Description>\n",
                      {{"a", kEx + "ok", "v", "", ""}},
                      {"4: rdf:about is not allowed as a property; the statement was skipped",
                       "5: rdf:Description is not allowed as a property; the statement was "
                       "skipped"}},
        ForbiddenCase{"AttributesAProductionDoesNotTake",
                      "<rdf:Description rdf:about=\"a\">\n"
                      "<ex:p rdf:parseType=\"Literal\" rdf:resource=\"b\"/>\n"
                      "<ex:q rdf:resource=\"b\" rdf:nodeID=\"c\"/>\n"
                      "<ex:r rdf:resource=\"b\">text</ex:r>\n"
                      "<ex:s ex:t=\"1\"><rdf:Description/></ex:s>\n"
                      "<ex:u rdf:about=\"b\">v</ex:u>\n"
                      "</rdf:Description>\n",
                      {},
                      {"4: the property ex:p with rdf:parseType takes no attribute but rdf:ID; "
                       "the statement was skipped",
                       "5: the property ex:q has both rdf:resource and rdf:nodeID; the statement "
                       "was skipped",
                       "6: the property ex:r has rdf:resource and a literal; the statement was "
                       "skipped",
                       "7: the property ex:s with a description takes no attribute but rdf:ID; "
                       "the statement was skipped",
                       "8: the attribute rdf:about is not allowed on the property ex:u; the "
                       "statement was skipped"}},
        ForbiddenCase{"PropertyWithTwoDescriptionsOrMixedContent",
                      "<rdf:Description rdf:about=\"a\">\n"
                      "<ex:p><rdf:Description/><rdf:Description/></ex:p>\n"
                      "<ex:q>t<rdf:Description/></ex:q>\n"
                      "<ex:r rdf:parseType=\"Collection\">t<rdf:Description/></ex:r>\n"
                      "</rdf:Description>\n",
                      {},
                      {"4: the property ex:p holds more than one description; the statement was "
                       "skipped",
                       "5: the property ex:q holds both text and a description; the statement "
                       "was skipped",
                       "6: the collection ex:r holds text; the statement was skipped"}}),
    [](const auto& info) { return info.param.name; });

// Namespace declarations come in the order written, the default one under "xmlns". xml:base comes
// after them although it is written between them, and its value is kept as an entry too.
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
        // Every tenth description is a blank node with a nested one; a forbidden
        // element stores nothing but counts.
        if (i % 10 == 9)
            body += "<rdf:Description><ex:p><rdf:Description/></ex:p></rdf:Description>\n";
        else if (i % 10 == 8)
            body += "<rdf:li/>\n";
        else
            body += "<rdf:Description rdf:about=\"s" + std::to_string(i) + "\"><ex:p>v</ex:p>" +
                    "</rdf:Description>\n";
    }
    LoaderHarness h;
    // With false only the first chunk is loaded; the rest waits for LoadNextChunk.
    auto& loader = h.Load<TXmlLoader>(tmp.Write("big.rdf", Doc(body)), false);
    // All 450 elements are counted up front, but only 200 are processed per chunk.
    EXPECT_EQ(loader.TopLevelElements(), 450);
    EXPECT_EQ(loader.DescriptionsProcessed(), 200);
    // Of the first 200 elements, 20 are forbidden rdf:li and store nothing. Another 20 are blank
    // descriptions storing one link row each, since the nested empty description stores none. The
    // remaining 160 store one row each, for 180 in all.
    EXPECT_EQ(h.table.Count(), 180);
    EXPECT_EQ(loader.EstimatedTotal(), 405);  // 450 / 200 x 180
    // Elements 0 to 7 give rows 0 to 7 and element 8 stores nothing, so row 8 is element 9's blank
    // node and its nested one.
    EXPECT_EQ(h.Rows()[8], (Row{"_:genid1", kEx + "p", "_:genid2", "", ""}));
    ASSERT_TRUE(loader.HasMore());
    // Each chunk replaces the table's rows, so the count is 180 again, not 360.
    loader.LoadNextChunk();
    EXPECT_EQ(h.Rows().front().s, "s200");
    // The first chunk's 20 blank descriptions used two labels each, genid1 to genid40, so element
    // 209 gets genid41.
    EXPECT_EQ(h.Rows()[8].s, "_:genid41") << "labels go on counting across chunks";
    EXPECT_EQ(h.table.Count(), 180);
    ASSERT_TRUE(loader.HasMore());
    loader.LoadNextChunk();
    // The last 50 elements are 5 forbidden, 5 blank and 40 named, giving 45 rows.
    EXPECT_EQ(h.table.Count(), 45);
    EXPECT_FALSE(loader.HasMore());
    loader.LoadNextChunk();
    EXPECT_EQ(h.table.Count(), 0) << "past the end a chunk only empties the table";
    // One per rdf:li element, every tenth of the 450.
    EXPECT_EQ(loader.SkippedStatements(), 45);
    // Restart reloads the first chunk and starts labels from 1 again.
    loader.Restart();
    EXPECT_EQ(loader.DescriptionsProcessed(), 200);
    EXPECT_EQ(h.Rows().front().s, "s0");
    EXPECT_EQ(h.Rows()[8], (Row{"_:genid1", kEx + "p", "_:genid2", "", ""}))
        << "a restart gives the same labels";
}

// A large file is read a top-level element at a time: its chunks hold about as
// many elements (a chunk ends with the block the parser was given), and
// chunk after chunk they store the rows of the whole document, in order, blank
// labels counting on; a restart reads it again from the start.
TEST(XmlLoader, ReadElementByElementChunksStoreTheSameRows) {
    TempDir tmp;
    std::string body;
    // xml:lang on every named description makes both reading paths also agree on the language
    // column.
    for (int i = 0; i < 2000; ++i)
        body += i % 10 == 9 ? "<rdf:Description><ex:p><rdf:Description/></ex:p></rdf:Description>\n"
                            : "<rdf:Description rdf:about=\"s" + std::to_string(i) +
                                  "\" xml:lang=\"en\"><ex:p>v " + std::to_string(i) +
                                  "</ex:p></rdf:Description>\n";
    std::string path = tmp.Write("big.rdf", Doc(body));
    // Loads with the given threshold and gathers the rows of every chunk; count starts at 1 for
    // the chunk the load itself stores.
    auto chunks = [&](std::uint64_t streamFrom, bool& streamed) {
        const auto saved = TXmlLoader::StreamFromBytes;
        TXmlLoader::StreamFromBytes = streamFrom;
        LoaderHarness h;
        auto& loader = h.Load<TXmlLoader>(path, false);
        streamed = loader.Streamed();
        std::vector<Row> rows = h.Rows();
        int count = 1;
        for (; loader.HasMore(); ++count) {
            loader.LoadNextChunk();
            for (const Row& row : h.Rows()) rows.push_back(row);
        }
        // Restart must bring back element 0 on both paths.
        loader.Restart();
        EXPECT_EQ(h.Rows().front().s, "s0");
        TXmlLoader::StreamFromBytes = saved;
        TXmlDocCache::Clear();
        return std::make_pair(rows, count);
    };
    // whole starts true so that the check below proves the lambda set it to false.
    bool streamed = false, whole = true;
    auto [byElement, streamedChunks] = chunks(0, streamed);
    auto [byDocument, wholeChunks] = chunks(UINT64_MAX, whole);
    EXPECT_TRUE(streamed);
    EXPECT_FALSE(whole);
    // Both paths must store the same rows in the same order across all their chunks, blank labels
    // included.
    EXPECT_EQ(byElement, byDocument);
    // Parsed whole, 2000 elements in chunks of 200 make 10 chunks.
    EXPECT_EQ(wholeChunks, 10);
    // Streamed chunks end with the parser's input block, so their count is bounded only from
    // below.
    EXPECT_GE(streamedChunks, 5) << "chunks of a few hundred elements, not one";
}

TEST(XmlLoader, LoadAllReadsEveryElement) {
    TempDir tmp;
    std::string body;
    // 250 descriptions of the same subject stay 250 rows, because joining works within one
    // description only.
    for (int i = 0; i < 250; ++i)
        body += "<rdf:Description rdf:about=\"s\"><ex:p>v</ex:p></rdf:Description>\n";
    LoaderHarness h;
    // With true every chunk is loaded at once.
    auto& loader = h.Load<TXmlLoader>(tmp.Write("all.rdf", Doc(body)), true);
    EXPECT_EQ(h.table.Count(), 250);
    // With everything loaded, the estimate is the real row count.
    EXPECT_EQ(loader.EstimatedTotal(), 250);
    EXPECT_FALSE(loader.HasMore());
}

TEST(XmlLoader, DocumentWithoutElementLoadsNothing) {
    TempDir tmp;
    // Empty, white space only, and a declaration with a comment: none of these has a root element,
    // and each loads nothing without throwing.
    for (const std::string& text : {std::string(), std::string(" \n"),
                                    std::string("<?xml version=\"1.0\"?>\n<!-- none -->\n")}) {
        SCOPED_TRACE(text);
        LoaderHarness h;
        auto& loader = h.Load<TXmlLoader>(tmp.Write("empty.rdf", text));
        EXPECT_TRUE(h.Rows().empty());
        // With no element nothing remains to read, and the estimate is 0.
        EXPECT_FALSE(loader.HasMore());
        EXPECT_EQ(loader.EstimatedTotal(), 0);
        TXmlDocCache::Clear();
    }
}

// parserText is compared against the start of the message that follows the "File \"path\", line N:
// " prefix.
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

// Any exception other than TXmlParseError escapes the catch and fails the test too.
TEST_P(BadXml, FailsWithTheParsersMessageFileAndLine) {
    const BadXmlCase& c = GetParam();
    TempDir tmp;
    std::string path = tmp.Write("bad.rdf", c.bytes);
    LoaderHarness h;
    try {
        h.Load<TXmlLoader>(path);
        FAIL() << "no error";
    } catch (const TXmlParseError& e) {
        // The error carries the path and the line where the parser stopped as separate values, and
        // both also open its message.
        EXPECT_EQ(e.FileName(), path);
        EXPECT_EQ(e.Line(), c.line);
        std::string prefix = "File \"" + path + "\", line " + std::to_string(c.line) + ": ";
        EXPECT_EQ(std::string(e.what()).substr(0, prefix.size() + c.parserText.size()),
                  prefix + c.parserText);
    }
    EXPECT_FALSE(TXmlDocCache::Contains(path)) << "a failed parse is not cached";
}

// Not even the start of an XML document (a text file whose extension reads as
// RDF/XML, bytes of no text at all): no RDF syntax at all, said as such.
TEST(XmlLoader, TextOrJunkIsNoSupportedRdfFormat) {
    // The second string passes its length, 12 bytes, because it holds NUL bytes at which a plain C
    // string would end.
    for (const std::string& bytes :
         {std::string("hello, world\n"), std::string("\x00\x01\xFF\xFE<\x80\x00junk", 12)}) {
        TempDir tmp;
        std::string path = tmp.Write("notes.txt", bytes);
        LoaderHarness h;
        try {
            h.Load<TXmlLoader>(path);
            ADD_FAILURE() << "no error";
        } catch (const TXmlParseError& e) {
            // A parse error naming a line is itself a failure here: such input must be reported
            // only as no RDF format.
            ADD_FAILURE() << e.what();
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "Not supported RDF format");
        }
        // Neither input leaves a cache entry.
        EXPECT_FALSE(TXmlDocCache::Contains(path));
    }
}

// A document cut in the middle of a text on line 5.
std::string Truncated() {
    std::string doc =
        Doc("<rdf:Description rdf:about=\"a\">\n<ex:p>v</ex:p>\n<ex:q>cut here</ex:q>\n");
    return doc.substr(0, doc.find("cut here") + 3);
}

// depth nested empty a elements, opened then closed, all on one line.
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
    // l0 is three characters and each of l1 to l9 repeats the previous one ten times, so &l9;
    // would expand to 10^9 copies, 3,000,000,000 characters. The load must throw TXmlParseError
    // instead.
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
    // The cache is static, so it is cleared before and after each test; sizes and Contains then
    // see only this test's entries.
    void SetUp() override { TXmlDocCache::Clear(); }
    void TearDown() override { TXmlDocCache::Clear(); }
    TempDir tmp;
};

TEST_F(XmlDocCacheTest, ParsesAgainOnlyWhenTheFileChanges) {
    std::string path = tmp.Write("a.rdf", "<r><d about=\"a\"/></r>");
    // GetDocument returns a smart pointer, and getting the same pointer back means no new parse.
    auto first = TXmlDocCache::GetDocument(path);
    EXPECT_EQ(TXmlDocCache::GetDocument(path), first) << "unchanged file: same document";

    tmp.Write("a.rdf", "<r><d about=\"b\"/></r>");
    // Same size: only the modification time tells the versions apart.
    std::filesystem::last_write_time(
        path, std::filesystem::last_write_time(path) + std::chrono::seconds(2));
    auto second = TXmlDocCache::GetDocument(path);
    EXPECT_NE(second, first);
    // A changed file replaces its entry instead of adding one.
    EXPECT_EQ(TXmlDocCache::Size(), 1u) << "refreshed in place";
    // The file has no white space, so the root's first child is the d element and its first
    // attribute is about.
    auto about = [](xmlDoc* doc) {
        xmlAttr* attr = xmlDocGetRootElement(doc)->children->properties;
        return std::string(reinterpret_cast<const char*>(attr->children->content));
    };
    EXPECT_EQ(about(second.get()), "b");
    // The old pointer still owns the first parse after the cache let go of it.
    EXPECT_EQ(about(first.get()), "a") << "a holder of the old document keeps it";
}

TEST_F(XmlDocCacheTest, FailedReparseDropsTheStaleEntry) {
    // A well-formed document is parsed and cached first.
    std::string path = tmp.Write("a.rdf", "<r/>");
    TXmlDocCache::GetDocument(path);
    tmp.Write("a.rdf", "<r>");
    std::filesystem::last_write_time(
        path, std::filesystem::last_write_time(path) + std::chrono::seconds(2));
    // The new text leaves r unclosed, so the reparse throws and the old entry is removed rather
    // than kept.
    EXPECT_THROW(TXmlDocCache::GetDocument(path), TXmlParseError);
    EXPECT_FALSE(TXmlDocCache::Contains(path));
}

TEST_F(XmlDocCacheTest, HoldsAtMost21DocumentsDroppingTheOldest) {
    std::vector<std::string> paths;
    for (int i = 0; i < 22; ++i) paths.push_back(tmp.Write(std::to_string(i) + ".rdf", "<r/>"));
    // paths[0] is loaded first and never again, so it is the oldest when the 22nd document
    // arrives.
    auto oldest = TXmlDocCache::GetDocument(paths[0]);
    for (int i = 1; i < 21; ++i) TXmlDocCache::GetDocument(paths[i]);
    // 21 documents fit without an eviction.
    EXPECT_EQ(TXmlDocCache::Size(), 21u);
    TXmlDocCache::GetDocument(paths[21]);
    EXPECT_EQ(TXmlDocCache::Size(), 21u);
    // Adding a 22nd document drops only the one loaded first.
    EXPECT_FALSE(TXmlDocCache::Contains(paths[0]));
    EXPECT_TRUE(TXmlDocCache::Contains(paths[1]));
    EXPECT_NE(xmlDocGetRootElement(oldest.get()), nullptr) << "still usable by its holder";
}

TEST_F(XmlDocCacheTest, MissingFileNamesThePath) {
    try {
        // The directory does not exist, so the file cannot be opened; the std::system_error's
        // message must quote the path.
        TXmlDocCache::GetDocument("/nonexistent/x.rdf");
        FAIL();
    } catch (const std::system_error& e) {
        EXPECT_NE(std::string(e.what()).find("\"/nonexistent/x.rdf\""), std::string::npos)
            << e.what();
    }
}

}  // namespace
}  // namespace velmora
