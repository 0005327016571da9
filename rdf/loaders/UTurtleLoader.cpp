/*
 * A recursive-descent reader that turns Turtle tokens into rows of subject, predicate, object,
 * datatype and predicate IRI. The constructor primes token_ with the first token. Every step then
 * inspects token_ and calls Advance, which keeps the token before it readable in previous_.
 * ReadStatement sends directives to ReadDirective and triples down through ReadTriples,
 * ReadPredicateObjectList, ReadVerb and ReadObject. Each row passes through Add into pending_, and
 * CommitStatement writes the rows only after the final "." was read. A TSyntaxError from Fail or
 * PrefixIri drops the pending rows and classes and skips to the next ".". base_, prefixIris_ and
 * blankNodes_ carry over from chunk to chunk until Restart clears them.
 */
#include "rdf/loaders/UTurtleLoader.h"

#include <fmt/format.h>

#include <cmath>
#include <stdexcept>

#include "rdf/triples/URdfUtil.h"
#include "text/UBlockTextReader.h"
#include "text/UFileLineCountCache.h"

namespace velmora {

namespace {

constexpr std::string_view kRdfNamespace = "http://www.w3.org/1999/02/22-rdf-syntax-ns#";
// pending_ holds rows flat, this many strings per row, so row i starts at index i * 5.
constexpr std::size_t kRowValues = 5;  // subject, predicate, object, datatype, predicate IRI

// Builds the "found" half of an error message. An IRI, name or string longer than 30 characters is
// cut to its first 30 plus "...". A kError token gives the lexer's own message. Any token without
// its own case, numbers and blank labels among them, is shown by its text in quotes.
std::string Describe(const TTurtleToken& token) {
    auto shown = [](std::string_view text) {
        return text.size() > 30 ? std::string(text.substr(0, 30)) + "..." : std::string(text);
    };
    switch (token.type) {
        case TTurtleToken::kEnd:
            return "the end of the file";
        case TTurtleToken::kError:
            return token.text;
        case TTurtleToken::kIri:
            return "<" + shown(token.text) + ">";
        case TTurtleToken::kPrefixedName:
            return "\"" + token.prefix + ":" + shown(token.text) + "\"";
        case TTurtleToken::kString:
            return "the string \"" + shown(token.text) + "\"";
        case TTurtleToken::kLangTag:
            return "\"@" + token.text + "\"";
        case TTurtleToken::kDatatypeMark:
            return "\"^^\"";
        case TTurtleToken::kA:
            return "\"a\"";
        case TTurtleToken::kDot:
            return "\".\"";
        case TTurtleToken::kSemicolon:
            return "\";\"";
        case TTurtleToken::kComma:
            return "\",\"";
        case TTurtleToken::kOpenBracket:
            return "\"[\"";
        case TTurtleToken::kCloseBracket:
            return "\"]\"";
        case TTurtleToken::kOpenParen:
            return "\"(\"";
        case TTurtleToken::kCloseParen:
            return "\")\"";
        case TTurtleToken::kSparqlPrefix:
            return "PREFIX";
        case TTurtleToken::kSparqlBase:
            return "BASE";
        default:
            return "\"" + shown(token.text) + "\"";
    }
}

}  // namespace

// How the predicate of the rows is named, and whether its objects are classes.
struct TTurtleLoader::TVerb {
    // The part of the row's predicate column that this verb contributes.
    std::string name;
    // When set, Add queues each object that has no datatype or tag as a class.
    bool isType = false;
    std::string iri;  // what the name stands for
};

// Where the rows of a predicate-object list go: the row subject and, inside a
// blank-node property list that is an object, the names that opened it.
struct TTurtleLoader::TContext {
    // A reference, so a TContext is only ever a temporary or a parameter, used while the string it
    // names is still alive.
    const std::string& subject;
    std::string prefix;
    // For nested object lists the IRIs run outer to inner, e.g. "P1 P2" for a list opened by P2
    // inside one opened by P1.
    std::string prefixIri;  // the IRIs of the prefix's path, separated by blanks
};

// Thrown by Fail and PrefixIri and caught only in ReadStatement, which uses Line() for the
// warning.
class TTurtleLoader::TSyntaxError : public std::runtime_error {
public:
    TSyntaxError(std::int64_t line, const std::string& what)
        : std::runtime_error(what), line_(line) {}
    std::int64_t Line() const { return line_; }

private:
    std::int64_t line_;
};

TTurtleLoader::TTurtleLoader(std::string fileName)
    : TRdfLoader(std::move(fileName)),
      reader_(std::make_unique<TBlockTextReader>()),
      lexer_(*reader_) {
    // fileName was moved into the base class, so the member fileName_ is what names the file here.
    // reader_ is declared before lexer_, so it exists when the lexer binds to it.
    reader_->Open(fileName_);
    reader_->SetEncodingName("UTF-8");
    // Priming token_ makes HasMore meaningful before any chunk is read.
    lexer_.Next(token_);
}

TTurtleLoader::~TTurtleLoader() = default;

// Reads the first chunk with structure on, so its prefix declarations are listed. It then
// estimates the total rows by scaling rows per statement line to the file's line count. For
// example, 250 rows from 100 lines in a 10,000-line file give 25,000.
void TTurtleLoader::LoadStructure() {
    linesRead_ = 0;
    rowsAdded_ = 0;
    ReadStatements(true, loadAll_ ? -1 : kChunkStatements);
    // No counted statement lines (an empty file, or one with directives only) gives 0 and avoids
    // dividing by zero.
    if (linesRead_ == 0) {
        estimatedTotal_ = 0;
    } else {
        double lines = static_cast<double>(TFileLineCountCache::GetLineCount(fileName_));
        estimatedTotal_ = static_cast<int>(std::lround(lines / linesRead_ * rowsAdded_));
    }
}

// Lexer errors come back as kError, not kEnd, so a broken file still reads to its end.
bool TTurtleLoader::HasMore() {
    return token_.type != TTurtleToken::kEnd;
}

void TTurtleLoader::LoadNextChunk() {
    table_->Clear();
    ReadStatements(false, kChunkStatements);
}

// The order matters. The reader is rewound before the lexer drops its stale line, and the document
// state is cleared before the first token is read again.
void TTurtleLoader::Restart() {
    reader_->Reset();
    lexer_.Reset();
    ResetDocumentState();
    lexer_.Next(token_);
    LoadNextChunk();
}

void TTurtleLoader::ResetDocumentState() {
    base_.clear();
    prefixIris_.clear();
    blankNodes_ = 0;
    pendingRows_ = 0;
    pendingClasses_.clear();
    lastCountedLine_ = 0;
}

// Directives are not counted against limit. A triples statement that failed to parse is counted,
// because ReadStatement still returns true for it.
void TTurtleLoader::ReadStatements(bool structure, int limit) {
    int processed = 0;
    while ((limit < 0 || processed < limit) && token_.type != TTurtleToken::kEnd) {
        std::int64_t firstLine = token_.line;
        bool triples = ReadStatement(structure);
        if (!triples) continue;
        ++processed;
        if (structure) {
            // Physical lines that held statement text, for the estimate.
            std::int64_t lastLine = previous_.line;
            std::int64_t from = std::max(firstLine, lastCountedLine_ + 1);
            if (lastLine >= from) linesRead_ += static_cast<int>(lastLine - from + 1);
            lastCountedLine_ = std::max(lastCountedLine_, lastLine);
        }
    }
    table_->Flush();
}

// The lexer gives "@prefix" and "@base" as kLangTag tokens, so directives are recognised by their
// text here.
bool TTurtleLoader::ReadStatement(bool structure) {
    std::int64_t line = token_.line;
    bool directive = token_.type == TTurtleToken::kSparqlPrefix ||
                     token_.type == TTurtleToken::kSparqlBase ||
                     (token_.type == TTurtleToken::kLangTag &&
                      (token_.text == "prefix" || token_.text == "base"));
    try {
        if (directive) {
            ReadDirective(structure);
            // A directive returns false even when it fails and is skipped.
            return false;
        }
        ReadTriples();
        if (token_.type == TTurtleToken::kEnd) {
            Warn(line, "the last statement lacks its final \".\"; it was stored");
        } else {
            Expect(TTurtleToken::kDot, "\".\" at the end of the statement");
        }
        CommitStatement();
    } catch (const TSyntaxError& e) {
        // The partial statement's rows and classes are dropped, so none of them reach the table.
        pendingRows_ = 0;
        pendingClasses_.clear();
        SkipStatement(e.Line(), e.what());
        SkipToStatementEnd();
    }
    return !directive;
}

// Only a "." token ends the skip. A dot inside a string, an IRI or a decimal belongs to that
// token. Errors and all other tokens are passed over.
void TTurtleLoader::SkipToStatementEnd() {
    while (token_.type != TTurtleToken::kDot && token_.type != TTurtleToken::kEnd) Advance();
    if (token_.type == TTurtleToken::kDot) Advance();
}

// The SPARQL forms take no final "."; the "@" forms require one.
void TTurtleLoader::ReadDirective(bool structure) {
    bool sparql =
        token_.type == TTurtleToken::kSparqlPrefix || token_.type == TTurtleToken::kSparqlBase;
    bool prefix = token_.type == TTurtleToken::kSparqlPrefix ||
                  (token_.type == TTurtleToken::kLangTag && token_.text == "prefix");
    Advance();
    if (prefix) {
        // A prefix name must have an empty local part, as in "ex:" or ":".
        if (token_.type != TTurtleToken::kPrefixedName || !token_.text.empty())
            Fail("a prefix name ending with \":\"");
        std::string name = token_.prefix;
        Advance();
        if (token_.type != TTurtleToken::kIri) Fail("the prefix's IRI in \"<\" and \">\"");
        // The prefix IRI is resolved against the base in force at this point.
        std::string iri = Resolve(token_.text);
        Advance();
        if (!sparql) Expect(TTurtleToken::kDot, "\".\" after the prefix declaration");
        // The default prefix, with an empty name, is stored for expansion but never listed.
        // Redeclaring a prefix overwrites the earlier IRI.
        if (structure && !name.empty()) prefixes_->Set(name, iri);
        prefixIris_[name] = std::move(iri);
        return;
    }
    if (token_.type != TTurtleToken::kIri) Fail("the base IRI in \"<\" and \">\"");
    // The new base is resolved against the previous one before it replaces it.
    std::string base = Resolve(token_.text);
    Advance();
    if (!sparql) Expect(TTurtleToken::kDot, "\".\" after the base declaration");
    base_ = std::move(base);
}

void TTurtleLoader::ReadTriples() {
    std::string subject;
    switch (token_.type) {
        case TTurtleToken::kIri:
            subject = Resolve(token_.text);
            Advance();
            break;
        case TTurtleToken::kPrefixedName:
            // Throws for an undeclared prefix. Subjects are always stored expanded, unlike
            // prefixed names in object position.
            subject = PrefixIri(token_) + token_.text;
            Advance();
            break;
        case TTurtleToken::kBlankLabel:
            subject = token_.text;
            Advance();
            break;
        case TTurtleToken::kOpenBracket: {
            Advance();
            subject = NewBlankLabel();
            if (token_.type == TTurtleToken::kCloseBracket) {
                Advance();
                break;
            }
            // The list inside "[ ... ]" states facts about the generated label itself, so its
            // context has no prefix path.
            ReadPredicateObjectList(TContext{subject, "", ""});
            Expect(TTurtleToken::kCloseBracket, "\"]\" closing the blank node");
            // "[ ... ] ." alone is a whole statement.
            if (token_.type == TTurtleToken::kDot || token_.type == TTurtleToken::kEnd) return;
            break;
        }
        case TTurtleToken::kOpenParen:
            Advance();
            subject = ReadCollectionSubject();
            break;
        default:
            Fail("a subject (an IRI, a prefixed name or a blank node)");
    }
    ReadPredicateObjectList(TContext{subject, "", ""});
}

// Repeated ";" are skipped, and a trailing ";" before ".", "]" or the end closes the list. For
// example, "ex:s ex:p 1 ; ; ." yields one row.
void TTurtleLoader::ReadPredicateObjectList(const TContext& context) {
    for (;;) {
        TVerb verb = ReadVerb();
        ReadObject(context, verb);
        while (token_.type == TTurtleToken::kComma) {
            Advance();
            ReadObject(context, verb);
        }
        if (token_.type != TTurtleToken::kSemicolon) return;
        while (token_.type == TTurtleToken::kSemicolon) Advance();
        if (token_.type == TTurtleToken::kDot || token_.type == TTurtleToken::kCloseBracket ||
            token_.type == TTurtleToken::kEnd)
            return;
    }
}

TTurtleLoader::TVerb TTurtleLoader::ReadVerb() {
    TVerb verb;
    switch (token_.type) {
        case TTurtleToken::kA:
            verb.name = "a";
            verb.isType = true;
            verb.iri = std::string(kRdfNamespace) + "type";
            break;
        case TTurtleToken::kIri:
            verb.iri = Resolve(token_.text);
            verb.name = LocalName(verb.iri);
            verb.isType = verb.name == "type";
            break;
        case TTurtleToken::kPrefixedName: {
            const std::string& iri = PrefixIri(token_);
            verb.name = LocalName(token_.prefix + ":" + token_.text);
            // The second test catches rdf:type written with any prefix name bound to the RDF
            // namespace.
            verb.isType = verb.name == "type" || (token_.text == "type" && iri == kRdfNamespace);
            verb.iri = iri + token_.text;
            break;
        }
        default:
            Fail("a predicate (an IRI, a prefixed name or \"a\")");
    }
    Advance();
    return verb;
}

namespace {

// Only called for the five bare-literal token types, so the default case stands for kTrue and
// kFalse.
const char* ShorthandDatatype(TTurtleToken::TType type) {
    switch (type) {
        case TTurtleToken::kInteger:
            return "http://www.w3.org/2001/XMLSchema#integer";
        case TTurtleToken::kDecimal:
            return "http://www.w3.org/2001/XMLSchema#decimal";
        case TTurtleToken::kDouble:
            return "http://www.w3.org/2001/XMLSchema#double";
        default:
            return "http://www.w3.org/2001/XMLSchema#boolean";
    }
}

}  // namespace

void TTurtleLoader::ReadObject(const TContext& context, const TVerb& verb) {
    switch (token_.type) {
        case TTurtleToken::kIri:
            Add(context, verb, Resolve(token_.text), "", "");
            Advance();
            return;
        case TTurtleToken::kPrefixedName:
            Add(context, verb, PrefixedNameValue(token_), "", "");
            Advance();
            return;
        case TTurtleToken::kBlankLabel:
            Add(context, verb, token_.text, "", "");
            Advance();
            return;
        case TTurtleToken::kInteger:
        case TTurtleToken::kDecimal:
        case TTurtleToken::kDouble:
        case TTurtleToken::kTrue:
        case TTurtleToken::kFalse:
            // A number or truth value written bare is a typed literal: the
            // same statement as "1"^^xsd:integer in any syntax.
            Add(context, verb, token_.text, "", ShorthandDatatype(token_.type));
            Advance();
            return;
        case TTurtleToken::kString:
            ReadLiteralObject(context, verb);
            return;
        case TTurtleToken::kOpenBracket: {
            Advance();
            if (token_.type == TTurtleToken::kCloseBracket) {
                // An empty "[]" object becomes a fresh generated label, with no rows of its own.
                Add(context, verb, NewBlankLabel(), "", "");
                Advance();
                return;
            }
            // The list's statements are about the enclosing subject, named by
            // the path of predicates that leads to them.
            std::string prefix =
                context.prefix.empty() ? verb.name : context.prefix + "_" + verb.name;
            std::string prefixIri =
                context.prefixIri.empty() ? verb.iri : context.prefixIri + " " + verb.iri;
            ReadPredicateObjectList(
                TContext{context.subject, std::move(prefix), std::move(prefixIri)});
            Expect(TTurtleToken::kCloseBracket, "\"]\" closing the blank node");
            return;
        }
        case TTurtleToken::kOpenParen:
            Advance();
            if (token_.type == TTurtleToken::kCloseParen) {
                // An empty collection is stored as rdf:nil.
                Add(context, verb, std::string(kRdfNamespace) + "nil", "", "");
                Advance();
                return;
            }
            while (token_.type != TTurtleToken::kCloseParen) ReadObject(context, verb);
            Advance();
            return;
        default:
            Fail("an object (an IRI, a prefixed name, a blank node, a literal or a collection)");
    }
}

void TTurtleLoader::ReadLiteralObject(const TContext& context, const TVerb& verb) {
    // After this, the string token is in previous_.
    Advance();
    if (token_.type == TTurtleToken::kLangTag) {
        Add(context, verb, previous_.text, token_.text, "");
        Advance();
        return;
    }
    if (token_.type != TTurtleToken::kDatatypeMark) {
        Add(context, verb, previous_.text, "", "");
        return;
    }
    // The next Advance puts "^^" into previous_, so the string value is saved first. Swapping also
    // reuses both buffers.
    std::swap(literal_, previous_.text);
    Advance();
    if (token_.type == TTurtleToken::kIri) {
        Add(context, verb, literal_, "", Resolve(token_.text));
    } else if (token_.type == TTurtleToken::kPrefixedName) {
        Add(context, verb, literal_, "", PrefixedNameValue(token_));
    } else {
        Fail("a datatype IRI or prefixed name after \"^^\"");
    }
    Advance();
}

// Builds an rdf:first/rest chain of generated labels. For example, "( 1 2 )" gives node A first 1,
// rest B, then B first 2, rest rdf:nil, and A is returned as the subject. Members are read by
// ReadObject, so a nested collection is flattened into several first rows on one node.
std::string TTurtleLoader::ReadCollectionSubject() {
    // A collection that is a subject has no statement to spread its members
    // over: it is stored as the list it stands for.
    static const TVerb first{"first", false, std::string(kRdfNamespace) + "first"};
    static const TVerb rest{"rest", false, std::string(kRdfNamespace) + "rest"};
    if (token_.type == TTurtleToken::kCloseParen) {
        Advance();
        return std::string(kRdfNamespace) + "nil";
    }
    std::string head = NewBlankLabel();
    std::string node = head;
    for (;;) {
        ReadObject(TContext{node, "", ""}, first);
        if (token_.type == TTurtleToken::kCloseParen) {
            Add(TContext{node, "", ""}, rest, std::string(kRdfNamespace) + "nil", "", "");
            Advance();
            return head;
        }
        std::string next = NewBlankLabel();
        Add(TContext{node, "", ""}, rest, next, "", "");
        node = std::move(next);
    }
}

void TTurtleLoader::Add(const TContext& context, const TVerb& verb, std::string_view object,
                        std::string_view lang, std::string_view datatype) {
    // With context prefix "addr", verb name "label" and lang "en", the predicate becomes
    // "addr_label_en". The tag also fills the datatype column.
    predicate_.clear();
    if (!context.prefix.empty()) {
        predicate_ = context.prefix;
        predicate_ += '_';
    }
    if (lang.empty()) {
        predicate_ += verb.name;
    } else {
        predicate_ += verb.name;
        predicate_ += '_';
        predicate_ += lang;
        datatype = lang;
    }
    // Typed and tagged literals are never taken as classes.
    if (verb.isType && datatype.empty()) pendingClasses_.emplace_back(object);
    std::size_t at = pendingRows_ * kRowValues;
    // pending_ only grows, so its strings keep their capacity from one statement to the next.
    if (pending_.size() < at + kRowValues) pending_.resize(at + kRowValues);
    pending_[at].assign(context.subject);
    pending_[at + 1].assign(predicate_);
    pending_[at + 2].assign(object);
    pending_[at + 3].assign(datatype);
    if (context.prefixIri.empty()) {
        pending_[at + 4].assign(verb.iri);
    } else {
        pending_[at + 4].assign(context.prefixIri);
        pending_[at + 4] += ' ';
        pending_[at + 4] += verb.iri;
    }
    ++pendingRows_;
}

void TTurtleLoader::CommitStatement() {
    for (std::size_t i = 0; i < pendingRows_; ++i) {
        const std::string* row = &pending_[i * kRowValues];
        AddRow(row[0], row[1], row[2], "", row[3], row[4]);
    }
    rowsAdded_ += static_cast<int>(pendingRows_);
    pendingRows_ = 0;
    // Classes reach classes_ only after the statement's rows were stored.
    for (const auto& c : pendingClasses_) classes_->Add(c);
    pendingClasses_.clear();
}

void TTurtleLoader::Advance() {
    // Swapping hands the old previous_'s buffers to the lexer, which reuses them for the next
    // token.
    std::swap(previous_, token_);
    lexer_.Next(token_);
}

void TTurtleLoader::Expect(TTurtleToken::TType type, std::string_view what) {
    if (token_.type != type) Fail(what);
    Advance();
}

void TTurtleLoader::Fail(std::string_view expected) const {
    // A lexer error already says what is wrong, so its message replaces the "expected" text.
    if (token_.type == TTurtleToken::kError) throw TSyntaxError(token_.line, token_.text);
    throw TSyntaxError(token_.line,
                       fmt::format("expected {}, found {}", expected, Describe(token_)));
}

std::string TTurtleLoader::Resolve(std::string_view iri) const {
    // Without a base, an IRI is kept as written, relative ones included.
    return base_.empty() ? std::string(iri) : ResolveIri(base_, iri);
}

const std::string& TTurtleLoader::PrefixIri(const TTurtleToken& token) const {
    auto it = prefixIris_.find(token.prefix);
    if (it == prefixIris_.end())
        throw TSyntaxError(token.line,
                           fmt::format("the prefix \"{}:\" is not declared", token.prefix));
    return it->second;
}

std::string TTurtleLoader::PrefixedNameValue(const TTurtleToken& token) const {
    // Whole, as the subjects are: a value that joins with them, and that means
    // something once the file's prefixes are gone; as written when asked.
    const std::string& iri = PrefixIri(token);
    return keepPrefixedNames_ ? token.prefix + ":" + token.text : iri + token.text;
}

std::string TTurtleLoader::NewBlankLabel() {
    // The counter runs across chunks and resets only on Restart, so the first label after a reset
    // is "_:genid1".
    return "_:genid" + std::to_string(++blankNodes_);
}

}  // namespace velmora
