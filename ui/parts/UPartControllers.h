#pragma once
// The bases of the session parts whose pages come with the later wizard steps
// (the column map and the run), and the parts that are empty in this
// application (item map, preview). The view configuration talks to them
// through these operations.

#include <functional>
#include <string>

#include "ui/parts/UDataConvertController.h"

namespace velmora {

class TConvertSession;
class TDestOptions;
class TSourceOptions;

// The column map between the current source and the current destination.
class TFieldMapController : public TDataConvertController {
public:
    // The session's current source and destination options (not owned).
    virtual void SetSource(TSourceOptions* source) { Source = source; }
    virtual void SetDestOptions(TDestOptions* dest) { Dest = dest; }
    // Rebuilds the map after a change of the source, or of the destination.
    virtual void RefreshFromSource() = 0;
    virtual void RefreshFromDest() = 0;

    TSourceOptions* Source = nullptr;
    TDestOptions* Dest = nullptr;
};

// Runs the session from the convert page.
class TSessionExecuteController : public TDataConvertController {
public:
    // The session to run (not owned).
    virtual void SetSession(TConvertSession* session) = 0;
    // Starts it; false when it could not start. A run that started ends with
    // OnRunEnded on the window thread.
    virtual bool Execute() = 0;
    // Asks a running conversion to stop at its next step.
    virtual void Stop() = 0;
    // A run is under way.
    virtual bool Running() const { return false; }
    // The last run ended before all its rows were read (stopped, failed, an
    // item that could not be converted): a resume has rows to load.
    virtual bool Resumable() const { return false; }
    // Waits until the run under way has ended.
    virtual void Wait() {}

    // Whether the run succeeded, and the message of an error that escaped it
    // (empty when none did).
    std::function<void(bool succeeded, const std::string& error)> OnRunEnded;
    // The next Execute loads only the rows that the run before it (stopped
    // or failed) did not settle; it applies to that one run.
    bool ResumeNext = false;
};

// The item map of this application maps every item to the one table: there is
// nothing to show or refresh.
class TNullItemMapController : public TDataConvertController {
public:
    void Refresh() {}
    void AfterRun() {}
};

// This application previews nothing on the summary page.
class TNullPreviewController : public TDataConvertController {
public:
    void Refresh() {}
};

}  // namespace velmora
