#pragma once
// The row sink of a conversion. The converter calls, per run: BeforeWork; per
// row BeginRow, SetValue(i, text) for i = 0 .. column count - 1, Write; Flush
// after the last row when IsBatch; then AfterWork.
//
// SetValue receives a view into the reader's row (see UDataReader.h): it is valid
// only during the call, so a writer that keeps the value copies it.

#include <string>
#include <string_view>
#include <vector>

#include "app/UClassRegistry.h"

namespace velmora {

class TTableStruct;  // column names and types of a source or destination table

// A row a writer could not write, or cannot tell whether it wrote: the values
// it was given, in column order, and why.
struct TRejectedRow {
    std::vector<std::string> Values;
    std::string Reason;
};

// Up to 10 rows of a source, each a list of texts in the source's column order.
using TSampleRows = std::vector<std::vector<std::string>>;

class TDataWriter : public TObject {
public:
    TDataWriter() = default;
    TDataWriter(const TDataWriter&) = delete;
    TDataWriter& operator=(const TDataWriter&) = delete;

    // The virtual operations below keep this order; descendants add theirs after.

    // 1. Destination column names; their number is the write column count.
    virtual std::vector<std::string> GetColumns() const = 0;
    // 2. Prepares the destination before the first row.
    virtual void BeforeWork() {}
    // 3. Finishes after the last row.
    virtual void AfterWork() {}
    // 4. Starts a new row.
    virtual void BeginRow() {}
    // 5. Value of destination column `index`.
    virtual void SetValue(int index, std::string_view value) {}
    // 6. Posts the row.
    virtual void Write() {}
    // 7. Rows are collected and posted in groups.
    virtual bool IsBatch() const { return false; }
    // 8. After a failed Write, Flush or AfterWork: the rows rejected since the
    //    last call, with the values the writer was given and the reason. The
    //    rows are handed over: a second call returns only newer ones.
    virtual std::vector<TRejectedRow> TakeRejectedRows() { return {}; }
    // 9. After a failed group: the error text.
    virtual std::string GetBatchErrorText() const { return {}; }
    // 10. After a failed group: the number of rows lost.
    virtual std::int64_t GetBatchErrorCount() const { return 0; }
    // 11. Posts the rows still collected.
    virtual void Flush() {}
    // 12. Where the rows go.
    virtual std::string GetDescription() const { return {}; }
    // 13. The writer wants the source's column structure.
    virtual bool NeedInitBySourceTableStruct() const { return true; }
    // 14. Takes column names and types from the source structure.
    virtual void InitBySourceTableStruct(const TTableStruct& source) {}
    // 15. The writer wants sample rows.
    virtual bool NeedReadSourceSample() const { return false; }
    // 16. Takes up to 10 sample rows of the source.
    virtual void ReadSourceSample(const TSampleRows& rows) {}
    // 17. Finishes a run that failed: a writer that holds the whole run in one
    //     transaction rolls it back, so that the destination stays as it was.
    virtual void AbortWork() { AfterWork(); }

    // "DataWriter class " + class name + CR LF + " Desc: " + GetDescription.
    std::string GetClassDescription() const;
};

}  // namespace velmora
