#pragma once
// The arithmetic of a progress display: bar position and maximum (also for an
// unknown total), percent text, and the info line with elapsed and remaining
// time. The widgets are behind TProgressDisplay, which the window layer
// implements; the engine never touches a widget.

#include <cstdint>
#include <string>

#include "engine/report/UProgressMonitor.h"

namespace velmora {

// The controls a monitor drives: a bar, an info label, a percent label and an
// error label. Label texts are also their hints. The error label is shown in blue.
class TProgressDisplay {
public:
    virtual ~TProgressDisplay() = default;
    // Bar maximum and position (0 <= position <= maximum); repaints the bar.
    virtual void ShowBar(std::int64_t position, std::int64_t maximum) = 0;
    virtual void ShowInfo(const std::string& text) = 0;
    virtual void ShowPercent(const std::string& text) = 0;
    virtual void ShowError(const std::string& text) = 0;
};

class TGUIProgressMonitor : public TProgressMonitor {
public:
    // Binds the display (not owned; may be null for no display), UnitWord :=
    // "records", Reset.
    void Bind(TProgressDisplay* display);

    // -1: Indeterminate, bar maximum 0 (it grows with the position); otherwise
    // the bar maximum is the total.
    void SetMax(std::int64_t total) override;
    // Only for multiples of Step: bar position, percent (when Total > 0) and the
    // info line "n records / total records    Elapsed: hh:mm:ss    Remaining:
    // hh:mm:ss" ("> n" stands for an unknown total, whose remaining time is 0).
    void Progress(std::int64_t count) override;
    // Bar at `count` (an unknown total ends there), percent when Total > 0.
    void Finish(std::int64_t count) override;
    // Position 0; info, percent and error texts emptied.
    void Reset() override;
    void ShowError(const std::string& text) override;
    void ShowInfo(const std::string& text) override;

    std::int64_t BarMax() const { return barMax_; }
    std::int64_t BarPosition() const { return barPosition_; }
    const std::string& InfoText() const { return infoText_; }
    const std::string& PercentText() const { return percentText_; }
    const std::string& ErrorText() const { return errorText_; }

    TProgressDisplay* Display = nullptr;  // not owned
    std::int64_t Total = 0;
    bool Indeterminate = false;

private:
    void SetPosition(std::int64_t value);
    void ShowPercentOf(std::int64_t count);
    void Repaint();

    std::int64_t barMax_ = 0;
    std::int64_t barPosition_ = 0;
    std::string infoText_;
    std::string percentText_;
    std::string errorText_;
};

}  // namespace velmora
