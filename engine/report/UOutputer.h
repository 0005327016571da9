#pragma once
// Base of the outputers of a run: observers that write the run's messages to
// the conversion log file (and, in the window, show them).

#include <string>

#include "app/UClassRegistry.h"
#include "engine/report/URunObserver.h"

namespace velmora {

class TOutputer : public TObject, public TRunObserver {
public:
    TOutputer() = default;
    TOutputer(const TOutputer&) = delete;
    TOutputer& operator=(const TOutputer&) = delete;

    // Empties what the outputer shows.
    virtual void Clear() {}
    // Appends "[" + timestamp + "] " + text to LogFile when it is set. Throws
    // TLogWriteError when the file cannot be written.
    virtual void WriteMessage(const std::string& text);

    // Every message of the run goes to WriteMessage.
    void RunMessage(const std::string& text) override { WriteMessage(text); }

    std::string LogFile;  // the conversion log file; empty for none
};

}  // namespace velmora
