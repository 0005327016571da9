#pragma once
// The converter of a conversion item: reads every column of every row from the
// item's reader as text and sets it on the item's writer.
//
// Row errors never end a run. A value that cannot be read, set or written adds to
// Status.ErrorRows, becomes Status.LastError (OnError) and, for the first five of
// an item, an error line of the "Global" log; rows that could not be set or
// written go to the rejected-row file.
//
// A writer that loses its connection (TTransactionLostError) ends the item as
// failed at once: the rows it rejected go to the rejected-row file, only rows
// known to be committed count as converted, and the log names the input row a
// re-run must start from.
//
// A destination shared by several items (N-to-1) is started (BeforeWork) by the
// first item that gets to its rows and finished (AfterWork) by the last item;
// when the last item does not get that far (it failed, was skipped or the run was
// stopped) the executor finishes it with FinishPendingWork, so a destination is
// always finished once it was started.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/UIterativeConverter.h"

namespace velmora {

class TConvertItem;
class TDataReader;
class TDataWriter;
class TBadFileCreator;
class TTransactionLostError;

class TGridDataConverter : public TIterativeConverter {
public:
    // The session's item, which every Execute converts; not owned, may be null
    // (Execute then fails).
    void SetItem(TConvertItem* item) { item_ = item; }

    // AfterWork of a destination that was started and not finished yet.
    void FinishPendingWork();
    bool HasPendingWork() const { return startedWriter_ != nullptr; }

protected:
    void Init() override;
    bool SkipConvert() override;
    void StartConvert() override;
    void CalcTotalRows() override;
    bool HasNext() override;
    void ConvertOneRecord() override;
    void Next() override;
    void AfterLoop() override;
    void EndConvert() override;
    void Finish() override;
    bool IsStreaming() const override;
    std::int64_t RecNo() const override;

private:
    bool SharedDestination() const;
    bool DestinationIsFirst() const;
    bool DestinationIsLast() const;
    void FinishWriter();
    // LastError := text (ItemError), an error line of "Global".
    void RecordConvertError(const std::string& text);
    // LastError := text + CR LF + message (ItemError), and for the first five row
    // errors of the item an error line of "Global".
    void RecordRowError(const std::string& text, const std::string& message);
    void HandleReadError(const std::string& message);
    void HandleSetValueError(int column, std::string_view value, const std::string& message);
    // `rowAvailable`: the reader still stands on the row that failed (false after
    // the final flush).
    void HandleWriteError(const std::string& message, bool rowAvailable);
    // Writes the rows the writer rejected to the rejected-row file and counts
    // them; returns how many there were.
    std::int64_t TakeRejectedRows();
    // Ends the item after a lost connection: raises TConvertError.
    [[noreturn]] void ConnectionLost(const TTransactionLostError& error);
    // Remembers which input row the writer's next row is.
    void NoteWrite();

    TConvertItem* item_ = nullptr;          // the session's, not owned
    TDataReader* reader_ = nullptr;         // from the item, for the current Execute
    TDataWriter* writer_ = nullptr;         // from the item
    TBadFileCreator* badFile_ = nullptr;    // from the item
    int columnCount_ = 0;                   // the reader's
    TDataWriter* startedWriter_ = nullptr;  // BeforeWork ran, AfterWork did not
    bool readerStuck_ = false;              // Next failed without moving
    // Input row (RecNo) of each of the last rows handed to Write, as a ring:
    // enough for the rows a writer can hold uncommitted (two batches).
    std::vector<std::int64_t> writtenRecNos_;
    std::int64_t writes_ = 0;           // rows handed to Write in this run
    std::int64_t firstWriteRecNo_ = 1;  // input row of the first of them
    std::int64_t writerRejected_ = 0;   // of those, rows the writer rejected
};

}  // namespace velmora
