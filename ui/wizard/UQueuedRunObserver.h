#pragma once
// The window's side of a run on a worker thread: an observer that hands every
// call of the run over to an observer of the window thread (the execute page's
// outputers, its item grid), through the Qt event queue of a context object
// that lives there. The window-thread observer thus never sees the worker, and
// the run never waits for the window.
//
// Every call is queued with a copy of what the run reported, in the order the
// run made them, progress included (one event per row: the window's monitors
// show every count they are asked to). When the context object is destroyed,
// calls still queued for it are dropped, so a page may close while its run
// ends; `target` must live as long as the context (typically it belongs to it).

#include <functional>
#include <string>

#include "engine/report/URunObserver.h"

class QObject;

namespace velmora {

class TQueuedRunObserver : public TRunObserver {
public:
    // `context` and `target` are not owned.
    TQueuedRunObserver(QObject& context, TRunObserver& target);

    // When set, an error the target throws on the window thread comes here
    // (the run cannot hear it there) instead of going on to the event loop.
    std::function<void(const std::string& message)> OnError;

    void RunStarted(int itemCount) override;
    void RunMessage(const std::string& text) override;
    void ItemStarted(const TConvertStatus& status) override;
    void ItemProgress(const TConvertStatus& status) override;
    void ItemError(const TConvertStatus& status) override;
    void ItemMessage(const TConvertStatus& status) override;
    void ItemEnded(const TConvertStatus& status) override;
    void ItemReported(const TConvertItemResult& item) override;
    void RunFinished(const TConvertRunResult& result) override;

private:
    QObject& context_;
    TRunObserver& target_;
};

}  // namespace velmora
