/*
 * Connects a converter status's five events to this outputer's handlers, each guarded by a
 * liveness token.
 */
#include "engine/UConvertOutputer.h"

#include "engine/UConvertStatus.h"

namespace velmora {

TConvertOutputer::TConvertOutputer() : alive_(std::make_shared<char>()) {}

TConvertOutputer::~TConvertOutputer() = default;

void TConvertOutputer::BindStatus() {
    if (!Status) return;
    std::weak_ptr<char> alive = alive_;
    // Each handler holds a weak_ptr to alive_. When the outputer is destroyed, the shared_ptr goes
    // with it and expired() skips the call instead of using a dangling this.
    auto bind = [this, alive](void (TConvertOutputer::*handler)()) {
        return [this, alive, handler] {
            if (!alive.expired()) (this->*handler)();
        };
    };
    Status->OnError.Set(bind(&TConvertOutputer::HandleError), this);
    Status->OnMessage.Set(bind(&TConvertOutputer::HandleMessage), this);
    Status->OnStart.Set(bind(&TConvertOutputer::HandleStart), this);
    Status->OnEnd.Set(bind(&TConvertOutputer::HandleEnd), this);
    Status->OnProgress.Set(bind(&TConvertOutputer::HandleProgress), this);
}

}  // namespace velmora
