#pragma once
// Base of progress monitors: a bar of `count` of a total, with texts. Downloads
// and conversions report through one.

#include <cstdint>
#include <functional>
#include <string>

#include "app/UClassRegistry.h"

namespace velmora {

class TProgressMonitor : public TObject {
public:
    // The total; -1 when it is not known.
    virtual void SetMax(std::int64_t total) = 0;
    virtual void Progress(std::int64_t count) = 0;
    virtual void Finish(std::int64_t count) = 0;
    virtual void Reset() = 0;
    virtual void ShowError(const std::string& text) = 0;
    virtual void ShowInfo(const std::string& text) = 0;

    // Milliseconds of the monitor's clock (a monotonic one unless Clock is set).
    double Now() const;

    double StartTick = 0;           // milliseconds, see Now
    std::int64_t Step = 1;          // only counts that are multiples of it are shown
    std::string UnitWord;           // "records", "files"
    std::function<double()> Clock;  // tests set it
};

// A monitor that shows nothing.
class TMockProgressMonitor : public TProgressMonitor {
public:
    void SetMax(std::int64_t total) override {}
    void Progress(std::int64_t count) override {}
    void Finish(std::int64_t count) override {}
    void Reset() override {}
    void ShowError(const std::string& text) override {}
    void ShowInfo(const std::string& text) override {}
};

}  // namespace velmora
