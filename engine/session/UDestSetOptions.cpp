/*
 * Forwards every model operation of the single-destination set to the one destination options
 * object it owns. Saving, loading, context binding and the after-load hook therefore act on that
 * object, within the set's section.
 */
#include "engine/session/UDestSetOptions.h"

#include "engine/session/UDestOptions.h"

namespace velmora {

T1ItemDestSetOptions::T1ItemDestSetOptions(std::unique_ptr<TDestOptions> dest)
    : dest_(std::move(dest)) {}

T1ItemDestSetOptions::~T1ItemDestSetOptions() = default;

void T1ItemDestSetOptions::SaveToFile(const std::string& file, const std::string& section) const {
    dest_->SaveToFile(file, section);
}

void T1ItemDestSetOptions::LoadFromFile(const std::string& file, const std::string& section) {
    dest_->LoadFromFile(file, section);
}

// Two sets are equal when the other is also a single-destination set and the destinations are
// equal. The class comparison is left to the destinations' own Equals.
bool T1ItemDestSetOptions::Equals(const TDataConvertModel& other) const {
    auto* o = dynamic_cast<const T1ItemDestSetOptions*>(&other);
    return o && dest_->Equals(*o->dest_);
}

void T1ItemDestSetOptions::BindContext(const TAppContext& context) {
    dest_->BindContext(context);
}

void T1ItemDestSetOptions::AfterLoad() {
    dest_->AfterLoad();
}

std::string T1ItemDestSetOptions::GetDescription() const {
    return dest_->GetTargetDescription();
}

std::string T1ItemDestSetOptions::GetItemName() const {
    return dest_->GetTableName();
}

}  // namespace velmora
