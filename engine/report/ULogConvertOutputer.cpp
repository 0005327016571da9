/*
 * Sends a command-line run's messages to standard error when no log file is set, and otherwise
 * through the base writer to the file. The error, message and end handlers each read the shared
 * Status and write lines built from it.
 */
#include "engine/report/ULogConvertOutputer.h"

#include "engine/report/UConvertStatus.h"
#include "engine/values/UConvertUtil.h"
#include "log/ULog.h"

namespace velmora {

void TLogConvertOutputer::WriteMessage(const std::string& text) {
    if (LogFile.empty())
        AppendStderrLine(text);
    else
        TConvertOutputer::WriteMessage(text);
}

void TLogConvertOutputer::HandleError() {
    WriteMessage(Status->LastError);
}

void TLogConvertOutputer::HandleMessage() {
    WriteMessage(Status->Message);
}

void TLogConvertOutputer::HandleEnd() {
    if (!Status->SourceDesc.empty() && !Status->DestDesc.empty()) {
        WriteMessage(Status->SourceDesc);
        WriteMessage(Status->DestDesc);
    }
    std::string text = std::to_string(Status->ConvertedRows) + " records" +
                       "    Elapsed: " + FormatElapsed(Status->Elapsed(), true);
    if (Status->ErrorRows > 0)
        text += ".  " + std::to_string(Status->ErrorRows) + " rows can not convert.";
    // The skipped clause starts with ".  " only when no error clause has already closed the
    // sentence. With 2 error rows and 1 skip, the line ends "...convert.  1 statement could not be
    // read and was skipped."
    if (Status->SkippedRecords > 0) {
        bool one = Status->SkippedRecords == 1;
        text += (Status->ErrorRows > 0 ? "  " : ".  ") + std::to_string(Status->SkippedRecords) +
                (one ? " statement could not be read and was skipped."
                     : " statements could not be read and were skipped.");
    }
    WriteMessage(text);
}

}  // namespace velmora
