/*
 * Builds the parts of a conversion session from the kind's set classification, and rejects kinds
 * it cannot classify with a TConvertError carrying PartError's text. The file-setting and
 * extension lookups answer nothing at this level; a derived factory with registries supplies them.
 */
#include "engine/session/USessionObjectFactory.h"

#include "engine/session/UConvertSession.h"
#include "engine/session/UConvertTypeOptions.h"
#include "engine/session/UDestSetOptions.h"
#include "engine/session/UItemMapOptions.h"
#include "engine/session/USourceSetOptions.h"
#include "engine/values/UConvertError.h"

namespace velmora {

std::unique_ptr<TItemMapOptions> TSessionObjectFactory::NewItemMapOptions(
    const TConvertTypeOptions& type) {
    // OneToOne and NToOne are the only kinds that get a map; Invalid or any other value reaches
    // the default branch and throws.
    switch (type.GetSetKind()) {
        case TConvertSetKind::OneToOne:
            return std::make_unique<T1To1ItemMapOptions>();
        case TConvertSetKind::NToOne:
            return std::make_unique<TNTo1ItemMapOptions>();
        default:
            throw TConvertError(PartError("NewItemMapOptions", type));
    }
}

std::optional<TSessionFileSetting> TSessionObjectFactory::GetSessionFileSetting(
    const std::string& convertType) const {
    return std::nullopt;
}

std::string TSessionObjectFactory::KindOfExtension(const std::string& extension) const {
    return {};
}

std::unique_ptr<TConvertSession> TSessionObjectFactory::NewSessionFor(
    const TConvertTypeOptions& type) {
    // Only an Invalid kind is refused here, before the session is built; the session receives this
    // factory by reference.
    if (type.GetSetKind() == TConvertSetKind::Invalid)
        throw TConvertError(PartError("NewSourceSetOptions", type));
    return std::make_unique<TConvertSession>(type, *this);
}

std::string TSessionObjectFactory::PartError(const std::string& operation,
                                             const TConvertTypeOptions& type) {
    return "TConvertSessionObjectFactory." + operation +
           " Error ConvertTypeOptions: " + type.GetFormatText();
}

}  // namespace velmora
