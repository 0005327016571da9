/*
 * Resets a conversion status, either between items or at the start of the row loop.
 */
#include "engine/report/UConvertStatus.h"

namespace velmora {

void TConvertStatus::ResetCounts() {
    // Unlike Start, this also forgets the total and both descriptions.
    TotalRows = -1;
    ConvertedRows = 0;
    ErrorRows = 0;
    SkippedRecords = 0;
    Message.clear();
    LastError.clear();
    SourceDesc.clear();
    DestDesc.clear();
}

// TotalRows, EndTick and the descriptions are kept.
void TConvertStatus::Start(double now) {
    ConvertedRows = 0;
    ErrorRows = 0;
    SkippedRecords = 0;
    Message.clear();
    LastError.clear();
    StartTick = now;
}

}  // namespace velmora
