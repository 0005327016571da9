#pragma once
// Base of the views: a view fills a page's controls from values and reports
// the user's edits through OnChange.
//
// A view connects each control event it handles through RegisterEvent, under
// the key control name + "." + event name. While a view writes model values
// into its controls it disables those events (DisableEvents, or the scoped
// TEventsDisabled): the handlers are disconnected and connected again
// afterwards, so programmatic changes never come back as user edits; Changed
// reports nothing meanwhile either.
//
// A handler that throws has its message shown through the view's dialogs: Qt
// cannot carry an exception out of an event.

#include <QObject>
#include <QPointer>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/UClassRegistry.h"

class QWidget;

namespace velmora {

class TDialogs;

class TDataConvertView : public TObject {
public:
    // Dialogs for the view's messages; not owned, must outlive the view.
    explicit TDataConvertView(TDialogs& dialogs);
    ~TDataConvertView() override;
    TDataConvertView(const TDataConvertView&) = delete;
    TDataConvertView& operator=(const TDataConvertView&) = delete;

    // True when the page's values can be taken; views that can be invalid show
    // the message, put the focus on the control in question and return false.
    virtual bool IsValid() { return true; }

    // Connects signal of control to handler (which takes no arguments and reads
    // the controls it needs) and registers the event under control name + "."
    // + eventName.
    template <class Control, class Signal>
    void RegisterEvent(Control* control, Signal signal, const std::string& eventName,
                       std::function<void()> handler) {
        auto guarded = [this, handler = std::move(handler)] { Guarded(handler); };
        QPointer<Control> target(control);
        AddEvent(control, eventName, [target, signal, guarded, ctx = context_.get()] {
            return target ? QObject::connect(target.data(), signal, ctx, guarded)
                          : QMetaObject::Connection();
        });
    }

    // Disconnects every registered event; nothing when already disabled.
    void DisableEvents();
    // Connects them again.
    void EnableEvents();
    bool EventsDisabled() const { return eventsDisabled_; }
    // The registered keys in registration order.
    std::vector<std::string> RegisteredEvents() const;

    // Calls OnChange(sender) unless events are disabled.
    void Changed(QObject* sender);
    std::function<void(QObject* sender)> OnChange;

    TDialogs& Dialogs() const { return dialogs_; }

protected:
    // Shows message, then puts the focus on control (when there is one).
    void ShowMessageAt(QWidget* control, const std::string& message);
    // Runs work, showing the message of a std::exception it throws.
    void Guarded(const std::function<void()>& work);

private:
    struct TEvent {
        std::string Key;
        std::function<QMetaObject::Connection()> Connect;
        QMetaObject::Connection Current;  // empty while disabled
    };
    void AddEvent(QObject* control, const std::string& eventName,
                  std::function<QMetaObject::Connection()> connect);

    TDialogs& dialogs_;
    // Receiver of every registered connection: they end with the view.
    std::unique_ptr<QObject> context_;
    std::vector<TEvent> events_;
    bool eventsDisabled_ = false;
};

// Disables a view's events for a scope unless they are disabled already, and
// enables them again at its end only when it disabled them.
class TEventsDisabled {
public:
    explicit TEventsDisabled(TDataConvertView& view)
        : view_(view), disabledHere_(!view.EventsDisabled()) {
        if (disabledHere_) view_.DisableEvents();
    }
    ~TEventsDisabled() {
        if (disabledHere_) view_.EnableEvents();
    }
    TEventsDisabled(const TEventsDisabled&) = delete;
    TEventsDisabled& operator=(const TEventsDisabled&) = delete;

private:
    TDataConvertView& view_;
    bool disabledHere_;
};

}  // namespace velmora
