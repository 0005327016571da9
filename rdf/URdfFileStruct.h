#pragma once
// Everything known about one RDF file: its kind and loader, the triple table
// with its query object, the prefixes and classes found, both views, the
// current view mode and class, the column lists and a sample of rows.
//
// Files up to kWholeLoadLimit bytes are loaded whole and the user may choose
// the view mode; larger files are loaded a chunk at a time, and in the S-P-O
// view their record count is the loader's estimate. Row iteration (MoveTo,
// HasMore, Next) crosses chunk boundaries and skips chunks that store no rows,
// so every row of the document is delivered exactly once.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "rdf/URdfDataModeStrategy.h"
#include "rdf/USqliteDB.h"
#include "rdf/UTripleTable.h"

namespace velmora {

class TRdfLoader;
class TSPOStrategy;
class TRelationalStrategy;

// The loader for a kind ("turtle", "n3", "ntriples", "nquads", "xml",
// "jsonld"); throws std::runtime_error("Not supported RDF format") otherwise.
std::unique_ptr<TRdfLoader> CreateRdfLoader(const std::string& kind, const std::string& fileName);

class TRdfFileStruct {
public:
    static constexpr std::uint64_t kWholeLoadLimit = 20971520;  // 20 MiB
    static constexpr const char* kModeSPO = "S-P-O";
    static constexpr const char* kModeRelational = "Relational";

    TRdfFileStruct();
    ~TRdfFileStruct();
    TRdfFileStruct(const TRdfFileStruct&) = delete;
    TRdfFileStruct& operator=(const TRdfFileStruct&) = delete;

    // Loads the file's first chunk (or all of it) with the loader of its kind.
    void Build(const std::string& fileName);
    void SetDataViewMode(const std::string& mode);
    // Stores the class, prepares the relational columns and display names.
    void SetClassType(const std::string& classType);

    // True while the S-P-O view shows only a chunk of a large document.
    bool IsPartial() const;
    std::int64_t GetRecordCount();
    void LoadSample(int n);
    void OpenQuery();
    void CloseQuery();
    // Positions on row n (from 0) of the document.
    void MoveTo(std::int64_t n);
    bool HasMore();
    void Next();
    void ReadCurrentRow(std::vector<std::string>& row) const;
    // Field i of the current row without copying: valid until the structure
    // moves. Empty past the last row or beyond the fields.
    std::string_view FieldText(int index) const;
    int FieldCount() const;

    const std::string& FileName() const { return fileName_; }
    const std::string& RdfKind() const { return rdfKind_; }
    const std::string& DataViewMode() const { return dataViewMode_; }
    const std::string& ClassType() const { return classType_; }
    bool LoadAll() const { return loadAll_; }
    bool ModeChoice() const { return modeChoice_; }
    const TPrefixList& Prefixes() const { return prefixes_; }
    const TClassList& Classes() const { return classes_; }
    const TColumnList& Columns() const { return columns_; }
    const TColumnList& DisplayColumns() const { return displayColumns_; }
    const TSampleRows& SampleRows() const { return sampleRows_; }
    TRdfLoader* Loader() const { return loader_.get(); }

private:
    TRdfDataModeStrategy& Current();
    void RebuildDisplayNames();
    // While the view is past its last row and the document has more chunks,
    // loads the next chunk and reopens the view.
    void SkipExhaustedChunks();

    std::string fileName_;
    std::string dataViewMode_ = kModeSPO;
    std::string classType_;
    TSqliteDatabase db_;
    TTripleTable table_;
    TSqliteQuery query_;
    std::unique_ptr<TRdfLoader> loader_;
    bool loadAll_ = true;
    bool modeChoice_ = true;
    std::string rdfKind_;
    TPrefixList prefixes_;
    TClassList classes_;
    TColumnList columns_;
    TColumnList displayColumns_;
    TSampleRows sampleRows_;
    std::unique_ptr<TSPOStrategy> spo_;
    std::unique_ptr<TRelationalStrategy> relational_;
    bool relationalCurrent_ = false;
};

}  // namespace velmora
