/*
 * Routes each item event through Handle, which points Status at the event's status only while the
 * matching handler runs.
 */
#include "engine/report/UConvertOutputer.h"

#include "engine/report/UConvertStatus.h"

namespace velmora {

void TConvertOutputer::Handle(const TConvertStatus& status, void (TConvertOutputer::*handler)()) {
    Status = &status;
    try {
        (this->*handler)();
    } catch (...) {
        Status = nullptr;
        throw;
    }
    Status = nullptr;
}

void TConvertOutputer::ItemStarted(const TConvertStatus& status) {
    Handle(status, &TConvertOutputer::HandleStart);
}

void TConvertOutputer::ItemProgress(const TConvertStatus& status) {
    Handle(status, &TConvertOutputer::HandleProgress);
}

void TConvertOutputer::ItemError(const TConvertStatus& status) {
    Handle(status, &TConvertOutputer::HandleError);
}

void TConvertOutputer::ItemMessage(const TConvertStatus& status) {
    Handle(status, &TConvertOutputer::HandleMessage);
}

void TConvertOutputer::ItemEnded(const TConvertStatus& status) {
    Handle(status, &TConvertOutputer::HandleEnd);
}

}  // namespace velmora
