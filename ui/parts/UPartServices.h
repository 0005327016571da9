#pragma once
// What a controller of a session's parts may ask of the window it lives in: the
// one message interface, the destination database, the application's context,
// a session executor, and the parts of its own kind (created by the names a
// session's kind registers, and given these services in turn). The window's
// session object factory provides them; a controller never sees the factory,
// so the parts do not depend on the wizards that show them.

#include <memory>
#include <string>

#include "app/UClassRegistry.h"

namespace velmora {

struct TAppContext;
class TConvertSessionExecutor;
class TDBObjectFactory;
class TDialogs;

class TPartServices {
public:
    virtual ~TPartServices() = default;

    virtual TDialogs& Dialogs() const = 0;
    // The destination database of the application's context; raises "No
    // destination database." without one.
    virtual TDBObjectFactory& TargetDB() const = 0;
    // Null outside an application (in tests of one part).
    virtual const TAppContext* AppContext() const = 0;
    virtual std::unique_ptr<TConvertSessionExecutor> NewSessionExecutor() = 0;
    // Whether the field map shows the NULLIF column.
    virtual bool ShowsNullIfColumn() const = 0;

    // The class registered for (type, role) in the source or destination
    // registry, created and checked as a T ("Cast Error: " when it is not
    // one); a controller among them gets these services.
    template <class T>
    std::unique_ptr<T> NewSourceClass(const std::string& type, const std::string& role) {
        return Adopt(TClassRegistry::CreateAs<T>(SourceRoleClass(type, role)));
    }
    template <class T>
    std::unique_ptr<T> NewDestClass(const std::string& type, const std::string& role) {
        return Adopt(TClassRegistry::CreateAs<T>(DestRoleClass(type, role)));
    }

protected:
    // The qualified registry names of a kind's role classes.
    virtual std::string SourceRoleClass(const std::string& type, const std::string& role) const = 0;
    virtual std::string DestRoleClass(const std::string& type, const std::string& role) const = 0;

    // object, given these services when it is a controller.
    template <class T>
    std::unique_ptr<T> Adopt(std::unique_ptr<T> object) {
        GiveServices(object.get());
        return object;
    }

private:
    void GiveServices(TObject* object);
};

}  // namespace velmora
