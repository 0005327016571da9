/*
 * A session is an ordered list of models, saved and loaded under one section name of one file.
 * Equality and the modified check compare the models one by one, each against the model at the
 * same position.
 */
#include "engine/UTaskSession.h"

namespace velmora {

void TTaskSession::SaveToFile(const std::string& path) {
    FileName = path;
    SaveModels(path);
}

void TTaskSession::LoadFromFile(const std::string& path) {
    FileName = path;
    for (auto& model : Models) {
        model->LoadFromFile(path, SectionName);
        // Each model gets AfterLoad right after its own load, before the next model reads the
        // file.
        model->AfterLoad();
    }
}

bool TTaskSession::Equals(const TTaskSession& other) const {
    if (Models.size() != other.Models.size()) return false;
    for (std::size_t i = 0; i < Models.size(); ++i)
        if (!Models[i]->Equals(*other.Models[i])) return false;
    return true;
}

void TTaskSession::SaveModels(const std::string& path) const {
    for (const auto& model : Models) model->SaveToFile(path, SectionName);
}

void TTaskSession::SetFileSetting(const TSessionFileSetting& setting) {
    Filter = setting.Filter;
    DefaultExt = setting.DefaultExt;
    SectionName = setting.SectionName;
}

bool TTaskSession::IsModified() const {
    // A session that was never saved counts as modified. Otherwise the file is loaded again into a
    // new session of the same kind, and the two are compared.
    if (FileName.empty()) return true;
    std::unique_ptr<TTaskSession> saved = CreateSame();
    saved->LoadFromFile(FileName);
    return !Equals(*saved);
}

std::string TTaskSession::GetCaption() const {
    return FileName.empty() ? GetDescription() : FileName;
}

}  // namespace velmora
