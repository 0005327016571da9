#pragma once
// How the triple table is shown as rows and columns: one row per statement
// (TSPOStrategy) or one row per subject pivoted on predicates
// (TRelationalStrategy). Both read "t_spo" through the file structure's query
// object; the structure owns the lists shared here. The open view is read
// through the row cursor below (Eof, Next, FieldText), whatever produces it.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

class TClassList;
class TSqliteQuery;
class TTripleTable;

using TColumnList = std::vector<std::string>;
using TSampleRows = std::vector<std::vector<std::string>>;

class TRdfDataModeStrategy {
public:
    // All four are shared, not owned, and must outlive the strategy.
    TRdfDataModeStrategy(TClassList& classes, TColumnList& columns, TSampleRows& sampleRows,
                         TSqliteQuery& query)
        : classes_(classes), columns_(columns), sampleRows_(sampleRows), query_(query) {}
    virtual ~TRdfDataModeStrategy() = default;
    TRdfDataModeStrategy(const TRdfDataModeStrategy&) = delete;
    TRdfDataModeStrategy& operator=(const TRdfDataModeStrategy&) = delete;

    // Fills the column list.
    virtual void PrepareColumns() = 0;
    // Number of rows of the full view.
    virtual std::int64_t GetRecordCount() = 0;
    // Replaces the sample rows by the first n rows of the view; closes the query.
    virtual void LoadSample(int n) = 0;
    // Opens the query object on the full view; rows are then read field by field.
    virtual void OpenQuery() = 0;
    virtual void CloseQuery() = 0;

    // The open view's rows: the cursor starts on the first row; Eof is true
    // past the last (and when no view is open). First goes back to the first
    // row. Field texts stay valid until the cursor moves.
    virtual bool Eof() const;
    virtual void Next();
    virtual void First();
    virtual int FieldCount() const;
    virtual std::string_view FieldText(int index) const;
    // The field has no value at all (a subject without the property), which
    // an empty literal is not.
    virtual bool FieldIsNull(int index) const { return false; }

    void SetRdfKind(const std::string& kind) { rdfKind_ = kind; }
    const std::string& RdfKind() const { return rdfKind_; }

protected:
    // Runs sql and appends every result row's fields to the sample rows; closes.
    void FillSample(const std::string& sql, const std::vector<std::string>& params);

    std::string rdfKind_;
    TClassList& classes_;
    TColumnList& columns_;
    TSampleRows& sampleRows_;
    TSqliteQuery& query_;
};

}  // namespace velmora
