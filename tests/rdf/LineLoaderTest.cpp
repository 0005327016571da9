/*
 * Drives the N-Triples and N-Quads loaders through LoaderHarness and compares the rows stored in
 * t_spo with expected rows of subject, predicate, object, graph and datatype or language. The rows
 * are compared in insertion order. The parameterised tables pin the per-line rules. The remaining
 * tests cover rdf:type objects reaching the class list, chunked loading with its line estimate,
 * skipping of malformed lines, and how blank nodes behave when a document is not loaded whole.
 */
#include <gtest/gtest.h>

#include "LoaderTestSupport.h"
#include "rdf/loaders/UNqLoader.h"
#include "rdf/loaders/UNtLoader.h"

namespace velmora {
namespace {

using test::LoaderHarness;
using test::Row;
using test::TempDir;

// One document and the rows it must produce, in insertion order; name labels the generated test.
struct LineCase {
    const char* name;
    std::string document;
    std::vector<Row> rows;
};

class NTriplesRules : public ::testing::TestWithParam<LineCase> {};

TEST_P(NTriplesRules, StoresRowsByTheLineRules) {
    TempDir tmp;
    LoaderHarness h;
    h.Load<TNtLoader>(tmp.Write("doc.nt", GetParam().document));
    EXPECT_EQ(h.Rows(), GetParam().rows);
}

// N-Triples rows keep the subject IRI whole but store only the predicate's local name, the part
// after "#" or the last "/". A language tag is appended to the predicate as "_en" and also stored
// in the datatype column, while a datatype IRI goes there alone. An "@" inside quotes or inside an
// IRI is never read as a tag. Escapes are decoded in literals and IRIs alike.
INSTANTIATE_TEST_SUITE_P(
    NTriples, NTriplesRules,
    ::testing::Values(
        LineCase{"IriTriple",
                 "<http://x/s> <http://x/v#knows> <http://x/o> .\n",
                 {{"http://x/s", "knows", "http://x/o", "", ""}}},
        LineCase{"TypedLiteral",
                 "<http://x/s> <http://x/age> \"42\"^^<http://www.w3.org/2001/XMLSchema#int> .\n",
                 {{"http://x/s", "age", "42", "", "http://www.w3.org/2001/XMLSchema#int"}}},
        LineCase{"TaggedLiteralExtendsPredicate",
                 "<http://x/s> <http://x/name> \"Anna\"@en .\n",
                 {{"http://x/s", "name_en", "Anna", "", "en"}}},
        LineCase{"EmailIsNotATag",
                 "<http://x/s> <http://x/mail> \"anna.b@example.org\" .\n",
                 {{"http://x/s", "mail", "anna.b@example.org", "", ""}}},
        // A blank node referred to once and described is folded into the
        // subject that refers to it, under compound names, in any line order.
        LineCase{"ReferenceBeforeBlankNodeFolds",
                 "<http://x/s> <http://x/addr> _:b1 .\n"
                 "_:b1 <http://x/city> \"Paris\" .\n"
                 "_:b1 <http://x/zip> \"75001\" .\n",
                 {{"http://x/s", "addr_city", "Paris", "", ""},
                  {"http://x/s", "addr_zip", "75001", "", ""}}},
        LineCase{"BlankNodeBeforeReferenceFoldsAlike",
                 "_:b1 <http://x/city> \"Paris\" .\n"
                 "_:b1 <http://x/zip> \"75001\" .\n"
                 "<http://x/s> <http://x/addr> _:b1 .\n",
                 {{"http://x/s", "addr_city", "Paris", "", ""},
                  {"http://x/s", "addr_zip", "75001", "", ""}}},
        LineCase{"NestedBlankNodesComposeOuterToInner",
                 "_:g <http://x/lat> \"48.8\" .\n"
                 "<http://x/s> <http://x/addr> _:a .\n"
                 "_:a <http://x/geo> _:g .\n"
                 "_:a <http://x/city> \"P\"@fr .\n",
                 {{"http://x/s", "addr_geo_lat", "48.8", "", ""},
                  {"http://x/s", "addr_city_fr", "P", "", "fr"}}},
        // Referred to twice, or not described: the labels stay, every
        // statement keeps its value.
        LineCase{"BlankNodeReferredToTwiceKeepsItsRows",
                 "<http://x/s> <http://x/addr> _:b .\n"
                 "<http://x/t> <http://x/addr> _:b .\n"
                 "_:b <http://x/city> \"Paris\" .\n",
                 {{"http://x/s", "addr", "_:b", "", ""},
                  {"http://x/t", "addr", "_:b", "", ""},
                  {"_:b", "city", "Paris", "", ""}}},
        LineCase{"ReferenceToANodeWithoutStatementsKeepsTheLabel",
                 "<http://x/s> <http://x/knows> _:b .\n",
                 {{"http://x/s", "knows", "_:b", "", ""}}},
        LineCase{"BlankToBlankIsAnOrdinaryRow",
                 "_:a <http://x/p> _:b .\n",
                 {{"_:a", "p", "_:b", "", ""}}},
        LineCase{"BlankNodesInACycleKeepTheirLabels",
                 "_:a <http://x/p> _:b .\n"
                 "_:b <http://x/q> _:a .\n",
                 {{"_:a", "p", "_:b", "", ""}, {"_:b", "q", "_:a", "", ""}}},
        LineCase{"CommentsAndEmptyLinesSkipped",
                 "# comment\n\n<http://x/s> <http://x/p> \"v\" . # trailing\n",
                 {{"http://x/s", "p", "v", "", ""}}},
        LineCase{"TabSeparated", "_:s\t<http://x/p>\t\"v\"\t.\n", {{"_:s", "p", "v", "", ""}}},
        LineCase{
            "EscapesDecoded",
            "<http://x/s> <http://x/p> \"say \\\"hi\\\" now\\nline2 \\u00E9\\U0001F600 \\\\\" .\n",
            {{"http://x/s", "p", "say \"hi\" now\nline2 \u00e9\U0001F600 \\", "", ""}}},
        LineCase{"TermSyntaxInsideLiterals",
                 "<http://x/s> <http://x/p> \"a^^b x <y> z # . @en\" .\n",
                 {{"http://x/s", "p", "a^^b x <y> z # . @en", "", ""}}},
        LineCase{"TaggedLiteralHoldingAnAddress",
                 "<http://x/s> <http://x/note> \"write to me at a@b.org today\"@en .\n",
                 {{"http://x/s", "note_en", "write to me at a@b.org today", "", "en"}}},
        LineCase{"IriWithAtSignAndEscape",
                 "<http://x/s> <http://x/p> <mailto:a@b.org?x=\\u00E9> .\n",
                 {{"http://x/s", "p", "mailto:a@b.org?x=\u00e9", "", ""}}},
        LineCase{"LiteralThatLooksLikeALabelIsALiteral",
                 "<http://x/s> <http://x/p> \"_:b1\" .\n",
                 {{"http://x/s", "p", "_:b1", "", ""}}}),
    [](const auto& info) { return info.param.name; });

class NQuadsRules : public ::testing::TestWithParam<LineCase> {};

TEST_P(NQuadsRules, StoresRowsByTheLineRules) {
    TempDir tmp;
    LoaderHarness h;
    h.Load<TNqLoader>(tmp.Write("doc.nq", GetParam().document));
    EXPECT_EQ(h.Rows(), GetParam().rows);
}

// N-Quads rows differ from N-Triples ones: the predicate IRI is kept whole and a language tag goes
// only to the datatype column. A fourth term fills the graph column whether it is an IRI or a
// blank label, and a line without one leaves the column empty.
INSTANTIATE_TEST_SUITE_P(
    NQuads, NQuadsRules,
    ::testing::Values(
        LineCase{"LiteralWithGraph",
                 "<http://x/s> <http://x/p> \"v\" <http://x/g> .\n",
                 {{"http://x/s", "http://x/p", "v", "http://x/g", ""}}},
        LineCase{"IriWithGraph",
                 "<http://x/s> <http://x/p> <http://x/o> <http://x/g> .\n",
                 {{"http://x/s", "http://x/p", "http://x/o", "http://x/g", ""}}},
        LineCase{"TaggedLiteralKeepsPredicate",
                 "<http://x/s> <http://x/name> \"Anna\"@en <http://x/g> .\n",
                 {{"http://x/s", "http://x/name", "Anna", "http://x/g", "en"}}},
        LineCase{"TypedLiteral",
                 "<http://x/s> <http://x/n> \"5\"^^<http://x/int> <http://x/g> .\n",
                 {{"http://x/s", "http://x/n", "5", "http://x/g", "http://x/int"}}},
        LineCase{"NoGraphKeepsObject",
                 "<http://x/s> <http://x/p> \"v w\" .\n",
                 {{"http://x/s", "http://x/p", "v w", "", ""}}},
        LineCase{"NoGraphIriObject",
                 "<http://x/s> <http://x/p> <http://x/o> .\n",
                 {{"http://x/s", "http://x/p", "http://x/o", "", ""}}},
        LineCase{"BlankSubjectKeptAsWritten",
                 "_:b1 <http://x/p> \"v\" <http://x/g> .\n",
                 {{"_:b1", "http://x/p", "v", "http://x/g", ""}}},
        LineCase{"IriObjectWithAtSign",
                 "<http://x/s> <http://x/p> <mailto:a@b.org> <http://x/g> .\n",
                 {{"http://x/s", "http://x/p", "mailto:a@b.org", "http://x/g", ""}}},
        LineCase{"QuotesAndGraphSyntaxInsideLiterals",
                 "<http://x/s> <http://x/p> \"say \\\"hi\\\" x <y> z a^^b\" <http://x/g> .\n",
                 {{"http://x/s", "http://x/p", "say \"hi\" x <y> z a^^b", "http://x/g", ""}}},
        LineCase{"BlankGraphLabel",
                 "<http://x/s> <http://x/p> \"v\" _:g1 .\n",
                 {{"http://x/s", "http://x/p", "v", "_:g1", ""}}}),
    [](const auto& info) { return info.param.name; });

// A type statement both adds its object IRI to the class list and is stored as an ordinary row.
TEST(NQuadsLoader, TypeObjectsFeedClassList) {
    TempDir tmp;
    LoaderHarness h;
    h.Load<TNqLoader>(tmp.Write("t.nq",
                                "<http://x/a> <http://www.w3.org/1999/02/22-rdf-syntax-ns#type> "
                                "<http://x/P> <http://x/g> .\n"));
    EXPECT_EQ(h.classes.Items(), std::vector<std::string>{"http://x/P"});
    EXPECT_EQ(h.Rows().at(0).o, "http://x/P");
}

TEST(NTriplesLoader, ChunksCountProcessedLinesOnlyAndEstimateIsLineCount) {
    TempDir tmp;
    std::string doc;
    // Every tenth statement is preceded by a comment line and an empty line, giving 250 such
    // pairs.
    for (int i = 0; i < 2500; ++i) {
        if (i % 10 == 0) doc += "# comment\n\n";
        doc += "<http://x/s" + std::to_string(i) +
               "> <http://www.w3.org/1999/02/22-rdf-syntax-ns#type> <http://x/C" +
               std::to_string(i % 3) + "> .\n";
    }
    LoaderHarness h;
    // With loadAll false, LoadStructure loads only the first chunk.
    auto& loader = h.Load<TNtLoader>(tmp.Write("c.nt", doc), false);
    // The estimate counts every line, so 2500 statements plus 2 × 250 non-statement lines give
    // 3000. The first chunk still stops after 1000 statements, whatever the 200 comment and empty
    // lines among them.
    EXPECT_EQ(loader.EstimatedTotal(), 2500 + 2 * 250);
    EXPECT_EQ(h.table.Count(), 1000);
    // C0, C1 and C2, from i % 3, all occur within the first chunk.
    EXPECT_EQ(h.classes.Size(), 3u);
    loader.LoadNextChunk();
    // The table holds only the current chunk: after the second chunk its first row is statement
    // 1000, not 0.
    EXPECT_EQ(h.Rows().front().s, "http://x/s1000");
    loader.LoadNextChunk();
    // 2500 statements in chunks of 1000 leave 500 for the third chunk.
    EXPECT_EQ(h.table.Count(), 500);
    EXPECT_FALSE(loader.HasMore());
    // Restart goes back to the document's first chunk.
    loader.Restart();
    EXPECT_EQ(h.Rows().front().s, "http://x/s0");
}

TEST(NTriplesLoader, BadLinesAreSkippedAndCounted) {
    TempDir tmp;
    LoaderHarness h;
    auto& loader = h.Load<TNtLoader>(tmp.Write("bad.nt",
                                               "<http://x/a> <http://x/p> \"one\" .\n"
                                               "<http://x/b> <http://x/p> \"unclosed .\n"
                                               "<rel> <http://x/p> \"relative subject\" .\n"
                                               "<http://x/c> <http://x/p> \"two\" <http://x/g> .\n"
                                               "<http://x/d> <http://x/p> \"bad \\q escape\" .\n"
                                               "<http://x/e> <http://x/p> \"three\" .\n"));
    // An unterminated literal, a relative IRI, a fourth term in N-Triples and an unknown escape
    // each cost only their own line; the valid lines around them are still stored.
    EXPECT_EQ(h.Rows(), (std::vector<Row>{{"http://x/a", "p", "one", "", ""},
                                          {"http://x/e", "p", "three", "", ""}}));
    EXPECT_EQ(loader.SkippedStatements(), 4);
}

// Read a chunk at a time, a document cannot look ahead: its statements are
// stored as they stand, the reference with the label as its value.
TEST(NTriplesLoader, BlankNodesReadInChunksKeepEveryStatementAsItStands) {
    TempDir tmp;
    std::string doc = "<http://x/s> <http://x/addr> _:b1 .\n";
    for (int i = 0; i < 1200; ++i)
        doc += "<http://x/f" + std::to_string(i) + "> <http://x/p> \"v\" .\n";
    doc += "_:b1 <http://x/city> \"Paris\" .\n";
    LoaderHarness h;
    auto& loader = h.Load<TNtLoader>(tmp.Write("b.nt", doc), false);
    // The first chunk stores the reference with the label as its object, since the node's
    // description has not been read yet.
    EXPECT_EQ(h.Rows().front(), (Row{"http://x/s", "addr", "_:b1", "", ""}));
    loader.LoadNextChunk();
    // The description arrives in the second chunk as its own row under the label.
    EXPECT_EQ(h.Rows().back(), (Row{"_:b1", "city", "Paris", "", ""}));
}

}  // namespace
}  // namespace velmora
