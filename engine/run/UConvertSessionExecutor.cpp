#include "engine/run/UConvertSessionExecutor.h"

#include <fmt/format.h>

#include <cerrno>
#include <cstring>
#include <deque>
#include <fstream>
#include <optional>
#include <sstream>

#include "engine/report/UBatchOutputer.h"
#include "engine/session/UConvertItem.h"
#include "engine/session/UConvertSession.h"
#include "engine/session/UConvertTypeOptions.h"
#include "engine/session/USourceOptions.h"
#include "engine/session/USourceSetOptions.h"
#include "engine/values/UConvertError.h"
#include "engine/values/UConvertUtil.h"
#include "log/ULog.h"
#include "text/UFileUtil.h"

namespace velmora {

namespace {

// Clears the running flag however Execute ends.
class TRunningGuard {
public:
    explicit TRunningGuard(std::atomic<bool>& running) : running_(running) { running_ = true; }
    ~TRunningGuard() { running_ = false; }
    TRunningGuard(const TRunningGuard&) = delete;
    TRunningGuard& operator=(const TRunningGuard&) = delete;

private:
    std::atomic<bool>& running_;
};

}  // namespace

TConvertSessionExecutor::TConvertSessionExecutor()
    : converter_(std::make_unique<TGridDataConverter>()) {}

TConvertSessionExecutor::~TConvertSessionExecutor() = default;

void TConvertSessionExecutor::SetSession(TTaskSession* session) {
    auto* convert = dynamic_cast<TConvertSession*>(session);
    if (session && !convert)
        throw TConvertError("TConvertSessionExecutor.SetSession: not a conversion session.");
    TSessionExecutor::SetSession(session);
    convertSession_ = convert;
    converter_->SetItem(convert ? convert->Item.get() : nullptr);
}

void TConvertSessionExecutor::SetBatchOutputer(TBatchOutputer* outputer) {
    ReplaceObserver(batchOutputer_, outputer);
    batchOutputer_ = outputer;
}

void TConvertSessionExecutor::Message(const std::string& text) {
    observers_.RunMessage(text);
    TLog::Global().Debug(text);
}

void TConvertSessionExecutor::Stop() {
    std::lock_guard<std::mutex> lock(stopMutex_);
    stopSource_.request_stop();
}

void TConvertSessionExecutor::NoteStop() {
    if (stopReported_) return;
    stopReported_ = true;
    result_.Stopped = true;
    Message("Stopped");
}

void TConvertSessionExecutor::DumpRecentSession() {
    std::string path;
    try {
        path = AppDataFolder("Velmora") + "recent." + convertSession_->DefaultExt;
    } catch (const std::exception& e) {
        TLog::Global().Debug(std::string("Cannot dump session file: ") + e.what());
        return;
    }
    {
        std::ofstream probe(path, std::ios::binary | std::ios::trunc);
        if (!probe) {
            TLog::Global().Debug("Cannot create template session file \"" + path +
                                 "\": " + std::strerror(errno));
            return;
        }
    }
    try {
        convertSession_->SaveModels(path);
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        TLog::Global().Debug(text.str());
    } catch (const std::exception& e) {
        TLog::Global().Debug(std::string("Cannot dump session file: ") + e.what());
    }
}

bool TConvertSessionExecutor::Execute() {
    return Execute(std::stop_token());
}

bool TConvertSessionExecutor::Execute(std::stop_token stop) {
    TRunningGuard running(running_);
    {
        std::lock_guard<std::mutex> lock(stopMutex_);
        stopSource_ = std::stop_source();
        stop_ = stopSource_.get_token();
    }
    // The caller's token asks through our own source, so that one token serves
    // the converter whichever way the stop comes.
    std::stop_callback forward(stop, [this] { Stop(); });
    result_ = TConvertRunResult();
    stopReported_ = false;
    itemCount_ = 0;
    if (keepRecentCopy_ && convertSession_) DumpRecentSession();
    bool ok = true;
    try {
        if (!convertSession_) throw TConvertError("TConvertSessionExecutor has no session.");
        itemCount_ = convertSession_->GetItemCount();
        observers_.RunStarted(itemCount_);
        RunItems();
    } catch (...) {
        std::string message = CurrentExceptionMessage();
        try {
            observers_.RunMessage(message);
        } catch (...) {
            // an observer's own failure is what brought us here
        }
        TLog::Global().Error("In TConvertSessionExecutor.Execute, " + message);
        result_.Failed = true;
        result_.Error = message;
        ok = false;
    }
    observers_.RunFinished(result_);
    return ok;
}

void TConvertSessionExecutor::ConvertFailed(const std::string& message, const std::string& where) {
    Message("Convert Failed");
    Message("ConvertSessionExecutor.Convert " + where + " Exception");
    Message(message);
    if (Trim(message) == "I/O error 32")
        Message("Please close data file if it is opened in other application.");
    TLog::Global().Error("In " + where + ", " + message);
}

TConvertSessionExecutor::TItemNames TConvertSessionExecutor::ItemNames(std::string name) const {
    TItemNames names;
    names.Name = std::move(name);
    // The names are for the item grid; a set that cannot name its item does not
    // fail the run for it (unless the item is to be acted on by its name).
    try {
        names.ItemName = convertSession_->GetSourceItemName();
        names.DestName = convertSession_->GetDestItemName();
    } catch (const std::exception& e) {
        names.Error = std::current_exception();
        TLog::Global().Debug(std::string("ReportItem: ") + e.what());
    }
    return names;
}

void TConvertSessionExecutor::ReportItem(TConvertItemResult item) {
    result_.Items.push_back(item);
    observers_.ItemReported(result_.Items.back());
}

namespace {

std::string MessageOf(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (...) {
        return CurrentExceptionMessage();
    }
}

}  // namespace

void TConvertSessionExecutor::ItemFailed(const TItemNames& names, const std::string& message,
                                         std::string_view step, std::int64_t stepCount,
                                         const TConvertStatus& status) {
    std::string reason = step.empty() ? message : std::string(step);
    TLog::Global().Debug(fmt::format("MaybeExceptReason: {} , DataIndex: {}. ", reason, stepCount));
    ConvertFailed(message, "GridDataConverter.Execute");
    // Rows committed before the failure are in the table: they count, or a
    // re-run's arithmetic would not add up.
    tally_.TotalConverted += status.ConvertedRows;
    tally_.Failed.push_back(names.Name);
    ReportItem({names.Name, names.ItemName, names.DestName, TItemState::Failed,
                status.ConvertedRows, status.ErrorRows, status.SkippedRecords});
}

void TConvertSessionExecutor::ItemDone(int index, const TItemNames& names,
                                       const TConvertStatus& status, bool stopped) {
    if (stopped) {
        stopReported_ = true;  // the converter said "Stopped"
        result_.Stopped = true;
    }
    try {
        convertSession_->AfterConvertOne(index);
    } catch (const std::exception& e) {
        TLog::Global().Debug(fmt::format("ConvertSession.AfterConvertOne({}): ", index) + e.what());
    }
    tally_.TotalConverted += status.ConvertedRows;
    bool partly = stopped || status.ErrorRows > 0 || status.SkippedRecords > 0;
    if (partly) {
        tally_.Failed.push_back(names.Name);
    } else {
        // The source set acts on its items by their names (a folder
        // moves their files), not by the descriptions the log shows.
        if (names.Error) std::rethrow_exception(names.Error);
        tally_.Succeeded.push_back(names.ItemName);
    }
    ReportItem({names.Name, names.ItemName, names.DestName,
                partly ? TItemState::Partly : TItemState::Success, status.ConvertedRows,
                status.ErrorRows, status.SkippedRecords});
}

void TConvertSessionExecutor::ReportRunEnd(int entered, const std::string& word) {
    result_.TotalConverted = tally_.TotalConverted;
    Message("Total Convert Records: " + std::to_string(tally_.TotalConverted));
    Message("End Convert");
    if (itemCount_ > 1) {
        auto f = static_cast<int>(tally_.Failed.size());
        Message(fmt::format("Total {} {}", itemCount_, word));
        Message(fmt::format("Converted {} {}", entered, word));
        Message(fmt::format("Succeeded {} {}", entered - f, word));
        Message(fmt::format("Failed (partly) {} {}", f, word));
        if (f > 0) {
            Message("Failed (partly) " + word + ":");
            for (const auto& item : tally_.Failed) Message(item);
        }
    }
    convertSession_->SourceSetOptions->AfterConvert(tally_.Succeeded);
}

void TConvertSessionExecutor::RunItems() {
    // Every item of a many-item session is a file.
    const std::string word = "files";
    tally_ = {};
    convertSession_->Item->ResetForRun();
    // skip_rows= applies to every item: only a one-item session is run again
    // from one row that way.
    converter_->SetRerunSession(itemCount_ == 1 ? convertSession_->FileName : std::string());
    // Every run of a saved session keeps a record of the rows it settled.
    converter_->SetResume(convertSession_->FileName, resume_);
    Message("Start Convert");

    // Items that ended with rows whose fate was not known yet, oldest first;
    // each is reported once they are, before any later item.
    std::deque<std::pair<int, TItemNames>> waiting;
    std::exception_ptr reportFailure;  // an observer's, which fails the run
    converter_->SetDeferredItemHandler([&](const TGridDataConverter::TDeferredOutcome& outcome) {
        if (waiting.empty()) return;
        auto [index, names] = std::move(waiting.front());
        waiting.pop_front();
        try {
            if (outcome.Error)
                ItemFailed(names, MessageOf(outcome.Error), {}, outcome.StepCount, outcome.Status);
            else
                ItemDone(index, names, outcome.Status, false);
        } catch (...) {
            reportFailure = std::current_exception();
            throw;
        }
    });
    struct THandlerReset {
        TGridDataConverter& converter;
        ~THandlerReset() {
            // A run that ends by an error leaves nothing behind for the next.
            converter.SetDeferredItemHandler(nullptr);
            try {
                converter.FinishDeferredItems();
            } catch (...) {
                TLog::Global().Debug("the last rows of an item after the run failed: " +
                                     CurrentExceptionMessage());
            }
        }
    } handlerReset{*converter_};

    int entered = 0;
    for (int i = 0; i < itemCount_; ++i) {
        if (stop_.stop_requested()) {
            converter_->FinishDeferredItems();
            NoteStop();
            break;
        }
        ++entered;
        std::string name;
        if (!ConfigItem(i, name)) continue;
        bool enabled = convertSession_->IsItemEnabled();
        if (enabled && !ExecuteItem(name, reportFailure)) continue;
        if (enabled && converter_->ItemDeferred()) {
            waiting.emplace_back(i, ItemNames(name));
            continue;
        }
        // An item that did not get to its rows: the ones before it end first.
        converter_->FinishDeferredItems();
        ItemDone(i, ItemNames(name), converter_->Status(), converter_->IsStopped());
    }
    converter_->FinishDeferredItems();
    FinishSharedWork();
    ReportRunEnd(entered, word);
}

bool TConvertSessionExecutor::ConfigItem(int index, std::string& name) {
    try {
        convertSession_->ConfigOne(index);
        name = convertSession_->Item->SourceOptions->GetDescription();
        return true;
    } catch (...) {
        std::string message = CurrentExceptionMessage();
        converter_->FinishDeferredItems();
        ConvertFailed(message, fmt::format("ConvertSession.ConfigOne({})", index));
        if (name.empty()) name = "Item on index: " + std::to_string(index);
        tally_.Failed.push_back(name);
        TItemNames names = ItemNames(name);
        ReportItem({names.Name, names.ItemName, names.DestName, TItemState::Failed, 0, 0});
        return false;
    }
}

bool TConvertSessionExecutor::ExecuteItem(const std::string& name,
                                          const std::exception_ptr& reportFailure) {
    try {
        converter_->Execute(stop_, &observers_);
        return true;
    } catch (...) {
        if (reportFailure) std::rethrow_exception(reportFailure);
        std::string message = CurrentExceptionMessage();
        std::string step(converter_->CurrentStep());
        std::int64_t steps = converter_->StepCount();
        TConvertStatus status = converter_->Status();
        TItemNames names = ItemNames(name);
        converter_->FinishDeferredItems();  // the items before end first
        ItemFailed(names, message, step, steps, status);
        return false;
    }
}

void TConvertSessionExecutor::FinishSharedWork() {
    // A destination shared by the items is finished even when its last item
    // never got that far.
    if (!converter_->HasPendingWork()) return;
    try {
        converter_->FinishPendingWork();
    } catch (...) {
        ConvertFailed(CurrentExceptionMessage(), "GridDataConverter.EndConvert");
        result_.Failed = true;
    }
}

}  // namespace velmora
