#include "engine/run/UIterativeConverter.h"

#include <algorithm>

#include "engine/report/URunObserver.h"
#include "engine/values/UConvertUtil.h"
#include "log/ULog.h"

namespace velmora {

void TIterativeConverter::StartConvert() {
    stopped_ = false;
    errorLogCount_ = 0;
    CalcTotalRows();
    status_.Start(NowTick());
    if (HoldEvents()) {
        heldStart_ = status_;
        startHeld_ = true;
    } else if (observer_) {
        observer_->ItemStarted(status_);
    }
}

void TIterativeConverter::ReleaseEvents() {
    if (startHeld_) {
        startHeld_ = false;
        if (observer_) observer_->ItemStarted(heldStart_);
    }
    if (progressHeld_) {
        progressHeld_ = false;
        if (observer_) observer_->ItemProgress(status_);
    }
}

void TIterativeConverter::EndConvert() {
    BeforeItemEvent();
    if (!stopped_ && status_.ErrorRows == 0 && status_.ConvertedRows != status_.TotalRows)
        status_.TotalRows = status_.ConvertedRows;
    status_.EndTick = NowTick();
    if (observer_) observer_->ItemEnded(status_);
}

void TIterativeConverter::ReportProgress(std::int64_t convertedRows) {
    status_.ConvertedRows = std::max<std::int64_t>(0, convertedRows);
    if (HoldEvents())
        progressHeld_ = true;
    else if (observer_)
        observer_->ItemProgress(status_);
}

void TIterativeConverter::ReportError(const std::string& text) {
    BeforeItemEvent();
    status_.LastError = text;
    if (observer_) observer_->ItemError(status_);
}

void TIterativeConverter::ReportMessage(const std::string& text) {
    BeforeItemEvent();
    status_.Message = text;
    if (observer_) observer_->ItemMessage(status_);
}

bool TIterativeConverter::ShouldStop() {
    if (stop_.stop_requested()) {
        BeforeItemEvent();
        if (!stopped_ && observer_) observer_->RunMessage("Stopped");
        stopped_ = true;
        return true;
    }
    if (errorsToAllow_ > 0 && status_.ErrorRows + status_.SkippedRecords > errorsToAllow_) {
        errorLimitReached_ = true;
        BeforeItemEvent();
        std::string text =
            "Maxinum error count (" + std::to_string(errorsToAllow_) + ") exceeded. ";
        TLog::Global().Info(text);
        ReportMessage(text);
        return true;
    }
    // An unknown total (-1) bounds nothing: such a reader ends with HasNext.
    return !IsStreaming() && status_.TotalRows >= 0 && RecNo() > status_.TotalRows;
}

void TIterativeConverter::RunLoop() {
    stepCount_ = 0;
    for (;;) {
        currentStep_ = "HasNext";
        if (!HasNext() || ShouldStop()) break;
        currentStep_ = "ConvertOneRecord";
        ConvertOneRecord();
        currentStep_ = "DoAfterConvertSome";
        ReportProgress(RecNo() - status_.ErrorRows);
        currentStep_ = "Next";
        Next();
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
    startHeld_ = false;
    progressHeld_ = false;
    status_.ResetCounts();
    try {
        Init();
        if (!SkipConvert()) {
            StartConvert();
            RunLoop();
            AfterLoop();
            EndConvert();
        }
    } catch (...) {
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
