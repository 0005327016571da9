/*
 * Builds the window's wizard objects. RegisterWindowClasses records each page and controller class
 * under its qualified name, and WizardDialogClass maps an (item type, page kind) pair to one of
 * those names. The New methods choose UI packages and controllers by the type's set kind; those
 * that tell kinds apart handle only one-to-one and N-to-one. Classes by name come from
 * TClassRegistry through QualifiedClass, and the item-map, field-map, preview and execute
 * controllers pass through Adopt before they are returned.
 */
#include "ui/wizard/UWindowSessionObjectFactory.h"

#include "app/UAppContext.h"
#include "engine/run/UConvertSessionExecutor.h"
#include "engine/values/UConvertError.h"
#include "mysql/write/UDBObjectFactory.h"
#include "ui/parts/UDestSetController.h"
#include "ui/parts/UFolderChoiceView.h"
#include "ui/parts/UPartControllers.h"
#include "ui/parts/URdfSourceView.h"
#include "ui/parts/USourceSetController.h"
#include "ui/parts/UTableDestController.h"
#include "ui/parts/UTableFieldMapController.h"
#include "ui/parts/UUIPackage.h"
#include "ui/wizard/UConvertDlg.h"
#include "ui/wizard/UConvertSessionExecuteController.h"
#include "ui/wizard/UConvertSessionViewConfiguration.h"
#include "ui/wizard/UOpenFolderDlg.h"
#include "ui/wizard/UOpenRdfDlg.h"
#include "ui/wizard/USetTableDlg.h"
#include "ui/wizard/USummaryDlg.h"
#include "ui/wizard/UWizardDlg.h"

namespace velmora {

namespace {

// Substring test used to tell set item types apart: "RdfSet" contains "Set".
bool Contains(const std::string& text, const char* part) {
    return text.find(part) != std::string::npos;
}

// The registered name of the page for (item type, page kind); empty when the
// factory offers none.
std::string WizardDialogClass(const std::string& itemType, const std::string& pageKind) {
    // Pairs are tested in order and the first match wins; Summary and Convert accept any item
    // type. For example, ("RdfSet", "SourceSet") gives "OpenFolderDlg", while ("Table", "Source")
    // matches nothing and gives empty.
    if (pageKind == "Source" && itemType == "Rdf") return "OpenRdfDlg";
    if (pageKind == "SourceFirst" && itemType == "RdfSet") return "OpenRdfDlg";
    if (pageKind == "SourceSet" && itemType == "RdfSet") return "OpenFolderDlg";
    if (pageKind == "Dest" && itemType == "Table") return "SetTableDlg";
    if (pageKind == "Summary")
        return itemType == "Table" ? "PreviewSummaryDlg" : "SimpleSummaryDlg";
    // ("RdfSet", "Convert") gives "OutputAllDlg"; ("Rdf", "Convert") gives "OutputDlg".
    if (pageKind == "Convert") return Contains(itemType, "Set") ? "OutputAllDlg" : "OutputDlg";
    return {};
}

// These are the set kinds the factory supports; the destination and item-map parts reject any
// other kind.
bool IsOneOrMany(const TConvertTypeOptions& type) {
    auto kind = type.GetSetKind();
    return kind == TConvertSetKind::OneToOne || kind == TConvertSetKind::NToOne;
}

}  // namespace

// Every name WizardDialogClass can return is registered here, so NewWizardDialog finds each page
// it names. The three controller names passed to NewClass are also registered here.
void RegisterWindowClasses() {
    using F = TConvertSessionObjectFactory;
    TClassRegistry::Register<TRdfSourceUIPackage>(F::QualifiedClass("RdfSourceUIPackage"));
    TClassRegistry::Register<TRdfSourceController>(F::QualifiedClass("RdfSourceController"));
    TClassRegistry::Register<TFolderChoiceUIPackage>(F::QualifiedClass("FolderChoiceUIPackage"));
    TClassRegistry::Register<TFolderChoiceController>(F::QualifiedClass("FolderChoiceController"));
    TClassRegistry::Register<TTableDestUIPackage>(F::QualifiedClass("TableDestUIPackage"));
    TClassRegistry::Register<TOpenRdfDlg>(F::QualifiedClass("OpenRdfDlg"));
    TClassRegistry::Register<TOpenFolderDlg>(F::QualifiedClass("OpenFolderDlg"));
    TClassRegistry::Register<TTableDestController>(F::QualifiedClass("TableDestController"));
    TClassRegistry::Register<TTableFieldMapController>(
        F::QualifiedClass("TableFieldMapController"));
    TClassRegistry::Register<TConvertSessionExecuteController>(
        F::QualifiedClass("ConvertSessionExecuteController"));
    TClassRegistry::Register<TNItemConvertSessionExecuteController>(
        F::QualifiedClass("NItemConvertSessionExecuteController"));
    TClassRegistry::Register<TSetTableDlg>(F::QualifiedClass("SetTableDlg"));
    TClassRegistry::Register<TPreviewSummaryDlg>(F::QualifiedClass("PreviewSummaryDlg"));
    TClassRegistry::Register<TSimpleSummaryDlg>(F::QualifiedClass("SimpleSummaryDlg"));
    TClassRegistry::Register<TOutputDlg>(F::QualifiedClass("OutputDlg"));
    TClassRegistry::Register<TOutputAllDlg>(F::QualifiedClass("OutputAllDlg"));
}

TWindowSessionObjectFactory::TWindowSessionObjectFactory(TDialogs& dialogs) : dialogs_(dialogs) {
    // Registration runs in every constructor, so each new factory registers the classes again
    // before any page is created.
    RegisterWindowClasses();
}

TDBObjectFactory& TWindowSessionObjectFactory::TargetDB() const {
    // Context() may be null, and its TargetDBFactory may not be a TDBObjectFactory; both cases end
    // in the same error instead of a null reference.
    auto* target =
        Context() ? dynamic_cast<TDBObjectFactory*>(Context()->TargetDBFactory) : nullptr;
    if (!target) throw TConvertError("No destination database.");
    return *target;
}

std::unique_ptr<TWizardDlg> TWindowSessionObjectFactory::NewWizardDialog(
    const std::string& itemType, const std::string& pageKind) {
    std::string name = WizardDialogClass(itemType, pageKind);
    // An empty name means the pair is not offered; the error carries both strings, for example
    // "Error ItemType/DlgType: Table/Source".
    if (name.empty()) throw TConvertError("Error ItemType/DlgType: " + itemType + "/" + pageKind);
    auto page = TClassRegistry::CreateAs<TWizardDlg>(QualifiedClass(name), "TComponent");
    // Only the folder page needs extra setup after creation: its filter list is set to
    // kFolderFilterItems.
    if (auto* folderPage = dynamic_cast<TOpenFolderDlg*>(page.get()))
        folderPage->SetFilterItems(kFolderFilterItems);
    return page;
}

std::unique_ptr<TConvertSessionExecutor> TWindowSessionObjectFactory::NewSessionExecutor() {
    // The executor comes from the base factory unchanged.
    return TTessadineSessionObjectFactory::NewSessionExecutor();
}

std::unique_ptr<TConvertUIPackage> TWindowSessionObjectFactory::NewUIPackage(
    const TConvertTypeOptions& type) {
    // Every part is built from the same type, so a kind that any one part rejects makes the whole
    // call throw. Parts already built are freed together with the local package.
    auto package = std::make_unique<TConvertUIPackage>();
    package->SourceArea = NewSourceAreaUIPackage(type);
    package->DestArea = NewDestAreaUIPackage(type);
    package->ItemMap = NewItemMapUIPackage(type);
    package->FieldMap = NewFieldMapUIPackage(type);
    package->Preview = NewPreviewUIPackage(type);
    package->Execute = NewExecuteUIPackage(type);
    return package;
}

std::unique_ptr<TConvertSessionViewConfiguration> TWindowSessionObjectFactory::NewViewConfiguration(
    TConvertSession& session, TConvertUIPackage& package) {
    return std::make_unique<TConvertSessionViewConfiguration>(session, package, *this);
}

std::unique_ptr<TUIPackage> TWindowSessionObjectFactory::NewSourceAreaUIPackage(
    const TConvertTypeOptions& type) {
    // One-to-one looks up the source type's own UI package by role; N-to-one builds a set package
    // over the set's base source type.
    switch (type.GetSetKind()) {
        case TConvertSetKind::OneToOne:
            return NewSourceClass<TSourceUIPackage>(type.SourceType, "SourceUIPackage");
        case TConvertSetKind::NToOne:
            return std::make_unique<TNItemSourceSetUIPackage>(
                TConvertTypeOptions::BaseTypeOfSet(type.SourceType), kSetTypeNTo1, *this);
        default:
            // Any other set kind raises PartError naming this operation and the type.
            throw TConvertError(PartError("NewSourceAreaUIPackage", type));
    }
}

std::unique_ptr<TUIPackage> TWindowSessionObjectFactory::NewDestAreaUIPackage(
    const TConvertTypeOptions& type) {
    // Only the set kind is checked; the destination's package comes from its type's registered
    // role class.
    if (!IsOneOrMany(type)) throw TConvertError(PartError("NewDestAreaUIPackage", type));
    return NewDestClass<TUIPackage>(type.DestType, "DestUIPackage");
}

std::unique_ptr<TUIPackage> TWindowSessionObjectFactory::NewItemMapUIPackage(
    const TConvertTypeOptions& type) {
    if (!IsOneOrMany(type)) throw TConvertError(PartError("NewItemMapUIPackage", type));
    // Both supported kinds get the null item map package.
    return std::make_unique<TNullItemMapUIPackage>();
}

std::unique_ptr<TUIPackage> TWindowSessionObjectFactory::NewFieldMapUIPackage(
    const TConvertTypeOptions& type) {
    // The field-map and preview packages are the same for every kind, and type is not read.
    return std::make_unique<TFieldMapUIPackage>();
}

std::unique_ptr<TUIPackage> TWindowSessionObjectFactory::NewPreviewUIPackage(
    const TConvertTypeOptions& type) {
    return std::make_unique<TPartUIPackage>();
}

std::unique_ptr<TUIPackage> TWindowSessionObjectFactory::NewExecuteUIPackage(
    const TConvertTypeOptions& type) {
    // One-to-one and N-to-one get different execute packages, matching the two execute controllers
    // that NewExecuteController creates.
    switch (type.GetSetKind()) {
        case TConvertSetKind::OneToOne:
            return std::make_unique<TConvertExecuteUIPackage>();
        case TConvertSetKind::NToOne:
            return std::make_unique<TNItemConvertExecuteUIPackage>();
        default:
            throw TConvertError(PartError("NewExecuteUIPackage", type));
    }
}

std::unique_ptr<TSourceSetController> TWindowSessionObjectFactory::NewSourceSetController(
    const TConvertTypeOptions& type) {
    switch (type.GetSetKind()) {
        case TConvertSetKind::OneToOne:
            // One-to-one passes the source type as it is; N-to-one passes the set's base type
            // together with kSetTypeNTo1.
            return std::make_unique<T1ItemSourceSetController>(type.SourceType, *this);
        case TConvertSetKind::NToOne:
            return std::make_unique<TNItemSourceSetController>(
                TConvertTypeOptions::BaseTypeOfSet(type.SourceType), kSetTypeNTo1, *this);
        default:
            throw TConvertError(PartError("NewSourceSetController", type));
    }
}

std::unique_ptr<TDestSetController> TWindowSessionObjectFactory::NewDestSetController(
    const TConvertTypeOptions& type) {
    if (!IsOneOrMany(type)) throw TConvertError(PartError("NewDestSetController", type));
    // Both supported kinds use the single-item destination set controller.
    return std::make_unique<T1ItemDestSetController>(type.DestType, *this);
}

std::unique_ptr<TNullItemMapController> TWindowSessionObjectFactory::NewItemMapController(
    const TConvertTypeOptions& type) {
    // Like the field-map, preview and execute controllers, this one goes through Adopt; the source
    // and destination set controllers do not.
    return Adopt(std::make_unique<TNullItemMapController>());
}

std::unique_ptr<TFieldMapController> TWindowSessionObjectFactory::NewFieldMapController(
    const TConvertTypeOptions& type) {
    // Only the "Table" destination has a column map controller; any other destination type raises
    // PartError.
    if (type.DestType != "Table") throw TConvertError(PartError("NewFieldMapController", type));
    return Adopt(NewClass<TFieldMapController>("TableFieldMapController"));
}

std::unique_ptr<TNullPreviewController> TWindowSessionObjectFactory::NewPreviewController(
    const TConvertTypeOptions& type) {
    return Adopt(std::make_unique<TNullPreviewController>());
}

std::unique_ptr<TSessionExecuteController> TWindowSessionObjectFactory::NewExecuteController(
    const TConvertTypeOptions& type) {
    switch (type.GetSetKind()) {
        case TConvertSetKind::OneToOne:
            // The execute controllers are created by name, so they must already be registered,
            // which RegisterWindowClasses does.
            return Adopt(NewClass<TSessionExecuteController>("ConvertSessionExecuteController"));
        case TConvertSetKind::NToOne:
            return Adopt(
                NewClass<TSessionExecuteController>("NItemConvertSessionExecuteController"));
        default:
            // The message keeps the operation's name as logs have always read it.
            throw TConvertError(PartError("NewExcuteController", type));
    }
}

}  // namespace velmora
