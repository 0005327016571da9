/*
 * Runs a conversion session item by item through one grid data converter, reporting to optional
 * outputers and filling a run result. Execute resets its state, binds a convert outputer to the
 * converter's status and calls RunItems. RunItems configures, converts and records each item as
 * Success, Partly or Failed, then finishes any work a shared destination still holds. A failing
 * item is recorded and the loop moves on, while a failure outside the items makes Execute return
 * false with the result marked failed.
 */
#include "engine/UConvertSessionExecutor.h"

#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "app/UApp.h"
#include "engine/UBatchOutputer.h"
#include "engine/UConvertError.h"
#include "engine/UConvertItem.h"
#include "engine/UConvertOutputer.h"
#include "engine/UConvertSession.h"
#include "engine/UConvertTypeOptions.h"
#include "engine/UConvertUtil.h"
#include "engine/USourceOptions.h"
#include "engine/USourceSetOptions.h"
#include "log/ULog.h"
#include "text/UFileUtil.h"

namespace velmora {

bool TConvertRunResult::Succeeded(int itemCount) const {
    // A run succeeds only if it neither failed nor was stopped, has exactly one result per
    // expected item, and every item is "Success"; zero items expected with zero results counts as
    // success.
    if (Failed || Stopped || static_cast<int>(Items.size()) != itemCount) return false;
    return std::all_of(Items.begin(), Items.end(),
                       [](const TConvertItemResult& item) { return item.State == "Success"; });
}

TConvertSessionExecutor::TConvertSessionExecutor()
    : Converter(std::make_unique<TGridDataConverter>()) {}

TConvertSessionExecutor::~TConvertSessionExecutor() = default;

void TConvertSessionExecutor::SetSession(TTaskSession* session) {
    auto* convert = dynamic_cast<TConvertSession*>(session);
    // A null session is accepted and clears the converter's item, but a non-null session of
    // another kind is refused before any state changes.
    if (session && !convert)
        throw TConvertError("TConvertSessionExecutor.SetSession: not a conversion session.");
    TSessionExecutor::SetSession(session);
    ConvertSession = convert;
    Converter->Item = convert ? convert->Item.get() : nullptr;
}

void TConvertSessionExecutor::Message(const std::string& text) {
    if (Outputer) Outputer->WriteMessage(text);
    TLog::Global().Debug(text);
}

void TConvertSessionExecutor::Stop() {
    Stopped = true;
    Result.Stopped = true;
    Converter->Stop();
    if (Outputer) Outputer->WriteMessage("Stopped");
}

// Copies the session, saved as recent.<DefaultExt> in the app data folder, into the debug log. The
// file is first truncated as a probe, so an unwritable path is logged with the system error and
// skipped.
void TConvertSessionExecutor::DumpRecentSession() {
    std::string path;
    try {
        path = AppDataFolder("Velmora") + "recent." + ConvertSession->DefaultExt;
    } catch (...) {
        TLog::Global().Debug("Cannot dump session file: " + CurrentExceptionMessage());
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
        ConvertSession->SaveModels(path);
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        TLog::Global().Debug(text.str());
    } catch (...) {
        TLog::Global().Debug("Cannot dump session file: " + CurrentExceptionMessage());
    }
}

void TConvertSessionExecutor::OfferErrorReport() {
    if (!TApp::Exists()) return;
    TApp& app = TApp::Instance();
    // The error box appears only when the memory log window holds lines, and the log is then
    // cleared so the next run does not report the same lines again.
    if (!app.WindowMemoryLog || app.WindowMemoryLog->Lines().empty()) return;
    if (TAppHooks::Get().ShowError) TAppHooks::Get().ShowError("Convert Has Exception.");
    app.WindowMemoryLog->Clear();
}

bool TConvertSessionExecutor::Execute() {
    Result = TConvertRunResult();
    Stopped = false;  // a stop asked for while idle must not swallow this run
    bool gui = IsGUIMode();
    if (gui && ConvertSession) DumpRecentSession();
    bool ok = true;
    try {
        if (!ConvertSession) throw TConvertError("TConvertSessionExecutor has no session.");
        ItemCount = ConvertSession->GetItemCount();
        if (BatchOutputer) {
            BatchOutputer->Start();
            BatchOutputer->SetItemCount(ItemCount);
        }
        // Only an outputer of the convert kind receives status events; other outputers get
        // messages alone.
        ConvertOutputer = dynamic_cast<TConvertOutputer*>(Outputer);
        if (ConvertOutputer) {
            ConvertOutputer->SetStatus(&Converter->Status);
            ConvertOutputer->BindStatus();
        }
        RunItems();
    } catch (...) {
        std::string message = CurrentExceptionMessage();
        try {
            if (Outputer) Outputer->WriteMessage(message);
        } catch (...) {
            // the outputer's own failure is what brought us here
        }
        TLog::Global().Error("In TConvertSessionExecutor.Execute, " + message);
        Result.Failed = true;
        ok = false;
    }
    if (gui) OfferErrorReport();
    return ok;
}

void TConvertSessionExecutor::ConvertFailed(const std::string& message, const std::string& where) {
    Message("Convert Failed");
    Message("ConvertSessionExecutor.Convert " + where + " Exception");
    Message(message);
    if (TrimText(message) == "I/O error 32")
        Message("Please close data file if it is opened in other application.");
    ReportItem("Failed");
    TLog::Global().Error("In " + where + ", " + message);
}

void TConvertSessionExecutor::ReportItem(const std::string& state) {
    if (!BatchOutputer) return;
    try {
        BatchOutputer->BeginItem(ConvertSession->GetSourceItemName());
        BatchOutputer->SetItemState(state);
        // Rows are reported only for Success and Partly items, so a failed item shows its state
        // without a count.
        if (state != "Failed") BatchOutputer->SetItemRows(Converter->Status.ConvertedRows);
        BatchOutputer->SetDestName(ConvertSession->GetDestItemName());
    } catch (...) {
        TLog::Global().Debug("ReportItem: " + CurrentExceptionMessage());
    }
}

void TConvertSessionExecutor::RunItems() {
    const std::string& sourceType = ConvertSession->ConvertTypeOptions->SourceType;
    std::string word = sourceType == "TableSet"             ? "tables"
                       : sourceType == "MongoCollectionSet" ? "collections"
                                                            : "files";
    TotalConverted = 0;
    std::vector<std::string> failed, succeeded;
    ConvertSession->Item->ResetForRun();
    TConvertStatus& status = Converter->Status;
    Message("Start Convert");

    int entered = 0;
    // Stopped is checked only between items. A stop during an item reaches the converter through
    // Converter->Stop and ends that item as Partly once the converter reports it stopped.
    for (int i = 0; i < ItemCount && !Stopped; ++i) {
        ++entered;
        status.ResetCounts();
        std::string name;
        try {
            ConvertSession->ConfigOne(i);
            name = ConvertSession->Item->SourceOptions->GetDescription();
        } catch (...) {
            ConvertFailed(CurrentExceptionMessage(),
                          fmt::format("ConvertSession.ConfigOne({})", i));
            // name is still empty here, so the item is named by its index, for example "Item on
            // index: 2".
            if (name.empty()) name = "Item on index: " + std::to_string(i);
            failed.push_back(name);
            Result.Items.push_back({name, "Failed", 0, 0});
            continue;
        }
        // A disabled item skips Converter->Execute but still goes through AfterConvertOne and is
        // recorded with the counts reset at the top of the loop.
        if (ConvertSession->IsItemEnabled()) {
            try {
                Converter->Execute();
            } catch (...) {
                std::string message = CurrentExceptionMessage();
                std::string reason =
                    Converter->CurrentStep.empty() ? message : std::string(Converter->CurrentStep);
                TLog::Global().Debug(fmt::format("MaybeExceptReason: {} , DataIndex: {}. ", reason,
                                                 Converter->StepCount));
                ConvertFailed(message, "GridDataConverter.Execute");
                // Rows committed before the failure are in the table: they
                // count, or a re-run's arithmetic would not add up.
                TotalConverted += status.ConvertedRows;
                failed.push_back(name);
                Result.Items.push_back({name, "Failed", status.ConvertedRows, status.ErrorRows});
                continue;
            }
        }
        try {
            ConvertSession->AfterConvertOne(i);
        } catch (...) {
            TLog::Global().Debug(fmt::format("ConvertSession.AfterConvertOne({}): ", i) +
                                 CurrentExceptionMessage());
        }
        TotalConverted += status.ConvertedRows;
        // An item is Partly when the converter stopped or rejected any row: 1000 converted with 3
        // error rows is Partly, and its name joins the failed list.
        bool partly = Converter->IsStopped() || status.ErrorRows > 0;
        std::string state = partly ? "Partly" : "Success";
        (partly ? failed : succeeded).push_back(name);
        Result.Items.push_back({name, state, status.ConvertedRows, status.ErrorRows});
        ReportItem(state);
    }

    // A destination shared by the items is finished even when its last item never
    // got that far.
    if (Converter->HasPendingWork()) {
        try {
            Converter->FinishPendingWork();
        } catch (...) {
            ConvertFailed(CurrentExceptionMessage(), "GridDataConverter.EndConvert");
            // A failed finish marks the whole run failed, yet Execute still returns true.
            Result.Failed = true;
        }
    }

    // Cleared so a stop asked during this run does not carry into the next; Result.Stopped keeps
    // it for Succeeded.
    Stopped = false;
    Result.TotalConverted = TotalConverted;
    Message("Total Convert Records: " + std::to_string(TotalConverted));
    Message("End Convert");
    // The summary appears only for multi-item runs. Succeeded is entered minus failed, and failed
    // also holds Partly items, so 5 entered with 1 Failed and 1 Partly gives Succeeded 3.
    if (ItemCount > 1) {
        auto f = static_cast<int>(failed.size());
        Message(fmt::format("Total {} {}", ItemCount, word));
        Message(fmt::format("Converted {} {}", entered, word));
        Message(fmt::format("Succeeded {} {}", entered - f, word));
        Message(fmt::format("Failed (partly) {} {}", f, word));
        if (f > 0) {
            Message("Failed (partly) " + word + ":");
            for (const auto& item : failed) Message(item);
        }
    }
    if (BatchOutputer) BatchOutputer->Finish(TotalConverted);
    ConvertSession->SourceSetOptions->AfterConvert(succeeded);
}

}  // namespace velmora
