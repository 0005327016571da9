#pragma once
// Base of every option model of a session. A model writes its keys into one
// section of a session file, reads them back, compares itself with another model
// of its class and describes itself for the log.
//
// `file` is the path of an INI file (see app/UIniFile.h): keys are written one at
// a time into the existing file, so other sections and keys stay as they were.

#include <string>

#include "app/UClassRegistry.h"

namespace velmora {
struct TAppContext;
}

namespace velmora {

class TDataConvertModel : public TObject {
public:
    TDataConvertModel() = default;
    TDataConvertModel(const TDataConvertModel&) = delete;
    TDataConvertModel& operator=(const TDataConvertModel&) = delete;

    // Writes the model's keys into `section` of `file`.
    virtual void SaveToFile(const std::string& file, const std::string& section) const = 0;
    // Reads them back; absent or unreadable keys take their defaults.
    virtual void LoadFromFile(const std::string& file, const std::string& section) = 0;
    // Same class and same saved content. The base compares the class only.
    virtual bool Equals(const TDataConvertModel& other) const;
    // Hook after loading.
    virtual void AfterLoad() {}
    // For the log: "DataConvertModel class " + class name.
    virtual std::string GetDescription() const;

    // The application's context, when the session was made by a factory that
    // has one (before anything is loaded); `context` outlives the model. A
    // model that holds others hands it on.
    virtual void BindContext(const TAppContext& context) {}
};

}  // namespace velmora
