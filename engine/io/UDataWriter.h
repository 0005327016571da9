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
    // The row's values, then its value lists' (a JSON array each).
    std::vector<std::string> Values;
    std::string Reason;
    // Its commit was under way when the connection went: it may be in the
    // destination as well.
    bool FateUnknown = false;
    // Which row of the run it is (0 for the first Write after BeforeWork);
    // -1 when the writer does not tell.
    std::int64_t Row = -1;
};

// Up to 10 rows of a source, each a list of texts in the source's column order.
using TSampleRows = std::vector<std::vector<std::string>>;

class TDataWriter : public TObject {
public:
    TDataWriter() = default;
    TDataWriter(const TDataWriter&) = delete;
    TDataWriter& operator=(const TDataWriter&) = delete;

    // The most rows a writer may hold without knowing their fate (every
    // batch out on every connection, and the one being filled): a converter
    // remembers at least that many rows to name the row a re-run starts at.
    static constexpr std::int64_t kMaxRowsUnsettled = 32768;

    // Where the rows go.
    virtual std::string GetDescription() const { return {}; }
    // Destination column names; their number is the write column count.
    virtual std::vector<std::string> GetColumns() const = 0;

    // Before a run: the writer wants the source's column structure.
    virtual bool NeedInitBySourceTableStruct() const { return true; }
    // Takes column names and types from the source structure.
    virtual void InitBySourceTableStruct(const TTableStruct& source) {}
    // The writer wants sample rows.
    virtual bool NeedReadSourceSample() const { return false; }
    // Takes up to 10 sample rows of the source.
    virtual void ReadSourceSample(const TSampleRows& rows) {}

    // A run: BeforeWork; for every row BeginRow, SetValue of each column,
    // Write; Flush; AfterWork, or AbortWork when the run failed. BeforeWork
    // prepares the destination before the first row.
    virtual void BeforeWork() {}
    // Starts a new row.
    virtual void BeginRow() {}
    // Value of destination column `index`.
    virtual void SetValue(int index, std::string_view value) {}
    // The column has no value in this row: NULL where the output has it, an
    // empty text elsewhere.
    virtual void SetNull(int index) { SetValue(index, {}); }

    // A record of which input rows the run settled (written, or refused and
    // kept as rejected), kept where it survives the client: a run killed at
    // any moment can be resumed. Before BeforeWork: keep it under `runKey`;
    // with `resume`, read what an earlier run with the key settled instead of
    // starting afresh. Writers that keep none ignore it.
    virtual void KeepResumeRecord(const std::string& runKey, bool resume) {}
    // The input row (its number in `source`, a file) that the next Write ends.
    virtual void NoteInputRow(const std::string& source, std::int64_t row) {}
    // Resuming: the earlier run settled the input row (it is not written again).
    virtual bool Settled(const std::string& source, std::int64_t row) const { return false; }
    // Before AfterWork: every row of the run is settled; a resume finds nothing left.
    virtual void MarkRunWhole() {}
    // Before the rows of a source (BeforeWork's, and each later one's of a
    // run that writes several sources): the value lists its rows bring (see
    // TDataReader::ValueListCount), by name. A writer that cannot keep them
    // throws.
    virtual void SetValueLists(const std::vector<std::string>& names);
    // The column (position among SetValue's) whose cell holds the first value
    // of each list, -1 for none: the lists' values are of its type.
    virtual void SetValueListColumns(const std::vector<int>& columns) {}
    // Between BeginRow and Write: the row's key and the values of list `list`
    // (as numbered by the last SetValueLists).
    virtual void SetValueList(int list, std::string_view key,
                              const std::vector<std::string>& values) {}
    // Posts the row.
    virtual void Write() {}
    // Rows are collected and posted in groups.
    virtual bool IsBatch() const { return false; }
    // Nothing is committed before AfterWork (a Replace): AbortWork leaves the
    // destination as it was.
    virtual bool CommitsAtEnd() const { return false; }
    // Posts the rows still collected.
    virtual void Flush() {}
    // Whether the rows collected may stay collected when a source ends, for
    // the next source's rows to join them in the same batches (which commit
    // themselves): a source's rows are then settled once RowsSettled passes
    // them, and a later Flush reports what became of them.
    virtual bool CarriesRowsOver() const { return false; }
    // Rows handed to Write since BeforeWork, and how many of them, from the
    // first, have a known fate (written, or reported rejected): rows still
    // collected or out are not settled. A writer that writes each row as it
    // comes settles them all.
    virtual std::int64_t RowsTaken() const { return 0; }
    virtual std::int64_t RowsSettled() const { return RowsTaken(); }
    // Finishes after the last row.
    virtual void AfterWork() {}
    // Finishes a run that failed: a writer that holds the whole run in one
    // transaction rolls it back, so that the destination stays as it was.
    virtual void AbortWork() { AfterWork(); }

    // After a failed Write, Flush or AfterWork: the rows rejected since the
    // last call, with the values the writer was given and the reason. The
    // rows are handed over: a second call returns only newer ones.
    virtual std::vector<TRejectedRow> TakeRejectedRows() { return {}; }
    // After a failed group: the error text.
    virtual std::string GetBatchErrorText() const { return {}; }
    // After a failed group: the number of rows lost.
    virtual std::int64_t GetBatchErrorCount() const { return 0; }

    // "DataWriter class " + class name + CR LF + " Desc: " + GetDescription.
    std::string GetClassDescription() const;
};

}  // namespace velmora
