#pragma once
// Base of the observers of a run: they receive the run's messages and, when they
// hook a converter's status, its events.

#include <string>

#include "app/UClassRegistry.h"

namespace velmora {

class TOutputer : public TObject {
public:
    TOutputer() = default;
    TOutputer(const TOutputer&) = delete;
    TOutputer& operator=(const TOutputer&) = delete;

    // The virtual operations below keep this order.
    // Installs the outputer's handlers on the status it was given.
    virtual void BindStatus() = 0;
    // Empties what the outputer shows.
    virtual void Clear() {}
    // Appends "[" + timestamp + "] " + text to LogFile when it is set. Throws
    // std::system_error when the file cannot be written.
    virtual void WriteMessage(const std::string& text);

    std::string LogFile;  // the conversion log file; empty for none
};

}  // namespace velmora
