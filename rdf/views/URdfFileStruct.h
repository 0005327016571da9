#pragma once
// Everything known about one RDF file: its kind and loader, the triple table
// with its query object, the prefixes and classes found, both views, the
// current view mode and class, the column lists and a sample of rows.
//
// Files up to kWholeLoadLimit bytes are loaded whole and the user may choose
// the view mode; larger files are loaded a chunk at a time into a table that
// lives in a temporary file (its memory bounded), and in the S-P-O view their
// record count is the loader's estimate. Row iteration (MoveTo, HasMore, Next)
// crosses chunk boundaries and skips chunks that store no rows, so every row
// of the document is delivered exactly once. The relational view needs every
// statement of a subject at once: choosing it loads a large document whole
// (into that file), so that no subject is cut by a chunk.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "rdf/files/USqliteDB.h"
#include "rdf/triples/UTripleTable.h"
#include "rdf/views/URdfDataModeStrategy.h"
#include "rdf/views/URdfProfile.h"
#include "rdf/views/URelationalStrategy.h"

namespace velmora {

class TRdfLoader;
class TSPOStrategy;
class TRelationalStrategy;
class TTripleSpool;

// The loader for a kind ("turtle", "n3", "ntriples", "nquads", "xml",
// "jsonld"); throws std::runtime_error("Not supported RDF format") otherwise.
std::unique_ptr<TRdfLoader> CreateRdfLoader(const std::string& kind, const std::string& fileName);

class TRdfFileStruct {
public:
    static constexpr std::uint64_t kWholeLoadLimit = 20971520;  // 20 MiB
    static constexpr const char* kModeSPO = "S-P-O";
    static constexpr const char* kModeRelational = "Relational";
    // The mode a word names, in any case ("relational", "s-p-o"); empty for
    // another word.
    static std::string ModeNamed(std::string_view word);

    TRdfFileStruct();
    ~TRdfFileStruct();
    TRdfFileStruct(const TRdfFileStruct&) = delete;
    TRdfFileStruct& operator=(const TRdfFileStruct&) = delete;

    // Loads the file's first chunk (or all of it) with the loader of its kind.
    void Build(const std::string& fileName);
    // Hands every statement of the file, in document order, to `sink` as the
    // S-P-O view would show it, without storing any: for a caller that only
    // passes the rows on. Raises as the view does for a file with bytes but
    // no statement, and whatever the sink raises. Only for a file
    // CanStreamStatements.
    static void StreamStatements(const std::string& fileName, TTripleSink& sink);
    // Not JSON-LD: its loader may read a document again from the start after
    // it handed statements on (a node the streaming parser refuses).
    static bool CanStreamStatements(const std::string& fileName);
    // "Relational" on a document loaded a chunk at a time loads it whole first.
    void SetDataViewMode(const std::string& mode);
    // Objects and datatypes written as prefixed names stay so; the document
    // is read again when this changes. Before the view mode is set.
    void SetKeepPrefixedNames(bool keep);
    bool KeepPrefixedNames() const { return keepPrefixedNames_; }
    // Stores the class, prepares the relational columns and display names.
    // The class may be named whole or as a prefixed name of the file's.
    void SetClassType(const std::string& classType);
    // How the Relational view's cells hold several values: a policy for
    // every column, and one for some columns by their display name. Before
    // the class is set.
    void SetMultiValues(TMultiValues policy, std::map<std::string, TMultiValues> byColumn = {});
    TMultiValues ColumnPolicy(const std::string& displayName) const;
    // Relational view: the display columns whose policy is Table, by number,
    // and the current row's values of one of them.
    std::vector<int> TableColumns() const;
    const std::vector<std::string>& ColumnValues(int column) const;
    // Relational view: characters of the class's longest subject.
    std::int64_t LongestSubject() const;
    // Sets the class in the Relational view (chosen before) and profiles it
    // on the way: its subjects are read once, as an import would read them.
    // stop: set from another thread, ends the read with TProfileStopped.
    TClassProfile Profile(const std::string& classType, const std::atomic<bool>* stop = nullptr);
    // The class as the file's statements hold it, when it is there in one
    // of its forms; else as given.
    std::string ClassAsStored(const std::string& classType) const;
    // Relational view: the columns (display names) with cells that join
    // several values of which one holds the separator, and how many.
    std::vector<std::pair<std::string, std::int64_t>> AmbiguousColumns() const;
    // Whether the log was told of them for the current class already (a run
    // opens its source several times); marks it told.
    bool JoinWarningGiven();

    // True while the S-P-O view shows only a chunk of a large document.
    bool IsPartial() const;
    std::int64_t GetRecordCount();
    void LoadSample(int n);
    void OpenQuery();
    void CloseQuery();
    // Positions on row n (from 0) of the document. Throws when a file loaded
    // a chunk at a time turns out to hold no statement at all.
    void MoveTo(std::int64_t n);
    bool HasMore();
    void Next();
    void ReadCurrentRow(std::vector<std::string>& row) const;
    // Field i of the current row without copying: valid until the structure
    // moves. Empty past the last row or beyond the fields.
    std::string_view FieldText(int index) const;
    // Field i of the current row has no value (not even an empty literal).
    bool FieldIsNull(int index) const;
    int FieldCount() const;

    const std::string& FileName() const { return fileName_; }
    const std::string& RdfKind() const { return rdfKind_; }
    const std::string& DataViewMode() const { return dataViewMode_; }
    const std::string& ClassType() const { return classType_; }
    bool LoadAll() const { return loadAll_; }
    // Statements of the document that could not be read: all of them once it
    // is loaded whole, else those of the chunks read since the last pass began.
    std::int64_t SkippedStatements() const;
    bool ModeChoice() const { return modeChoice_; }
    const TPrefixList& Prefixes() const { return prefixes_; }
    const TClassList& Classes() const { return classes_; }
    const TColumnList& Columns() const { return columns_; }
    const TColumnList& DisplayColumns() const { return displayColumns_; }
    const TSampleRows& SampleRows() const { return sampleRows_; }
    // The loader while the document is read a chunk at a time; null once a
    // whole document is loaded.
    TRdfLoader* Loader() const { return loader_.get(); }
    // Whether the triple table lives in a temporary file (large documents).
    bool InTemporaryFile() const { return inFile_; }

private:
    TRdfDataModeStrategy& Current();
    const TRdfDataModeStrategy& Current() const;
    // A new (or, in memory, an emptied former) database and triple table,
    // with a new query object and views.
    void CreateStore(TSqliteDatabase::TStorage storage);
    // Lets go of the views, loader and query, and hands an in-memory table
    // back for reuse.
    void ReleaseStore();
    // Creates and runs the loader; every statement when loadAll_ is set.
    void Load();
    // A loader of the file's kind, set up to put its statements into sink.
    void NewLoader(TTripleSink* sink, bool loadAll);
    // Reads a document loaded a chunk at a time whole into a spool, for the
    // relational view; spread subjects go on into the table to be sorted.
    void LoadWholeIntoSpool();
    void RebuildDisplayNames();
    // While the view is past its last row and the document has more chunks,
    // loads the next chunk and reopens the view.
    void SkipExhaustedChunks();
    // "The RDF file "<name>" holds <n> bytes but no statement could be read."
    // (or "but all <k> statements were unreadable.")
    [[noreturn]] void ThrowNoStatement() const;

    std::string fileName_;
    std::string dataViewMode_ = kModeSPO;
    std::string classType_;
    // Declared in the order they depend on each other: the views use the
    // query, which uses the database, as the table does.
    std::unique_ptr<TSqliteDatabase> db_;
    std::unique_ptr<TTripleTable> table_;
    std::unique_ptr<TSqliteQuery> query_;
    bool inFile_ = false;
    std::uint64_t countedGeneration_ = ~0ull;  // the table generation spoCount_ was counted for
    std::int64_t spoCount_ = 0;
    std::unique_ptr<TTripleSpool> spool_;  // the whole document, while the relational view reads it
    std::unique_ptr<TRdfLoader> loader_;
    std::int64_t skippedWhole_ = 0;   // by the load of the whole document
    std::int64_t skippedBefore_ = 0;  // by the chunk loader's earlier passes
    bool loadAll_ = true;
    bool modeChoice_ = true;
    bool keepPrefixedNames_ = false;
    std::unordered_set<std::string> joinWarned_;  // classes whose joins the log was told of
    std::string rdfKind_;
    TPrefixList prefixes_;
    TClassList classes_;
    TColumnList columns_;
    TColumnList displayColumns_;
    TSampleRows sampleRows_;
    std::unique_ptr<TSPOStrategy> spo_;
    std::unique_ptr<TRelationalStrategy> relational_;
    bool relationalCurrent_ = false;
    TMultiValues multiValues_ = TMultiValues::Join;
    std::map<std::string, TMultiValues> multiValuesByColumn_;
    // The policy of each display column, for the view.
    void ApplyColumnPolicies();
};

}  // namespace velmora
