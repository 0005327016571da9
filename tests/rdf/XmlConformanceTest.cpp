// The W3C RDF 1.1 RDF/XML suite through the RDF/XML loader: every evaluation
// test's rows against the view of its expected graph (XmlViewSupport.h), and
// every negative syntax test loaded without a crash and without a row of its
// bad statement.
#include <gtest/gtest.h>

#include <cstdint>

#include <cstdio>
#include <map>
#include <set>

#include "ConformanceSupport.h"
#include "XmlViewSupport.h"
#include "rdf/loaders/UXmlDocCache.h"
#include "rdf/loaders/UXmlLoader.h"

namespace velmora {
namespace {

using test::LoaderHarness;
using test::Row;
using test::w3c::ExpectedRow;
using test::w3c::ManifestEntry;

using test::w3c::Text;

const std::string kRdf = test::w3c::kRdf;
const std::string kSuiteIri = "https://w3c.github.io/rdf-tests/rdf/rdf11/rdf-xml/";

std::string SuitePath(const std::string& file) {
    return test::w3c::SuiteDir("rdf-xml") + "/" + file;
}

std::vector<ManifestEntry> SuiteEntries() {
    return test::w3c::ReadManifest(test::w3c::SuiteDir("rdf-xml"));
}

// Evaluation tests the view stores differently from the graph on purpose.
const std::map<std::string, std::string> kExceptions = {};

class XmlConformance : public ::testing::Test {
protected:
    void TearDown() override { TXmlDocCache::Clear(); }
};

// Empty when the loader's rows are the view of the expected graph.
std::string Evaluate(const ManifestEntry& e) {
    std::string path = SuitePath(e.action);
    LoaderHarness h;
    try {
        h.Load<TXmlLoader>(path);
    } catch (const std::exception& ex) {
        return std::string("load failed: ") + ex.what();
    }
    std::vector<Row> rows = h.Rows();
    auto graph = test::w3c::CanonicalReader::Read(test::w3c::ReadFileText(SuitePath(e.result)));
    bool collections = test::w3c::ReadFileText(path).find("\"Collection\"") != std::string::npos;
    test::xmlview::ViewMapper view(kSuiteIri + e.action, test::xmlview::WrittenTexts(path, rows),
                                   collections);
    std::string why = test::xmlview::MatchAnyView(rows, view.Views(graph));
    for (const Row& r : rows)
        if (r.p == kRdf + "type" && !h.classes.Contains(r.o))
            why += "class missing from the class list: " + r.o + "\n";
    TXmlDocCache::Clear();
    return why;
}

TEST_F(XmlConformance, EvaluationTestsStoreTheViewOfTheExpectedGraph) {
    int total = 0;
    int passed = 0;
    std::set<std::string> names;
    for (const ManifestEntry& e : SuiteEntries()) {
        names.insert(e.name);
        if (e.type != "TestXMLEval") continue;
        ++total;
        SCOPED_TRACE(e.name);
        std::string why = Evaluate(e);
        bool listed = kExceptions.count(e.name) != 0;
        if (why.empty()) {
            ++passed;
            EXPECT_FALSE(listed) << "listed as an exception, but passes";
        } else {
            EXPECT_TRUE(listed) << why;
        }
    }
    for (const auto& [name, reason] : kExceptions)
        EXPECT_TRUE(names.count(name)) << name << " is not a test of the suite";
    std::printf("rdf-xml: %d of %d evaluation tests pass\n", passed, total);
    // The suite as shipped: a manifest the reader misread must not pass by
    // finding nothing.
    EXPECT_EQ(total, 126);
}

// Read a top-level element at a time (as a large file is), every document of
// the suite stores the same rows, classes and skipped statements as when it
// is parsed whole, or fails with the same error.
TEST_F(XmlConformance, ReadElementByElementEveryDocumentStoresTheSameRows) {
    struct Outcome {
        std::vector<Row> rows;
        std::vector<std::string> classes;
        std::int64_t skipped = 0;
        std::string error;
        bool streamed = false;
    };
    auto load = [](const std::string& path, std::uint64_t streamFrom) {
        const auto saved = TXmlLoader::StreamFromBytes;
        TXmlLoader::StreamFromBytes = streamFrom;
        Outcome out;
        LoaderHarness h;
        try {
            auto& loader = h.Load<TXmlLoader>(path);
            out.rows = h.Rows();
            out.classes = h.classes.Items();
            out.skipped = loader.SkippedStatements();
            out.streamed = loader.Streamed();
        } catch (const std::exception& e) {
            out.error = e.what();
        }
        TXmlLoader::StreamFromBytes = saved;
        TXmlDocCache::Clear();
        return out;
    };
    int compared = 0;
    for (const ManifestEntry& e : SuiteEntries()) {
        SCOPED_TRACE(e.name);
        std::string path = SuitePath(e.action);
        Outcome whole = load(path, UINT64_MAX);
        Outcome streamed = load(path, 0);
        EXPECT_TRUE(streamed.streamed || !streamed.error.empty());
        EXPECT_EQ(streamed.error, whole.error);
        EXPECT_EQ(streamed.rows, whole.rows);
        EXPECT_EQ(streamed.classes, whole.classes);
        EXPECT_EQ(streamed.skipped, whole.skipped);
        ++compared;
    }
    EXPECT_GT(compared, 150);
}

// What the rest of a negative test's document may store: the rows of its
// good statements.
const std::map<std::string, std::vector<ExpectedRow>> kNegativeRows = {
    // rdf:li is no attribute: the typed node that carries it stays.
    {"rdf-containers-syntax-vs-schema-error001",
     {{test::w3c::BlankField("n"), Text(kRdf + "type"), Text("http://foo/bar"), Text(""),
       Text("")}}},
    // The description with rdf:aboutEach goes; the bag before it stays.
    {"rdfms-abouteach-error001",
     {{Text("node"), Text(kRdf + "type"), Text(kRdf + "Bag"), Text(""), Text("")},
      {Text("node"), Text(kRdf + "_1"), Text("http://example.org/node2"), Text(""), Text("")}}},
    // The description with rdf:aboutEachPrefix goes; the one before it stays.
    {"rdfms-abouteach-error002",
     {{Text("http://example.org/node"), Text("http://example.org/property"), Text("foo"), Text(""),
       Text("")}}},
    // The second description with rdf:ID="foo" goes; the first stays.
    {"rdfms-difference-between-ID-and-about-error1",
     {{Text("foo"), Text(kRdf + "value"), Text("abc"), Text(""), Text("")}}},
};

TEST_F(XmlConformance, NegativeSyntaxTestsStoreNoRowOfTheBadStatement) {
    int total = 0;
    for (const ManifestEntry& e : SuiteEntries()) {
        if (e.type != "TestXMLNegativeSyntax") continue;
        ++total;
        SCOPED_TRACE(e.name);
        LoaderHarness h;
        auto& loader = h.Load<TXmlLoader>(SuitePath(e.action));
        auto it = kNegativeRows.find(e.name);
        std::vector<ExpectedRow> expected =
            it == kNegativeRows.end() ? std::vector<ExpectedRow>{} : it->second;
        EXPECT_EQ(test::w3c::MatchRows(h.Rows(), expected), "");
        EXPECT_GE(loader.SkippedStatements(), 1) << "the bad statement was not reported";
        TXmlDocCache::Clear();
    }
    EXPECT_EQ(total, 40);  // the suite as shipped, as above
}

}  // namespace
}  // namespace velmora
