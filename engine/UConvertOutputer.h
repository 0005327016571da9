#pragma once
// An outputer that follows one converter's status through its five events.
//
// The handlers it installs stay harmless when the outputer goes away first: they
// check a token the outputer owns, so either object may be freed before the other.

#include <memory>

#include "engine/UOutputer.h"

namespace velmora {

class TConvertStatus;

class TConvertOutputer : public TOutputer {
public:
    TConvertOutputer();
    ~TConvertOutputer() override;

    // Operations added after the outputer's, in this order.
    virtual void HandleError() = 0;
    virtual void HandleMessage() = 0;
    virtual void HandleStart() = 0;
    virtual void HandleEnd() = 0;
    virtual void HandleProgress() = 0;

    // OnError -> HandleError, OnMessage -> HandleMessage, OnStart -> HandleStart,
    // OnEnd -> HandleEnd, OnProgress -> HandleProgress on the kept status.
    void BindStatus() override;
    // Keeps the status (not owned).
    void SetStatus(TConvertStatus* status) { Status = status; }

    TConvertStatus* Status = nullptr;  // not owned

private:
    std::shared_ptr<char> alive_;  // handlers check it before calling in
};

}  // namespace velmora
