#pragma once
// The session object factory of the window: the application's factory (kinds,
// file settings, option models) with the pages, UI packages, controllers and
// view configurations of each kind's wizard.
//
// Classes registered by name (the source and destination roles, the pages)
// are created through the class registry under "U" + name + ".T" + name and
// checked against the base class expected ("Cast Error: " when they are not
// one). The pages and parts of later wizard steps (destination, summary,
// convert pages; the table destination, column map and execution
// controllers) are found the same way once they are registered; until then
// creating them raises "Can not find class type: " + the qualified name.
//
// The factory gives the controllers it creates their services (dialogs,
// destination, context, executor, the parts of their kind). It must outlive
// them.

#include <memory>
#include <string>
#include <vector>

#include "automation/UConvertSessionObjectFactory.h"
#include "engine/session/UConvertTypeOptions.h"
#include "ui/parts/UDataConvertController.h"
#include "ui/parts/UPartServices.h"

namespace velmora {

class TConvertSession;
class TConvertSessionViewConfiguration;
class TConvertUIPackage;
class TDestSetController;
class TDBObjectFactory;
class TDialogs;
class TFieldMapController;
class TNullItemMapController;
class TNullPreviewController;
class TSessionExecuteController;
class TSourceSetController;
class TUIPackage;
class TWizardDlg;

// The file patterns offered on the folder page.
inline constexpr const char* kFolderFilterItems = "*.ttl;*.nt;*.ntriples;*.*";

// Registers the window's creatable classes with the class registry (pages,
// source UI packages and controllers, the table destination package, the
// logon dialog).
void RegisterWindowClasses();

class TWindowSessionObjectFactory : public TTessadineSessionObjectFactory, public TPartServices {
public:
    // dialogs: not owned; must outlive the factory and everything it creates.
    explicit TWindowSessionObjectFactory(TDialogs& dialogs);

    TDialogs& Dialogs() const override { return dialogs_; }
    TDBObjectFactory& TargetDB() const override;
    const TAppContext* AppContext() const override { return Context(); }
    std::unique_ptr<TConvertSessionExecutor> NewSessionExecutor() override;
    bool ShowsNullIfColumn() const override {
        return TTessadineSessionObjectFactory::ShowsNullIfColumn();
    }

    // The page for a page kind ("Source", "SourceFirst", "SourceSet", "Dest",
    // "Summary", "Convert") and item type; "Error ItemType/DlgType: " + item
    // type + "/" + page kind for a pair it does not offer.
    std::unique_ptr<TWizardDlg> NewWizardDialog(const std::string& itemType,
                                                const std::string& pageKind);
    std::unique_ptr<TConvertUIPackage> NewUIPackage(const TConvertTypeOptions& type);
    // Creates, binds and initialises the controllers of session over package's
    // parts (whose controls must have been found). Both must outlive it.
    std::unique_ptr<TConvertSessionViewConfiguration> NewViewConfiguration(
        TConvertSession& session, TConvertUIPackage& package);

    // The parts of a kind. Those that tell the kinds apart raise
    // PartError(operation, type) for a kind they do not handle.
    std::unique_ptr<TUIPackage> NewSourceAreaUIPackage(const TConvertTypeOptions& type);
    std::unique_ptr<TUIPackage> NewDestAreaUIPackage(const TConvertTypeOptions& type);
    std::unique_ptr<TUIPackage> NewItemMapUIPackage(const TConvertTypeOptions& type);
    std::unique_ptr<TUIPackage> NewFieldMapUIPackage(const TConvertTypeOptions& type);
    std::unique_ptr<TUIPackage> NewPreviewUIPackage(const TConvertTypeOptions& type);
    std::unique_ptr<TUIPackage> NewExecuteUIPackage(const TConvertTypeOptions& type);
    std::unique_ptr<TSourceSetController> NewSourceSetController(const TConvertTypeOptions& type);
    std::unique_ptr<TDestSetController> NewDestSetController(const TConvertTypeOptions& type);
    std::unique_ptr<TNullItemMapController> NewItemMapController(const TConvertTypeOptions& type);
    virtual std::unique_ptr<TFieldMapController> NewFieldMapController(
        const TConvertTypeOptions& type);
    std::unique_ptr<TNullPreviewController> NewPreviewController(const TConvertTypeOptions& type);
    // (The operation's name is spelt as its error text spells it.)
    std::unique_ptr<TSessionExecuteController> NewExecuteController(
        const TConvertTypeOptions& type);

protected:
    std::string SourceRoleClass(const std::string& type, const std::string& role) const override {
        return QualifiedClass(GetSourceTypeClass(type, role));
    }
    std::string DestRoleClass(const std::string& type, const std::string& role) const override {
        return QualifiedClass(GetDestTypeClass(type, role));
    }

private:
    template <class T>
    static std::unique_ptr<T> NewClass(const std::string& name) {
        return TClassRegistry::CreateAs<T>(QualifiedClass(name));
    }

    TDialogs& dialogs_;
};

}  // namespace velmora
