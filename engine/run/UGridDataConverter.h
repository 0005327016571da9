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
// Files of a folder share one destination and, with a writer whose batches
// commit themselves, its batches too: an item may end with rows still
// collected or out (SetDeferredItemHandler), and the next item's rows join
// them, so that one commit holds the rows of many small files. Each item
// keeps its own state (status, counts, the input rows of its rows written,
// its rejected-row file); the rows the writer rejects go to the item they
// came from. An item is finished once every row of it has a known fate:
// its rejected rows in its own file, its counts corrected, ItemEnded told,
// the handler told how it ended. Observers hear of the items in order: a
// later item's events wait until the items before it are finished.

#include <cstdint>
#include <deque>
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

// The key of a run's resume record: its session file (whole path) and its
// destination, so that another session or table never shares it.
std::string ResumeKey(const std::string& sessionFile, const std::string& destination);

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
    // The session file of the run (empty: none), under whose name and
    // destination the writer keeps its resume record; with `resume`, the
    // input rows an earlier run of it settled are not loaded again.
    void SetResume(std::string sessionFile, bool resume) {
        resumeSession_ = std::move(sessionFile);
        resume_ = resume;
    }
    // Input rows the current run found settled by the run it resumes.
    std::int64_t ResumedRows() const { return resumedRows_; }
    // " To load the rest: velmora session=... resume=1, ..."; the session's.
    std::string ResumeHint() const;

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
    // with rows whose fate is not known yet (ItemDeferred); the handler gets
    // each such item's outcome, in order, once its rows are settled, at the
    // latest before a later item ends. Without one (the default), every item
    // waits for its rows.
    void SetDeferredItemHandler(std::function<void(const TDeferredOutcome&)> handler) {
        deferredHandler_ = std::move(handler);
    }
    // The item of the last Execute ended that way.
    bool ItemDeferred() const { return itemDeferred_; }
    bool HasDeferredItems() const { return !pending_.empty(); }
    // Sends the rows still collected, waits for every row out and finishes
    // the deferred items; what the handler raises propagates.
    void FinishDeferredItems();

protected:
    std::unique_ptr<TItemRecord> NewItemState() const override;
    void Init() override;
    bool SkipConvert() override;
    void StartConvert() override;
    void CalcTotalRows() override;
    bool HasNext() override;
    void ConvertOneRecord() override;
    void Next() override;
    void AfterLoop() override;
    void EndConvert() override;
    // An earlier item still has rows out: this item's events wait for it.
    bool HoldsEvents(const TItemRecord& state) const override;
    void BeforeItemEvent() override;
    void Finish() override;
    bool IsStreaming() const override;
    std::int64_t RecNo() const override;

private:
    struct TItemRun;
    // The item worked on: the current one, or an earlier one being finished.
    TItemRun& Run() const;

    bool SharedDestination() const;
    bool DestinationIsFirst() const;
    bool DestinationIsLast() const;
    void FinishWriter();
    // LastError := text (ItemError), an error line of "Global".
    void RecordConvertError(const std::string& text);
    // LastError := text + CR LF + message (ItemError) of `run`, and for the
    // first five row errors of the item an error line of "Global".
    void RecordRowError(TItemRun& run, const std::string& text, const std::string& message);
    void HandleReadError(const std::string& message);
    void HandleSetValueError(int column, std::string_view value, const std::string& message);
    // `rowAvailable`: the reader still stands on the row that failed (false after
    // the final flush).
    void HandleWriteError(const std::string& message, bool rowAvailable);
    // The item a row of the writer came from; the current one when not known.
    TItemRun& OwnerOf(std::int64_t row);
    // The rows the writer rejected, each into its item's rejected-row file
    // and counts; returns each item that got some, with how many, in the
    // order their rows came (an item's events wait for the items before it
    // whatever the order).
    std::vector<std::pair<TItemRun*, std::int64_t>> TakeRejectedRows();
    // A lost connection: the deferred items are finished (those with rows not
    // written fail), then the current item fails (raises TConvertError);
    // without a current item, returns once the deferred ones are finished.
    void ConnectionLost(const TTransactionLostError& error);
    // Ends `run` after a lost connection, `pending` of its last rows not
    // written: raises TConvertError.
    [[noreturn]] void LoseItem(TItemRun& run, std::int64_t pending,
                               const TTransactionLostError& error);
    // Remembers which input row the writer's next row is.
    void NoteWrite();
    // The writer's Flush; a failure is handled as a write error of the items
    // whose rows it held. Then the deferred items now settled end.
    void FlushCollected();
    // Finishes the deferred items whose rows are all settled, oldest first.
    void FinishSettledItems();
    // Finishes the oldest deferred item (its rows settled); `lost`: how many
    // of its last rows a lost connection left unwritten, with the error.
    void FinishOldest(std::int64_t lost = 0, const TTransactionLostError* error = nullptr);
    // The item may end with rows whose fate is not known yet.
    bool CanDefer() const;
    void Defer();
    // The item's end once its rows are settled: the rejected-row file named
    // in its error, its status ended (ItemEnded).
    void EndItem(bool stopped);
    std::string CurrentRowText() const;

    TConvertItem* item_ = nullptr;          // the session's, not owned
    TDataReader* reader_ = nullptr;         // from the item, for the current Execute
    TDataWriter* writer_ = nullptr;         // from the item
    int columnCount_ = 0;                   // the reader's
    int valueLists_ = 0;                    // the reader's value lists
    TDataWriter* startedWriter_ = nullptr;  // BeforeWork ran, AfterWork did not
    bool readerStuck_ = false;              // Next failed without moving
    std::string rerunSession_;
    std::string resumeSession_;
    bool resume_ = false;
    bool brokenRun_ = false;        // an item of the writer's run stopped or failed
    std::string source_;            // the file the item reads
    std::int64_t resumedRows_ = 0;  // of the whole run
    std::function<void(const TDeferredOutcome&)> deferredHandler_;
    // Items ended with rows not settled, oldest first.
    std::deque<std::unique_ptr<TItemRun>> pending_;
    TItemRun* running_ = nullptr;  // the item of the Execute under way
    bool itemDeferred_ = false;    // the item of the last Execute is in pending_
    bool finishing_ = false;       // FinishDeferredItems is under way
};

}  // namespace velmora
