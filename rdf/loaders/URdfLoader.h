#pragma once
// The abstract loader from which the five format loaders derive.
//
// A loader is created for one file, then wired by its owner (the RDF file
// structure) with the prefix list, the class list, the triple table and the
// load-all flag, in that order, before LoadStructure runs once. The owner keeps
// all four alive for as long as the loader and frees the loader.

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "rdf/triples/UTripleSink.h"
#include "rdf/triples/UTripleTable.h"

namespace velmora {

// A load ended because its user asked (see TLoadProgressHook).
struct TLoadStopped : std::runtime_error {
    TLoadStopped() : std::runtime_error("Stopped.") {}
};

// Told, on the thread that loads, every kRows statements a loader stores (and
// every kRows subjects the Relational view reads): how many so far and of
// what ("statements", "subjects"). It may end the read by throwing
// (TLoadStopped); the structure being read is then not to be used. One hook
// a thread, installed for the hook's lifetime.
class TLoadProgressHook {
public:
    static constexpr std::int64_t kRows = 65536;
    using TTold = std::function<void(std::int64_t count, const char* what)>;
    explicit TLoadProgressHook(TTold told);
    ~TLoadProgressHook();
    TLoadProgressHook(const TLoadProgressHook&) = delete;
    TLoadProgressHook& operator=(const TLoadProgressHook&) = delete;

    // Tells the thread's hook, if any.
    static void Tell(std::int64_t count, const char* what);

private:
    TTold told_;
    TLoadProgressHook* outer_;
};

class TRdfLoader {
public:
    explicit TRdfLoader(std::string fileName) : fileName_(std::move(fileName)) {}
    virtual ~TRdfLoader() = default;
    TRdfLoader(const TRdfLoader&) = delete;
    TRdfLoader& operator=(const TRdfLoader&) = delete;

    // First load after creation: the first chunk, or the whole document when
    // load-all is set; fills the prefix and class lists and the estimate.
    virtual void LoadStructure() = 0;
    // True while the document has content beyond what has been loaded.
    virtual bool HasMore() = 0;
    // Empties the triple table and loads the next chunk.
    virtual void LoadNextChunk() = 0;
    // Back to the beginning; loads the first chunk again.
    virtual void Restart() = 0;

    void SetPrefixList(TPrefixList* prefixes) { prefixes_ = prefixes; }
    void SetClassList(TClassList* classes) { classes_ = classes; }
    void SetTable(TTripleSink* table) { table_ = table; }
    void SetLoadAll(bool loadAll) { loadAll_ = loadAll; }
    // Objects and datatypes written as prefixed names stay so (a session's
    // "PrefixedNames=Keep") instead of being stored whole.
    void SetKeepPrefixedNames(bool keep) { keepPrefixedNames_ = keep; }

    // Appends one row, each value without enclosing angle brackets.
    void AddTriple(std::string_view subject, std::string_view predicate, std::string_view object,
                   std::string_view graphName, std::string_view objectDatatype,
                   std::string_view predicateIri = {});
    // The term with the first declared prefix whose "name:" occurs in it
    // replaced by its IRI (a plain substring test: "ex" matches in "index:").
    std::string ExpandPrefix(std::string_view term) const;

    const std::string& FileName() const { return fileName_; }
    bool LoadAll() const { return loadAll_; }
    // Estimated number of rows of the whole document.
    int EstimatedTotal() const { return estimatedTotal_; }
    // Statements that could not be read and were skipped (each logged as a
    // warning naming the file and line), counted since the loader was created.
    std::int64_t SkippedStatements() const { return skippedStatements_; }

protected:
    // Appends one row with the values exactly as given: the loaders that read
    // terms by their syntax pass IRIs without brackets already, and a literal
    // such as "<b>bold</b>" keeps its brackets.
    void AddRow(std::string_view subject, std::string_view predicate, std::string_view object,
                std::string_view graphName, std::string_view objectDatatype,
                std::string_view predicateIri = {}) {
        table_->Append(subject, predicate, object, graphName, objectDatatype, predicateIri);
        if (++progressRows_ % TLoadProgressHook::kRows == 0)
            TLoadProgressHook::Tell(progressRows_, "statements");
    }
    // Counts a statement that could not be read and logs a warning that names
    // the file, the line and what was expected there.
    void SkipStatement(std::int64_t line, std::string_view what);
    // Logs a warning that names the file and the line; nothing is skipped.
    void Warn(std::int64_t line, std::string_view what);

    std::string fileName_;
    TPrefixList* prefixes_ = nullptr;  // not owned
    TClassList* classes_ = nullptr;    // not owned
    TTripleSink* table_ = nullptr;     // not owned
    bool loadAll_ = false;
    bool keepPrefixedNames_ = false;
    int estimatedTotal_ = 0;
    std::int64_t skippedStatements_ = 0;
    std::int64_t progressRows_ = 0;  // stored by this loader, for the progress hook

private:
    std::int64_t warnings_ = 0;  // logged or not; past a limit only counted
};

}  // namespace velmora
