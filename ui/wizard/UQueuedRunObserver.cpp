/*
 * Forwards each run observer call to the target by queuing a lambda on the context object's
 * thread. Each lambda holds copies of the reported values and a reference to the target, so the
 * worker returns at once.
 */
#include "ui/wizard/UQueuedRunObserver.h"

#include <QMetaObject>
#include <QObject>

namespace velmora {

namespace {

// Queues `call` for the thread of `context`. A target that throws there has
// nobody to fail: the error goes to onError, or without one to the window's
// own handling of events.
template <class Call>
void Post(QObject& context, const std::function<void(const std::string&)>& onError, Call call) {
    // Qt::QueuedConnection posts an event even when called from the context's own thread, so calls
    // are never delivered synchronously and arrive in posting order.
    QMetaObject::invokeMethod(
        &context,
        [onError, call = std::move(call)] {
            // Without a handler the call runs bare, so a throw escapes into the event loop's own
            // handling.
            if (!onError) return call();
            // Only std::exception is caught; other thrown types still reach the event loop.
            try {
                call();
            } catch (const std::exception& e) {
                onError(e.what());
            }
        },
        Qt::QueuedConnection);
}

}  // namespace

TQueuedRunObserver::TQueuedRunObserver(QObject& context, TRunObserver& target)
    : context_(context), target_(target) {}

void TQueuedRunObserver::RunStarted(int itemCount) {
    // itemCount is copied, while target is bound by reference, so it must still exist when the
    // queued call runs.
    Post(context_, OnError, [&target = target_, itemCount] { target.RunStarted(itemCount); });
}

void TQueuedRunObserver::RunMessage(const std::string& text) {
    Post(context_, OnError, [&target = target_, text] { target.RunMessage(text); });
}

void TQueuedRunObserver::ItemStarted(const TConvertStatus& status) {
    Post(context_, OnError, [&target = target_, status] { target.ItemStarted(status); });
}

void TQueuedRunObserver::ItemProgress(const TConvertStatus& status) {
    Post(context_, OnError, [&target = target_, status] { target.ItemProgress(status); });
}

void TQueuedRunObserver::ItemError(const TConvertStatus& status) {
    Post(context_, OnError, [&target = target_, status] { target.ItemError(status); });
}

void TQueuedRunObserver::ItemMessage(const TConvertStatus& status) {
    Post(context_, OnError, [&target = target_, status] { target.ItemMessage(status); });
}

void TQueuedRunObserver::ItemEnded(const TConvertStatus& status) {
    Post(context_, OnError, [&target = target_, status] { target.ItemEnded(status); });
}

void TQueuedRunObserver::ItemReported(const TConvertItemResult& item) {
    Post(context_, OnError, [&target = target_, item] { target.ItemReported(item); });
}

void TQueuedRunObserver::RunFinished(const TConvertRunResult& result) {
    Post(context_, OnError, [&target = target_, result] { target.RunFinished(result); });
}

}  // namespace velmora
