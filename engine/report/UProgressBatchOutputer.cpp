/*
 * Drives a progress monitor over a batch's items. Start resets the counters, SetItemCount sets the
 * maximum and the step, and each per-item setter refreshes the display once both names are known.
 */
#include "engine/report/UProgressBatchOutputer.h"

namespace velmora {

TProgressBatchOutputer::TProgressBatchOutputer()
    : Monitor(std::make_unique<TGUIProgressMonitor>()) {}

void TProgressBatchOutputer::Bind(TProgressDisplay* display, const std::string& unitWord) {
    Monitor->Bind(display);
    Monitor->UnitWord = unitWord;
    Monitor->Step = 1;
}

void TProgressBatchOutputer::Start() {
    Monitor->Reset();
    Monitor->StartTick = Monitor->Now();
    ItemName.clear();
    DestName.clear();
    ItemsDone = 0;
    ItemRows = 0;
}

void TProgressBatchOutputer::SetItemCount(int count) {
    Monitor->SetMax(count);
    ItemTotal = count;
    // For 2500 items, Step is (2500 + 99) / 100 = 25. At 1000 items or fewer, Step keeps whatever
    // value it already had, such as the 1 that Bind sets.
    if (count > 1000) Monitor->Step = (count + 99) / 100;
}

void TProgressBatchOutputer::BeginItem(const std::string& sourceItemName) {
    ItemName = sourceItemName;
    DestName.clear();
    ItemRows = 0;
}

void TProgressBatchOutputer::SetItemState(TItemState state) {
    // Failed items are not counted, so the bar can end below the item total.
    if (state != TItemState::Failed) ++ItemsDone;
    Update();
}

void TProgressBatchOutputer::SetItemRows(std::int64_t count) {
    ItemRows = count;
    Update();
}

void TProgressBatchOutputer::SetDestName(const std::string& destItemName) {
    DestName = destItemName;
    Update();
}

void TProgressBatchOutputer::Update() {
    if (!ItemName.empty() && !DestName.empty()) Monitor->Progress(ItemsDone);
}

void TProgressBatchOutputer::Finish(std::int64_t totalRows) {
    Monitor->ShowInfo(Monitor->InfoText() + "    Total Records: " + std::to_string(totalRows));
}

}  // namespace velmora
