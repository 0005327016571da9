#pragma once
// Base of per-item outputers: runs of several items show each item's state, rows
// and destination, and the run's start and end. An observer of the run whose
// events come down to the operations below.

#include <cstdint>
#include <string>

#include "app/UClassRegistry.h"
#include "engine/report/URunObserver.h"

namespace velmora {

class TBatchOutputer : public TObject, public TRunObserver {
public:
    // Start, then SetItemCount.
    void RunStarted(int itemCount) override;
    // BeginItem, SetItemState, SetItemRows (not for a failed item), SetDestName.
    void ItemReported(const TConvertItemResult& item) override;
    // Finish with the run's total.
    void RunFinished(const TConvertRunResult& result) override;

    // A run begins; SetItemCount follows.
    virtual void Start() = 0;
    virtual void SetItemCount(int count) = 0;
    // An item's report, in this sequence: its name, state, rows, destination.
    virtual void BeginItem(const std::string& sourceItemName) = 0;
    virtual void SetItemState(TItemState state) = 0;
    virtual void SetItemRows(std::int64_t count) = 0;
    virtual void SetDestName(const std::string& destItemName) = 0;
    // The run ended with `totalRows` converted.
    virtual void Finish(std::int64_t totalRows) = 0;
    virtual void ShowError(const std::string& text) = 0;
};

}  // namespace velmora
