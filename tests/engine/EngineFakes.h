#pragma once
// In-memory stand-ins for the engine's collaborators: a reader over a table of
// texts, a writer that records (or just counts) what it is given and fails where
// told, and source/destination options, sets and a session factory around them.
// Free of GoogleTest so that the benchmark can use them too.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/io/UDataReader.h"
#include "engine/io/UDataWriter.h"
#include "engine/session/UConvertTypeOptions.h"
#include "engine/session/UDestOptions.h"
#include "engine/session/UDestSetOptions.h"
#include "engine/session/USessionObjectFactory.h"
#include "engine/session/USourceOptions.h"
#include "engine/session/USourceSetOptions.h"

namespace velmora::test {

using TTable = std::vector<std::vector<std::string>>;

// Rows 1..RowCount; row r shows Rows[(r - 1) % Rows.size()], so a small table can
// stand for a long source.
class TTableReader : public TDataReader {
public:
    // The default of -2 means "as many rows as the table has". Any other value is kept as given,
    // so 7 over a 3-row table repeats the table, and 0 gives an empty source over non-empty rows.
    TTableReader(std::vector<std::string> columns, TTable rows, std::int64_t rowCount = -2)
        : Columns(std::move(columns)),
          Rows(std::move(rows)),
          RowCount(rowCount == -2 ? static_cast<std::int64_t>(Rows.size()) : rowCount) {
        hasColumnNames_ = true;
    }

    // Each Open restarts at row 1. current_ stays null when RowCount is 0, so nothing can be read
    // before a GotoIndex or Next lands on a real row.
    void Open() override {
        ++OpenCount;
        recNo_ = 1;
        current_ = RowCount > 0 ? &Rows[0] : nullptr;
    }
    void Close() override { ++CloseCount; }
    // Every call is recorded in order, so a test can check where the engine positioned the reader.
    // An index outside 1..RowCount still sets recNo_, which makes HasNext false, but current_
    // keeps the row it had.
    void GotoIndex(std::int64_t index) override {
        GotoCalls.push_back(index);
        recNo_ = index;
        Locate();
    }
    // This is true while the reader sits on a valid row, not when a further row exists. The engine
    // reads the current row and then calls Next.
    bool HasNext() override { return recNo_ >= 1 && recNo_ <= RowCount; }
    // At FailNextAt the reader throws. By default it first moves on, so a caller that catches the
    // error continues at the next row. With NextFailureMoves false, recNo_ stays put and every
    // retry throws again at the same row.
    void Next() override {
        if (recNo_ == FailNextAt) {
            if (!NextFailureMoves) throw std::runtime_error("next failed");
            ++recNo_;
            Locate();
            throw std::runtime_error("next failed");
        }
        ++recNo_;
        Locate();
    }
    std::string GetColumnName(int index) const override { return Columns.at(index); }
    // GetValue has no failure knob. Only FilteredValue throws, at the row and column given in
    // FailReadAt.
    std::string_view GetValue(int index) override { return (*current_)[index]; }
    std::string_view FilteredValue(int index) override {
        if (recNo_ == FailReadAt.first && index == FailReadAt.second)
            throw std::runtime_error("cannot read");
        return (*current_)[index];
    }
    // ReportedTotal only changes what the engine is told. HasNext and Locate still stop at
    // RowCount, so a test can give an estimate of 5 or 50, or -1, over 8 real rows.
    std::int64_t GetTotalRows() override { return ReportedTotal ? *ReportedTotal : RowCount; }
    int GetColumnCount() const override { return static_cast<int>(Columns.size()); }
    bool IsStreaming() const override { return Streaming; }
    std::string GetDescription() const override { return "From Table: " + Name; }
    std::string GetBadFileName() const override { return BadFileName; }

    std::vector<std::string> Columns;
    TTable Rows;
    std::int64_t RowCount;                      // rows the source really has
    std::optional<std::int64_t> ReportedTotal;  // what GetTotalRows says, when not RowCount
    bool Streaming = false;
    std::pair<std::int64_t, int> FailReadAt{-1, -1};  // FilteredValue(col) of row fails
    std::int64_t FailNextAt = -1;                     // Next from this row fails
    bool NextFailureMoves = true;                     // ... after moving on, or stuck
    std::string Name = "t";
    std::string BadFileName;
    int OpenCount = 0;
    int CloseCount = 0;
    std::vector<std::int64_t> GotoCalls;

private:
    // This maps the 1-based record number onto the table modulo its size. For example, row 5 over
    // 3 stored rows shows Rows[1]. Out-of-range numbers, or an empty table, leave current_ where
    // it was.
    void Locate() {
        if (recNo_ >= 1 && recNo_ <= RowCount && !Rows.empty())
            current_ = &Rows[(recNo_ - 1) % Rows.size()];
    }
    // This points into Rows, so Rows must not be reassigned or grown while a run reads from it.
    const std::vector<std::string>* current_ = nullptr;
};

// Records every row it is given (or, with Discard, only counts values), and can
// be told to fail.
class TRecordingWriter : public TDataWriter {
public:
    explicit TRecordingWriter(std::vector<std::string> columns) : Columns(std::move(columns)) {}

    std::vector<std::string> GetColumns() const override { return Columns; }
    // The call is recorded before any throw, so a failing BeforeWork or AfterWork still shows once
    // in Calls.
    void BeforeWork() override {
        Calls.push_back("BeforeWork");
        if (FailBeforeWork) throw std::runtime_error("cannot start");
    }
    void AfterWork() override {
        Calls.push_back("AfterWork");
        if (FailAfterWork) throw std::runtime_error("cannot finish");
    }
    // rowIndex_ counts every BeginRow from 1 and is never reset, not even by BeforeWork. With one
    // destination shared by several items, FailWriteRows and FailSetValueAtRow keys keep counting
    // across items.
    void BeginRow() override {
        ++rowIndex_;
        if (!Discard) current_.clear();
    }
    // The check runs before the value is kept. A row failing at column 1 therefore holds only its
    // column-0 value in current_.
    void SetValue(int index, std::string_view value) override {
        if (rowIndex_ == FailSetValueAtRow && index == FailSetValueColumn)
            throw std::runtime_error("bad value");
        if (Discard)
            Bytes += value.size();
        else
            current_.emplace_back(value);
    }
    // A failing row is neither written nor queued. Its values stay in current_ until the next
    // BeginRow clears them.
    void Write() override {
        if (FailWriteRows.count(rowIndex_)) throw std::runtime_error("duplicate key");
        // Queued rows count as written only once PostBatch runs. With BatchSize 3 that happens at
        // the third, sixth, and later Writes, and Flush handles the rest.
        if (Batch) {
            pending_.push_back(std::move(current_));
            if (pending_.size() == BatchSize) PostBatch();
            return;
        }
        if (!Discard) Written.push_back(std::move(current_));
        ++WrittenCount;
    }
    bool IsBatch() const override { return Batch; }
    // This hands back the rows rejected since the last call and leaves the list empty, so no row
    // is reported twice.
    std::vector<TRejectedRow> TakeRejectedRows() override { return std::exchange(badRows_, {}); }
    std::string GetBatchErrorText() const override { return batchError_; }
    std::int64_t GetBatchErrorCount() const override { return batchErrors_; }
    // Flush posts a partial batch. For example, the seventh row of 7 with BatchSize 3 is posted
    // here, and may throw like any other post.
    void Flush() override {
        Calls.push_back("Flush");
        if (!pending_.empty()) PostBatch();
    }
    std::string GetDescription() const override { return "To Table: dest"; }
    bool NeedInitBySourceTableStruct() const override { return false; }
    bool NeedReadSourceSample() const override { return WantsSample; }
    void ReadSourceSample(const TSampleRows& rows) override { Samples.push_back(rows); }

    std::vector<std::string> Columns;
    // With Discard, values are not kept in current_ or Written. Only Bytes (the summed value
    // sizes) and WrittenCount grow.
    bool Discard = false;
    bool Batch = false;
    // This is compared with == right after each push. With 0, no post is triggered by Write and
    // only Flush posts.
    std::size_t BatchSize = 3;
    bool WantsSample = false;
    bool FailBeforeWork = false;
    bool FailAfterWork = false;
    std::int64_t FailSetValueAtRow = -1;  // row index counted from 1 by BeginRow
    int FailSetValueColumn = -1;
    std::map<std::int64_t, bool> FailWriteRows;  // rows (by BeginRow count) whose post fails
    std::map<std::int64_t, bool> FailBatchRows;  // rows whose batch post rejects them
    std::vector<std::string> Calls;
    TTable Written;
    std::int64_t WrittenCount = 0;
    std::uint64_t Bytes = 0;
    std::vector<TSampleRows> Samples;

private:
    // A batch posts its good rows; rows named in FailWriteRows fail the batch.
    void PostBatch() {
        // The error count and text are reset at every post, so GetBatchErrorText and
        // GetBatchErrorCount describe only the latest batch.
        batchErrors_ = 0;
        batchError_.clear();
        // This is the BeginRow count of the oldest queued row. For example, rowIndex_ 6 with 3
        // queued rows gives first = 4, covering rows 4, 5 and 6.
        std::int64_t first = rowIndex_ - static_cast<std::int64_t>(pending_.size()) + 1;
        for (std::size_t k = 0; k < pending_.size(); ++k) {
            if (FailBatchRows.count(first + static_cast<std::int64_t>(k))) {
                ++batchErrors_;
                badRows_.push_back({pending_[k], "duplicate"});
                batchError_ += "At: " + std::to_string(first + k) + ", duplicate";
            } else {
                Written.push_back(std::move(pending_[k]));
                ++WrittenCount;
            }
        }
        pending_.clear();
        // The throw comes after the good rows are written and the queue is cleared. The caller
        // sees the failure while the rest of the batch has already landed.
        if (batchErrors_ > 0) throw std::runtime_error("Write error at index: ");
    }

    std::int64_t rowIndex_ = 0;
    std::vector<std::string> current_;
    TTable pending_;
    std::vector<TRejectedRow> badRows_;
    std::string batchError_;
    std::int64_t batchErrors_ = 0;
};

class TFakeSourceOptions : public TSourceOptions {
public:
    // The options own the reader. The engine only borrows it through GetReader.
    explicit TFakeSourceOptions(std::unique_ptr<TTableReader> reader) : Reader(std::move(reader)) {}

    void SaveToFile(const std::string& file, const std::string& section) const override {}
    void LoadFromFile(const std::string& file, const std::string& section) override {}
    std::string GetDescription() const override { return "Source " + Reader->Name; }

    // The throw happens before Sample is rebuilt, so a failed Prepare leaves any earlier sample in
    // place. The sample holds at most the first 10 stored rows, not rows repeated up to RowCount.
    void Prepare() override {
        ++PrepareCount;
        if (!FailPrepare.empty()) throw std::runtime_error(FailPrepare);
        Sample.clear();
        for (std::size_t r = 0; r < Reader->Rows.size() && r < 10; ++r)
            Sample.push_back(Reader->Rows[r]);
    }
    TDataReader* GetReader() override { return Reader.get(); }
    void SelectAllColumns() override { ++SelectAllCount; }
    std::vector<std::string> GetOriginColumnNames() const override { return Reader->Columns; }
    // This always reports every reader column as selected. SelectAllColumns only counts its calls.
    int GetSelectedColumnCount() const override { return Reader->GetColumnCount(); }
    const TSampleRows& GetSampleRows() const override { return Sample; }
    std::string GetSourceFile() const override { return SourceFile; }

    std::unique_ptr<TTableReader> Reader;
    std::string FailPrepare;  // message Prepare throws, when set
    std::string SourceFile;
    TSampleRows Sample;
    int PrepareCount = 0;
    int SelectAllCount = 0;
};

class TFakeDestOptions : public TDestOptions {
public:
    // The options own the writer. ChooseWriter hands the base class a non-owning pointer to it.
    explicit TFakeDestOptions(std::vector<std::string> columns)
        : Writer(std::make_unique<TRecordingWriter>(std::move(columns))) {}

    void SaveToFile(const std::string& file, const std::string& section) const override {}
    void LoadFromFile(const std::string& file, const std::string& section) override {}
    void CreateWriters() override {}
    void ChooseWriter() override { CurrentWriter = Writer.get(); }
    // With Enabled false, the destination reports that it writes no rows.
    bool WritesRows() const override { return Enabled; }
    std::string GetTargetDescription() const override { return "dest"; }
    std::string GetTableName() const override { return "dest"; }
    void SetAllFieldsAutoDetect() override {}
    // The call is counted before the base work runs, so a test can check it happened once even for
    // several items.
    void PrepareConvert() override {
        ++PrepareCount;
        TDestOptions::PrepareConvert();
    }
    bool NeedRefreshAfterNTo1First() const override { return WantsRefresh; }
    void RefreshAfterNTo1First(const std::vector<std::string>& names) override {
        RefreshedWith.push_back(names);
    }

    std::unique_ptr<TRecordingWriter> Writer;
    bool Enabled = true;
    bool WantsRefresh = false;
    int PrepareCount = 0;
    std::vector<std::vector<std::string>> RefreshedWith;
};

class TFakeSourceSet : public TSourceSetOptions {
public:
    void SaveToFile(const std::string& file, const std::string& section) const override {}
    void LoadFromFile(const std::string& file, const std::string& section) override {}
    std::string GetDescription() const override { return "folder"; }

    int GetItemCount() const override { return static_cast<int>(Items.size()); }
    // The throw happens before current_ changes, so the previously selected item stays current.
    void SelectItem(int index) override {
        if (index == FailSelectAt) throw std::runtime_error("cannot select");
        current_ = index;
    }
    // at() throws out_of_range when no item exists at current_, for example on an empty set.
    TSourceOptions* GetCurrentSourceOptions() override { return Items.at(current_).get(); }
    std::string GetItemName() const override { return Items.at(current_)->Reader->Name; }
    void AfterConvert(const std::vector<std::string>& succeeded) override { Succeeded = succeeded; }

    // Adds an item over `reader`; returns its options.
    TFakeSourceOptions& Add(std::unique_ptr<TTableReader> reader) {
        Items.push_back(std::make_unique<TFakeSourceOptions>(std::move(reader)));
        return *Items.back();
    }

    std::vector<std::unique_ptr<TFakeSourceOptions>> Items;
    int FailSelectAt = -1;
    std::vector<std::string> Succeeded;

private:
    int current_ = 0;
};

class TFakeDestSet : public TDestSetOptions {
public:
    // A single TFakeDestOptions serves every item. In runs of several items they share one writer,
    // its row counter and its records.
    explicit TFakeDestSet(std::vector<std::string> columns) : Dest(std::move(columns)) {}

    void SaveToFile(const std::string& file, const std::string& section) const override {}
    void LoadFromFile(const std::string& file, const std::string& section) override {}
    std::string GetDescription() const override { return Description; }
    TDestOptions* GetCurrentDestOptions() override { return &Dest; }
    std::string GetItemName() const override { return Dest.GetTargetDescription(); }

    TFakeDestOptions Dest;
    std::string Description = "table dest";
};

// Creates fake sets; the destination takes `DestColumns`.
class TFakeSessionFactory : public TSessionObjectFactory {
public:
    // Each call makes a new, empty set; items come only from Add.
    std::unique_ptr<TSourceSetOptions> NewSourceSetOptions(const TConvertTypeOptions&) override {
        return std::make_unique<TFakeSourceSet>();
    }
    // The destination copies DestColumns when it is created, so DestColumns must be set before the
    // session is made.
    std::unique_ptr<TDestSetOptions> NewDestSetOptions(const TConvertTypeOptions&) override {
        return std::make_unique<TFakeDestSet>(DestColumns);
    }
    // Only the two kinds here have a session-file setting; every other kind gets nullopt.
    std::optional<TSessionFileSetting> GetSessionFileSetting(
        const std::string& convertType) const override {
        if (convertType == kRdfToTable)
            return TSessionFileSetting{"1To1SessionList", "", "rif", "Load"};
        if (convertType == kRdfSetToTable)
            return TSessionFileSetting{"NTo1SessionList", "", "rin", "Load"};
        return std::nullopt;
    }
    // The match is exact: the dot is included and case matters, so ".RIF" or "rif" gives an empty
    // kind.
    std::string KindOfExtension(const std::string& extension) const override {
        return extension == ".rif" ? kRdfToTable : extension == ".rin" ? kRdfSetToTable : "";
    }

    std::vector<std::string> DestColumns;
};

}  // namespace velmora::test
