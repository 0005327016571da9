/*
 * Keeps the four texts that name a session's kind, persists them through a shared key table, and
 * derives the source and destination types from the kind name. SplitKindName cuts a name at its
 * first "To" into source and destination types; GetSetKind then reads whether each side is a set.
 * ReadFromSessionFile first searches a session file for its section, then loads the keys into a
 * scratch object, so a failed read leaves this object untouched.
 */
#include "engine/session/UConvertTypeOptions.h"

#include <fmt/format.h>

#include <array>
#include <fstream>
#include <sstream>

#include "engine/session/UModelKeys.h"
#include "engine/values/UConvertUtil.h"

namespace velmora {

namespace {

using M = TConvertTypeOptions;
const std::array<TModelKey<M>, 4> kKeys = {
    TextKey("ConvertType", &M::ConvertType, ""),
    TextKey("SourceType", &M::SourceType, ""),
    TextKey("DestType", &M::DestType, ""),
    TextKey("SourceStoreType", &M::SourceStoreType, ""),
};

// Example: "RdfSetToTable" gives source "RdfSet" and destination "Table". Only the first "To" is
// used.
void SplitKindName(const std::string& name, std::string& source, std::string& dest) {
    std::size_t to = name.find("To");
    if (to == std::string::npos) {
        source.clear();
        dest.clear();
        return;
    }
    source = name.substr(0, to);
    // Adding 2 skips the letters of "To". A name that ends in "To" gives an empty destination.
    dest = name.substr(to + 2);
}

}  // namespace

void TConvertTypeOptions::SaveToFile(const std::string& file, const std::string& section) const {
    SaveModelKeys<M>(*this, kKeys, file, section);
}

void TConvertTypeOptions::LoadFromFile(const std::string& file, const std::string& section) {
    LoadModelKeys<M>(*this, kKeys, file, section);
}

bool TConvertTypeOptions::Equals(const TDataConvertModel& other) const {
    auto* o = dynamic_cast<const TConvertTypeOptions*>(&other);
    return o && TDataConvertModel::Equals(other) && ModelKeysEqual<M>(*this, *o, kKeys);
}

std::string TConvertTypeOptions::GetFormatText() const {
    return fmt::format("ConvertType: {}, SourceType: {}, DestType: {}, SourceStoreType: {}",
                       ConvertType, SourceType, DestType, SourceStoreType);
}

void TConvertTypeOptions::SetKindName(const std::string& name) {
    ConvertType = name;
    SplitKindName(name, SourceType, DestType);
    SourceStoreType.clear();
}

void TConvertTypeOptions::Assign(const TConvertTypeOptions& other) {
    ConvertType = other.ConvertType;
    SourceType = other.SourceType;
    DestType = other.DestType;
    SourceStoreType = other.SourceStoreType;
    // Fields already set in `other` are kept; only empty ones are derived. So a loaded "RdfSet"
    // stays even when the kind name would split differently.
    if (SourceType.empty() || DestType.empty()) {
        std::string source, dest;
        SplitKindName(ConvertType, source, dest);
        if (SourceType.empty()) SourceType = source;
        if (DestType.empty()) DestType = dest;
    }
}

TConvertSetKind TConvertTypeOptions::GetSetKind() const {
    // Example: "RdfSet" with "Table" gives NToOne, and "Rdf" with "Table" gives OneToOne.
    bool sourceSet = SourceType.find("Set") != std::string::npos;
    bool destSet = DestType.find("Set") != std::string::npos;
    if (sourceSet && destSet) return TConvertSetKind::NToN;
    if (sourceSet) return TConvertSetKind::NToOne;
    if (destSet) return TConvertSetKind::Invalid;
    return TConvertSetKind::OneToOne;
}

std::string TConvertTypeOptions::BaseTypeOfSet(const std::string& type) {
    std::size_t set = type.find("Set");
    return set == std::string::npos ? type : type.substr(0, set);
}

std::string TConvertTypeOptions::SessionSectionOf(const std::string& path) {
    // The bytes are read as they are. A path that cannot be opened gives an empty section.
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    std::stringstream text;
    text << in.rdbuf();
    std::string lower = LowerText(text.str());
    static const std::array<std::pair<const char*, const char*>, 5> sections = {{
        {"[load]", "Load"},
        {"[unload]", "Unload"},
        {"[import]", "Import"},
        {"[export]", "Export"},
        {"[convert]", "Convert"},
    }};
    // The order of the array sets priority: a file holding both "[load]" and "[convert]" gives
    // "Load". Markers match anywhere in the text, not only at the start of a line.
    for (const auto& [marker, name] : sections)
        if (lower.find(marker) != std::string::npos) return name;
    return {};
}

bool TConvertTypeOptions::ReadFromSessionFile(const std::string& path) {
    std::string section = SessionSectionOf(path);
    if (section.empty()) return false;
    // Loading into a scratch object keeps this one unchanged when the section lacks a type.
    TConvertTypeOptions read;
    read.LoadFromFile(path, section);
    if (read.SourceType.empty() || read.DestType.empty()) return false;
    Assign(read);
    return true;
}

}  // namespace velmora
