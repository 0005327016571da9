#pragma once
// A per-item outputer that shows the run as a progress display over items.

#include <memory>
#include <string>

#include "engine/report/UBatchOutputer.h"
#include "engine/report/UGUIProgressMonitor.h"

namespace velmora {

class TProgressBatchOutputer : public TBatchOutputer {
public:
    TProgressBatchOutputer();

    // Binds the monitor to `display` (not owned), UnitWord := `unitWord` (the run's
    // item word), Step := 1.
    void Bind(TProgressDisplay* display, const std::string& unitWord);

    void BeginItem(const std::string& sourceItemName) override;
    // Every state but Failed counts the item as done.
    void SetItemState(TItemState state) override;
    void SetItemRows(std::int64_t count) override;
    void SetDestName(const std::string& destItemName) override;
    void Start() override;
    // Maximum n; above 1000 items the display moves every hundredth (rounded up).
    void SetItemCount(int count) override;
    // Appends "    Total Records: " + total to the info text.
    void Finish(std::int64_t totalRows) override;
    void ShowError(const std::string& text) override { Monitor->ShowError(text); }

    std::unique_ptr<TGUIProgressMonitor> Monitor;
    std::string ItemName;
    std::string DestName;
    std::int64_t ItemsDone = 0;
    std::int64_t ItemRows = 0;
    std::int64_t ItemTotal = 0;

private:
    // Progress(ItemsDone) once both names of the item are known.
    void Update();
};

}  // namespace velmora
