/*
 * Drives one item through Execute: Init, then (unless SkipConvert) StartConvert, the row loop,
 * AfterLoop and EndConvert, with Finish after success and also after any error, which is then
 * raised again. Status events go through Tell. Tell either emits them to the observer at once or
 * keeps them in the item's record while HoldsEvents says an earlier item has not ended.
 * ReleaseEvents later replays the kept events in order and sends progress once. current_ owns the
 * item of this Execute, and state_ points at the item the events go to.
 */
#include "engine/run/UIterativeConverter.h"

#include <algorithm>

#include "engine/report/URunObserver.h"
#include "engine/values/UConvertUtil.h"
#include "log/ULog.h"

namespace velmora {

// Once a converter has taken the current state, a static empty status is returned, so callers
// always get a reference.
const TConvertStatus& TIterativeConverter::Status() const {
    static const TConvertStatus none;
    return current_ ? current_->Status : none;
}

void TIterativeConverter::StartConvert() {
    stopped_ = false;
    state_->ErrorLogCount = 0;
    CalcTotalRows();
    state_->Status.Start(NowTick());
    Tell(*state_, TItemRecord::TEvent::Started);
}

namespace {
// Held events beyond it replace the last one: an item with that many errors
// while an earlier one ends is told its latest ones.
constexpr std::size_t kMaxHeldEvents = 1000;
}  // namespace

void TIterativeConverter::Tell(TItemRecord& state, TItemRecord::TEvent event) {
    if (HoldsEvents(state)) {
        // Beyond 1000 held events, a new one overwrites the last entry instead of growing the
        // list, unless that entry is Started. A held Started is never replaced, so the item's
        // start is still told.
        if (state.Held.size() >= kMaxHeldEvents &&
            state.Held.back().first != TItemRecord::TEvent::Started)
            state.Held.back() = {event, state.Status};
        else
            state.Held.emplace_back(event, state.Status);
        return;
    }
    Emit(event, state.Status);
}

void TIterativeConverter::Emit(TItemRecord::TEvent event, const TConvertStatus& status) {
    if (!observer_) return;
    switch (event) {
        case TItemRecord::TEvent::Started:
            observer_->ItemStarted(status);
            break;
        case TItemRecord::TEvent::Error:
            observer_->ItemError(status);
            break;
        case TItemRecord::TEvent::Message:
            observer_->ItemMessage(status);
            break;
    }
}

void TIterativeConverter::ReleaseEvents(TItemRecord& state) {
    std::vector<std::pair<TItemRecord::TEvent, TConvertStatus>> held =
        std::exchange(state.Held, {});
    // Held and ProgressHeld are emptied before anything is emitted. Progress is sent last, with
    // the status as it is now rather than as it was when first held.
    bool progress = std::exchange(state.ProgressHeld, false);
    for (const auto& [event, status] : held) Emit(event, status);
    if (progress && observer_) observer_->ItemProgress(state.Status);
}

void TIterativeConverter::EndConvert() {
    BeforeItemEvent();
    TellEnded(stopped_);
}

void TIterativeConverter::TellEnded(bool stopped) {
    TConvertStatus& status = state_->Status;
    // Without a stop or errors, the total becomes the converted count. For example, an estimated
    // TotalRows of 100 with 97 converted becomes 97. Any error row leaves the total as it was.
    if (!stopped && status.ErrorRows == 0 && status.ConvertedRows != status.TotalRows)
        status.TotalRows = status.ConvertedRows;
    status.EndTick = NowTick();
    if (observer_) observer_->ItemEnded(status);
}

void TIterativeConverter::ReportProgress(std::int64_t convertedRows) {
    // A negative count (RecNo minus ErrorRows below zero) is reported as 0. A held item only marks
    // progress as pending.
    state_->Status.ConvertedRows = std::max<std::int64_t>(0, convertedRows);
    if (HoldsEvents(*state_))
        state_->ProgressHeld = true;
    else if (observer_)
        observer_->ItemProgress(state_->Status);
}

void TIterativeConverter::ReportError(const std::string& text) {
    state_->Status.LastError = text;
    Tell(*state_, TItemRecord::TEvent::Error);
}

void TIterativeConverter::ReportRunMessage(const std::string& text) {
    if (observer_) observer_->RunMessage(text);
}

void TIterativeConverter::ReportMessage(const std::string& text) {
    state_->Status.Message = text;
    Tell(*state_, TItemRecord::TEvent::Message);
}

bool TIterativeConverter::ShouldStop() {
    if (stop_.stop_requested()) {
        BeforeItemEvent();
        // stopped_ is reset by Execute and StartConvert, so "Stopped" is told at most once per
        // item.
        if (!stopped_ && observer_) observer_->RunMessage("Stopped");
        stopped_ = true;
        return true;
    }
    const TConvertStatus& status = state_->Status;
    // For example, with errorsToAllow_ 10, 8 error rows plus 3 skipped (11) stop the loop, while
    // exactly 10 lets it go on.
    if (errorsToAllow_ > 0 && status.ErrorRows + status.SkippedRecords > errorsToAllow_) {
        errorLimitReached_ = true;
        BeforeItemEvent();
        std::string text =
            "Maxinum error count (" + std::to_string(errorsToAllow_) + ") exceeded. ";
        TLog::Global().Info(text);
        ReportMessage(text);
        return true;
    }
    // An unknown total (-1) bounds nothing: such a reader ends with HasNext.
    return !IsStreaming() && status.TotalRows >= 0 && RecNo() > status.TotalRows;
}

void TIterativeConverter::RunLoop() {
    stepCount_ = 0;
    for (;;) {
        currentStep_ = "HasNext";
        // HasNext is asked before ShouldStop, so a reader that has ended stops the loop without
        // the stop or error-budget checks.
        if (!HasNext() || ShouldStop()) break;
        currentStep_ = "ConvertOneRecord";
        ConvertOneRecord();
        currentStep_ = "DoAfterConvertSome";
        // Converted rows are RecNo minus error rows: RecNo 50 with 3 errors reports 47.
        ReportProgress(RecNo() - state_->Status.ErrorRows);
        currentStep_ = "Next";
        Next();
        // stepCount_ counts only rows that got through Next. If a step throws, currentStep_ still
        // names that step for CurrentStep.
        ++stepCount_;
    }
    currentStep_ = {};
}

void TIterativeConverter::Execute(std::stop_token stop, TRunObserver* observer) {
    stop_ = std::move(stop);
    observer_ = observer;
    currentStep_ = {};
    stepCount_ = 0;
    stopped_ = false;
    errorLimitReached_ = false;
    failing_ = false;
    // Each Execute gets a new item state, and the status events start out going to it.
    current_ = NewItemState();
    state_ = current_.get();
    try {
        Init();
        if (!SkipConvert()) {
            StartConvert();
            RunLoop();
            AfterLoop();
            EndConvert();
        }
    } catch (...) {
        // failing_ is set before Finish so Finish can tell it runs on the error path. A
        // std::exception from that Finish is only logged at debug level, so the original error is
        // what propagates.
        failing_ = true;
        try {
            Finish();
        } catch (const std::exception& e) {
            TLog::Global().Debug(std::string("Finish after error: ") + e.what());
        }
        throw;
    }
    Finish();
}

}  // namespace velmora
