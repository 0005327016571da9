#pragma once
// The destinations of a session. This application writes every item into one
// table, so the set holds one destination options object.

#include <string>

#include "engine/UDataConvertModel.h"

namespace velmora {

class TDestOptions;

class TDestSetOptions : public TDataConvertModel {
public:
    // Operations added after the model's five, in this order.

    // Makes item `index` current; one destination for all items has nothing to do.
    virtual void SelectItem(int index) {}
    // Destination options of the current item; owned by the set.
    virtual TDestOptions* GetCurrentDestOptions() = 0;
    // Name of the current destination, as the per-item outputer lists it.
    virtual std::string GetItemName() const = 0;
};

}  // namespace velmora
