#pragma once
// The loaders of the syntaxes that hold one statement per line (N-Triples,
// N-Quads): the document is read in chunks of 1000 statement lines (empty and
// comment lines do not count), and the file's line count is the estimate of
// its rows. A derived loader turns one statement line into rows.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "rdf/loaders/URdfLoader.h"

namespace velmora {

class TBlockTextReader;

class TLineRdfLoader : public TRdfLoader {
public:
    static constexpr int kChunkLines = 1000;

    ~TLineRdfLoader() override;

    void LoadStructure() override;
    bool HasMore() override;
    void LoadNextChunk() override;
    void Restart() override;

protected:
    // Opens the file as UTF-8; throws when it cannot be opened.
    explicit TLineRdfLoader(std::string fileName);

    // One trimmed line that is neither empty nor a comment.
    virtual void ProcessLine(std::string_view line) = 0;
    // Number of the line being processed, counted from 1.
    std::int64_t LineNo() const;

private:
    void ProcessLines(int limit);

    std::unique_ptr<TBlockTextReader> reader_;
};

}  // namespace velmora
