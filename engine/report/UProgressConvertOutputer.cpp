/*
 * Feeds a single conversion's status to a progress monitor and copies every message into an
 * optional output area before it reaches the log file. HandleStart fixes the maximum and step from
 * TotalRows, and HandleProgress moves the bar. HandleEnd finishes the bar and builds the summary
 * that goes both to the info label and to the messages.
 */
#include "engine/report/UProgressConvertOutputer.h"

#include <algorithm>

#include "engine/report/UConvertStatus.h"
#include "engine/values/UConvertUtil.h"

namespace velmora {

TProgressConvertOutputer::TProgressConvertOutputer()
    : Monitor(std::make_unique<TGUIProgressMonitor>()) {
    Monitor->UnitWord = "records";
}

void TProgressConvertOutputer::Bind(TProgressDisplay* display, TOutputArea* outputArea) {
    Monitor->Bind(display);
    OutputArea = outputArea;
}

void TProgressConvertOutputer::WriteMessage(const std::string& text) {
    if (OutputArea) OutputArea->AddLine(text);
    TConvertOutputer::WriteMessage(text);
}

void TProgressConvertOutputer::Clear() {
    if (OutputArea) OutputArea->Clear();
    Monitor->Reset();
}

void TProgressConvertOutputer::HandleError() {
    WriteMessage(Status->LastError);
}

std::int64_t TProgressConvertOutputer::ProgressStep(std::int64_t total, std::int64_t cap) {
    std::int64_t step;
    if (total < 100)
        step = 1;
    else if (total < 1000)
        step = 10;
    else if (total <= 9999)
        step = 100;
    else
        step = (total + 99) / 100;
    // A cap below 1 is ignored, and the final max keeps the step at least 1 even for zero or
    // negative totals. For example, a total of 50000 gives a step of 500; a cap of 1000 leaves it
    // at 500, while a cap of 200 lowers it to 200.
    if (cap >= 1) step = std::min(step, cap);
    return std::max<std::int64_t>(step, 1);
}

void TProgressConvertOutputer::HandleStart() {
    Monitor->StartTick = Monitor->Now();
    Monitor->SetMax(Status->TotalRows);
    Monitor->Step = ProgressStep(Status->TotalRows, StepCap);
    Monitor->Progress(0);
}

void TProgressConvertOutputer::HandleProgress() {
    Monitor->Progress(Status->ConvertedRows);
}

void TProgressConvertOutputer::HandleEnd() {
    // The maximum is set again before finishing so that it reflects TotalRows as it stands at the
    // end.
    Monitor->SetMax(Status->TotalRows);
    Monitor->Finish(Status->ConvertedRows);
    std::string text = std::to_string(Status->ConvertedRows) + " records" +
                       ",    Elapsed: " + FormatElapsed(Status->Elapsed(), true);
    if (!Status->SourceDesc.empty() && !Status->DestDesc.empty())
        text += ".    " + Status->SourceDesc + ",    " + Status->DestDesc;
    text += ".    ";
    if (Status->ErrorRows > 0) text += std::to_string(Status->ErrorRows) + " rows can not convert.";
    Monitor->ShowInfo(text);
    WriteMessage(text);
    std::string statusText;
    if (!Status->LastError.empty()) statusText = "Error, please see log.    ";
    if (!Status->Message.empty()) statusText += Status->Message;
    if (!statusText.empty()) Monitor->ShowError(statusText);
}

}  // namespace velmora
