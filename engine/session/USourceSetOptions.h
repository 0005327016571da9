#pragma once
// The sources of a session: one source (one item) or the files of a folder (one
// item per file). The set selects an item and then offers that item's source
// options.

#include <string>
#include <vector>

#include "engine/session/UDataConvertModel.h"

namespace velmora {

class TSourceOptions;

class TSourceSetOptions : public TDataConvertModel {
public:
    virtual int GetItemCount() const = 0;
    // Makes item `index` current (a one-item set has nothing to do).
    virtual void SelectItem(int index) = 0;
    // Source options of the current item; owned by the set.
    virtual TSourceOptions* GetCurrentSourceOptions() = 0;
    // Name of the current item, as the per-item outputer lists it.
    virtual std::string GetItemName() const = 0;
    // After a run: the names of the items converted without errors.
    virtual void AfterConvert(const std::vector<std::string>& succeededItems) {}
};

}  // namespace velmora
