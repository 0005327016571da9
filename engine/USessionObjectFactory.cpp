/*
 * Builds the session objects that suit a conversion type's set kind. The one-to-one and N-to-one
 * kinds each get their own item map options. Any other kind raises TConvertError with a message
 * that names the operation that failed.
 */
#include "engine/USessionObjectFactory.h"

#include "engine/UConvertError.h"
#include "engine/UConvertSession.h"
#include "engine/UConvertTypeOptions.h"
#include "engine/UDestSetOptions.h"
#include "engine/UItemMapOptions.h"
#include "engine/USourceSetOptions.h"

namespace velmora {

std::unique_ptr<TItemMapOptions> TSessionObjectFactory::NewItemMapOptions(
    const TConvertTypeOptions& type) {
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
    // The base factory has no file setting for any conversion type and no kind for any extension,
    // so both of these defaults return empty.
    return std::nullopt;
}

std::string TSessionObjectFactory::KindOfExtension(const std::string& extension) const {
    return {};
}

std::unique_ptr<TConvertSession> TSessionObjectFactory::NewSessionFor(
    const TConvertTypeOptions& type) {
    if (type.GetSetKind() == TConvertSetKind::Invalid)
        throw TConvertError(PartError("NewSourceSetOptions", type));
    return std::make_unique<TConvertSession>(type, *this);
}

std::string TSessionObjectFactory::PartError(const std::string& operation,
                                             const TConvertTypeOptions& type) {
    // For NewItemMapOptions this gives "TConvertSessionObjectFactory.NewItemMapOptions Error
    // ConvertTypeOptions: " followed by the type's format text.
    return "TConvertSessionObjectFactory." + operation +
           " Error ConvertTypeOptions: " + type.GetFormatText();
}

}  // namespace velmora
