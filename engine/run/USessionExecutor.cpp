/*
 * Keeps a session executor's observer set from changing during a run. Every change first calls
 * CheckIdle, which throws std::logic_error while running_ is set, and only then edits observers_.
 */
#include "engine/run/USessionExecutor.h"

#include <stdexcept>

#include "engine/report/UOutputer.h"

namespace velmora {

void TSessionExecutor::CheckIdle() const {
    if (running_)
        throw std::logic_error("Observers of a session executor change only between runs.");
}

// The old observer is removed before the new one is added. This is how SetOutputer swaps the
// outputer it had for the new one.
void TSessionExecutor::ReplaceObserver(TRunObserver* current, TRunObserver* next) {
    CheckIdle();
    if (current) observers_.Remove(*current);
    if (next) observers_.Add(*next);
}

void TSessionExecutor::SetOutputer(TOutputer* outputer) {
    ReplaceObserver(outputer_, outputer);
    outputer_ = outputer;
}

void TSessionExecutor::Subscribe(TRunObserver& observer) {
    CheckIdle();
    observers_.Add(observer);
}

void TSessionExecutor::Unsubscribe(TRunObserver& observer) {
    CheckIdle();
    observers_.Remove(observer);
}

}  // namespace velmora
