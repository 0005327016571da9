#pragma once
// N-Quads: one line, one statement with its graph, read term by term.
// Predicates are stored as full IRIs, the graph fills "graph_name", and
// language tags leave the predicate unchanged.

#include <string>
#include <string_view>

#include "rdf/loaders/ULineRdfLoader.h"
#include "rdf/loaders/UNtLineParser.h"

namespace velmora {

class TNqLoader : public TLineRdfLoader {
public:
    // Opens the file as UTF-8; throws when it cannot be opened.
    explicit TNqLoader(std::string fileName) : TLineRdfLoader(std::move(fileName)) {}

    // A line that is not one N-Quads statement is skipped with a warning.
    void ProcessNqLine(std::string_view line);

protected:
    void ProcessLine(std::string_view line) override { ProcessNqLine(line); }

private:
    TNtLineParser parser_{TNtLineParser::kQuads};
};

}  // namespace velmora
