/*
 * Binds a destination set controller to its options. In the one-destination case it builds the
 * destination type's controller through the part services and passes options, source, UI setup and
 * commands down to it.
 */
#include "ui/parts/UDestSetController.h"

#include "engine/session/UDestOptions.h"
#include "engine/session/UDestSetOptions.h"
#include "engine/session/USourceSetOptions.h"
#include "ui/parts/UPartServices.h"

namespace velmora {

void TDestSetController::SetOptions(TDataConvertModel* options) {
    // destSet_ is set before the base SetOptions runs, so anything that runs during that call can
    // already read it.
    destSet_ = &CheckedCast<TDestSetOptions>(options, "TDataConvertModel", "TDestSetOptions");
    TDataConvertController::SetOptions(options);
}

T1ItemDestSetController::T1ItemDestSetController(const std::string& destType,
                                                 TPartServices& factory)
    : TDestSetController(destType) {
    Services = &factory;
    // The destination controller's edits go to ViewChanged, so they count as changes of this
    // controller. Listing it as a sub-controller makes the base treat it as part of this one.
    dest_ = factory.NewDestClass<TDestController>(destType, "DestController");
    dest_->OnChange = [this](QObject* sender) { ViewChanged(sender); };
    SubControllers.push_back(dest_.get());
}

T1ItemDestSetController::~T1ItemDestSetController() = default;

void T1ItemDestSetController::SetOptions(TDataConvertModel* options) {
    TDestSetController::SetOptions(options);
    // Runs after the base call, so destSet_ is already set.
    dest_->SetOptions(destSet_->GetCurrentDestOptions());
}

void T1ItemDestSetController::SetSourceSet(TSourceSetOptions* sourceSet) {
    TDestSetController::SetSourceSet(sourceSet);
    // A null source set leaves the destination with a null source.
    dest_->SetSource(sourceSet ? sourceSet->GetCurrentSourceOptions() : nullptr);
}

void T1ItemDestSetController::InitUIForSubControllers() {
    dest_->Init(UIPackage);
}

void T1ItemDestSetController::SourceChanged() {
    dest_->SourceChanged();
}

void T1ItemDestSetController::ViewDestination() {
    dest_->ViewDestination();
}

}  // namespace velmora
