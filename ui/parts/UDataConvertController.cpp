/*
 * Implements the controller base. Init stores the UI part, builds the view and routes its changes
 * into SaveOptions and the owner's OnChange. Loading, saving and validation walk the
 * sub-controllers in a fixed order. Failures while loading or saving are logged with the class
 * name and raised again as a TConvertError.
 */
#include "ui/parts/UDataConvertController.h"

#include <stdexcept>

#include "engine/session/UDataConvertModel.h"
#include "engine/values/UConvertError.h"
#include "log/ULog.h"
#include "ui/parts/UDataConvertView.h"
#include "ui/parts/UPartServices.h"

namespace velmora {

void ThrowCastError(const char* fromName, const char* toName, const TObject* object) {
    // A null object is reported as nil, e.g. "Cast Error: TUIPackage to TConvertMiscUIPackage,
    // Real type: nil".
    throw TConvertError(std::string("Cast Error: ") + fromName + " to " + toName +
                        ", Real type: " + (object ? object->ClassName() : std::string("nil")));
}

TDataConvertController::TDataConvertController() = default;
TDataConvertController::~TDataConvertController() = default;

std::unique_ptr<TDataConvertView> TDataConvertController::CreateView() {
    return nullptr;
}

void TDataConvertController::InitUIForSubControllers() {
    // A controller with sub-controllers must override this, or Init fails here.
    if (!SubControllers.empty())
        throw TConvertError("Should inherited InitUIForSubControllers for " + ClassName());
}

void TDataConvertController::Init(TUIPackage* part) {
    // UIPackage is set before CreateView because descendants cast it there.
    UIPackage = part;
    View = CreateView();
    // Without a view, nothing routes user edits to ViewChanged.
    if (View) View->OnChange = [this](QObject* sender) { ViewChanged(sender); };
    InitUIForSubControllers();
}

void TDataConvertController::ViewChanged(QObject* sender) {
    SaveOptions();
    NotifyChanged(sender);
}

void TDataConvertController::NotifyChanged(QObject* sender) {
    // Without a listener, even AfterLoad is skipped.
    if (!OnChange) return;
    // The model is refreshed before the listener runs, so the listener sees the saved values.
    if (Options) Options->AfterLoad();
    OnChange(sender);
}

void TDataConvertController::LoadSessionOptions() {
    try {
        LoadOptions();
        // The parent loads before its sub-controllers, while SaveSessionOptions saves them before
        // the parent.
        for (TDataConvertController* sub : SubControllers) sub->LoadSessionOptions();
    } catch (const std::exception& e) {
        // The original message goes only to the log; the caller gets the general one.
        TLog::Global().Error("Class: " + ClassName() + ".LoadSessionOptions, " + e.what());
        throw TConvertError("Can not load session");
    }
}

void TDataConvertController::SaveSessionOptions() {
    try {
        for (TDataConvertController* sub : SubControllers) sub->SaveSessionOptions();
        SaveOptions();
    } catch (const std::exception& e) {
        TLog::Global().Error("Class: " + ClassName() + ".SaveSessionOptions, " + e.what());
        throw TConvertError("Can not save session");
    }
}

bool TDataConvertController::Validate() {
    // Checks stop at the first failure: the view, then this controller's options, then the
    // sub-controllers in order.
    if (View && !View->IsValid()) return false;
    if (!CheckOptions()) return false;
    for (TDataConvertController* sub : SubControllers)
        if (!sub->Validate()) return false;
    return true;
}

void TDataConvertController::Commit() {
    SaveSessionOptions();
    NotifyChanged(nullptr);
}

TDialogs& TDataConvertController::Dialogs() const {
    // Services is set by the creator; a controller without it cannot show dialogs.
    if (!Services) throw std::logic_error(ClassName() + " has no services");
    return Services->Dialogs();
}

void TPartServices::GiveServices(TObject* object) {
    // Objects that are not controllers are left unchanged.
    if (auto* controller = dynamic_cast<TDataConvertController*>(object))
        controller->Services = this;
}

}  // namespace velmora
