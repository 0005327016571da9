#pragma once
// Runs a conversion session item by item: configures the session's item, lets the
// converter move its rows, reports each item and sums up the run.
//
// The log texts are those the command-line log and the window show; what a caller
// needs to decide on (did every item convert completely?) is in Result, so that
// nobody has to read it back from the texts.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/UGridDataConverter.h"
#include "engine/USessionExecutor.h"

namespace velmora {

class TConvertSession;
class TConvertOutputer;
class TBatchOutputer;

// What became of one item of a run.
struct TConvertItemResult {
    std::string Name;                // the item's name in the run's messages
    std::string State;               // "Success", "Partly" or "Failed"
    std::int64_t ConvertedRows = 0;  // rows written for the item
    std::int64_t ErrorRows = 0;      // rows that could not be read or written
};

struct TConvertRunResult {
    std::vector<TConvertItemResult> Items;  // the items entered, in order
    std::int64_t TotalConverted = 0;
    bool Stopped = false;  // Stop was requested during the run
    // The run could not be carried out (Execute returned false), or a destination
    // shared by several items could not be finished.
    bool Failed = false;

    // Every item of the session ran, each one "Success", nothing failed.
    bool Succeeded(int itemCount) const;
};

class TConvertSessionExecutor : public TSessionExecutor {
public:
    TConvertSessionExecutor();
    ~TConvertSessionExecutor() override;

    // Also hands the session's item to the converter. Throws when `session` is
    // not a conversion session.
    void SetSession(TTaskSession* session) override;
    // In window mode, first keeps a copy of the session's models as "recent." +
    // its extension in the settings folder. Then runs the items. False (after
    // logging "In TConvertSessionExecutor.Execute, " + message) when an error
    // escaped the item loop; item failures are reported in Result.
    bool Execute() override;
    // Stopped, the converter stopped, "Stopped" to the outputer.
    void Stop() override;

    // Added operation.
    virtual void RunItems();

    // Optional per-item outputer; not owned.
    void SetBatchOutputer(TBatchOutputer* outputer) { BatchOutputer = outputer; }
    // Called between rows (see TIterativeConverter::Pump).
    void SetPump(std::function<void()> pump) { Converter->Pump = std::move(pump); }

    bool Stopped = false;
    int ItemCount = 0;
    std::int64_t TotalConverted = 0;
    TConvertSession* ConvertSession = nullptr;  // the session as a conversion session
    std::unique_ptr<TGridDataConverter> Converter;
    TConvertOutputer* ConvertOutputer = nullptr;  // the outputer, when it hooks the status
    TBatchOutputer* BatchOutputer = nullptr;      // not owned, may be null

    TConvertRunResult Result;  // of the last Execute

private:
    // To the outputer and to "Global" at debug level.
    void Message(const std::string& text);
    void ConvertFailed(const std::string& message, const std::string& where);
    void ReportItem(const std::string& state);
    void DumpRecentSession();
    void OfferErrorReport();
};

}  // namespace velmora
