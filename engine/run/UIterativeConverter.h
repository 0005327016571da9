#pragma once
// Base of converters: the row loop of one conversion item and its status.
//
// Execute runs Init, then (unless SkipConvert) StartConvert, the row loop,
// AfterLoop and EndConvert, and always Finish; an error of any step is raised
// again after Finish. The loop asks HasNext and ShouldStop before every row,
// converts it, reports progress and moves on with Next.
//
// Threads: Execute runs on the caller's thread and reports to its observer
// there. A stop is asked for through the stop token, from any thread; the loop
// notices it before its next row, says "Stopped" to the observer once and ends
// the item as stopped.

#include <cstdint>
#include <memory>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/report/UConvertStatus.h"

namespace velmora {

class TRunObserver;

// What a converter knows of one item: its status, and the events it holds
// back while an earlier item of the run has not ended yet (observers hear of
// items one after the other, whatever the converter works on).
struct TItemRecord {
    virtual ~TItemRecord() = default;
    TConvertStatus Status;
    int ErrorLogCount = 0;  // row errors logged at error level
    enum class TEvent { Started, Error, Message };
    // Oldest first, each with the status it was told with.
    std::vector<std::pair<TEvent, TConvertStatus>> Held;
    bool ProgressHeld = false;  // told with the status as it is when released
};

class TIterativeConverter {
public:
    TIterativeConverter() = default;
    virtual ~TIterativeConverter() = default;
    TIterativeConverter(const TIterativeConverter&) = delete;
    TIterativeConverter& operator=(const TIterativeConverter&) = delete;

    // Converts one item. `observer` (not owned, may be null) hears the item's
    // status events; `stop` ends the row loop early.
    void Execute(std::stop_token stop, TRunObserver* observer);

    // The row loop of the last Execute ended because a stop was asked for.
    bool IsStopped() const { return stopped_; }
    // The row loop of the last Execute ended because the error budget was spent.
    bool ErrorLimitReached() const { return errorLimitReached_; }
    // The status of the item of the last Execute (empty once a converter
    // took that item's state to finish it later).
    const TConvertStatus& Status() const;
    // Rows stepped through by the last Execute.
    std::int64_t StepCount() const { return stepCount_; }
    // The step the loop was in when Execute raised: "HasNext", "ConvertOneRecord",
    // "DoAfterConvertSome", "Next"; empty outside the loop.
    std::string_view CurrentStep() const { return currentStep_; }

protected:
    // The item's life, in the order Execute calls them.
    virtual void Init() = 0;
    // True when the item is to be skipped after Init (nothing to convert).
    virtual bool SkipConvert() { return false; }
    // Counts reset, CalcTotalRows, the status started (ItemStarted).
    virtual void StartConvert();
    virtual void CalcTotalRows() = 0;
    virtual bool HasNext() = 0;
    virtual void ConvertOneRecord() = 0;
    virtual void Next() = 0;
    virtual void AfterLoop() {}
    // Without a stop or errors the total becomes the converted count (a total
    // that was unknown or estimated is then exact); EndTick, ItemEnded.
    virtual void EndConvert();
    // Always last, also after an error (then Failing() is true).
    virtual void Finish() {}
    // A streaming reader's total is an estimate, which neither positions nor
    // bounds the loop.
    virtual bool IsStreaming() const = 0;
    virtual std::int64_t RecNo() const = 0;

    // Stopped; or the error budget is spent (the status's Message says so); or a
    // reader that is not streaming has passed its known total.
    bool ShouldStop();

    // The status events of the item worked on (State): each sets what it
    // names, then tells the observer, or holds the event back (HoldsEvents).
    void ReportProgress(std::int64_t convertedRows);
    void ReportError(const std::string& text);
    void ReportMessage(const std::string& text);
    // A line of the run's messages (not of an item).
    void ReportRunMessage(const std::string& text);
    // The end of the item worked on: without a stop (`stopped`) or errors the
    // total becomes the converted count; EndTick, ItemEnded. Its earlier
    // items must have ended.
    void TellEnded(bool stopped);

    bool Failing() const { return failing_; }

    // The state of each Execute's item; a converter keeps its own data in it.
    virtual std::unique_ptr<TItemRecord> NewItemState() const {
        return std::make_unique<TItemRecord>();
    }
    // The item of this Execute; null once taken.
    TItemRecord* Current() const { return current_.get(); }
    // Hands the item's state over to be finished later (the converter then
    // works on it through SetState).
    std::unique_ptr<TItemRecord> TakeCurrent() { return std::move(current_); }
    // The item the status events go to: the current one, or an earlier one
    // being finished.
    TItemRecord& State() const { return *state_; }
    TConvertStatus& ItemStatus() const { return state_->Status; }
    void SetState(TItemRecord* state) { state_ = state; }

    // Whether the events of `state`'s item wait for an earlier item to end:
    // ItemStarted, ItemError and ItemMessage are then kept in order and
    // ItemProgress once, and ReleaseEvents tells them. ItemEnded is never
    // held: before it, and before a stop is announced, BeforeItemEvent lets
    // the earlier items end.
    virtual bool HoldsEvents(const TItemRecord& state) const { return false; }
    virtual void BeforeItemEvent() {}
    void ReleaseEvents(TItemRecord& state);

    // The loop stops once ErrorRows and SkippedRecords together exceed it; 0 = no limit.
    int errorsToAllow_ = 0;

private:
    void RunLoop();
    void Tell(TItemRecord& state, TItemRecord::TEvent event);
    void Emit(TItemRecord::TEvent event, const TConvertStatus& status);

    std::stop_token stop_;
    TRunObserver* observer_ = nullptr;  // not owned, may be null
    bool stopped_ = false;
    bool errorLimitReached_ = false;
    bool failing_ = false;  // an error is ending the item (set before Finish)
    std::unique_ptr<TItemRecord> current_;
    TItemRecord* state_ = nullptr;  // see State
    std::int64_t stepCount_ = 0;
    std::string_view currentStep_;
};

}  // namespace velmora
