#include "rdf/UTurtleLoader.h"

#include <gtest/gtest.h>

#include "LoaderTestSupport.h"

namespace velmora {
namespace {

using test::LoaderHarness;
using test::Row;
using test::TempDir;

const std::string kEx = "http://example.org/";

struct TurtleCase {
    const char* name;
    std::string document;
    std::vector<Row> rows;
};

class TurtleRules : public ::testing::TestWithParam<TurtleCase> {};

TEST_P(TurtleRules, StoresRowsByTheLineRules) {
    const TurtleCase& c = GetParam();
    TempDir tmp;
    LoaderHarness h;
    h.Load<TTurtleLoader>(tmp.Write("doc.ttl", c.document));
    EXPECT_EQ(h.Rows(), c.rows);
}

const std::string kPrefix = "@prefix ex: <http://example.org/> .\n";

INSTANTIATE_TEST_SUITE_P(
    Turtle, TurtleRules,
    ::testing::Values(
        TurtleCase{"OneLineStatement", kPrefix + "ex:a ex:p ex:b .\n",
                   {{kEx + "a", "ex_p", "ex:b", "", ""}}},
        TurtleCase{"StatementOverThreeLines",
                   kPrefix + "ex:a\n  ex:p \"one\" ;\n  ex:q \"two\" .\n",
                   {{kEx + "a", "ex_p", "one", "", ""}, {kEx + "a", "ex_q", "two", "", ""}}},
        TurtleCase{"ContinuationAfterComma", kPrefix + "ex:a ex:p ex:b ,\n  ex:c .\n",
                   {{kEx + "a", "ex_p", "ex:b", "", ""}, {kEx + "a", "ex_p", "ex:c", "", ""}}},
        TurtleCase{"LanguageTag", kPrefix + "ex:a ex:name \"Anna\"@en .\n",
                   {{kEx + "a", "ex_name_en", "Anna", "", "en"}}},
        TurtleCase{"TwoTaggedLiteralsOnOneLine",
                   kPrefix + "ex:a ex:name \"Anna\"@en, \"Anne\"@fr .\n",
                   {{kEx + "a", "ex_name", "Anna", "", ""},
                    {kEx + "a", "ex_name_fr", "Anne", "", "fr"}}},
        TurtleCase{"TypedLiteralWithFullDatatypeIri",
                   kPrefix + "ex:a ex:age \"42\"^^<http://www.w3.org/2001/XMLSchema#int> .\n",
                   {{kEx + "a", "ex_age", "42", "", "http://www.w3.org/2001/XMLSchema#int"}}},
        TurtleCase{"TypedLiteralWithPrefixedDatatype",
                   kPrefix + "ex:a ex:age \"42\"^^xsd:int .\n",
                   {{kEx + "a", "ex_age", "42", "", "xsd:int"}}},
        TurtleCase{"BlankNodeListFlattened",
                   kPrefix + "ex:a ex:addr [\n  ex:city \"Paris\" ;\n  ex:zip \"75001\"\n] .\n",
                   {{kEx + "a", "ex_addr_ex_city", "Paris", "", ""},
                    {kEx + "a", "ex_addr_ex_zip", "75001", "", ""}}},
        TurtleCase{"OneLineBlankNodeStoresNothing",
                   kPrefix + "ex:a ex:addr [ ex:city \"Paris\" ] .\n", {}},
        TurtleCase{"SubjectExpandedObjectNot", kPrefix + "ex:a ex:p ex:b .\n",
                   {{kEx + "a", "ex_p", "ex:b", "", ""}}},
        TurtleCase{"FullIriPredicateByLocalName",
                   "<http://x.org/s> <http://x.org/v#label> \"L\" .\n",
                   {{"http://x.org/s", "label", "L", "", ""}}},
        TurtleCase{"HashInsideIriIsNoComment", "<http://x/s#me> <http://x/p> <http://x/o#it> .\n",
                   {{"http://x/s#me", "p", "http://x/o#it", "", ""}}},
        TurtleCase{"CommentAfterFinalDotRemoved", kPrefix + "ex:a ex:p \"v\" . # note\n",
                   {{kEx + "a", "ex_p", "v", "", ""}}},
        TurtleCase{"MissingFinalDotStoresNothing", kPrefix + "ex:a ex:p \"v\" ;\n  ex:q \"w\"\n",
                   {}},
        TurtleCase{"TabSeparatedTerms", kPrefix + "ex:a\tex:p\t\"v w\" .\n",
                   {{kEx + "a", "ex_p", "v w", "", ""}}},
        TurtleCase{"PrefixedRdfTypeIsAnOrdinaryPredicate",
                   kPrefix + "ex:a rdf:type ex:Person .\n",
                   {{kEx + "a", "rdf_type", "ex:Person", "", ""}}},
        TurtleCase{"BaseAndSparqlPrefixLines",
                   "@base <http://base/> .\nPREFIX ex: <http://example.org/>\nex:a ex:p 1 .\n",
                   {{kEx + "a", "ex_p", "1", "", ""}}}),
    [](const auto& info) { return info.param.name; });

TEST(TurtleLoader, OnlyPrefixesAndCommentsLoadNothing) {
    TempDir tmp;
    LoaderHarness h;
    auto& loader = h.Load<TTurtleLoader>(
        tmp.Write("p.ttl", "# header\n@prefix ex: <http://example.org/> .\n@prefix : <http://d/> .\n"));
    EXPECT_TRUE(h.Rows().empty());
    EXPECT_EQ(loader.EstimatedTotal(), 0);
    ASSERT_EQ(h.prefixes.Size(), 1u) << "the default prefix is not recorded";
    EXPECT_EQ(h.prefixes.Find("ex").value(), "http://example.org/");
}

TEST(TurtleLoader, TypeObjectsFeedTheClassListOnce) {
    TempDir tmp;
    LoaderHarness h;
    h.Load<TTurtleLoader>(tmp.Write("c.ttl",
                                    "<http://x/a> a <http://x/Person> .\n"
                                    "<http://x/b> a <http://x/person> .\n"
                                    "<http://x/c> <http://www.w3.org/1999/02/22-rdf-syntax-ns#type> "
                                    "<http://x/Org> .\n"
                                    "<http://x/d> rdf:type <http://x/Ignored> .\n"));
    EXPECT_EQ(h.classes.Items(), (std::vector<std::string>{"http://x/Person", "http://x/Org"}));
    auto rows = h.Rows();
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0], (Row{"http://x/a", "a", "http://x/Person", "", ""}));
}

TEST(TurtleLoader, ChunksOf200StatementsAndRestart) {
    TempDir tmp;
    std::string doc = "@prefix ex: <http://example.org/> .\n";
    for (int i = 0; i < 450; ++i) doc += "ex:s" + std::to_string(i) + " ex:p \"v\" .\n";
    LoaderHarness h;
    auto& loader = h.Load<TTurtleLoader>(tmp.Write("big.ttl", doc), false);
    EXPECT_EQ(h.table.Count(), 200);
    // 451 lines / 200 statement lines x 200 rows.
    EXPECT_EQ(loader.EstimatedTotal(), 451);
    ASSERT_TRUE(loader.HasMore());
    loader.LoadNextChunk();
    EXPECT_EQ(h.Rows().front().s, kEx + "s200");
    loader.LoadNextChunk();
    EXPECT_EQ(h.table.Count(), 50);
    EXPECT_FALSE(loader.HasMore());
    loader.Restart();
    EXPECT_EQ(h.table.Count(), 200);
    EXPECT_EQ(h.Rows().front().s, kEx + "s0") << "prefixes stay registered across chunks";
}

TEST(TurtleLoader, MissingFileFailsNamingIt) {
    LoaderHarness h;
    try {
        h.Load<TTurtleLoader>("/nonexistent/x.ttl");
        FAIL();
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("/nonexistent/x.ttl"), std::string::npos) << e.what();
    }
}

}  // namespace
}  // namespace velmora
