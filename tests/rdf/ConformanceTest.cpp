// The W3C RDF 1.1 test suites of Turtle, N-Triples and N-Quads through the
// loaders. Every evaluation test (and every positive syntax test, against what
// serdi reads from it) must store exactly the rows of its expected graph mapped
// through the loader's view rules; every negative syntax test must be noticed
// (a statement skipped) without a crash. Tests that cannot pass because a view
// rule is kept on purpose are listed with the reason; a listed test that starts
// to pass fails the run, so the list stays true.

#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <regex>
#include <set>

#include "ConformanceSupport.h"
#include "LoaderTestSupport.h"
#include "rdf/loaders/UNqLoader.h"
#include "rdf/loaders/UNtLoader.h"
#include "rdf/loaders/UTurtleLoader.h"
#include "rdf/triples/URdfUtil.h"

namespace velmora {
namespace {

using namespace test::w3c;
using test::LoaderHarness;
using test::Row;

// Full IRIs of the RDF terms the view rules treat specially: rdf:type may be stored as "a", and
// first/rest links shape collections.
const std::string kRdfType = std::string(kRdf) + "type";
const std::string kRdfFirst = std::string(kRdf) + "first";
const std::string kRdfRest = std::string(kRdf) + "rest";
const std::string kRdfNil = std::string(kRdf) + "nil";

// The base IRI the suites' expected results were produced with.
const std::string kTurtleBase = "https://w3c.github.io/rdf-tests/rdf/rdf11/rdf-turtle/";

// Passed and total counts for each kind of manifest test, printed once a suite has run.
struct SuiteCounts {
    int evalPassed = 0, evalTotal = 0, syntaxPassed = 0, syntaxTotal = 0, negPassed = 0,
        negTotal = 0;
};

// Runs one check per test of a suite; failures are reported unless listed.
void Report(const std::string& suite, const std::string& name, const std::string& failure,
            const std::map<std::string, std::string>& exceptions, int& passed) {
    // A passing test counts as passed even when it is listed. A listed test that fails adds
    // nothing and reports nothing.
    auto listed = exceptions.find(name);
    if (failure.empty()) {
        ++passed;
        if (listed != exceptions.end())
            ADD_FAILURE() << suite << " " << name << " passes now; remove it from the exceptions";
        return;
    }
    if (listed == exceptions.end()) ADD_FAILURE() << suite << " " << name << ": " << failure;
}

void Print(const std::string& suite, const SuiteCounts& c, std::size_t exceptions) {
    std::cout << suite << ": " << c.evalPassed << " of " << c.evalTotal << " evaluation tests, "
              << c.syntaxPassed << " of " << c.syntaxTotal << " positive syntax tests, "
              << c.negPassed << " of " << c.negTotal << " negative syntax tests pass; "
              << exceptions << " listed exceptions\n";
}

// ---------------------------------------------------------------- Turtle

// What the view keeps of IRIs, prefixed names and blank nodes, worked out from
// the source's directives (a relative IRI stays as written without a base).
class TurtleViewMapping {
public:
    // Scans the source for prefix and base directives in both the @ form and the case-insensitive
    // keyword form, in source order. A prefix or base written after a base is resolved with
    // ResolveIri against the base seen so far.
    TurtleViewMapping(const std::string& source, const std::string& documentIri)
        : source_(source), documentIri_(documentIri) {
        // Groups 1 to 3 match a prefix directive (keyword, name, IRI), and groups 4 and 5 match a
        // base directive (keyword, IRI).
        static const std::regex directive(
            R"((?:(@prefix|[Pp][Rr][Ee][Ff][Ii][Xx])\s+([^\s:]*):\s*<([^>]*)>)|(?:(@base|[Bb][Aa][Ss][Ee])\s+<([^>]*)>))");
        std::string base;
        for (auto it = std::sregex_iterator(source.begin(), source.end(), directive);
             it != std::sregex_iterator(); ++it) {
            const std::smatch& m = *it;
            if (m[1].matched) {
                prefixes_.push_back(
                    {m[2], base.empty() ? std::string(m[3]) : ResolveIri(base, m[3].str())});
            } else {
                base = base.empty() ? std::string(m[5]) : ResolveIri(base, m[5].str());
            }
        }
    }

    // Counts how often each blank node is an object, then emits rows per statement. A statement
    // whose blank subject is a flattened "[ ]" node or a list member is skipped here, because Emit
    // folds it into the statement that refers to its node. graph_ points at the argument only for
    // the length of this call.
    std::vector<ExpectedRow> Rows(const std::vector<Statement>& graph) {
        graph_ = &graph;
        refs_.clear();
        for (const auto& st : graph)
            if (st.o.kind == Term::Blank) ++refs_[st.o.value];
        std::vector<ExpectedRow> rows;
        for (const auto& st : graph) {
            if (st.s.kind == Term::Blank && (Flattened(st.s.value) || ListMember(st.s.value)))
                continue;
            Emit(SubjectField(st.s), {""}, st.p.value, st.o, rows, 0);
        }
        return rows;
    }

private:
    // The forms an IRI may be stored in: itself, or relative to the test base.
    std::vector<std::string> Forms(const std::string& iri) const {
        std::vector<std::string> forms{iri};
        // For example, with document IRI kTurtleBase + "x.ttl" and IRI kTurtleBase + "x.ttl#s",
        // the forms are the full IRI, "#s" and "x.ttl#s".
        if (iri.rfind(documentIri_, 0) == 0) forms.push_back(iri.substr(documentIri_.size()));
        if (iri.rfind(kTurtleBase, 0) == 0) forms.push_back(iri.substr(kTurtleBase.size()));
        return forms;
    }
    // Prefixed names (as written) that stand for the IRI.
    std::vector<std::string> PrefixedForms(const std::string& iri) const {
        std::vector<std::string> out;
        // Every form is tried against every declared prefix, so one IRI may give several prefixed
        // names when prefixes overlap.
        for (const auto& form : Forms(iri))
            for (const auto& [name, prefixIri] : prefixes_)
                if (form.rfind(prefixIri, 0) == 0)
                    out.push_back(name + ":" + form.substr(prefixIri.size()));
        return out;
    }
    std::vector<std::string> IriTexts(const std::string& iri) const {
        std::vector<std::string> out = Forms(iri);
        for (auto& p : PrefixedForms(iri)) out.push_back(p);
        return out;
    }
    std::vector<std::string> PredicateNames(const std::string& iri) const {
        std::vector<std::string> out;
        // The stored predicate is the local name of whatever the source wrote, so the local name
        // of every full, relative or prefixed form is accepted.
        for (const auto& f : Forms(iri)) out.push_back(LocalName(f));
        for (const auto& p : PrefixedForms(iri)) out.push_back(LocalName(p));
        if (iri == kRdfType) out.push_back("a");
        return out;
    }
    Field SubjectField(const Term& t) const {
        if (t.kind == Term::Blank) return BlankField(t.value);
        // Subjects are stored expanded: only the relative forms remain.
        return AnyOf(Forms(t.value));
    }
    const Statement* Find(const std::string& subject, const std::string& predicate) const {
        for (const auto& st : *graph_)
            if (st.s.kind == Term::Blank && st.s.value == subject && st.p.value == predicate)
                return &st;
        return nullptr;
    }
    bool HasStatements(const std::string& blank) const {
        for (const auto& st : *graph_)
            if (st.s.kind == Term::Blank && st.s.value == blank) return true;
        return false;
    }
    bool IsListNode(const std::string& blank) const {
        return Find(blank, kRdfFirst) && Find(blank, kRdfRest);
    }
    // The suites' results keep the labels a document gives its blank nodes;
    // the others are "[ ... ]" and "( ... )" in the source.
    bool LabelledInSource(const std::string& blank) const {
        // A match counts only where the label ends there: at the end of the text, before a
        // character that is not a name character, or before a dot. So "_:b1" is not a use of
        // "_:b", but "_:b." at a statement's end is.
        static const std::regex nameChar("[A-Za-z0-9_.\\-]");
        std::string label = "_:" + blank;
        for (std::size_t at = source_.find(label); at != std::string::npos;
             at = source_.find(label, at + 1)) {
            std::size_t end = at + label.size();
            if (end >= source_.size() ||
                !std::regex_match(std::string(1, source_[end]), nameChar) || source_[end] == '.')
                return true;
        }
        return false;
    }
    // "[ ... ]" objects: referred to once, with statements of their own.
    bool Flattened(const std::string& blank) const {
        // For example, in "ex:s ex:p [ ex:q 1 ]" the blank object is named once, has its own
        // statement, is no list node and carries no label, so it folds into ex:s.
        auto it = refs_.find(blank);
        return it != refs_.end() && it->second == 1 && HasStatements(blank) && !IsListNode(blank) &&
               !LabelledInSource(blank);
    }
    bool ListHead(const std::string& blank) const {
        auto it = refs_.find(blank);
        // A list head is a first/rest node named as an object exactly once.
        return it != refs_.end() && it->second == 1 && IsListNode(blank);
    }
    // A node of a list that is an object (its statements become members).
    bool ListMember(const std::string& blank) const {
        // Follows the first statement that names the node as an object. Through rdf:rest it climbs
        // to the previous list node; through any other predicate the node is a member only if it
        // is a list head.
        if (!IsListNode(blank)) return false;
        for (const auto& st : *graph_)
            if (st.o.kind == Term::Blank && st.o.value == blank)
                return st.p.value == kRdfRest ? ListMember(st.s.value) : ListHead(blank);
        return false;
    }

    // prefixes holds the predicate path of the enclosing flattened nodes, and each candidate name
    // becomes prefix_name. For example, an outer predicate with local name p and an inner one with
    // local name q give "p_q".
    void Emit(const Field& subject, const std::vector<std::string>& prefixes,
              const std::string& predicate, const Term& object, std::vector<ExpectedRow>& rows,
              int depth) {
        std::vector<std::string> names;
        for (const auto& p : prefixes)
            for (const auto& n : PredicateNames(predicate))
                names.push_back(p.empty() ? n : p + "_" + n);
        // Beyond 20 nested levels a blank object is kept as a plain blank row, which stops
        // recursion through cyclic structures.
        if (object.kind == Term::Blank && depth < 20) {
            // A list head not reached through rdf:rest expands into one row per member under the
            // same subject and predicate. The walk follows first/rest until a rest is missing or
            // its object is not blank, such as rdf:nil.
            if (predicate != kRdfRest && ListHead(object.value)) {
                for (const Statement* node = Find(object.value, kRdfFirst); node;) {
                    Emit(subject, prefixes, predicate, node->o, rows, depth + 1);
                    const Statement* rest = Find(node->s.value, kRdfRest);
                    if (!rest || rest->o.kind != Term::Blank) break;
                    node = Find(rest->o.value, kRdfFirst);
                }
                return;
            }
            // The flattened node's statements become rows of the outer subject, and the current
            // names become their predicate prefixes.
            if (Flattened(object.value)) {
                for (const auto& st : *graph_)
                    if (st.s.kind == Term::Blank && st.s.value == object.value)
                        Emit(subject, names, st.p.value, st.o, rows, depth + 1);
                return;
            }
        }
        // Columns are subject, predicate, object, graph (always empty for Turtle), and datatype or
        // language tag.
        ExpectedRow row;
        row[0] = subject;
        row[3] = Text("");
        if (object.kind == Term::Blank) {
            row[1] = AnyOf(names);
            row[2] = BlankField(object.value);
            row[4] = Text("");
        } else if (object.kind == Term::Iri) {
            row[1] = AnyOf(names);
            row[2] = AnyOf(IriTexts(object.value));
            row[4] = Text("");
        } else if (!object.lang.empty()) {
            // For example, name "label" with tag "en-us" accepts "label_en-us" or "label_en-US" as
            // the predicate, with the tag itself in the last column.
            std::vector<std::string> tagged;
            for (const auto& n : names) tagged.push_back(n + "_" + object.lang);
            // A tag holds the case it was written in; the suites' results may
            // lower it.
            for (const auto& n : names) tagged.push_back(n + "_" + Upper(object.lang));
            row[1] = AnyOf(tagged);
            row[2] = Text(object.value);
            row[4] = AnyOf({object.lang, Upper(object.lang)});
        } else {
            row[1] = AnyOf(names);
            row[2] = Text(object.value);
            std::vector<std::string> datatypes;
            // For these XSD types and for untyped literals, an empty datatype column is also
            // accepted; any typed literal may also carry any text form of its datatype IRI.
            static const std::set<std::string> bare = {
                std::string(kXsd) + "integer", std::string(kXsd) + "decimal",
                std::string(kXsd) + "double", std::string(kXsd) + "boolean",
                std::string(kXsd) + "string"};
            if (object.datatype.empty() || bare.count(object.datatype)) datatypes.push_back("");
            if (!object.datatype.empty())
                for (const auto& t : IriTexts(object.datatype)) datatypes.push_back(t);
            row[4] = AnyOf(datatypes);
        }
        rows.push_back(std::move(row));
    }

    // Uppercases everything after the first dash: "en-us" becomes "en-US" and "de-ch-1996" becomes
    // "de-CH-1996". A tag without a dash comes back unchanged.
    static std::string Upper(std::string tag) {
        // Mixed-case tags ("en-US") are written with a capital region.
        std::size_t dash = tag.find('-');
        if (dash != std::string::npos)
            for (std::size_t i = dash + 1; i < tag.size(); ++i)
                tag[i] = static_cast<char>(std::toupper(tag[i]));
        return tag;
    }

    std::string source_;
    std::string documentIri_;
    std::vector<std::pair<std::string, std::string>> prefixes_;  // every declaration
    const std::vector<Statement>* graph_ = nullptr;
    std::map<std::string, int> refs_;  // blank node -> statements naming it as object
};

// Listed with the view rule that makes them differ from the expected graph.
const std::string kNulEndsText =
    "a raw NUL character: the text reader ends every text file at its first NUL, so the "
    "literal is cut there and the statement is skipped with a warning";
const std::string kLastDotMissing =
    "a last statement that lacks only its final \".\" at the end of the file is stored "
    "(with a warning) rather than lost";
// Keys must match manifest entry names exactly, since Report looks tests up by name.
const std::map<std::string, std::string> kTurtleExceptions = {
    {"turtle-syntax-number-08",
     "the reference (serdi) drops the datatype of a number written just before the "
     "statement's \".\" (\"123.\"); the grammar makes it xsd:integer, as rapper says"},
    {"LITERAL1_ascii_boundaries", kNulEndsText},
    {"LITERAL_LONG1_ascii_boundaries", kNulEndsText},
    {"LITERAL2_ascii_boundaries", kNulEndsText},
    {"LITERAL_LONG2_ascii_boundaries", kNulEndsText},
    {"LITERAL1_all_controls", kNulEndsText},
    {"turtle-syntax-bad-struct-08", kLastDotMissing},
    {"turtle-syntax-bad-struct-11", kLastDotMissing},
};

// Any skipped statement fails the test before rows are compared. The document IRI is built from
// the suite base so that relative forms in the expected graph can match.
std::string TurtleFailure(const std::string& dir, const ManifestEntry& e,
                          const std::vector<Statement>& expected) {
    LoaderHarness h;
    auto& loader = h.Load<TTurtleLoader>(dir + "/" + e.action);
    if (loader.SkippedStatements() > 0)
        return std::to_string(loader.SkippedStatements()) + " statements skipped";
    TurtleViewMapping mapping(ReadFileText(dir + "/" + e.action), kTurtleBase + e.action);
    return MatchRows(h.Rows(), mapping.Rows(expected));
}

TEST(W3cTurtleSuite, EveryTestOfTheManifest) {
    const std::string dir = SuiteDir("rdf-turtle");
    SuiteCounts c;
    // Entries of any other type are neither run nor counted.
    for (const auto& e : ReadManifest(dir)) {
        SCOPED_TRACE(e.name);
        if (e.type == "TestTurtleEval") {
            ++c.evalTotal;
            auto expected = CanonicalReader::Read(ReadFileText(dir + "/" + e.result));
            Report("turtle", e.name, TurtleFailure(dir, e, expected), kTurtleExceptions,
                   c.evalPassed);
        } else if (e.type == "TestTurtlePositiveSyntax") {
            ++c.syntaxTotal;
            // Positive syntax tests have no result file, so the expected graph is what serdi reads
            // from the document under the suite base.
            auto expected = Serdi(dir + "/" + e.action, "turtle", kTurtleBase + e.action);
            Report("turtle", e.name, TurtleFailure(dir, e, expected), kTurtleExceptions,
                   c.syntaxPassed);
        } else if (e.type == "TestTurtleNegativeSyntax" || e.type == "TestTurtleNegativeEval") {
            ++c.negTotal;
            LoaderHarness h;
            auto& loader = h.Load<TTurtleLoader>(dir + "/" + e.action);
            // Passes when the loader skipped at least one statement; the rows it stored are not
            // checked.
            Report("turtle", e.name, loader.SkippedStatements() > 0 ? "" : "not noticed",
                   kTurtleExceptions, c.negPassed);
        }
    }
    Print("rdf-turtle", c, kTurtleExceptions.size());
    // Keeps an empty or unreadable manifest from passing silently.
    EXPECT_GT(c.evalTotal, 100);
}

// ------------------------------------------------------- N-Triples, N-Quads

// N-Triples view: predicates by local name, tags appended, and a blank node
// referred to once and described folded into the subject that refers to it
// (through a chain of such nodes, not through a cycle), whatever the order.
std::vector<ExpectedRow> NTriplesView(const std::vector<Statement>& graph) {
    // Since a folded node must be named exactly once, referrer then holds its only referring
    // statement.
    std::map<std::string, int> refs;
    std::map<std::string, const Statement*> referrer;
    std::set<std::string> described;
    for (const auto& st : graph) {
        if (st.o.kind == Term::Blank) {
            ++refs[st.o.value];
            referrer[st.o.value] = &st;
        }
        if (st.s.kind == Term::Blank) described.insert(st.s.value);
    }
    // Where a folded node's statements go: the subject and the predicate path.
    std::function<std::optional<std::pair<Field, std::string>>(const std::string&, int)> fold =
        [&](const std::string& label, int depth) -> std::optional<std::pair<Field, std::string>> {
        // A node folds only when it is named exactly once, has statements of its own, and the
        // chain is no deeper than 20.
        if (depth > 20 || refs[label] != 1 || !described.count(label)) return std::nullopt;
        const Statement& by = *referrer[label];
        std::string predicate = LocalName(by.p.value);
        // For example, "<s> ex:p _:a . _:a ex:q "v"" folds _:a into <s> with path "p", so its
        // statement becomes the row (<s>, p_q, v).
        if (by.s.kind != Term::Blank) return std::make_pair(Text(by.s.value), predicate);
        // When the parent folds too, the path grows, for example "p_q" for a node two levels down.
        auto parent = fold(by.s.value, depth + 1);
        if (parent) return std::make_pair(parent->first, parent->second + "_" + predicate);
        // A parent that is no folded node takes it; one in a cycle does not.
        if (refs[by.s.value] == 1 && described.count(by.s.value)) return std::nullopt;
        return std::make_pair(BlankField(by.s.value), predicate);
    };
    std::vector<ExpectedRow> rows;
    for (const auto& st : graph) {
        // The referring statement itself is dropped; its content comes back through the folded
        // node's own statements.
        if (st.o.kind == Term::Blank && fold(st.o.value, 0)) continue;
        Field subject = st.s.kind == Term::Blank ? BlankField(st.s.value) : Text(st.s.value);
        std::string predicate = LocalName(st.p.value);
        if (st.s.kind == Term::Blank) {
            if (auto into = fold(st.s.value, 0)) {
                subject = into->first;
                predicate = into->second + "_" + predicate;
            }
        }
        std::string datatype = st.o.datatype;
        // A tagged literal appends the tag to the predicate and puts the tag in the datatype
        // column instead.
        if (!st.o.lang.empty()) {
            predicate += "_" + st.o.lang;
            datatype = st.o.lang;
        }
        Field object = st.o.kind == Term::Blank ? BlankField(st.o.value) : Text(st.o.value);
        rows.push_back({subject, Text(predicate), object, Text(""), Text(datatype)});
    }
    return rows;
}

std::vector<ExpectedRow> NQuadsView(const std::vector<Statement>& graph) {
    std::vector<ExpectedRow> rows;
    auto field = [](const Term& t) {
        return t.kind == Term::Blank ? BlankField(t.value) : Text(t.value);
    };
    // N-Quads keeps full predicate IRIs and the graph term. The default graph is stored as an
    // empty graph column.
    for (const auto& st : graph)
        rows.push_back({field(st.s), Text(st.p.value), field(st.o),
                        st.g.kind == Term::None ? Text("") : field(st.g),
                        Text(st.o.lang.empty() ? st.o.datatype : st.o.lang)});
    return rows;
}

const std::map<std::string, std::string> kLineExceptions = {
    {"literal_ascii_boundaries", kNulEndsText},
};

// Every manifest entry is loaded before its type is checked; entries of other types are loaded but
// not counted.
template <class Loader>
void RunLineSuite(
    const std::string& suite, const std::string& syntax, const std::string& typePrefix,
    const std::function<std::vector<ExpectedRow>(const std::vector<Statement>&)>& view) {
    const std::string dir = SuiteDir(suite);
    SuiteCounts c;
    for (const auto& e : ReadManifest(dir)) {
        SCOPED_TRACE(e.name);
        LoaderHarness h;
        auto& loader = h.Load<Loader>(dir + "/" + e.action);
        if (e.type == typePrefix + "PositiveSyntax") {
            ++c.syntaxTotal;
            std::string failure =
                loader.SkippedStatements() > 0
                    ? std::to_string(loader.SkippedStatements()) + " statements skipped"
                    : MatchRows(h.Rows(), view(Serdi(dir + "/" + e.action, syntax)));
            Report(suite, e.name, failure, kLineExceptions, c.syntaxPassed);
        } else if (e.type == typePrefix + "NegativeSyntax") {
            ++c.negTotal;
            Report(suite, e.name, loader.SkippedStatements() > 0 ? "" : "not noticed",
                   kLineExceptions, c.negPassed);
        }
    }
    Print(suite, c, kLineExceptions.size());
    EXPECT_GT(c.syntaxTotal, 30);
}

TEST(W3cNTriplesSuite, EveryTestOfTheManifest) {
    RunLineSuite<TNtLoader>("rdf-n-triples", "ntriples", "TestNTriples", NTriplesView);
}

TEST(W3cNQuadsSuite, EveryTestOfTheManifest) {
    RunLineSuite<TNqLoader>("rdf-n-quads", "nquads", "TestNQuads", NQuadsView);
}

// ------------------------------------------------ differential tests (serdi)

// Documents that mix what line-cutting readers get wrong: "@", "^^", "#", "."
// and quotes inside terms, every escape, long literals over lines, terms on one
// line or spread over many, nested blank nodes and collections.
class DocumentGenerator {
public:
    // A fixed seed makes each generated document reproducible, so a failing seed can be rerun.
    explicit DocumentGenerator(unsigned seed) : rng_(seed) {}

    std::string Turtle(int statements) {
        std::string doc =
            "@prefix ex: <http://ex.org/ns#> .\n@prefix xsd: <http://www.w3.org/2001/XMLSchema#> "
            ".\n"
            "@prefix : <http://ex.org/default/> .\n";
        for (int i = 0; i < statements; ++i) {
            out_.clear();
            // Prefixed subjects carry the statement index and so are unique, while IRIs and labels
            // repeat across statements.
            Token(Pick({Iri(), std::string("ex:s") + std::to_string(i), ":d" + std::to_string(i),
                        Label()}));
            PredicateObjectList(0);
            Token(".");
            // One statement in three ends with a trailing comment after its dot.
            doc += out_ + (Chance(3) ? " # done\n" : "\n");
        }
        return doc;
    }

    // One statement per line, using only N-Triples forms: literals take no long quotes, no
    // prefixed datatype and no bare numbers.
    std::string Lines(int statements, bool quads) {
        std::string doc;
        for (int i = 0; i < statements; ++i) {
            std::string sep = Pick({" ", "\t", "  ", " \t "});
            std::string line = Pick({Iri(), Label()}) + sep + Iri() + sep;
            switch (rng_() % 4) {
                case 0:
                    line += Iri();
                    break;
                case 1:
                    line += Label();
                    break;
                default:
                    line += "\"" + Content(false) + "\"" + LiteralSuffix(false);
            }
            if (quads && Chance(2)) line += sep + Pick({Iri(), Label()});
            // The trailing comment holds a dot, quotes and an IRI, which a reader must ignore
            // after the real final dot.
            line += sep + "." + (Chance(4) ? " # comment . with \"quotes\" and <iri>" : "");
            doc += line + "\n";
            if (Chance(8)) doc += "# a comment line\n\n";
        }
        return doc;
    }

private:
    bool Chance(int oneIn) { return rng_() % oneIn == 0; }
    std::string Pick(std::vector<std::string> options) { return options[rng_() % options.size()]; }

    // Tokens are separated by a space, a line break, or a break with a comment.
    void Token(const std::string& t) {
        if (!out_.empty())
            out_ += Pick({" ", " ", "\n    ", "\t", "  # note with \"quote\" . and ;\n  "});
        out_ += t;
    }

    std::string Iri() {
        return "<http://ex.org/" +
               Pick({"a", "b#c", "p@q.org", "x.y", "mailto:a@b.org", "a%20b", "\u00E9t\u00E9",
                     "caf\xC3\xA9", "q?x=1&y=2", "dot.", "semi;colon", "\U0001F600"}) +
               std::to_string(rng_() % 5) + ">";
    }
    // Only six labels exist, so blank nodes recur across statements and test consistent renaming.
    std::string Label() { return "_:node" + std::to_string(rng_() % 6); }

    // Pieces of text; a short string quoted with quote holds it escaped.
    std::string Content(bool longForm, char quote = '"') {
        std::string text;
        int pieces = 1 + static_cast<int>(rng_() % 4);
        for (int i = 0; i < pieces; ++i)
            text +=
                Pick({"plain", "say \\\"hi\\\" now", "a^^b", "x <y> z", "# not a comment",
                      "dot . inside", "a@b.org", "tab\\there", "line\\nbreak", "\\u00E9\\U0001F600",
                      "caf\xC3\xA9", quote == '\'' ? "it\\'s" : "it's", "back\\\\slash",
                      " ; , [ ] ( ) ", longForm ? "raw\nline \"q\" \"\"qq\"\" " : "end."});
        return text;
    }

    std::string LiteralSuffix(bool turtle) {
        switch (rng_() % 4) {
            case 0:
                return "@" + Pick({"en", "fr", "en-GB", "de-CH-1996"});
            case 1:
                return "^^<http://www.w3.org/2001/XMLSchema#string>";
            case 2:
                return turtle ? "^^xsd:int" : "^^<http://ex.org/dt#x>";
            default:
                return "";
        }
    }

    std::string Literal() {
        switch (rng_() % 5) {
            case 0:
                return "\"" + Content(false) + "\"" + LiteralSuffix(true);
            case 1:
                return "'" + Content(false, '\'') + "'" + LiteralSuffix(true);
            case 2:
                return "\"\"\"" + Content(true) + "\"\"\"" + LiteralSuffix(true);
            case 3:
                return "'''" + Content(true) + " '''" + LiteralSuffix(true);
            default:
                return Pick({"42", "-1.5", "1.0e3", "true", "false", "+7", ".5"});
        }
    }

    void Object(int depth) {
        // Below depth 2, cases 5 to 7 add nested "[ ]", collections and "[]"; deeper levels pick
        // only plain terms, which bounds the nesting.
        switch (rng_() % (depth < 2 ? 8 : 5)) {
            case 0:
                Token(Iri());
                return;
            case 1:
                Token("ex:o" + std::to_string(rng_() % 4));
                return;
            case 2:
                Token(Label());
                return;
            case 3:
            case 4:
                Token(Literal());
                return;
            case 5:
                Token("[");
                PredicateObjectList(depth + 1);
                Token("]");
                return;
            case 6: {
                Token("(");
                // From 0 to 2 members, so empty collections "()" occur too.
                int members = static_cast<int>(rng_() % 3);
                for (int i = 0; i < members; ++i) Object(depth + 1);
                Token(")");
                return;
            }
            default:
                Token("[]");
        }
    }

    void PredicateObjectList(int depth) {
        int predicates = 1 + static_cast<int>(rng_() % 3);
        for (int p = 0; p < predicates; ++p) {
            if (p > 0) Token(";");
            Token(Pick({"a", "ex:p" + std::to_string(rng_() % 3), Iri(), ":q"}));
            int objects = 1 + static_cast<int>(rng_() % 3);
            for (int o = 0; o < objects; ++o) {
                if (o > 0) Token(",");
                Object(depth);
            }
        }
        // A trailing ";" before the end of a predicate list is allowed by the Turtle grammar.
        if (Chance(4)) Token(";");
    }

    std::mt19937 rng_;
    // Collects the tokens of the statement being built; Turtle clears it before each statement.
    std::string out_;
};

TEST(SerdiDifferential, GeneratedTurtleDocuments) {
    test::TempDir tmp;
    for (unsigned seed = 1; seed <= 25; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        DocumentGenerator generator(seed);
        std::string source = generator.Turtle(40);
        std::string path = tmp.Write("doc" + std::to_string(seed) + ".ttl", source);
        auto expected = Serdi(path, "turtle");
        // An empty result means serdi failed or read nothing, and comparing against it would prove
        // nothing.
        ASSERT_FALSE(expected.empty());
        LoaderHarness h;
        auto& loader = h.Load<TTurtleLoader>(path);
        EXPECT_EQ(loader.SkippedStatements(), 0);
        TurtleViewMapping mapping(source, "file://" + path);
        EXPECT_EQ(MatchRows(h.Rows(), mapping.Rows(expected)), "") << source;
    }
}

TEST(SerdiDifferential, GeneratedNTriplesAndNQuadsDocuments) {
    test::TempDir tmp;
    for (unsigned seed = 1; seed <= 25; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        DocumentGenerator generator(seed);
        // Triples and quads come from one random stream, so the quads document depends on what the
        // triples document consumed.
        std::string triples =
            tmp.Write("doc" + std::to_string(seed) + ".nt", generator.Lines(60, false));
        LoaderHarness nt;
        EXPECT_EQ(nt.Load<TNtLoader>(triples).SkippedStatements(), 0);
        EXPECT_EQ(MatchRows(nt.Rows(), NTriplesView(Serdi(triples, "ntriples"))), "");

        std::string quads =
            tmp.Write("doc" + std::to_string(seed) + ".nq", generator.Lines(60, true));
        LoaderHarness nq;
        EXPECT_EQ(nq.Load<TNqLoader>(quads).SkippedStatements(), 0);
        EXPECT_EQ(MatchRows(nq.Rows(), NQuadsView(Serdi(quads, "nquads"))), "");
    }
}

}  // namespace
}  // namespace velmora
