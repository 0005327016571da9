/*
 * Turns run observer events into the outputer's abstract calls, in a fixed order for each item.
 */
#include "engine/report/UBatchOutputer.h"

namespace velmora {

void TBatchOutputer::RunStarted(int itemCount) {
    Start();
    SetItemCount(itemCount);
}

void TBatchOutputer::ItemReported(const TConvertItemResult& item) {
    BeginItem(item.ItemName);
    SetItemState(item.State);
    // A failed item gets no SetItemRows call, whatever its ConvertedRows holds.
    if (item.State != TItemState::Failed) SetItemRows(item.ConvertedRows);
    SetDestName(item.DestName);
}

void TBatchOutputer::RunFinished(const TConvertRunResult& result) {
    Finish(result.TotalConverted);
}

}  // namespace velmora
