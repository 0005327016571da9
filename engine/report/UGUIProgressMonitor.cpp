/*
 * Keeps the bar position, maximum and label texts in fields and pushes each change to the bound
 * display, when there is one. SetMax decides whether the total is known. Progress and Finish then
 * move the bar and rebuild the percent and info texts from Total and StartTick. With an unknown
 * total the maximum follows the position, and Finish lets the bar end full.
 */
#include "engine/report/UGUIProgressMonitor.h"

#include <fmt/format.h>

#include <algorithm>

#include "engine/values/UConvertUtil.h"

namespace velmora {

void TGUIProgressMonitor::Bind(TProgressDisplay* display) {
    Display = display;
    UnitWord = "records";
    Reset();
}

void TGUIProgressMonitor::Repaint() {
    if (Display) Display->ShowBar(barPosition_, barMax_);
}

void TGUIProgressMonitor::SetMax(std::int64_t total) {
    // Only exactly -1 means unknown; other negative totals give a known maximum of 0, while Total
    // keeps the raw value.
    Indeterminate = total == -1;
    barMax_ = Indeterminate ? 0 : std::max<std::int64_t>(total, 0);
    barPosition_ = std::min(barPosition_, barMax_);
    Total = total;
    Repaint();
}

void TGUIProgressMonitor::SetPosition(std::int64_t value) {
    // With an unknown total the maximum stays one past the position, so position 41 gives maximum
    // 42 and the bar is not full before Finish.
    if (Indeterminate) barMax_ = value + 1;
    barPosition_ = std::clamp<std::int64_t>(value, 0, std::max<std::int64_t>(barMax_, 0));
    Repaint();
}

void TGUIProgressMonitor::ShowPercentOf(std::int64_t count) {
    // Example: count 250 of Total 1000 shows "25 %"; callers only reach this when Total > 0, so
    // there is no division by zero.
    percentText_ = fmt::format("{:.0f} %", static_cast<double>(count) * 100.0 / Total);
    if (Display) Display->ShowPercent(percentText_);
}

void TGUIProgressMonitor::Progress(std::int64_t count) {
    // A Step of 0 or 1 reports every count; with Step 100, count 250 is ignored and 300 is shown.
    if (Step > 1 && count % Step != 0) return;
    SetPosition(count);
    std::string totalText;
    if (Total > 0) {
        ShowPercentOf(count);
        totalText = std::to_string(Total);
    } else {
        totalText = "> " + std::to_string(count);
    }
    double elapsed = Now() - StartTick;
    // The remaining time needs a count and a known total, and is shown as zero otherwise.
    double remaining = count > 0 && Total > 0 ? EstimateRemaining(count, Total, elapsed) : 0;
    ShowInfo(fmt::format("{} {} / {} {}    Elapsed: {}    Remaining: {}", count, UnitWord,
                         totalText, UnitWord, FormatElapsed(elapsed, false),
                         FormatElapsed(remaining, false)));
}

void TGUIProgressMonitor::Finish(std::int64_t count) {
    SetPosition(count);
    if (Indeterminate) {
        // SetPosition left the maximum at count + 1; setting it to count makes the bar of an
        // unknown total end full.
        barMax_ = std::max<std::int64_t>(count, 0);
        barPosition_ = std::min(barPosition_, barMax_);
        Repaint();
    }
    if (Total > 0) ShowPercentOf(count);
}

void TGUIProgressMonitor::Reset() {
    // The maximum, Total and Indeterminate are left as they were.
    barPosition_ = 0;
    Repaint();
    infoText_.clear();
    percentText_.clear();
    errorText_.clear();
    if (Display) {
        Display->ShowInfo(infoText_);
        Display->ShowPercent(percentText_);
        Display->ShowError(errorText_);
    }
}

void TGUIProgressMonitor::ShowError(const std::string& text) {
    errorText_ = text;
    if (Display) Display->ShowError(text);
}

void TGUIProgressMonitor::ShowInfo(const std::string& text) {
    infoText_ = text;
    if (Display) Display->ShowInfo(text);
}

}  // namespace velmora
