#pragma once
// N-Triples: one line, one statement, read term by term. Predicates are stored
// by local name, language tags extend the predicate name, and a blank node
// referred to by a non-blank subject is folded into that subject: later
// statements about the node are stored on the referring subject under the
// referring predicate.

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "rdf/ULineRdfLoader.h"
#include "rdf/UNtLineParser.h"
#include "rdf/USqliteDB.h"

namespace velmora {

class TNtLoader : public TLineRdfLoader {
public:
    // Opens the file as UTF-8. The blank-node table "t_create_id" (subject,
    // property, create_id) gets a database of its own when the first blank
    // node is referred to: most documents have none, and a folder of small
    // files would pay for an empty database per file.
    explicit TNtLoader(std::string fileName);
    ~TNtLoader() override;

    // A line that is not one N-Triples statement is skipped with a warning.
    void ProcessNtLine(std::string_view line);
    void RememberBlankNode(std::string_view subject, std::string_view property,
                           std::string_view label);
    // True and the referring subject and property when label is known.
    bool FindBlankNode(std::string_view label, std::string& subject, std::string& property);

protected:
    void ProcessLine(std::string_view line) override { ProcessNtLine(line); }

private:
    TNtLineParser parser_{TNtLineParser::kTriples};
    struct TBlankNodeTable;
    std::unique_ptr<TBlankNodeTable> blankNodes_;  // spans chunks and restarts; never emptied
    std::string subject_, predicate_;              // reused between lines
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
