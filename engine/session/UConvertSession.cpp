/*
 * Builds a conversion session's option models and configures the shared item before each
 * conversion. The constructor creates the type, source set, destination set, item map, row and
 * misc models into Models in that order, keeps a raw view of each, and links the item map to both
 * sets. ConfigOne must run for an index before that item is converted: it selects the index
 * through the item map and points Item at the current source and destination options. Descriptions
 * and item names are taken from the set models.
 */
#include "engine/session/UConvertSession.h"

#include <filesystem>

#include "engine/session/UConvertMiscOptions.h"
#include "engine/session/UConvertRowsSelectOptions.h"
#include "engine/session/UConvertTypeOptions.h"
#include "engine/session/UDestOptions.h"
#include "engine/session/UDestSetOptions.h"
#include "engine/session/UItemMapOptions.h"
#include "engine/session/USessionObjectFactory.h"
#include "engine/session/USourceOptions.h"
#include "engine/session/USourceSetOptions.h"
#include "engine/values/UConvertError.h"
#include "log/ULog.h"

namespace velmora {

namespace {

// Moves a factory-made model into Models and returns a raw view, valid as long as Models holds the
// model. A null model raises the factory's part error, naming `what` and the kind.
template <class T>
T* Adopt(std::vector<std::unique_ptr<TDataConvertModel>>& models, std::unique_ptr<T> model,
         const char* what, const TConvertTypeOptions& type) {
    if (!model) throw TConvertError(TSessionObjectFactory::PartError(what, type));
    T* raw = model.get();
    models.push_back(std::move(model));
    return raw;
}

}  // namespace

TConvertSession::TConvertSession(const TConvertTypeOptions& type, TSessionObjectFactory& factory)
    : Item(std::make_unique<TConvertItem>()), factory_(&factory) {
    // The session keeps its own copy of the kind. Assign also derives a missing source or
    // destination type from the kind name.
    auto typeOptions = std::make_unique<TConvertTypeOptions>();
    typeOptions->Assign(type);
    ConvertTypeOptions = typeOptions.get();
    Models.push_back(std::move(typeOptions));
    // The factory receives this copy, so it sees the derived source and destination types rather
    // than the caller's original.
    const TConvertTypeOptions& kind = *ConvertTypeOptions;
    SourceSetOptions =
        Adopt(Models, factory.NewSourceSetOptions(kind), "NewSourceSetOptions", kind);
    DestSetOptions = Adopt(Models, factory.NewDestSetOptions(kind), "NewDestSetOptions", kind);
    ItemMapOptions = Adopt(Models, factory.NewItemMapOptions(kind), "NewItemMapOptions", kind);
    ItemMapOptions->SetSourceSet(SourceSetOptions);
    ItemMapOptions->SetDestSet(DestSetOptions);
    auto rows = std::make_unique<TConvertRowsSelectOptions>();
    RowsSelectOptions = rows.get();
    Models.push_back(std::move(rows));
    auto misc = std::make_unique<TConvertMiscOptions>();
    MiscOptions = misc.get();
    Models.push_back(std::move(misc));
    // The file setting is applied only when the factory returns one for the kind name.
    if (auto setting = factory.GetSessionFileSetting(kind.ConvertType)) SetFileSetting(*setting);
    // Binding happens once all six models exist and before anything is loaded. Each model decides
    // what it takes from the context.
    if (const TAppContext* context = factory.Context())
        for (auto& model : Models) model->BindContext(*context);
}

TConvertSession::~TConvertSession() = default;

void TConvertSession::LoadFromFile(const std::string& path) {
    TTaskSession::LoadFromFile(path);
    // After the base load the kind can still be empty. In that case the factory maps the path's
    // extension, dot included, to a kind name.
    if (ConvertTypeOptions->ConvertType.empty()) {
        std::string ext = std::filesystem::path(path).extension().string();
        ConvertTypeOptions->ConvertType = factory_->KindOfExtension(ext);
    }
}

bool TConvertSession::IsEmpty() const {
    // A session that has a file name is never empty, even when it has no items.
    if (!FileName.empty()) return false;
    if (DestSetOptions->GetDescription().empty()) return true;
    return GetItemCount() == 0;
}

std::unique_ptr<TTaskSession> TConvertSession::CreateSame() const {
    return factory_->NewSessionFor(*ConvertTypeOptions);
}

std::string TConvertSession::GetDescription() const {
    return "From : " + SourceSetOptions->GetDescription() +
           "\r\nTo : " + DestSetOptions->GetDescription();
}

int TConvertSession::GetItemCount() const {
    return ItemMapOptions->GetItemCount();
}

void TConvertSession::ConfigOne(int index) {
    ItemMapOptions->SelectItem(index);
    // Each model's description goes to the debug log every time an item is configured.
    for (const auto& model : Models) TLog::Global().Debug(model->GetDescription());
    Item->IsMulti = GetItemCount() > 1;
    Item->ConvertTypeOptions = ConvertTypeOptions;
    Item->SourceOptions = SourceSetOptions->GetCurrentSourceOptions();
    Item->DestOptions = DestSetOptions->GetCurrentDestOptions();
    Item->RowsSelectOptions = RowsSelectOptions;
    Item->MiscOptions = MiscOptions;
    // With null source options the check is skipped. An empty source name never matches, so an
    // empty LogFile can never raise this error.
    if (Item->SourceOptions) {
        std::string source = Item->SourceOptions->GetSourceFile();
        if (!source.empty() && source == MiscOptions->LogFile)
            throw TConvertError("Log File can not set to Source Data File.");
    }
}

bool TConvertSession::IsItemEnabled() const {
    TDestOptions* dest = DestSetOptions->GetCurrentDestOptions();
    return dest && dest->WritesRows();
}

void TConvertSession::AfterConvertOne(int index) {
    ItemMapOptions->AfterConvertOne(index);
}

std::string TConvertSession::GetSourceItemName() const {
    return SourceSetOptions->GetItemName();
}

std::string TConvertSession::GetDestItemName() const {
    return DestSetOptions->GetItemName();
}

}  // namespace velmora
