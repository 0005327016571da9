#pragma once
// Base of session executors: runs a session and reports to its observers.
//
// Observers (the outputer, a per-item outputer, any number of others) are
// subscribed before Execute and stay until it returned: subscribing or
// unsubscribing while a run is under way throws std::logic_error, since the run
// may be calling them on another thread.

#include <atomic>

#include "app/UClassRegistry.h"
#include "engine/report/URunObserver.h"

namespace velmora {

class TTaskSession;
class TOutputer;

class TSessionExecutor : public TObject {
public:
    TSessionExecutor() = default;
    TSessionExecutor(const TSessionExecutor&) = delete;
    TSessionExecutor& operator=(const TSessionExecutor&) = delete;

    // The session to run; not owned, must outlive the run.
    virtual void SetSession(TTaskSession* session) { session_ = session; }
    // Runs the session on the calling thread; false when the run could not be
    // carried out.
    virtual bool Execute() = 0;
    // Asks a running Execute to stop before its next row; from any thread.
    virtual void Stop() = 0;

    // The outputer that receives the run's messages and, for a conversion
    // outputer, its item events: one of the observers, replacing the outputer
    // set before. Not owned, may be null.
    void SetOutputer(TOutputer* outputer);
    void Subscribe(TRunObserver& observer);
    void Unsubscribe(TRunObserver& observer);

    bool IsRunning() const { return running_; }
    TTaskSession* Session() const { return session_; }
    TOutputer* Outputer() const { return outputer_; }

protected:
    // Replaces `current` among the observers by `next` (either may be null).
    void ReplaceObserver(TRunObserver* current, TRunObserver* next);

    TRunObservers observers_;           // every call of a run goes through here
    std::atomic<bool> running_{false};  // set by the derived Execute

private:
    void CheckIdle() const;

    TTaskSession* session_ = nullptr;  // not owned
    TOutputer* outputer_ = nullptr;    // not owned
};

}  // namespace velmora
