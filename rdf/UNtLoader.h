#pragma once
// N-Triples: one line, one statement. Predicates are stored by local name,
// language tags extend the predicate name, and a blank node referred to by a
// non-blank subject is folded into that subject: later statements about the
// node are stored on the referring subject under the referring predicate.

#include <memory>
#include <string>
#include <string_view>

#include "rdf/URdfLoader.h"
#include "rdf/USqliteDB.h"

namespace velmora {

class TBlockTextReader;

class TNtLoader : public TRdfLoader {
public:
    static constexpr int kChunkLines = 1000;

    // Opens the file as UTF-8 and creates the empty blank-node table
    // "t_create_id" (subject, property, create_id) in a database of its own.
    explicit TNtLoader(std::string fileName);
    ~TNtLoader() override;

    void LoadStructure() override;
    bool HasMore() override;
    void LoadNextChunk() override;
    void Restart() override;

    void ProcessNtLine(std::string_view line);
    void RememberBlankNode(std::string_view subject, std::string_view property,
                           std::string_view label);
    // True and the referring subject and property when label is known.
    bool FindBlankNode(std::string_view label, std::string& subject, std::string& property);

private:
    void ProcessLines(int limit);

    std::unique_ptr<TBlockTextReader> reader_;
    TSqliteDatabase blankNodes_;  // spans chunks and restarts; never emptied
    TSqliteStatement insertBlankNode_;
    TSqliteStatement findBlankNode_;
};

}  // namespace velmora
