#pragma once
// N-Quads: one line, one statement with its graph. Predicates are stored as
// full IRIs, the graph fills "graph_name", and language tags leave the
// predicate unchanged.

#include <memory>
#include <string>
#include <string_view>

#include "rdf/URdfLoader.h"

namespace velmora {

class TBlockTextReader;

class TNqLoader : public TRdfLoader {
public:
    static constexpr int kChunkLines = 1000;

    explicit TNqLoader(std::string fileName);
    ~TNqLoader() override;

    void LoadStructure() override;
    bool HasMore() override;
    void LoadNextChunk() override;
    void Restart() override;

    void ProcessNqLine(std::string_view line);

private:
    void ProcessLines(int limit);

    std::unique_ptr<TBlockTextReader> reader_;
};

}  // namespace velmora
