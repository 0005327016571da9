#pragma once
// Runs a conversion session item by item: configures the session's item, lets the
// converter move its rows, reports each item and sums up the run.
//
// The run's messages are the texts the command-line log and the window show;
// what a caller needs to decide on (did every item convert completely? what
// ended the run?) is in Result, so that nobody has to read it back from the texts.
//
// Threads: Execute runs the whole session on the calling thread, which may be a
// worker thread of the window; the observers hear everything on that thread,
// RunFinished last, with the result. The engine never touches a widget or shows
// a message: an error that ends the run is in the result. Stop may be called from
// any thread; a caller that starts the run on another thread should rather hand
// Execute the stop token of that thread (std::jthread), which cannot miss a stop
// asked for before the run got going.

#include <cstdint>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "engine/run/UGridDataConverter.h"
#include "engine/run/USessionExecutor.h"

namespace velmora {

class TConvertSession;
class TBatchOutputer;

class TConvertSessionExecutor : public TSessionExecutor {
public:
    TConvertSessionExecutor();
    ~TConvertSessionExecutor() override;

    // Also hands the session's item to the converter. Throws when `session` is
    // not a conversion session.
    void SetSession(TTaskSession* session) override;
    // Execute with a token nobody stops; Stop still works.
    bool Execute() override;
    // Runs the items; false (after logging "In TConvertSessionExecutor.Execute, "
    // + message) when an error escaped the item loop, whose message is then the
    // result's Error. Item failures are reported in the result. The run stops
    // before its next row once `stop` or Stop asks it to.
    bool Execute(std::stop_token stop);
    // Asks the run under way to stop. A stop asked for while no run is under
    // way is forgotten when the next run begins.
    void Stop() override;

    // The optional per-item outputer: one of the observers, replacing the one set
    // before. Not owned, may be null.
    void SetBatchOutputer(TBatchOutputer* outputer);
    // Keep a copy of the session's models as "recent." + its extension in the
    // settings folder at each run: the window does, for a session it has not saved.
    void SetKeepRecentCopy(bool keep) { keepRecentCopy_ = keep; }
    // The next Execute loads only the input rows that the session's last
    // interrupted run did not settle (its resume record says which).
    void SetResume(bool resume) { resume_ = resume; }

    // Of the last run; read it once Execute has returned.
    const TConvertRunResult& Result() const { return result_; }
    int ItemCount() const { return itemCount_; }

protected:
    virtual void RunItems();

private:
    // To the observers and to "Global" at debug level.
    void Message(const std::string& text);
    void ConvertFailed(const std::string& message, const std::string& where);
    // How an item is named in the report, taken while it is selected.
    struct TItemNames {
        std::string Name;      // its source's description
        std::string ItemName;  // the source set's name of it
        std::string DestName;
        std::exception_ptr Error;  // the set could not name it
    };
    TItemNames ItemNames(std::string name) const;
    // The outcome of item `index`: counted, said and reported to the observers.
    void ItemFailed(const TItemNames& names, const std::string& message, std::string_view step,
                    std::int64_t stepCount, const TConvertStatus& status);
    void ItemDone(int index, const TItemNames& names, const TConvertStatus& status, bool stopped);
    // Makes item `index` the session's current one and names it; false (the
    // item reported failed) when it cannot be.
    bool ConfigItem(int index, std::string& name);
    // Converts the current item; false (the item reported failed) when it
    // failed. An observer's failure (reportFailure) fails the run instead.
    bool ExecuteItem(const std::string& name, const std::exception_ptr& reportFailure);
    void FinishSharedWork();
    // The run's closing lines (totals; for several items which failed) and
    // the source set's end (a folder moves the files converted whole).
    void ReportRunEnd(int entered, const std::string& word);
    // What the items of the run came to.
    struct TTally {
        std::int64_t TotalConverted = 0;
        std::vector<std::string> Failed;     // their descriptions
        std::vector<std::string> Succeeded;  // the source set's names of them
    };
    TTally tally_;
    // Adds the item to the result and tells the observers.
    void ReportItem(TConvertItemResult item);
    // "Stopped" once per run, unless the converter said it already.
    void NoteStop();
    void DumpRecentSession();

    std::unique_ptr<TGridDataConverter> converter_;
    TConvertSession* convertSession_ = nullptr;  // the session as a conversion session
    TBatchOutputer* batchOutputer_ = nullptr;    // not owned, may be null
    bool resume_ = false;
    bool keepRecentCopy_ = false;

    std::mutex stopMutex_;         // guards stopSource_ against Stop from other threads
    std::stop_source stopSource_;  // renewed by every Execute
    std::stop_token stop_;         // of the run under way
    bool stopReported_ = false;    // "Stopped" was said in this run

    int itemCount_ = 0;
    TConvertRunResult result_;  // of the last run
};

}  // namespace velmora
