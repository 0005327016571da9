/*
 * Turns item states into their words, decides whether a run result counts as a success, and fans
 * each observer call out to the subscribed observers in order. Only RunFinished guards against an
 * observer that throws. Every other forwarding call lets the exception stop the loop and reach the
 * caller.
 */
#include "engine/report/URunObserver.h"

#include <algorithm>
#include <exception>

#include "log/ULog.h"

namespace velmora {

std::string_view ItemStateText(TItemState state) {
    switch (state) {
        case TItemState::Success:
            return "Success";
        case TItemState::Partly:
            return "Partly";
        case TItemState::Failed:
            return "Failed";
    }
    // Reached only for a value outside the enum's named cases, which then reads as a failure.
    return "Failed";
}

bool TConvertRunResult::Succeeded(int itemCount) const {
    // A size mismatch fails the check even when every entry is Success: three Success entries
    // against an itemCount of 4 give false.
    if (Failed || Stopped || static_cast<int>(Items.size()) != itemCount) return false;
    return std::all_of(Items.begin(), Items.end(), [](const TConvertItemResult& item) {
        return item.State == TItemState::Success;
    });
}

void TRunObservers::Add(TRunObserver& observer) {
    // Observers are compared by address, so a second Add of the same object is ignored and it is
    // still called only once per event.
    if (std::find(observers_.begin(), observers_.end(), &observer) == observers_.end())
        observers_.push_back(&observer);
}

void TRunObservers::Remove(TRunObserver& observer) {
    // The erase-remove idiom drops every entry with this address; removing an observer that was
    // never added does nothing.
    observers_.erase(std::remove(observers_.begin(), observers_.end(), &observer),
                     observers_.end());
}

void TRunObservers::RunStarted(int itemCount) {
    for (TRunObserver* o : observers_) o->RunStarted(itemCount);
}

void TRunObservers::RunMessage(const std::string& text) {
    for (TRunObserver* o : observers_) o->RunMessage(text);
}

void TRunObservers::ItemStarted(const TConvertStatus& status) {
    for (TRunObserver* o : observers_) o->ItemStarted(status);
}

void TRunObservers::ItemProgress(const TConvertStatus& status) {
    for (TRunObserver* o : observers_) o->ItemProgress(status);
}

void TRunObservers::ItemError(const TConvertStatus& status) {
    for (TRunObserver* o : observers_) o->ItemError(status);
}

void TRunObservers::ItemMessage(const TConvertStatus& status) {
    for (TRunObserver* o : observers_) o->ItemMessage(status);
}

void TRunObservers::ItemEnded(const TConvertStatus& status) {
    for (TRunObserver* o : observers_) o->ItemEnded(status);
}

void TRunObservers::ItemReported(const TConvertItemResult& item) {
    for (TRunObserver* o : observers_) o->ItemReported(item);
}

void TRunObservers::RunFinished(const TConvertRunResult& result) {
    // The run is over: one observer's failure must not keep the result from the
    // others.
    for (TRunObserver* o : observers_) {
        try {
            o->RunFinished(result);
        } catch (const std::exception& e) {
            TLog::Global().Debug(std::string("RunFinished: ") + e.what());
        }
    }
}

}  // namespace velmora
