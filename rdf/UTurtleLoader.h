#pragma once
// Turtle and N3 documents, read line by line rather than by grammar: statements
// are assembled from physical lines up to a line ending with ".", the subject
// comes from the first line, and every line is split into a predicate and an
// object with plain string rules. Blank-node property lists are flattened onto
// the enclosing subject under compound predicate names; language tags extend
// the predicate name; objects of "a" (or of a full IRI whose local name is
// "type") feed the class list.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "rdf/URdfLoader.h"

namespace velmora {

class TBlockTextReader;

class TTurtleLoader : public TRdfLoader {
public:
    static constexpr int kChunkStatements = 200;

    // Opens the file for reading as UTF-8; throws when it cannot be opened.
    explicit TTurtleLoader(std::string fileName);
    ~TTurtleLoader() override;

    void LoadStructure() override;
    bool HasMore() override;
    void LoadNextChunk() override;
    void Restart() override;

    void RegisterPrefix(const std::string& line);
    void ProcessStatement();
    void AddStatementLine(const std::string& subject, std::string_view line);

private:
    // Reads lines until `limit` statements were processed (no limit when < 0).
    void ReadStatements(bool structure, int limit);

    std::string currentPredicate_;       // kept between lines and statements
    std::string blankNodePrefix_;        // predicate that opened "[", empty outside one
    std::vector<std::string> statement_;  // lines of the statement being assembled
    std::unique_ptr<TBlockTextReader> reader_;
    int linesRead_ = 0;                  // statement lines buffered by LoadStructure
    int rowsAdded_ = 0;                  // rows stored by the statement-line rule
};

}  // namespace velmora
