#pragma once
// An RDF file as rows and columns, through its cached file structure: one row
// per statement ("S-P-O") or one row per subject of a class ("Relational").
// Large files stream chunk by chunk; the total is then the loader's estimate.

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "rdf/files/UFileReader.h"
#include "rdf/views/URelationalStrategy.h"

namespace velmora {

class TRdfFileStruct;

// "The class "C" is not in the RDF file "F"; its classes are: ..." (at most
// 20, or ", which has no classes."): what a class the file does not have is
// told with.
std::string MissingClassText(const TRdfFileStruct& structure, const std::string& classType,
                             const std::string& fileName);

// A class the file does not have: a mistake in what was asked for (the
// commands' exit status for wrong arguments), not a failure of the file.
struct TMissingClassError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class TRdfReader : public TFileReader {
public:
    TRdfReader() { hasColumnNames_ = true; }
    ~TRdfReader() override;

    void SetDataViewMode(const std::string& mode) { dataViewMode_ = mode; }
    void SetClassType(const std::string& classType) { classType_ = classType; }
    void SetKeepPrefixedNames(bool keep) { keepPrefixedNames_ = keep; }
    // The Relational view's policy for several values of a column, for every
    // column and for some by name.
    void SetMultiValues(TMultiValues policy, std::map<std::string, TMultiValues> byColumn) {
        multiValues_ = policy;
        multiValuesByColumn_ = std::move(byColumn);
    }
    const std::string& DataViewMode() const { return dataViewMode_; }
    const std::string& ClassType() const { return classType_; }

    // Takes the file's structure from the cache, prepares the view and stands
    // on the first row of the document.
    void Open() override;
    void Close() override;
    // Relational view: every column MultiValueColumns names is one of the
    // view's; throws naming the column and the view's columns otherwise.
    void CheckColumnsForRun() const override;
    // Throws "Index out range. Index: n, Total: t" beyond the total unless
    // streaming.
    void GotoIndex(std::int64_t index) override;
    bool HasNext() override;
    void Next() override;
    std::int64_t GetTotalRows() override { return total_; }
    bool IsStreaming() const override;
    std::int64_t SkippedRecords() override;
    std::string_view GetColumnValue(int index) override;
    bool IsNull(int index) override;
    // Relational view: a list for each column whose policy is Table, named as
    // the column, keyed by the subject.
    int ValueListCount() const override { return static_cast<int>(tableColumns_.size()); }
    std::string ValueListName(int list) const override;
    std::string_view ValueListKey() const override;
    const std::vector<std::string>& ValueList(int list) const override;

    // Relational view: the characters of the longest subject, as the last
    // Open found them (kept after Close); -1 in the S-P-O view.
    std::int64_t LongestSubject() const { return longestSubject_; }
    // The structure attached by Open (shared with the cache); null before.
    TRdfFileStruct* FileStruct() const { return struct_.get(); }

private:
    // Relational view: a class that the file does not have is an error that
    // names the classes it has (an empty view would look like a file without
    // rows of that class).
    void CheckClassInFile();
    // Names, in the log, each column whose joined values cannot be split again.
    void WarnOfAmbiguousColumns() const;

    std::string dataViewMode_;
    std::string classType_;
    bool keepPrefixedNames_ = false;
    TMultiValues multiValues_ = TMultiValues::Join;
    std::map<std::string, TMultiValues> multiValuesByColumn_;
    std::int64_t total_ = 0;
    std::int64_t longestSubject_ = -1;
    std::shared_ptr<TRdfFileStruct> struct_;
    std::vector<int> tableColumns_;  // the display columns of the value lists
};

}  // namespace velmora
