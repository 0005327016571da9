#pragma once
// Base of converters: the row loop of one conversion item and its status.
//
// Execute runs Init, then (unless SkipConvert) StartConvert, the row loop,
// AfterLoop and EndConvert, and always Finish; an error of any step is raised
// again after Finish. The loop asks HasNext and ShouldStop before every row,
// converts it, publishes progress, calls Pump and moves on with Next.
//
// Threading: everything runs on the caller's thread. Stop may be called from a
// handler that Pump runs (a window's Stop button); the loop notices it before its
// next row.

#include <cstdint>
#include <functional>
#include <string_view>

#include "engine/UConvertStatus.h"

namespace velmora {

class TIterativeConverter {
public:
    TIterativeConverter() = default;
    virtual ~TIterativeConverter() = default;
    TIterativeConverter(const TIterativeConverter&) = delete;
    TIterativeConverter& operator=(const TIterativeConverter&) = delete;

    // The virtual operations below keep this order.
    virtual void Init() = 0;
    // Stopped := false, ErrorLogCount := 0, CalcTotalRows, Status.Start.
    virtual void StartConvert();
    virtual void AfterLoop() {}
    // Without a stop or errors the total becomes the converted count (a total
    // that was unknown or estimated is then exact); EndTick, OnEnd.
    virtual void EndConvert();
    virtual void Finish() {}
    virtual bool SkipConvert() { return false; }
    virtual bool HasNext() = 0;
    virtual void Next() = 0;
    virtual void ConvertOneRecord() = 0;
    virtual bool IsStreaming() const = 0;
    virtual void CalcTotalRows() = 0;
    virtual std::int64_t RecNo() const = 0;

    void Execute();
    void Stop() { Stopped = true; }
    bool IsStopped() const { return Stopped; }

    bool Stopped = false;
    bool Failing = false;          // an error is ending the run (set before Finish)
    int ErrorsToAllow = 0;         // the run stops once ErrorRows exceeds it; 0 = no limit
    TConvertStatus Status;         // of the current item
    int ErrorLogCount = 0;         // row errors logged at error level in this run
    std::int64_t StepCount = 0;    // rows stepped through in this run
    std::string_view CurrentStep;  // "HasNext", "ConvertOneRecord", "DoAfterConvertSome", "Next"

    // Called after every row (and after the final flush) so that a window can
    // process its events; empty for command-line runs.
    std::function<void()> Pump;

protected:
    // Stopped; or the error budget is spent (Status.Message says so); or a reader
    // that is not streaming has passed its known total.
    bool ShouldStop();

private:
    void RunLoop();
};

}  // namespace velmora
