#pragma once
// N-Triples: one line, one statement, read term by term. Predicates are stored
// by local name (the IRI beside it tells two of one name apart), and language
// tags extend the predicate name.
//
// A blank node referred to once, by any subject, and described by statements
// of its own is folded into the subject that refers to it, once the whole
// document is read (so that the order of the lines does not matter): its
// statements go onto that subject under compound names ("addr_street"), and
// the reference itself goes. A blank node referred to by several statements,
// or by none, keeps its label as subject, and each reference keeps the label
// as its value. A document read a chunk at a time (the S-P-O view of a large
// file) cannot look ahead: its statements are stored as they stand.

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "rdf/files/USqliteDB.h"
#include "rdf/loaders/ULineRdfLoader.h"
#include "rdf/loaders/UNtLineParser.h"

namespace velmora {

class TNtLoader : public TLineRdfLoader {
public:
    // Opens the file as UTF-8. The statements with blank nodes wait in a
    // database of their own (a temporary file) until the document is read;
    // most documents have none, and a folder of small files would pay for an
    // empty database per file.
    explicit TNtLoader(std::string fileName);
    ~TNtLoader() override;

    // With the whole document: the statements with blank nodes follow the
    // others, folded as the header says.
    void LoadStructure() override;

    // A line that is not one N-Triples statement is skipped with a warning.
    void ProcessNtLine(std::string_view line);

protected:
    void ProcessLine(std::string_view line) override { ProcessNtLine(line); }

private:
    TNtLineParser parser_{TNtLineParser::kTriples};
    struct TBlankNodeTable;
    std::unique_ptr<TBlankNodeTable> blankNodes_;  // while the whole document is read
    // Stores the statements of blank nodes, folded where they can be.
    void AddBlankNodeStatements();
    std::string subject_, predicate_;  // reused between lines
    // Local names of the predicates met, and whether they name "type": a
    // document uses a few predicates on millions of lines.
    struct TPredicateName {
        std::string name;
        bool isType;
    };
    struct TTextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const {
            return std::hash<std::string_view>()(text);
        }
    };
    std::unordered_map<std::string, TPredicateName, TTextHash, std::equal_to<>> predicateNames_;
};

}  // namespace velmora
