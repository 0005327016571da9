/*
 * Tests the Turtle loader by writing a document to a temporary directory, loading it through
 * LoaderHarness and comparing the stored rows. Each row holds the subject, a predicate name, the
 * object, a fourth field left empty in every case here, and a datatype or language tag. A table of
 * cases covers the syntax: prefixed names, blank nodes, collections, literals, escapes, base IRIs
 * and statements spread over or packed into lines. Separate tests cover recorded prefixes, the
 * class list from type statements, and warnings for skipped statements. They also cover loading in
 * chunks of 200 statements with restart, and a missing file.
 */
#include "rdf/loaders/UTurtleLoader.h"

#include <gtest/gtest.h>

#include "LoaderTestSupport.h"
#include "log/ULog.h"

namespace velmora {
namespace {

using test::LoaderHarness;
using test::Row;
using test::TempDir;

// The expansion of the ex: prefix that kPrefix declares.
const std::string kEx = "http://example.org/";
// The datatypes of numbers written bare.
const std::string kInteger = "http://www.w3.org/2001/XMLSchema#integer";
// Per the cases below, bare 48.8 is stored with kDecimal and bare 42 with kInteger.
const std::string kDecimal = "http://www.w3.org/2001/XMLSchema#decimal";

struct TurtleCase {
    const char* name;
    std::string document;
    // The expected rows, in the order the loader stores them.
    std::vector<Row> rows;
};

class TurtleRules : public ::testing::TestWithParam<TurtleCase> {};

TEST_P(TurtleRules, StoresRowsByTheLineRules) {
    // The case name also names each instantiated test, through the lambda after the value list.
    const TurtleCase& c = GetParam();
    TempDir tmp;
    LoaderHarness h;
    h.Load<TTurtleLoader>(tmp.Write("doc.ttl", c.document));
    EXPECT_EQ(h.Rows(), c.rows);
}

// Declares ex: as kEx; most cases start with it.
const std::string kPrefix = "@prefix ex: <http://example.org/> .\n";

// The predicate name comes from the prefixed name, with the colon turned into an underscore, or
// else from the local name of a full IRI. A language tag is appended, as in ex_name_en. A blank
// node object is flattened into predicates composed outer to inner, such as ex_addr_ex_geo_ex_lat.
// An empty [] or a blank-node subject gets a _:genid label counting from 1. A collection object
// gives one row per member, and () gives rdf:nil. A collection subject is stored as first and rest
// rows.
INSTANTIATE_TEST_SUITE_P(
    Turtle, TurtleRules,
    ::testing::Values(
        TurtleCase{"OneLineStatement",
                   kPrefix + "ex:a ex:p ex:b .\n",
                   {{kEx + "a", "ex_p", kEx + "b", "", ""}}},
        TurtleCase{"StatementOverThreeLines",
                   kPrefix + "ex:a\n  ex:p \"one\" ;\n  ex:q \"two\" .\n",
                   {{kEx + "a", "ex_p", "one", "", ""}, {kEx + "a", "ex_q", "two", "", ""}}},
        TurtleCase{
            "ContinuationAfterComma",
            kPrefix + "ex:a ex:p ex:b ,\n  ex:c .\n",
            {{kEx + "a", "ex_p", kEx + "b", "", ""}, {kEx + "a", "ex_p", kEx + "c", "", ""}}},
        TurtleCase{"LanguageTag",
                   kPrefix + "ex:a ex:name \"Anna\"@en .\n",
                   {{kEx + "a", "ex_name_en", "Anna", "", "en"}}},
        TurtleCase{"EveryTaggedLiteralKeepsItsOwnTag",
                   kPrefix + "ex:a ex:name \"Anna\"@en, \"Anne\"@fr, \"Anja\" .\n",
                   {{kEx + "a", "ex_name_en", "Anna", "", "en"},
                    {kEx + "a", "ex_name_fr", "Anne", "", "fr"},
                    {kEx + "a", "ex_name", "Anja", "", ""}}},
        TurtleCase{"TypedLiteralWithFullDatatypeIri",
                   kPrefix + "ex:a ex:age \"42\"^^<http://www.w3.org/2001/XMLSchema#int> .\n",
                   {{kEx + "a", "ex_age", "42", "", "http://www.w3.org/2001/XMLSchema#int"}}},
        TurtleCase{"TypedLiteralWithPrefixedDatatype",
                   kPrefix + "@prefix xsd: <http://www.w3.org/2001/XMLSchema#> .\n"
                             "ex:a ex:age \"42\"^^xsd:int .\n",
                   {{kEx + "a", "ex_age", "42", "", "http://www.w3.org/2001/XMLSchema#int"}}},
        TurtleCase{"BlankNodeListFlattened",
                   kPrefix + "ex:a ex:addr [\n  ex:city \"Paris\" ;\n  ex:zip \"75001\"\n] .\n",
                   {{kEx + "a", "ex_addr_ex_city", "Paris", "", ""},
                    {kEx + "a", "ex_addr_ex_zip", "75001", "", ""}}},
        TurtleCase{"OneLineBlankNodeIsFlattenedToo",
                   kPrefix + "ex:a ex:addr [ ex:city \"Paris\" ] .\n",
                   {{kEx + "a", "ex_addr_ex_city", "Paris", "", ""}}},
        TurtleCase{
            "NestedBlankNodesComposeOuterToInner",
            kPrefix + "ex:a ex:addr [ ex:geo [ ex:lat 48.8 ; ex:lon 2.3 ] ; ex:city \"P\"@fr ] .\n",
            {{kEx + "a", "ex_addr_ex_geo_ex_lat", "48.8", "", kDecimal},
             {kEx + "a", "ex_addr_ex_geo_ex_lon", "2.3", "", kDecimal},
             {kEx + "a", "ex_addr_ex_city_fr", "P", "", "fr"}}},
        TurtleCase{"EmptyBlankNodeObjectIsALabel",
                   kPrefix + "ex:a ex:p [] .\n",
                   {{kEx + "a", "ex_p", "_:genid1", "", ""}}},
        TurtleCase{"BlankNodeSubjectGetsALabel",
                   kPrefix + "[ ex:p 1 ] ex:q 2 .\n[] ex:r 3 .\n",
                   {{"_:genid1", "ex_p", "1", "", kInteger},
                    {"_:genid1", "ex_q", "2", "", kInteger},
                    {"_:genid2", "ex_r", "3", "", kInteger}}},
        TurtleCase{
            "CollectionObjectGivesARowPerMember",
            kPrefix + "ex:a ex:list ( ex:x \"y\" 3 ) ; ex:none () .\n",
            {{kEx + "a", "ex_list", kEx + "x", "", ""},
             {kEx + "a", "ex_list", "y", "", ""},
             {kEx + "a", "ex_list", "3", "", kInteger},
             {kEx + "a", "ex_none", "http://www.w3.org/1999/02/22-rdf-syntax-ns#nil", "", ""}}},
        TurtleCase{"CollectionSubjectIsStoredAsItsList",
                   kPrefix + "( 1 ) ex:p 2 .\n",
                   {{"_:genid1", "first", "1", "", kInteger},
                    {"_:genid1", "rest", "http://www.w3.org/1999/02/22-rdf-syntax-ns#nil", "", ""},
                    {"_:genid1", "ex_p", "2", "", kInteger}}},
        TurtleCase{"OneLineStatementWithEverySeparator",
                   kPrefix + "<http://x/a> a ex:Person ; ex:name \"Ann\", \"Anna\" ; ex:age 42 .\n",
                   {{"http://x/a", "a", kEx + "Person", "", ""},
                    {"http://x/a", "ex_name", "Ann", "", ""},
                    {"http://x/a", "ex_name", "Anna", "", ""},
                    {"http://x/a", "ex_age", "42", "", kInteger}}},
        TurtleCase{"IriWithAtSignAndManyStatementsOnALine",
                   kPrefix + "ex:s1 ex:p <mailto:a@b.org> ; ex:q \"x\" . ex:s2 ex:p ex:o .\n",
                   {{kEx + "s1", "ex_p", "mailto:a@b.org", "", ""},
                    {kEx + "s1", "ex_q", "x", "", ""},
                    {kEx + "s2", "ex_p", kEx + "o", "", ""}}},
        TurtleCase{
            "LiteralsHoldingSyntax",
            kPrefix + "ex:a ex:p \"a^^b\", \"x <y> z\", \"it's # no . comment\", \"@en\" .\n",
            {{kEx + "a", "ex_p", "a^^b", "", ""},
             {kEx + "a", "ex_p", "x <y> z", "", ""},
             {kEx + "a", "ex_p", "it's # no . comment", "", ""},
             {kEx + "a", "ex_p", "@en", "", ""}}},
        TurtleCase{
            "EscapesDecoded",
            kPrefix +
                "ex:a ex:p \"say \\\"hi\\\"\\nline2 \\u00E9\\U0001F600\\t\" ; ex:q ex:a\\~b .\n",
            {{kEx + "a", "ex_p", "say \"hi\"\nline2 \u00e9\U0001F600\t", "", ""},
             {kEx + "a", "ex_q", kEx + "a~b", "", ""}}},
        TurtleCase{"LongStringsOverLines",
                   kPrefix + "ex:a ex:p \"\"\"multi\nline \"quoted\" text\"\"\" ;\n"
                             "  ex:q '\'\'one '' two\'\'\' .\n",
                   {{kEx + "a", "ex_p", "multi\nline \"quoted\" text", "", ""},
                    {kEx + "a", "ex_q", "one '' two", "", ""}}},
        TurtleCase{"LiteralLooksLikeAnIri",
                   kPrefix + "ex:a ex:html \"<b>bold</b>\" .\n",
                   {{kEx + "a", "ex_html", "<b>bold</b>", "", ""}}},
        TurtleCase{"BaseResolvesRelativeIris",
                   "@base <http://ex.org/dir/> .\n<a> <p> <../b> ; <q> \"v\"^^<t> .\n"
                   "BASE <sub/>\n<c> <p> <#frag> .\n",
                   {{"http://ex.org/dir/a", "p", "http://ex.org/b", "", ""},
                    {"http://ex.org/dir/a", "q", "v", "", "http://ex.org/dir/t"},
                    {"http://ex.org/dir/sub/c", "p", "http://ex.org/dir/sub/#frag", "", ""}}},
        TurtleCase{"RelativeIrisStayWithoutBase", "<a> <p> <b> .\n", {{"a", "p", "b", "", ""}}},
        TurtleCase{"DefaultPrefixExpandsSubjectsAndObjects",
                   "@prefix : <http://d/> .\n:s :p :o .\n",
                   {{"http://d/s", "p", "http://d/o", "", ""}}},
        TurtleCase{
            "PrefixRedeclaredMidDocument",
            "@prefix p: <http://one/> .\np:s p:x 1 .\n@prefix p: <http://two/> .\np:s p:x 2 .\n",
            {{"http://one/s", "p_x", "1", "", kInteger},
             {"http://two/s", "p_x", "2", "", kInteger}}},

        TurtleCase{"SubjectAndObjectExpanded",
                   kPrefix + "ex:a ex:p ex:b .\n",
                   {{kEx + "a", "ex_p", kEx + "b", "", ""}}},
        TurtleCase{"FullIriPredicateByLocalName",
                   "<http://x.org/s> <http://x.org/v#label> \"L\" .\n",
                   {{"http://x.org/s", "label", "L", "", ""}}},
        TurtleCase{"HashInsideIriIsNoComment",
                   "<http://x/s#me> <http://x/p> <http://x/o#it> .\n",
                   {{"http://x/s#me", "p", "http://x/o#it", "", ""}}},
        TurtleCase{"CommentAfterFinalDotRemoved",
                   kPrefix + "ex:a ex:p \"v\" . # note\n",
                   {{kEx + "a", "ex_p", "v", "", ""}}},
        TurtleCase{"LastStatementWithoutFinalDotIsStored",
                   kPrefix + "ex:a ex:p \"v\" ;\n  ex:q \"w\"\n",
                   {{kEx + "a", "ex_p", "v", "", ""}, {kEx + "a", "ex_q", "w", "", ""}}},
        TurtleCase{"TabSeparatedTerms",
                   kPrefix + "ex:a\tex:p\t\"v w\" .\n",
                   {{kEx + "a", "ex_p", "v w", "", ""}}},
        TurtleCase{"PrefixedRdfTypeKeepsItsPrefixedName",
                   kPrefix + "@prefix rdf: <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
                             "ex:a rdf:type ex:Person .\n",
                   {{kEx + "a", "rdf_type", kEx + "Person", "", ""}}},
        TurtleCase{"BaseAndSparqlPrefixLines",
                   "@base <http://base/> .\nPREFIX ex: <http://example.org/>\nex:a ex:p 1 .\n",
                   {{kEx + "a", "ex_p", "1", "", kInteger}}}),
    [](const auto& info) { return info.param.name; });

TEST(TurtleLoader, OnlyPrefixesAndCommentsLoadNothing) {
    TempDir tmp;
    LoaderHarness h;
    // No statement is read, so no row is stored and the estimate is 0.
    auto& loader = h.Load<TTurtleLoader>(tmp.Write(
        "p.ttl", "# header\n@prefix ex: <http://example.org/> .\n@prefix : <http://d/> .\n"));
    EXPECT_TRUE(h.Rows().empty());
    EXPECT_EQ(loader.EstimatedTotal(), 0);
    // Only ex is recorded; the default prefix ":" is not.
    ASSERT_EQ(h.prefixes.Size(), 1u) << "the default prefix is not recorded";
    EXPECT_EQ(h.prefixes.Find("ex").value(), "http://example.org/");
}

TEST(TurtleLoader, TypeObjectsFeedTheClassListOnce) {
    TempDir tmp;
    LoaderHarness h;
    h.Load<TTurtleLoader>(
        tmp.Write("c.ttl",
                  "<http://x/a> a <http://x/Person> .\n"
                  "<http://x/b> a <http://x/person> .\n"
                  "<http://x/c> <http://www.w3.org/1999/02/22-rdf-syntax-ns#type> "
                  "<http://x/Org> .\n"
                  "@prefix rdf: <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
                  "@prefix my: <http://x/my#> .\n"
                  "@prefix ex: <http://example.org/> .\n"
                  "<http://x/d> rdf:type ex:Doc .\n"
                  "<http://x/e> my:type <http://x/NotAClass> .\n"
                  "<http://x/f> <http://x/p> [ a <http://x/Inner> ] .\n"));
    EXPECT_EQ(h.classes.Items(),
              (std::vector<std::string>{"http://x/Person", "http://x/Org", "http://example.org/Doc",
                                        "http://x/Inner"}))
        << "\"a\", a full IRI ending in type and rdf:type name classes; my:type does not";
    auto rows = h.Rows();
    // Six rows, from a to e plus f's flattened blank node. Every statement is stored, including
    // those that name no class.
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows[0], (Row{"http://x/a", "a", "http://x/Person", "", ""}));
}

// Lines of the command-line log written while it lives.
class CapturedWarnings {
public:
    // Registers with the command-line log for the object's lifetime. The destructor removes it
    // again, so the log never keeps a pointer to a destroyed appender.
    CapturedWarnings() { TLog::CmdLine().AddAppender(&log_); }
    ~CapturedWarnings() { TLog::CmdLine().RemoveAppender(&log_); }
    std::vector<std::string> Lines() const {
        std::vector<std::string> out;
        // Drops everything up to the first tab. A line without a tab gives npos, and npos + 1
        // wraps to 0, so the whole line is kept.
        for (const auto& l : log_.Lines()) out.push_back(l.substr(l.find('\t') + 1));
        return out;
    }

private:
    TMemoryLogAppender log_;
};

TEST(TurtleLoader, UnreadableStatementsAreSkippedWholeAndNamed) {
    TempDir tmp;
    CapturedWarnings warnings;
    LoaderHarness h;
    std::string path = tmp.Write("bad.ttl",
                                 "@prefix ex: <http://example.org/> .\n"
                                 "ex:a ex:p \"one\" ; ex:q und:x .\n"  // undeclared prefix
                                 "ex:b ex:p \"two\" .\n"
                                 "ex:c ex:p \"bad \\q escape\" ; ex:r 1 .\n"  // bad escape
                                 "ex:d ex:p <http://x/a b> .\n"               // space in an IRI
                                 "ex:e ex:p ex:f ex:g .\n"  // two objects, no comma
                                 "ex:h ex:p \"three\" .\n"
                                 "ex:i ex:p \"unterminated .\n");
    auto& loader = h.Load<TTurtleLoader>(path);
    // A bad part skips its whole statement: a's valid ex:p "one" and c's ex:r 1 are not stored.
    EXPECT_EQ(h.Rows(), (std::vector<Row>{{kEx + "b", "ex_p", "two", "", ""},
                                          {kEx + "h", "ex_p", "three", "", ""}}));
    EXPECT_EQ(loader.SkippedStatements(), 5);
    EXPECT_EQ(warnings.Lines(),
              (std::vector<std::string>{
                  "[warn]\t" + path +
                      ", line 2: the prefix \"und:\" is not declared; the statement was skipped",
                  "[warn]\t" + path +
                      ", line 4: \"\\q\" is not an escape of a string; the statement was skipped",
                  "[warn]\t" + path +
                      ", line 5: an IRI may not hold the character \" \": <http://x/a b>; the "
                      "statement was skipped",
                  "[warn]\t" + path +
                      ", line 6: expected \".\" at the end of the statement, found \"ex:g\"; "
                      "the statement was skipped",
                  "[warn]\t" + path +
                      ", line 8: a string is not closed by \" on its line; the statement was "
                      "skipped"}));
}

TEST(TurtleLoader, ChunksOf200StatementsAndRestart) {
    TempDir tmp;
    std::string doc = "@prefix ex: <http://example.org/> .\n";
    // 450 statements, one per line, after the prefix line, which makes 451 lines.
    for (int i = 0; i < 450; ++i) doc += "ex:s" + std::to_string(i) + " ex:p \"v\" .\n";
    LoaderHarness h;
    auto& loader = h.Load<TTurtleLoader>(tmp.Write("big.ttl", doc), false);
    // The table holds only the current chunk: 200 rows now, then 200 more from s200, then the last
    // 50.
    EXPECT_EQ(h.table.Count(), 200);
    // 451 lines / 200 statement lines x 200 rows.
    EXPECT_EQ(loader.EstimatedTotal(), 451);
    ASSERT_TRUE(loader.HasMore());
    loader.LoadNextChunk();
    EXPECT_EQ(h.Rows().front().s, kEx + "s200");
    loader.LoadNextChunk();
    EXPECT_EQ(h.table.Count(), 50);
    EXPECT_FALSE(loader.HasMore());
    // Restart loads the first chunk again from s0.
    loader.Restart();
    EXPECT_EQ(h.table.Count(), 200);
    EXPECT_EQ(h.Rows().front().s, kEx + "s0") << "prefixes stay registered across chunks";
}

TEST(TurtleLoader, ChunksEndBetweenStatementsOfOneLine) {
    TempDir tmp;
    std::string doc = "@prefix ex: <http://example.org/> .\n";
    // Three statements per line, the middle one with a string that runs onto the next line. s199
    // is the middle statement of the group starting at s198, so the 200th statement ends inside a
    // line.
    for (int i = 0; i < 450; i += 3)
        doc += "ex:s" + std::to_string(i) + " ex:p 1 . ex:s" + std::to_string(i + 1) +
               " ex:p \"\"\"two\nlines\"\"\" . ex:s" + std::to_string(i + 2) + " ex:p 3 .\n";
    LoaderHarness h;
    auto& loader = h.Load<TTurtleLoader>(tmp.Write("lines.ttl", doc), false);
    EXPECT_EQ(h.table.Count(), 200);
    EXPECT_EQ(h.Rows().back().s, kEx + "s199");
    loader.LoadNextChunk();
    EXPECT_EQ(h.Rows().front().s, kEx + "s200") << "the next chunk starts inside the line";
    // The second chunk begins with s200, the third statement of that same group, whose object is
    // 3.
    EXPECT_EQ(h.Rows().front().o, "3");
    loader.LoadNextChunk();
    EXPECT_EQ(h.table.Count(), 50);
    EXPECT_FALSE(loader.HasMore());
}

TEST(TurtleLoader, MissingFileFailsNamingIt) {
    LoaderHarness h;
    // Loading a missing file must throw; FAIL marks the test failed if it returns. The message
    // must name the path.
    try {
        h.Load<TTurtleLoader>("/nonexistent/x.ttl");
        FAIL();
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("/nonexistent/x.ttl"), std::string::npos) << e.what();
    }
}

}  // namespace
}  // namespace velmora
