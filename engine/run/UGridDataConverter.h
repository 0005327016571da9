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
//
// Items of such a destination may end before the server has written their
// last rows (SetDeferredItemHandler): the rows are posted and the next item
// opens its source and reads its rows meanwhile, its start and progress held
// back. Before that item's rows go out, or it has anything else to tell, the
// deferred item is finished as it would have been: its rejected rows go to its
// own rejected-row file, its counts are corrected, ItemEnded is told and the
// handler hears how it ended; then the next item's held events follow. A
// folder of many small files thus keeps the server busy while the next file is
// read.

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/run/UIterativeConverter.h"

namespace velmora {

class TConvertItem;
class TDataReader;
class TDataWriter;
class TBadFileCreator;
class TTransactionLostError;

class TGridDataConverter : public TIterativeConverter {
public:
    TGridDataConverter();
    ~TGridDataConverter() override;

    // The session's item, which every Execute converts; not owned, may be null
    // (Execute then fails).
    void SetItem(TConvertItem* item) { item_ = item; }
    // The session file a lost connection's message tells how to run again
    // from the first row not written; empty when the session cannot be run
    // again that way (unsaved, or a folder, whose files each count rows).
    void SetRerunSession(std::string file) { rerunSession_ = std::move(file); }

    // AfterWork of a destination that was started and not finished yet.
    void FinishPendingWork();
    bool HasPendingWork() const { return startedWriter_ != nullptr; }

    // How a deferred item ended.
    struct TDeferredOutcome {
        TConvertStatus Status;       // its final status
        std::exception_ptr Error;    // what ended it, as its Execute would have raised it
        std::int64_t StepCount = 0;  // its rows stepped through
    };
    // With a handler, an item whose destination the next item shares may end
    // with its last rows posted and not yet written (HasDeferredItem); the
    // handler gets its outcome once FinishDeferredItem has waited for them,
    // at the latest before the next item's rows go out. Without one (the
    // default), every item waits for its rows.
    void SetDeferredItemHandler(std::function<void(const TDeferredOutcome&)> handler) {
        deferredHandler_ = std::move(handler);
    }
    bool HasDeferredItem() const { return deferred_ != nullptr; }
    // Finishes the deferred item, if any, and hands its outcome to the
    // handler; what the handler raises propagates.
    void FinishDeferredItem();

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
    // An earlier item still has rows out: this item's start and progress
    // wait for it.
    bool HoldEvents() const override { return deferred_ != nullptr; }
    void BeforeItemEvent() override { FinishDeferredItem(); }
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
    // The writer's Flush, Post or WaitPosted; a failure is handled as a
    // write error of the item.
    void SendCollected(void (TDataWriter::*send)());
    // The item may end with its last rows posted.
    bool CanDefer() const;
    // What is left to finish of an item whose last rows were posted.
    struct TItemRun;
    void Defer();
    void SwapItemState(TItemRun& run);
    // The item's end once its rows are written: the rejected-row file named
    // in its error, its status ended (ItemEnded).
    void EndItem();
    std::string CurrentRowText() const;

    TConvertItem* item_ = nullptr;          // the session's, not owned
    TDataReader* reader_ = nullptr;         // from the item, for the current Execute
    TDataWriter* writer_ = nullptr;         // from the item
    TBadFileCreator* badFile_ = nullptr;    // from the item
    int columnCount_ = 0;                   // the reader's
    int valueLists_ = 0;                    // the reader's value lists
    TDataWriter* startedWriter_ = nullptr;  // BeforeWork ran, AfterWork did not
    bool readerStuck_ = false;              // Next failed without moving
    // Input row (RecNo) of each of the last rows handed to Write, as a ring:
    // enough for the rows a writer can hold uncommitted (two batches).
    std::vector<std::int64_t> writtenRecNos_;
    std::int64_t writes_ = 0;           // rows handed to Write in this run
    std::int64_t firstWriteRecNo_ = 1;  // input row of the first of them
    std::int64_t writerRejected_ = 0;   // of those, rows the writer rejected
    std::int64_t fateUnknown_ = 0;      // of those, rows whose commit was under way when lost
    std::string rerunSession_;
    std::function<void(const TDeferredOutcome&)> deferredHandler_;
    std::unique_ptr<TItemRun> deferred_;     // the item whose last rows are out
    bool itemDeferred_ = false;              // ... is the item of this Execute
    std::int64_t tailRecNo_ = 0;             // its last input row, while it is finished
    std::vector<std::int64_t> spareRecNos_;  // a ring a finished item left
};

}  // namespace velmora
