/*
 * Keeps a session's option models in one section of a file. Saving backs up the old file first,
 * and loading runs each model's AfterLoad. Modification is judged by reloading the file into a
 * fresh session of the same kind and comparing the two.
 */
#include "engine/session/UTaskSession.h"

#include <filesystem>

#include "app/UUserStore.h"
#include "log/ULog.h"

namespace velmora {

void TTaskSession::AddToRecentList(const std::string& path) const {
    if (RecentListKey.empty()) return;
    // Every std::exception thrown by the user store is logged at debug level and swallowed.
    try {
        TUserStore store = TUserStore::Default();
        store.PushToList(std::string(TUserStore::kRootKey) + "\\" + RecentListKey, path,
                         kRecentListSize);
    } catch (const std::exception& e) {
        // A recent list that cannot be kept must not stop a session.
        TLog::Global().Debug(std::string("Recent session list: ") + e.what());
    }
}

void TTaskSession::SaveToFile(const std::string& path) {
    FileName = path;
    std::error_code ec;
    // Because the error_code overload is used, a failed existence check counts as no file.
    // copy_file is called without one, so a failed backup throws before any model writes.
    if (std::filesystem::exists(path, ec))
        std::filesystem::copy_file(path, path + ".bak",
                                   std::filesystem::copy_options::overwrite_existing);
    AddToRecentList(path);
    SaveModels(path);
}

void TTaskSession::LoadFromFile(const std::string& path) {
    FileName = path;
    AddToRecentList(path);
    // Each model runs AfterLoad right after its own keys are read, before the next model loads.
    for (auto& model : Models) {
        model->LoadFromFile(path, SectionName);
        model->AfterLoad();
    }
}

bool TTaskSession::Equals(const TTaskSession& other) const {
    if (Models.size() != other.Models.size()) return false;
    // Models are paired by position, so the same models in another order are unequal.
    for (std::size_t i = 0; i < Models.size(); ++i)
        if (!Models[i]->Equals(*other.Models[i])) return false;
    return true;
}

void TTaskSession::SaveModels(const std::string& path) const {
    for (const auto& model : Models) model->SaveToFile(path, SectionName);
}

void TTaskSession::SetFileSetting(const TSessionFileSetting& setting) {
    RecentListKey = setting.SubKey;
    Filter = setting.Filter;
    DefaultExt = setting.DefaultExt;
    SectionName = setting.SectionName;
}

bool TTaskSession::IsModified() const {
    // A failing load of the file propagates out of this check.
    if (FileName.empty()) return true;
    std::unique_ptr<TTaskSession> saved = CreateSame();
    saved->LoadFromFile(FileName);
    return !Equals(*saved);
}

std::string TTaskSession::GetCaption() const {
    return FileName.empty() ? GetDescription() : FileName;
}

}  // namespace velmora
