/*
 * Persists the row selection through one key table used for saving, loading and comparison. IsPart
 * decides whether LoadRows and SkipRows have any effect.
 */
#include "engine/session/UConvertRowsSelectOptions.h"

#include <array>

#include "engine/session/UModelKeys.h"
#include "engine/values/UConvertUtil.h"

namespace velmora {

namespace {
using M = TConvertRowsSelectOptions;
// LoadRowsType defaults to empty text, which IsPart reads as not "part", so a session file without
// the key loads every row.
const std::array<TModelKey<M>, 3> kKeys = {
    TextKey("LoadRowsType", &M::LoadRowsType, ""),
    IntKey("LoadRows", &M::LoadRows, 0, 0),
    IntKey("SkipRows", &M::SkipRows, 0, 0),
};
}  // namespace

void TConvertRowsSelectOptions::SaveToFile(const std::string& file,
                                           const std::string& section) const {
    SaveModelKeys<M>(*this, kKeys, file, section);
}

void TConvertRowsSelectOptions::LoadFromFile(const std::string& file, const std::string& section) {
    LoadModelKeys<M>(*this, kKeys, file, section);
}

bool TConvertRowsSelectOptions::Equals(const TDataConvertModel& other) const {
    auto* o = dynamic_cast<const M*>(&other);
    return o && TDataConvertModel::Equals(other) && ModelKeysEqual<M>(*this, *o, kKeys);
}

// LowerText makes the match ignore case, so a stored "Part" or "PART" gives true, while Equals
// still compares the stored text exactly.
bool TConvertRowsSelectOptions::IsPart() const {
    return LowerText(LoadRowsType) == "part";
}

}  // namespace velmora
