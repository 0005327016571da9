/*
 * Keeps the counters, texts and ticks of one item's run, and raises the matching event after each
 * change so that handlers read the new values.
 */
#include "engine/UConvertStatus.h"

#include "engine/UConvertUtil.h"

namespace velmora {

double TConvertStatus::Now() const {
    // An injected Clock takes precedence over NowTick.
    return Clock ? Clock() : NowTick();
}

void TConvertStatus::ResetCounts() {
    // Start, by contrast, keeps TotalRows and the descriptions.
    TotalRows = -1;
    ConvertedRows = 0;
    ErrorRows = 0;
    Message.clear();
    LastError.clear();
    SourceDesc.clear();
    DestDesc.clear();
}

void TConvertStatus::Start() {
    ConvertedRows = 0;
    ErrorRows = 0;
    Message.clear();
    LastError.clear();
    StartTick = Now();
    OnStart();
}

void TConvertStatus::End() {
    EndTick = Now();
    OnEnd();
}

void TConvertStatus::SetError(const std::string& text) {
    LastError = text;
    OnError();
}

void TConvertStatus::SetMessage(const std::string& text) {
    Message = text;
    OnMessage();
}

void TConvertStatus::Unbind(const void* owner) {
    for (TStatusEvent* e : {&OnStart, &OnEnd, &OnError, &OnMessage, &OnProgress}) {
        // Only handlers whose Owner matches are cleared; the others stay bound.
        if (e->Owner == owner) e->Set(nullptr, nullptr);
    }
}

}  // namespace velmora
