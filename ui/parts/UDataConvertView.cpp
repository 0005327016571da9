/*
 * Implements the view base's event bookkeeping. Each registered event keeps a function that makes
 * its connection, plus the connection it currently holds. Disabling drops every held connection,
 * and enabling makes all of them again from the stored functions. Changed passes user edits on to
 * OnChange, and Guarded turns a handler's exception into a log entry and an error dialog.
 */
#include "ui/parts/UDataConvertView.h"

#include <stdexcept>

#include "log/ULog.h"
#include "ui/widgets/UDialogs.h"

namespace velmora {

TDataConvertView::TDataConvertView(TDialogs& dialogs)
    : dialogs_(dialogs), context_(std::make_unique<QObject>()) {}

TDataConvertView::~TDataConvertView() = default;

void TDataConvertView::AddEvent(QObject* control, const std::string& eventName,
                                std::function<QMetaObject::Connection()> connect) {
    // The key joins the control's object name and the event name: a control named "cbbFilter" and
    // "OnChange" give "cbbFilter.OnChange". An event added while events are disabled stays
    // unconnected until EnableEvents.
    TEvent event{control->objectName().toStdString() + "." + eventName, std::move(connect), {}};
    if (!eventsDisabled_) event.Current = event.Connect();
    events_.push_back(std::move(event));
}

void TDataConvertView::DisableEvents() {
    if (eventsDisabled_) return;
    for (TEvent& event : events_) QObject::disconnect(event.Current);
    eventsDisabled_ = true;
}

void TDataConvertView::EnableEvents() {
    if (!eventsDisabled_) return;
    // Each Connect call makes a fresh connection; a control that has been destroyed yields an
    // empty one through the QPointer check in RegisterEvent.
    for (TEvent& event : events_) event.Current = event.Connect();
    eventsDisabled_ = false;
}

std::vector<std::string> TDataConvertView::RegisteredEvents() const {
    std::vector<std::string> keys;
    for (const TEvent& event : events_) keys.push_back(event.Key);
    return keys;
}

void TDataConvertView::Changed(QObject* sender) {
    if (OnChange && !eventsDisabled_) OnChange(sender);
}

void TDataConvertView::ShowMessageAt(QWidget* control, const std::string& message) {
    velmora::ShowMessageAt(dialogs_, control, message);
}

void TDataConvertView::Guarded(const std::function<void()>& work) {
    try {
        work();
    } catch (const std::exception& e) {
        // The error is logged and then shown; exceptions not derived from std::exception are not
        // caught here.
        TLog::Global().Error(e.what());
        dialogs_.ShowError(e.what());
    }
}

}  // namespace velmora
