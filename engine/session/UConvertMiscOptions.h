#pragma once
// The error budget and the conversion log file of a session.

#include <string>

#include "engine/session/UDataConvertModel.h"

namespace velmora {

class TConvertMiscOptions : public TDataConvertModel {
public:
    void SaveToFile(const std::string& file, const std::string& section) const override;
    // A file without "ErrorsToAllow" loads 50 (older sessions had that limit).
    void LoadFromFile(const std::string& file, const std::string& section) override;
    // Same log file text and same number.
    bool Equals(const TDataConvertModel& other) const override;

    // "ErrorsToAllow": the run stops once more row errors than this occurred;
    // 0 means no limit. A new session starts without a limit.
    int ErrorsToAllow = 0;
    // "LogFile": the conversion log file; empty for none.
    std::string LogFile;

    // Not in the file: the application's rule for a source without rows.
    void BindContext(const TAppContext& context) override;
    bool SkipEmptySource = false;
};

}  // namespace velmora
