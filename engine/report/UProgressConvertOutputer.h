#pragma once
// The window's outputer of a run: a progress display driven by the status and an
// output area that lists the run's messages, besides the log file. It drives
// widgets, so it runs on the window thread: a run on a worker thread reaches it
// through an adapter that queues the events over (see URunObserver.h).

#include <cstdint>
#include <memory>
#include <string>

#include "engine/report/UConvertOutputer.h"
#include "engine/report/UGUIProgressMonitor.h"

namespace velmora {

// A text area that lists lines (the window's output memo).
class TOutputArea {
public:
    virtual ~TOutputArea() = default;
    virtual void AddLine(const std::string& text) = 0;
    virtual void Clear() = 0;
};

class TProgressConvertOutputer : public TConvertOutputer {
public:
    TProgressConvertOutputer();

    // Binds the monitor to `display` and keeps `outputArea`; both not owned, may
    // be null.
    void Bind(TProgressDisplay* display, TOutputArea* outputArea);

    // A line of the output area, then the log file.
    void WriteMessage(const std::string& text) override;
    // Empties the output area and resets the monitor.
    void Clear() override;

    // Rows between display updates for a total: 1 below 100, 10 below 1000, 100
    // up to 9999, above that a hundredth (rounded up); at most `cap`. An unknown
    // total (-1) gives 1.
    static std::int64_t ProgressStep(std::int64_t total, std::int64_t cap);

    std::unique_ptr<TGUIProgressMonitor> Monitor;
    TOutputArea* OutputArea = nullptr;  // not owned
    // The largest step between display updates (the application's progress
    // step cap).
    std::int64_t StepCap = 1000;

protected:
    // WriteMessage(LastError).
    void HandleError() override;
    void HandleMessage() override {}
    // Start tick, maximum and step from TotalRows, Progress(0).
    void HandleStart() override;
    // The summary line (see UProgressConvertOutputer.cpp) to the info label and
    // the messages; "Error, please see log.    " and/or the stop reason to the
    // error label.
    void HandleEnd() override;
    // Progress(ConvertedRows).
    void HandleProgress() override;
};

}  // namespace velmora
