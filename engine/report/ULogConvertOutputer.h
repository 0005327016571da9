#pragma once
// The command-line run's outputer: row errors, stop reasons and each item's
// summary go to the log file named by the "logfile" argument, or to standard
// error when there is none.

#include "engine/report/UConvertOutputer.h"

namespace velmora {

class TLogConvertOutputer : public TConvertOutputer {
public:
    TLogConvertOutputer() = default;
    explicit TLogConvertOutputer(std::string logFile) { LogFile = std::move(logFile); }

    void WriteMessage(const std::string& text) override;

protected:
    // WriteMessage(LastError).
    void HandleError() override;
    // WriteMessage(Message).
    void HandleMessage() override;
    void HandleStart() override {}
    // Both descriptions (when both are set), then ConvertedRows + " records" +
    // "    Elapsed: " + hh:mm:ss.zzz, followed by ".  " + ErrorRows + " rows can not
    // convert." when rows failed.
    void HandleEnd() override;
    void HandleProgress() override {}
};

}  // namespace velmora
