#pragma once
// What a conversion session needs of the session object factory: the parts of a
// session for its kind, and the kind's file setting. The application's factory
// (with its registries of kinds, extensions and classes) derives from it.

#include <memory>
#include <optional>
#include <string>

#include "app/UClassRegistry.h"
#include "engine/session/UTaskSession.h"

namespace velmora {

class TConvertTypeOptions;
class TSourceSetOptions;
class TDestSetOptions;
class TItemMapOptions;
class TConvertSession;
struct TAppContext;

class TSessionObjectFactory : public TObject {
public:
    // The application's context, which every session made from now on is bound
    // to (not owned, must outlive the sessions); null for none.
    void SetContext(const TAppContext* context) { context_ = context; }
    const TAppContext* Context() const { return context_; }

    // The source set for the kind: one source, or the files of a folder.
    virtual std::unique_ptr<TSourceSetOptions> NewSourceSetOptions(
        const TConvertTypeOptions& type) = 0;
    // The destination set for the kind.
    virtual std::unique_ptr<TDestSetOptions> NewDestSetOptions(const TConvertTypeOptions& type) = 0;
    // 1-to-1 and N-to-1 maps by the kind's classification; any other kind fails
    // with PartError("NewItemMapOptions", type).
    virtual std::unique_ptr<TItemMapOptions> NewItemMapOptions(const TConvertTypeOptions& type);
    // The file setting registered for a kind name; none by default.
    virtual std::optional<TSessionFileSetting> GetSessionFileSetting(
        const std::string& convertType) const;
    // The kind name registered for a file extension (with its point); empty when
    // none is.
    virtual std::string KindOfExtension(const std::string& extension) const;

    // A session of the kind, with its parts and file setting. A kind whose
    // destination type is a set but whose source type is not fails with
    // PartError("NewSourceSetOptions", type).
    std::unique_ptr<TConvertSession> NewSessionFor(const TConvertTypeOptions& type);

    // "TConvertSessionObjectFactory." + operation + " Error ConvertTypeOptions: "
    // + the type's format text.
    static std::string PartError(const std::string& operation, const TConvertTypeOptions& type);

private:
    const TAppContext* context_ = nullptr;
};

}  // namespace velmora
