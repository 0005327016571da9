/*
 * Wires one session to one wizard's pages. The constructor makes each controller through the
 * factory, links the change callbacks, registers all eight with the form mapper, then gives each
 * its option model and after that its part of the UI package. The mapper runs load, save and
 * validate over the controllers in registration order; the save/load agent uses it to move page
 * values into the session before writing the file, or to refill the pages after reading one. The
 * remaining methods pass straight through to one controller or to the agent.
 */
#include "ui/wizard/UConvertSessionViewConfiguration.h"

#include <filesystem>

#include "automation/URunSummary.h"
#include "automation/USessionSaver.h"
#include "engine/session/UConvertMiscOptions.h"
#include "engine/session/UConvertRowsSelectOptions.h"
#include "engine/session/UConvertSession.h"
#include "engine/session/UDestOptions.h"
#include "engine/session/UDestSetOptions.h"
#include "engine/session/UItemMapOptions.h"
#include "engine/session/USourceOptions.h"
#include "engine/session/USourceSetOptions.h"
#include "log/ULog.h"
#include "ui/parts/UConvertMiscController.h"
#include "ui/parts/UConvertRowsSelectController.h"
#include "ui/parts/UDestSetController.h"
#include "ui/parts/UPartControllers.h"
#include "ui/parts/USourceSetController.h"
#include "ui/parts/UUIPackage.h"
#include "ui/widgets/UDialogs.h"
#include "ui/wizard/UWindowSessionObjectFactory.h"

namespace velmora {

void TConvertSessionFormMapper::LoadAll() {
    for (TDataConvertController* controller : controllers_) controller->LoadSessionOptions();
}

void TConvertSessionFormMapper::SaveAll() {
    for (TDataConvertController* controller : controllers_) controller->SaveSessionOptions();
}

bool TConvertSessionFormMapper::ValidateAll() {
    // Stops at the first invalid controller, so the ones after it are not validated at all.
    for (TDataConvertController* controller : controllers_)
        if (!controller->Validate()) return false;
    return true;
}

bool TConvertSessionSaveLoadAgent::SaveIfChanged() {
    try {
        // Page values go into the session before the question, so IsModified judges what the pages
        // now hold.
        mapper_.SaveAll();
        // An empty or unmodified session asks nothing and lets the window close; AskYesNo is
        // reached only when both tests pass.
        bool ask = !session_->IsEmpty() && session_->IsModified() &&
                   dialogs_.AskYesNo("Save changed session now?\r\n" + SessionCaption(*session_));
        if (!ask) return true;
        // Validation runs only after "Yes"; invalid pages keep the window open.
        if (!mapper_.ValidateAll()) return false;
        // The outcome of SaveSessionAs is not used: cancelling the file dialog still lets the
        // window close.
        SaveSessionAs();
        return true;
    } catch (const std::exception& e) {
        // Closing must stay possible whatever went wrong while offering to save.
        TLog::Global().Error(e.what());
        return true;
    }
}

bool TConvertSessionSaveLoadAgent::Save() {
    // Unlike SaveIfChanged, validation comes before SaveAll, so nothing is stored from invalid
    // pages.
    if (!mapper_.ValidateAll()) return false;
    mapper_.SaveAll();
    return SaveSessionAs();
}

void TConvertSessionSaveLoadAgent::Load(const std::string& path) {
    session_->LoadFromFile(path);
    mapper_.LoadAll();
}

bool TConvertSessionSaveLoadAgent::SaveSessionAs() {
    std::string caption = SessionCaption(*session_);
    auto choice = dialogs_.SaveSessionFile("Save Session (" + caption + ")", session_->FileName,
                                           session_->Filter, session_->DefaultExt,
                                           static_cast<bool>(OnMakeBatchFile));
    // A cancelled dialog saves nothing, yet the result below is still true when the session
    // already has an existing file.
    if (choice) session_->SaveToFile(choice->Path);
    std::error_code ec;
    // The error_code overload makes a filesystem error count as not saved instead of throwing.
    bool saved = !session_->FileName.empty() && std::filesystem::exists(session_->FileName, ec);
    // The batch file is offered only for a file that exists, chosen in this dialog with its batch
    // option and with OnMakeBatchFile set.
    if (saved && choice && choice->MakeBatch && OnMakeBatchFile)
        OnMakeBatchFile(session_->FileName);
    return saved;
}

TConvertSessionViewConfiguration::TConvertSessionViewConfiguration(
    TConvertSession& session, TConvertUIPackage& package, TWindowSessionObjectFactory& factory)
    : session_(session), package_(package), agent_(mapper_, factory.Dialogs()) {
    const TConvertTypeOptions& type = *session.ConvertTypeOptions;
    sourceArea_ = factory.NewSourceSetController(type);
    destArea_ = factory.NewDestSetController(type);
    itemMap_ = factory.NewItemMapController(type);
    fieldMap_ = factory.NewFieldMapController(type);
    preview_ = factory.NewPreviewController(type);
    rowsSelect_ = std::make_unique<TConvertRowsSelectController>();
    rowsSelect_->Services = &factory;
    execute_ = factory.NewExecuteController(type);
    misc_ = std::make_unique<TConvertMiscController>();
    misc_->Services = &factory;

    // A new source changes what the destination can offer, so the destination learns of it before
    // the item map, field map and preview refresh.
    sourceArea_->OnChange = [this](QObject*) {
        destArea_->SourceChanged();
        itemMap_->Refresh();
        fieldMap_->RefreshFromSource();
        preview_->Refresh();
    };
    destArea_->OnChange = [this](QObject*) {
        itemMap_->Refresh();
        fieldMap_->RefreshFromDest();
    };
    fieldMap_->OnChange = [this](QObject*) { preview_->Refresh(); };

    // This order is the order of LoadAll, SaveAll and ValidateAll.
    for (TDataConvertController* controller : std::initializer_list<TDataConvertController*>{
             sourceArea_.get(), destArea_.get(), itemMap_.get(), fieldMap_.get(), preview_.get(),
             rowsSelect_.get(), execute_.get(), misc_.get()})
        mapper_.Add(controller);

    // Models are set before Init, so each controller has its options when it is bound to its
    // controls.
    sourceArea_->SetOptions(session.SourceSetOptions);
    destArea_->SetOptions(session.DestSetOptions);
    destArea_->SetSourceSet(session.SourceSetOptions);
    itemMap_->SetOptions(session.ItemMapOptions);
    fieldMap_->SetSource(session.SourceSetOptions->GetCurrentSourceOptions());
    fieldMap_->SetDestOptions(session.DestSetOptions->GetCurrentDestOptions());
    rowsSelect_->SetOptions(session.RowsSelectOptions);
    execute_->SetSession(&session);
    misc_->SetOptions(session.MiscOptions);
    agent_.SetSession(&session);

    // Each controller gets its own part of the package; the parts must have found their controls
    // on the pages already.
    sourceArea_->Init(package.SourceArea.get());
    destArea_->Init(package.DestArea.get());
    itemMap_->Init(package.ItemMap.get());
    fieldMap_->Init(package.FieldMap.get());
    preview_->Init(package.Preview.get());
    rowsSelect_->Init(package.RowsSelect.get());
    execute_->Init(package.Execute.get());
    misc_->Init(package.Misc.get());
}

TConvertSessionViewConfiguration::~TConvertSessionViewConfiguration() = default;

void TConvertSessionViewConfiguration::SaveAllOptions() {
    mapper_.SaveAll();
}

void TConvertSessionViewConfiguration::LoadSessionFile(const std::string& path) {
    agent_.Load(path);
}

bool TConvertSessionViewConfiguration::SaveSession() {
    return agent_.Save();
}

bool TConvertSessionViewConfiguration::Execute() {
    return execute_->Execute();
}

void TConvertSessionViewConfiguration::Stop() {
    execute_->Stop();
}

void TConvertSessionViewConfiguration::ViewDestination() {
    destArea_->ViewDestination();
}

bool TConvertSessionViewConfiguration::CheckSaveOnClose() {
    return agent_.SaveIfChanged();
}

}  // namespace velmora
