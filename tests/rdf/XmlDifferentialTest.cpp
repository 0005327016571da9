// The RDF/XML loader against rapper on generated documents that mix the hard
// cases: entities and character references, CDATA, xml:lang (inherited and
// reset), datatypes, nested and typed descriptions, parseType Resource,
// Literal and Collection, property attributes, containers, reification, long
// texts, relative IRIs with and without xml:base. rapper's graph goes through
// the same view mapping as the conformance test.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "ConformanceSupport.h"
#include "XmlViewSupport.h"
#include "rdf/loaders/UXmlDocCache.h"
#include "rdf/loaders/UXmlLoader.h"

namespace velmora {
namespace {

using test::LoaderHarness;
using test::Row;
using test::TempDir;

// The base rapper resolves against; the loader keeps relative IRIs as written
// unless the document declares xml:base.
const std::string kDocumentIri = "http://velmora.test/dir/doc.rdf";

// Builds a random RDF/XML document from the seed it is given. The document has a fixed prolog
// declaring entities and namespaces, an optional xml:base and xml:lang on rdf:RDF, then two to
// seven descriptions whose properties may recurse into further descriptions. Every choice goes
// through rng_, so one seed always gives the same text.
class DocumentGenerator {
public:
    explicit DocumentGenerator(unsigned seed) : rng_(seed) {}

    std::string Document() {
        std::string out =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<!DOCTYPE rdf:RDF [\n  <!ENTITY ex \"http://example.org/ns#\">\n"
            "  <!ENTITY xsd \"http://www.w3.org/2001/XMLSchema#\">\n"
            "  <!ENTITY amp2 \"&#38;#38;\">\n]>\n"
            "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"\n"
            "    xmlns:ex=\"http://example.org/ns#\" xmlns:dc=\"http://purl.org/dc/terms/\"";
        // Half the documents declare xml:base, so both resolved and as-written relative IRIs are
        // exercised.
        if (Chance(2)) out += " xml:base=\"http://velmora.test/base/x.rdf\"";
        // The document-level language is passed down so that no description adds property
        // attributes under it.
        bool lang = Chance(3);
        if (lang) out += " xml:lang=\"en\"";
        out += ">\n";
        int descriptions = 2 + Pick(6);
        for (int i = 0; i < descriptions; ++i) {
            if (Chance(5)) out += "<!-- a comment between descriptions -->\n";
            out += Description(0, lang);
        }
        return out + "</rdf:RDF>\n";
    }

private:
    // Draws uniformly from 0 to n-1. Chance(k) is true for a draw of 0, which happens one time in
    // k.
    int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
    bool Chance(int oneIn) { return Pick(oneIn) == 0; }
    // The counter never resets within a generator, so every name made here is unique in its
    // document ("o1", "rel/s2", ...).
    std::string Next(const char* stem) { return stem + std::to_string(++counter_); }

    // Text with the escapes XML offers; sometimes long, sometimes padded.
    std::string Text() {
        // Ten pieces, each an escape form XML offers; Pick(10) must match their count.
        static const char* pieces[] = {"plain words",
                                       "a &amp; b",
                                       "1 &lt; 2 &gt; 0",
                                       "&quot;quoted&quot; and &apos;single&apos;",
                                       "caf&#233; &#x1F600; \xC3\xBC\xE2\x82\xAC",
                                       "<![CDATA[<b>not markup</b> & more]]>",
                                       "&amp2; twice escaped",
                                       "tab\there",
                                       "line one\nline two",
                                       "@ and ^^ and # and \" &lt;x&gt; \\"};
        std::string out;
        // Joins one to three pieces. In one text out of six it then adds 200 numbered words to
        // make it long, and in one out of five it adds leading and trailing white space that must
        // survive.
        int n = 1 + Pick(3);
        for (int i = 0; i < n; ++i) out += pieces[Pick(10)];
        if (Chance(6))
            for (int i = 0; i < 200; ++i) out += " long text " + std::to_string(i);
        if (Chance(5)) out = "  " + out + " \n ";
        return out;
    }

    // Four forms: an absolute IRI through the &ex; entity, a relative path, a fragment, and an
    // absolute IRI whose query holds an escaped '&'.
    std::string Iri() {
        switch (Pick(4)) {
            case 0:
                return "&ex;" + Next("o");
            case 1:
                return Next("rel/o");
            case 2:
                return "#" + Next("frag");
            default:
                return "http://other.example/" + Next("p") + "?q=1&amp;r=2";
        }
    }

    std::string Lang() { return Chance(2) ? " xml:lang=\"de\"" : " xml:lang=\"en-GB\""; }

    // The default draw gives no subject attribute, so the description becomes a blank node.
    std::string Subject() {
        switch (Pick(5)) {
            case 0:
                return " rdf:about=\"&ex;" + Next("s") + "\"";
            case 1:
                return " rdf:about=\"" + Next("rel/s") + "\"";
            case 2:
                return " rdf:ID=\"" + Next("id") + "\"";
            case 3:
                return " rdf:nodeID=\"" + Next("n") + "\"";
            default:
                return "";
        }
    }

    // Property attributes only where no xml:lang is in scope: rapper never
    // gives them a language (the loader does, as the W3C suite's
    // rdfms-xmllang-test006 requires).
    std::string Description(int depth, bool lang) {
        // Half the time this is a typed node element with a fresh ex:TypeN name, which adds an
        // rdf:type row.
        std::string name = Chance(2) ? "rdf:Description" : Next("ex:Type");
        std::string out = "<" + name + Subject();
        // A description's own xml:lang turns lang on for its attributes and properties, so none of
        // the property attributes below are written.
        if (Chance(6)) {
            out += Lang();
            lang = true;
        }
        if (!lang && Chance(3)) out += " ex:" + Next("attr") + "=\"attr &amp; value\"";
        if (!lang && Chance(5)) out += " dc:title=\"" + Next("title") + "\"";
        out += ">\n";
        int properties = 1 + Pick(5);
        for (int i = 0; i < properties; ++i) out += Property(depth, lang);
        return out + "</" + name + ">\n";
    }

    std::string Property(int depth, bool lang) {
        // Repeated names (ex:v0 .. ex:v2) join; values that are nodes get names
        // of their own so that no joined row holds blank nodes.
        std::string literalName = "ex:v" + std::to_string(Pick(3));
        // Cases 8 to 11 recurse. From depth 2 on only cases 0 to 7 can be drawn, and none of those
        // recurses, so nesting stops there.
        switch (Pick(depth < 2 ? 14 : 8)) {
            case 0:
                return "<" + literalName + ">" + Text() + "</" + literalName + ">\n";
            case 1:
                return "<" + literalName + Lang() + ">" + Text() + "</" + literalName + ">\n";
            case 2:
                return "<" + literalName + " rdf:datatype=\"&xsd;integer\">" +
                       std::to_string(Pick(1000)) + "</" + literalName + ">\n";
            case 3:
                return "<" + literalName + " rdf:resource=\"" + Iri() + "\"/>\n";
            case 4:
                // An empty property element gives an empty literal.
                return "<" + literalName + "/>\n";
            case 5: {
                std::string n = Next("ex:ref");
                return "<" + n + " rdf:nodeID=\"" + Next("n") + "\"/>\n";
            }
            case 6: {
                // A property with rdf:ID also yields the four reification rows for the statement
                // id.
                std::string n = Next("ex:reified");
                return "<" + n + " rdf:ID=\"" + Next("st") + "\">" + Text() + "</" + n + ">\n";
            }
            case 7:
                return "<rdf:type rdf:resource=\"&ex;" + Next("Class") + "\"/>\n";
            case 8: {
                std::string n = Next("ex:nested");
                return "<" + n + ">\n" + Description(depth + 1, lang) + "</" + n + ">\n";
            }
            case 9: {
                std::string n = Next("ex:resource");
                std::string out = "<" + n + " rdf:parseType=\"Resource\">\n";
                // One to three properties go inside the blank node that parseType Resource makes.
                for (int i = 0, k = 1 + Pick(3); i < k; ++i) out += Property(depth + 1, lang);
                return out + "</" + n + ">\n";
            }
            case 10: {
                std::string n = Next("ex:xml");
                // The literal mixes a default namespace, attributes, nested markup, an escape and
                // a tail text, so its canonical XML form is what gets compared.
                return "<" + n +
                       " rdf:parseType=\"Literal\">\n  <b xmlns=\"http://www.w3.org/1999/xhtml\" "
                       "class=\"c\" id=\"i\">bold &amp; <i>" +
                       Text() + "</i></b> tail <dc:x dc:y=\"1\"/>\n</" + n + ">\n";
            }
            case 11: {
                std::string n = Next("ex:list");
                std::string out = "<" + n + " rdf:parseType=\"Collection\">\n";
                // Zero to three members; zero gives an empty collection.
                for (int i = 0, k = Pick(4); i < k; ++i) out += Description(depth + 1, lang);
                return out + "</" + n + ">\n";
            }
            case 12: {
                // Under a language the attribute form is avoided, for the reason stated on
                // Description, leaving a plain empty property.
                if (lang) return "<ex:empty/>\n";
                std::string n = Next("ex:empty");
                return "<" + n + " ex:inner=\"x &lt; y\" ex:" + Next("more") + "=\"" +
                       std::to_string(Pick(9)) + "\"/>\n";
            }
            default: {
                // Only a draw of 13 reaches here, and that needs depth below 2: a bag of one to
                // four text members.
                std::string n = Next("ex:bag");
                std::string out = "<" + n + ">\n<rdf:Bag>\n";
                for (int i = 0, k = 1 + Pick(4); i < k; ++i)
                    out += "<rdf:li>" + Text() + "</rdf:li>\n";
                return out + "</rdf:Bag>\n</" + n + ">\n";
            }
        }
    }

    std::mt19937 rng_;
    int counter_ = 0;
};

class XmlDifferential : public ::testing::TestWithParam<unsigned> {
protected:
    void TearDown() override { TXmlDocCache::Clear(); }
};

TEST_P(XmlDifferential, StoresTheViewOfWhatRapperReads) {
    TempDir tmp;
    // Each seed gives one fixed document, so a failing seed can be rerun as it is; the whole text
    // is traced on failure.
    std::string document = DocumentGenerator(GetParam()).Document();
    std::string path = tmp.Write("doc.rdf", document);
    SCOPED_TRACE(document);
    LoaderHarness h;
    auto& loader = h.Load<TXmlLoader>(path);
    // The generator writes only allowed forms, so nothing may be skipped.
    EXPECT_EQ(loader.SkippedStatements(), 0);
    std::vector<Row> rows = h.Rows();
    // The same document is read by test::w3c::Rapper, which resolves relative IRIs against
    // kDocumentIri.
    auto graph = test::w3c::Rapper(path, kDocumentIri);
    // An empty graph would leave nothing to compare, so it stops the test.
    ASSERT_FALSE(graph.empty());
    test::xmlview::ViewMapper view(kDocumentIri, test::xmlview::WrittenTexts(path, rows),
                                   document.find("\"Collection\"") != std::string::npos);
    EXPECT_EQ(test::xmlview::MatchAnyView(rows, view.Views(graph)), "");
}

// Range excludes its end, so the seeds are 1 to 40: forty documents.
INSTANTIATE_TEST_SUITE_P(Generated, XmlDifferential, ::testing::Range(1u, 41u));

}  // namespace
}  // namespace velmora
