#pragma once
// Base of per-item outputers: runs of several items report each item's state,
// rows and destination, and the run's start and end.

#include <cstdint>
#include <string>

#include "app/UClassRegistry.h"

namespace velmora {

class TBatchOutputer : public TObject {
public:
    // The virtual operations below keep this order.
    virtual void BeginItem(const std::string& sourceItemName) = 0;
    // "Success", "Partly" or "Failed".
    virtual void SetItemState(const std::string& state) = 0;
    virtual void SetItemRows(std::int64_t count) = 0;
    virtual void SetDestName(const std::string& destItemName) = 0;
    virtual void Start() = 0;
    virtual void SetItemCount(int count) = 0;
    virtual void Finish(std::int64_t totalRows) = 0;
    virtual void ShowError(const std::string& text) = 0;
};

}  // namespace velmora
