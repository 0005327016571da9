#pragma once
// Base of session executors: runs a session and reports to an outputer.

#include "app/UClassRegistry.h"

namespace velmora {

class TTaskSession;
class TOutputer;

class TSessionExecutor : public TObject {
public:
    TSessionExecutor() = default;
    TSessionExecutor(const TSessionExecutor&) = delete;
    TSessionExecutor& operator=(const TSessionExecutor&) = delete;

    // The virtual operations below keep this order.
    // The session to run; not owned, must outlive the run.
    virtual void SetSession(TTaskSession* session) { Session = session; }
    // Runs the session; false when the run could not be carried out.
    virtual bool Execute() = 0;
    // Asks a running Execute to stop before its next row.
    virtual void Stop() = 0;

    // The outputer that receives the run's messages; not owned, may be null.
    void SetOutputer(TOutputer* outputer) { Outputer = outputer; }

    TTaskSession* Session = nullptr;  // not owned
    TOutputer* Outputer = nullptr;    // not owned
};

}  // namespace velmora
