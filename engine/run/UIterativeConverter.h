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
#include <stop_token>
#include <string>
#include <string_view>

#include "engine/report/UConvertStatus.h"

namespace velmora {

class TRunObserver;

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
    const TConvertStatus& Status() const { return status_; }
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

    // The status events: each sets what it names, then tells the observer.
    void ReportProgress(std::int64_t convertedRows);
    void ReportError(const std::string& text);
    void ReportMessage(const std::string& text);

    bool Failing() const { return failing_; }
    // While true, ItemStarted and ItemProgress are held back (an earlier
    // item still has events to tell): ReleaseEvents tells them. Every other
    // event of the item calls BeforeItemEvent first, which is where a
    // converter that holds events lets the earlier item finish.
    virtual bool HoldEvents() const { return false; }
    virtual void BeforeItemEvent() {}
    void ReleaseEvents();

    TConvertStatus status_;  // of the current item
    // The loop stops once ErrorRows and SkippedRecords together exceed it; 0 = no limit.
    int errorsToAllow_ = 0;
    int errorLogCount_ = 0;  // row errors logged at error level in this item

private:
    void RunLoop();

    std::stop_token stop_;
    TRunObserver* observer_ = nullptr;  // not owned, may be null
    bool stopped_ = false;
    bool errorLimitReached_ = false;
    bool failing_ = false;       // an error is ending the item (set before Finish)
    bool startHeld_ = false;     // ItemStarted is held back, with heldStart_
    bool progressHeld_ = false;  // ItemProgress is held back
    TConvertStatus heldStart_;
    std::int64_t stepCount_ = 0;
    std::string_view currentStep_;
};

}  // namespace velmora
