#pragma once
// The error budget and the log file of a run. The log file is chosen with its
// browse button only; every new name is tried at once by creating the file.

#include <QObject>
#include <memory>
#include <string>

#include "ui/parts/UDataConvertController.h"

namespace velmora {

class TConvertMiscOptions;
class TConvertMiscUIPackage;

class TConvertMiscController : public TDataConvertController {
public:
    TConvertMiscController();
    ~TConvertMiscController() override;

    // Wires the log file edit and proposes the settings folder's
    // "yyyymmdd.log" of today. Creates no view object.
    std::unique_ptr<TDataConvertView> CreateView() override;
    // Requires a TConvertMiscOptions.
    void SetOptions(TDataConvertModel* options) override;
    void SaveOptions() override;
    void LoadOptions() override;

    // The proposal for a new session's log file.
    static std::string ProposedLogFile();

private:
    // Creates the file anew with one empty line; on failure shows "Can not
    // create log file ..." and empties the edit.
    void TestLogFile();

    TConvertMiscUIPackage* package_ = nullptr;
    TConvertMiscOptions* misc_ = nullptr;
    std::unique_ptr<QObject> context_;  // receiver of the edit's signal
};

}  // namespace velmora
