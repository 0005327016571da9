#pragma once
// What a conversion run tells those who follow it, and what it ends with.
//
// A run reports to any number of observers: the command line's log and its
// terminal progress line, the window's progress bars, message area and item
// grid. Every call comes on the thread that runs the session, one at a time and
// in the order the run makes them; observers are called in the order they were
// subscribed. The status handed over is the run's own and valid only during
// the call: an observer that shows it elsewhere (a window on its own thread)
// copies what it needs, typically into a queued signal. An observer never calls
// back into the run except to ask it to stop. An exception thrown by an observer
// fails the run, as a log that cannot be written must (Execute then returns
// false); the final RunFinished call is the exception: its failures are logged
// and swallowed, since the run is over.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/report/UConvertStatus.h"

namespace velmora {

// How an item of a run ended.
enum class TItemState {
    Success,  // every row converted
    Partly,   // rows were rejected, or a stop or the error budget ended it early
    Failed,   // it could not be configured or converted; rows it committed still count
};

// "Success", "Partly", "Failed": the words of the run's messages and item grid.
std::string_view ItemStateText(TItemState state);

// What became of one item of a run.
struct TConvertItemResult {
    std::string Name;      // the item's name in the run's messages (its source's description)
    std::string ItemName;  // the source set's name of the item, as the item grid lists it
    std::string DestName;  // the destination's name of the item
    TItemState State = TItemState::Success;
    std::int64_t ConvertedRows = 0;   // rows written for the item
    std::int64_t ErrorRows = 0;       // rows that could not be read or written
    std::int64_t SkippedRecords = 0;  // source records that could not be read (no row)
};

struct TConvertRunResult {
    std::vector<TConvertItemResult> Items;  // the items entered, in order
    std::int64_t TotalConverted = 0;
    bool Stopped = false;  // a stop ended the run before all its work was done
    // The run could not be carried out (Execute returned false), or a destination
    // shared by several items could not be finished.
    bool Failed = false;
    std::string Error;  // the message of the error that ended the run, when Failed

    // Every item of the session ran, each one a success, nothing failed.
    bool Succeeded(int itemCount) const;
};

class TRunObserver {
public:
    virtual ~TRunObserver() = default;

    // The run begins with `itemCount` items.
    virtual void RunStarted(int itemCount) {}
    // One line of the run's messages: "Start Convert", "Stopped", the failure
    // lines of an item, "Total Convert Records: n", "End Convert", the summary.
    virtual void RunMessage(const std::string& text) {}

    // The current item's rows are about to move: counts 0, TotalRows known.
    virtual void ItemStarted(const TConvertStatus& status) {}
    // A row (or the final flush) is done: ConvertedRows moved.
    virtual void ItemProgress(const TConvertStatus& status) {}
    // status.LastError is new: a row error, or what ended the item.
    virtual void ItemError(const TConvertStatus& status) {}
    // status.Message is new: why the item stops early.
    virtual void ItemMessage(const TConvertStatus& status) {}
    // The item's rows are done; EndTick set.
    virtual void ItemEnded(const TConvertStatus& status) {}
    // The item's line of the per-item report.
    virtual void ItemReported(const TConvertItemResult& item) {}

    // The run is over, also when an error ended it; the last call of a run.
    virtual void RunFinished(const TConvertRunResult& result) {}
};

// Hands every call on to the observers subscribed, in order.
class TRunObservers : public TRunObserver {
public:
    // Not owned; must stay until removed. Adding one twice has no effect.
    void Add(TRunObserver& observer);
    void Remove(TRunObserver& observer);
    bool Empty() const { return observers_.empty(); }

    void RunStarted(int itemCount) override;
    void RunMessage(const std::string& text) override;
    void ItemStarted(const TConvertStatus& status) override;
    void ItemProgress(const TConvertStatus& status) override;
    void ItemError(const TConvertStatus& status) override;
    void ItemMessage(const TConvertStatus& status) override;
    void ItemEnded(const TConvertStatus& status) override;
    void ItemReported(const TConvertItemResult& item) override;
    void RunFinished(const TConvertRunResult& result) override;

private:
    std::vector<TRunObserver*> observers_;
};

}  // namespace velmora
