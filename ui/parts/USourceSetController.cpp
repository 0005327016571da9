/*
 * Builds the source-area controllers from the part services' registry and passes the session's
 * source set, its models and its controls down to them. Each set controller casts its options to
 * the set type it needs, stores it, and then gives each sub-controller its own model: the
 * one-source form passes the set's current source options, while the folder form passes the choice
 * model and the source model. For a file source in a folder set, a change of the folder choice
 * does not reach ViewChanged; it makes the source page load the choice's first file instead.
 * SetOptions has to run before ShowFirstFile, which reads the stored set.
 */
#include "ui/parts/USourceSetController.h"

#include "automation/UConvertSessionObjectFactory.h"
#include "rdf/sources/USourceSets.h"
#include "ui/parts/UPartServices.h"
#include "ui/parts/UUIPackage.h"

namespace velmora {

void TSourceSetController::SetOptions(TDataConvertModel* options) {
    // sourceSet_ is stored before the base call, so derived SetOptions that call this first can
    // use it right after.
    sourceSet_ = &CheckedCast<TSourceSetOptions>(options, "TDataConvertModel", "TSourceSetOptions");
    TDataConvertController::SetOptions(options);
}

void TSourceSetController::SetFileName(const std::string& name) {
    // A folder set of a non-file source type has no source controller, and then this does nothing.
    if (source_) source_->SetFileName(name);
}

void TSourceSetController::CreateSourceController(const std::string& type, TPartServices& factory) {
    source_ = factory.NewSourceClass<TSourceController>(type, "SourceController");
    source_->Services = &factory;
    // Changes of the source page go up through this controller's ViewChanged, with the original
    // sender.
    source_->OnChange = [this](QObject* sender) { ViewChanged(sender); };
    SubControllers.push_back(source_.get());
}

T1ItemSourceSetController::T1ItemSourceSetController(const std::string& sourceType,
                                                     TPartServices& factory)
    : TSourceSetController(sourceType) {
    Services = &factory;
    // The source controller is looked up under the same type as the set.
    CreateSourceController(sourceType, factory);
}

void T1ItemSourceSetController::SetOptions(TDataConvertModel* options) {
    TSourceSetController::SetOptions(options);
    source_->SetOptions(sourceSet_->GetCurrentSourceOptions());
}

void T1ItemSourceSetController::InitUIForSubControllers() {
    source_->Init(UIPackage);
}

TNItemSourceSetController::TNItemSourceSetController(const std::string& sourceType,
                                                     const std::string& setType,
                                                     TPartServices& factory)
    : TSourceSetController(sourceType), setType_(setType) {
    Services = &factory;
    // The choice controller is created for every source type; a source controller is only created
    // for file types.
    choice_ =
        factory.NewSourceClass<TDataConvertController>(sourceType, "SourceSetChoiceController");
    choice_->Services = &factory;
    choice_->OnChange = [this](QObject* sender) { ViewChanged(sender); };
    SubControllers.push_back(choice_.get());
    if (TConvertSessionObjectFactory::IsFileSourceType(sourceType)) {
        CreateSourceController(sourceType, factory);
        // The source controller gets the folder set's type, not the default "SetType1To1".
        source_->SetType = setType;
        // This replaces the handler set just above: for file sources, a choice change reloads the
        // first file and is not passed to ViewChanged.
        choice_->OnChange = [this](QObject*) { ShowFirstFile(); };
    }
}

void TNItemSourceSetController::SetOptions(TDataConvertModel* options) {
    auto& set =
        CheckedCast<TNItemSourceSetOptions>(options, "TDataConvertModel", "TNItemSourceSetOptions");
    TSourceSetController::SetOptions(options);
    // The base call has already stored the set; the choice model and the source model are parts of
    // it.
    choice_->SetOptions(&set.Choice());
    if (source_) source_->SetOptions(&set.Source());
}

void TNItemSourceSetController::InitUIForSubControllers() {
    auto& part =
        CheckedCast<TNItemSourceSetUIPackage>(UIPackage, "TUIPackage", "TNItemSourceSetUIPackage");
    choice_->Init(part.Choice.get());
    // source_ exists only for file source types, as set up in the constructor.
    if (source_) source_->Init(part.Source.get());
}

void TNItemSourceSetController::CommitChoice() {
    choice_->Commit();
}

void TNItemSourceSetController::ShowFirstFile() {
    if (source_)
        source_->SetFileName(
            dynamic_cast<TNItemSourceSetOptions&>(*sourceSet_).Choice().FirstFile());
}

}  // namespace velmora
