#pragma once
// An outputer that also follows the status of the run's items: each item event
// is handed to one Handle operation, with Status pointing at the status of the
// event for the length of the call.

#include "engine/report/UOutputer.h"

namespace velmora {

struct TConvertStatus;

class TConvertOutputer : public TOutputer {
public:
    void ItemStarted(const TConvertStatus& status) override;
    void ItemProgress(const TConvertStatus& status) override;
    void ItemError(const TConvertStatus& status) override;
    void ItemMessage(const TConvertStatus& status) override;
    void ItemEnded(const TConvertStatus& status) override;

protected:
    // What the outputer does with each event; Status is set.
    virtual void HandleStart() = 0;
    virtual void HandleProgress() = 0;
    virtual void HandleError() = 0;
    virtual void HandleMessage() = 0;
    virtual void HandleEnd() = 0;

    const TConvertStatus* Status = nullptr;  // during a Handle call only

private:
    // Status := &status for the call of `handler`.
    void Handle(const TConvertStatus& status, void (TConvertOutputer::*handler)());
};

}  // namespace velmora
