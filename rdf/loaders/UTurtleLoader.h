#pragma once
// Turtle and N3 documents (the Turtle part of N3), read term by term as the
// grammar defines them, whatever the layout of lines, and stored by these
// view rules:
// - subject: an IRI (relative ones resolved against @base/BASE when one is
//   declared), a prefixed name expanded with its declared prefix, a blank-node
//   label as written, or a generated "_:genid" label for "[ ... ]" and "( ... )"
//   subjects;
// - predicate: p:x as p_x, a full IRI by its local name, "a" as "a"; a tagged
//   literal adds "_" and its own tag; inside a blank-node property list that
//   is an object, "[ ... ]", the predicate that opened it comes first, joined
//   by "_" (outer to inner when lists nest), and the list's statements are
//   stored on the enclosing subject;
// - object: an IRI (resolved as the subject), a prefixed name as written, a
//   blank-node label as written, a literal's value (numbers and booleans as
//   written); one row per object after one predicate and per member of a
//   collection;
// - object_datatype: the datatype as written (an IRI resolved, a prefixed
//   name as written) or the language tag.
// Objects of "a", of a full IRI whose local name is "type" and of a prefixed
// name that expands to rdf:type feed the class list.
//
// A statement is stored only once its final "." was read; one that cannot be
// read is skipped whole with a warning naming the file and line, and reading
// goes on after its "." (a last statement that lacks only its "." at the end
// of the file is stored, with a warning). Chunks end after 200 statements.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "rdf/loaders/URdfLoader.h"
#include "rdf/loaders/UTurtleLexer.h"

namespace velmora {

class TBlockTextReader;

class TTurtleLoader : public TRdfLoader {
public:
    static constexpr int kChunkStatements = 200;

    // Opens the file for reading as UTF-8; throws when it cannot be opened.
    explicit TTurtleLoader(std::string fileName);
    ~TTurtleLoader() override;

    // Registers the prefixes of the whole first chunk in the prefix list (the
    // default prefix ":" is used but not listed); later chunks use the
    // prefixes they declare without listing them.
    void LoadStructure() override;
    bool HasMore() override;
    void LoadNextChunk() override;
    void Restart() override;

private:
    struct TVerb;
    struct TContext;
    class TSyntaxError;

    // Reads statements until limit of them were read (no limit when < 0).
    void ReadStatements(bool structure, int limit);
    // One directive or triples statement with its "."; true for a statement
    // of triples.
    bool ReadStatement(bool structure);
    void ReadDirective(bool structure);
    void ReadTriples();
    void ReadPredicateObjectList(const TContext& context);
    TVerb ReadVerb();
    void ReadObject(const TContext& context, const TVerb& verb);
    std::string ReadCollectionSubject();
    void ReadLiteralObject(const TContext& context, const TVerb& verb);
    void Add(const TContext& context, const TVerb& verb, std::string_view object,
             std::string_view lang, std::string_view datatype);
    void CommitStatement();
    void SkipToStatementEnd();

    void Advance();
    void Expect(TTurtleToken::TType type, std::string_view what);
    [[noreturn]] void Fail(std::string_view expected) const;
    // The value of a prefixed name in object or datatype position.
    std::string PrefixedNameValue(const TTurtleToken& token) const;
    std::string Resolve(std::string_view iri) const;
    // The IRI of a declared prefix; throws for an undeclared one.
    const std::string& PrefixIri(const TTurtleToken& token) const;
    std::string NewBlankLabel();
    void ResetDocumentState();

    std::unique_ptr<TBlockTextReader> reader_;
    TTurtleLexer lexer_;
    TTurtleToken token_;     // the token being looked at
    TTurtleToken previous_;  // the one before it, still readable after Advance
    std::string base_;       // empty until @base/BASE
    std::unordered_map<std::string, std::string> prefixIris_;  // every declared prefix, ":" too
    std::int64_t blankNodes_ = 0;                              // generated labels so far
    // Rows of the statement being read (subject, predicate, object, datatype),
    // stored at its "."; the strings keep their buffers between statements.
    std::vector<std::string> pending_;
    std::size_t pendingRows_ = 0;
    std::vector<std::string> pendingClasses_;
    std::string predicate_;  // scratch for the predicate of a row
    std::string literal_;    // a literal's value while its datatype is read
    std::int64_t lastCountedLine_ = 0;
    int linesRead_ = 0;  // statement lines read by LoadStructure
    int rowsAdded_ = 0;
};

}  // namespace velmora
