#pragma once
// Base of the controllers: a controller moves settings between its option
// model and its view, validates them and tells others when something changed.
//
// Life of a controller: it is created (by the session object factory or by a
// parent controller, which sets Services), gets its model (SetOptions) and is
// initialised with the UI package part whose controls it drives (Init: the
// view is created over them). Then LoadSessionOptions fills the page from the
// model, the user edits (each edit: SaveOptions into the model, then
// NotifyChanged), Validate checks the page and SaveSessionOptions or Commit
// store it.

#include <QObject>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/UClassRegistry.h"

namespace velmora {

class TDataConvertModel;
class TDataConvertView;
class TDialogs;
class TUIPackage;
class TPartServices;

// The object as a T; raises "Cast Error: " + fromName + " to " + toName + ", Real
// type: " + the object's class (or "nil") when it is not one.
[[noreturn]] void ThrowCastError(const char* fromName, const char* toName, const TObject* object);
template <class T, class From>
T& CheckedCast(From* object, const char* fromName, const char* toName) {
    if (auto* typed = dynamic_cast<T*>(object)) return *typed;
    ThrowCastError(fromName, toName, object);
}

class TDataConvertController : public TObject {
public:
    TDataConvertController();
    ~TDataConvertController() override;
    TDataConvertController(const TDataConvertController&) = delete;
    TDataConvertController& operator=(const TDataConvertController&) = delete;

    // The virtual operations below keep this order; descendants add theirs after.

    // 0. View -> model. 1. Model -> view. Both do nothing here.
    virtual void SaveOptions() {}
    virtual void LoadOptions() {}
    // 2. The view over UIPackage's controls; none here.
    virtual std::unique_ptr<TDataConvertView> CreateView();
    // 3. Initialises the sub-controllers. A controller that has them must
    //    override this: the base raises "Should inherited
    //    InitUIForSubControllers for " + class name when there are any.
    virtual void InitUIForSubControllers();
    // 4. Checks beyond the view's own; true here.
    virtual bool CheckOptions() { return true; }
    // 5. Binds the model (not owned).
    virtual void SetOptions(TDataConvertModel* options) { Options = options; }

    // Stores the part, creates the view (whose changes go to ViewChanged) and
    // initialises the sub-controllers.
    void Init(TUIPackage* part);
    // A user edit: SaveOptions, then NotifyChanged.
    void ViewChanged(QObject* sender);
    // When OnChange is set: the model prepares itself again (AfterLoad), then
    // OnChange(sender).
    void NotifyChanged(QObject* sender);
    // LoadOptions, then every sub-controller's, in order. A failure is logged
    // ("Class: " + class name + ".LoadSessionOptions, " + message) and raised
    // as "Can not load session".
    void LoadSessionOptions();
    // Every sub-controller's, in order, then SaveOptions. A failure is logged
    // (".SaveSessionOptions, ") and raised as "Can not save session".
    void SaveSessionOptions();
    // False when the view is not valid, CheckOptions is false or a
    // sub-controller is not valid.
    bool Validate();
    // SaveSessionOptions, then NotifyChanged with no sender.
    void Commit();

    // The dialogs of Services; raises when the controller has none.
    TDialogs& Dialogs() const;

    std::function<void(QObject* sender)> OnChange;        // set by the owner
    TUIPackage* UIPackage = nullptr;                      // the part given to Init; not owned
    TDataConvertModel* Options = nullptr;                 // not owned
    std::unique_ptr<TDataConvertView> View;               // may be none
    std::vector<TDataConvertController*> SubControllers;  // not owned
    TPartServices* Services = nullptr;                    // not owned; set by the creator
};

}  // namespace velmora
