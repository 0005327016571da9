/*
 * Stores the session's error budget and log file through one key table that drives saving, loading
 * and comparison. The application's empty-source rule is copied from the context; it is not among
 * the keys, so it is neither saved nor compared.
 */
#include "engine/session/UConvertMiscOptions.h"

#include <array>

#include "app/UAppContext.h"
#include "engine/session/UModelKeys.h"

namespace velmora {

namespace {
using M = TConvertMiscOptions;
const std::array<TModelKey<M>, 2> kKeys = {
    IntKey("ErrorsToAllow", &M::ErrorsToAllow, 50, 0),
    TextKey("LogFile", &M::LogFile, ""),
};
}  // namespace

void TConvertMiscOptions::SaveToFile(const std::string& file, const std::string& section) const {
    SaveModelKeys<M>(*this, kKeys, file, section);
}

void TConvertMiscOptions::LoadFromFile(const std::string& file, const std::string& section) {
    LoadModelKeys<M>(*this, kKeys, file, section);
}

// The base check requires the same dynamic class, so a subclass object never equals a plain misc
// model, even with equal keys.
bool TConvertMiscOptions::Equals(const TDataConvertModel& other) const {
    auto* o = dynamic_cast<const M*>(&other);
    return o && TDataConvertModel::Equals(other) && ModelKeysEqual<M>(*this, *o, kKeys);
}

void TConvertMiscOptions::BindContext(const TAppContext& context) {
    SkipEmptySource = context.SkipEmptySource;
}

}  // namespace velmora
