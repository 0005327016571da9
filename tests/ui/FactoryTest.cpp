// The window operations of the session object factory: the parts of each
// conversion type, the pages by page kind, and the refusals with their texts.
#include <gtest/gtest.h>

#include <QComboBox>
#include <functional>

#include "engine/values/UConvertError.h"
#include "ui/LaterStepFakes.h"
#include "ui/UiTestSupport.h"
#include "ui/parts/UFolderChoiceView.h"
#include "ui/parts/URdfSourceView.h"
#include "ui/parts/USourceSetController.h"
#include "ui/parts/UUIPackage.h"
#include "ui/wizard/UOpenFolderDlg.h"
#include "ui/wizard/UOpenRdfDlg.h"
#include "ui/wizard/UWindowSessionObjectFactory.h"

namespace velmora {
namespace {

using test::TScriptedDialogs;

// The options carry only a kind name, which is all these factory calls are given to choose their
// parts by.
std::unique_ptr<TConvertTypeOptions> NewKind(const std::string& name) {
    auto type = std::make_unique<TConvertTypeOptions>();
    type->SetKindName(name);
    return type;
}

class Factory : public ::testing::Test {
protected:
    // The fakes are registered before each test, so the execute and field-map controllers and some
    // wizard pages come out as Fake classes.
    void SetUp() override { test::RegisterLaterStepFakes(); }
    TScriptedDialogs dialogs;
    // Declared after dialogs, which is initialised first and handed to the factory.
    TWindowSessionObjectFactory factory{dialogs};
};

TEST_F(Factory, OneFileKindGetsTheOneToOneParts) {
    auto kind = NewKind("RdfToTable");
    // The factory calls are made on a const reference, and the unique_ptr keeps the options alive
    // for the whole test.
    const auto& type = *kind;
    auto package = factory.NewUIPackage(type);
    // dynamic_cast checks the real class where fields of it are read. Elsewhere the ClassName
    // strings are compared.
    auto* source = dynamic_cast<TRdfSourceUIPackage*>(package->SourceArea.get());
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->SetType, "SetType1To1");
    EXPECT_EQ(package->DestArea->ClassName(), "TTableDestUIPackage");
    EXPECT_EQ(package->ItemMap->ClassName(), "TNullItemMapUIPackage");
    EXPECT_EQ(package->FieldMap->ClassName(), "TFieldMapUIPackage");
    EXPECT_EQ(package->Preview->ClassName(), "TPartUIPackage");
    EXPECT_EQ(package->Execute->ClassName(), "TConvertExecuteUIPackage");

    auto sourceArea = factory.NewSourceSetController(type);
    EXPECT_EQ(sourceArea->ClassName(), "T1ItemSourceSetController");
    ASSERT_NE(sourceArea->SourceController(), nullptr);
    EXPECT_EQ(sourceArea->SourceController()->ClassName(), "TRdfSourceController");
    // The source controller's Services points back at the factory that made it.
    EXPECT_EQ(sourceArea->SourceController()->Services, &factory);
    EXPECT_EQ(factory.NewDestSetController(type)->ClassName(), "T1ItemDestSetController");
    EXPECT_EQ(factory.NewExecuteController(type)->ClassName(), "FakeExecuteController");
    EXPECT_EQ(factory.NewFieldMapController(type)->ClassName(), "FakeFieldMapController");
}

TEST_F(Factory, FolderKindGetsTheManyToOneParts) {
    auto kind = NewKind("RdfSetToTable");
    const auto& type = *kind;
    auto package = factory.NewUIPackage(type);
    // The many-to-one source area pairs a folder choice with an RDF source, and that inner source
    // carries SetType "SetTypeNTo1".
    auto* area = dynamic_cast<TNItemSourceSetUIPackage*>(package->SourceArea.get());
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->Choice->ClassName(), "TFolderChoiceUIPackage");
    ASSERT_NE(area->Source, nullptr);
    EXPECT_EQ(area->Source->ClassName(), "TRdfSourceUIPackage");
    EXPECT_EQ(area->Source->SetType, "SetTypeNTo1");
    EXPECT_EQ(package->Execute->ClassName(), "TNItemConvertExecuteUIPackage");

    auto sourceArea = factory.NewSourceSetController(type);
    auto* many = dynamic_cast<TNItemSourceSetController*>(sourceArea.get());
    ASSERT_NE(many, nullptr);
    // The set controller exposes its source type as "Rdf", taken from a kind named
    // "RdfSetToTable".
    EXPECT_EQ(many->SourceType(), "Rdf");
    EXPECT_EQ(many->ChoiceController()->ClassName(), "TFolderChoiceController");
    EXPECT_EQ(many->SourceController()->SetType, "SetTypeNTo1");
    EXPECT_EQ(factory.NewExecuteController(type)->ClassName(), "FakeNItemExecuteController");
}

TEST_F(Factory, AKindWhoseDestinationAloneIsASetIsRefusedByEveryPartThatTellsKindsApart) {
    auto kind = NewKind("RdfToTableSet");
    const auto& type = *kind;
    // Each expected message is "TConvertSessionObjectFactory." plus the operation plus this fixed
    // text describing the options.
    const std::string suffix =
        " Error ConvertTypeOptions: ConvertType: RdfToTableSet, SourceType: Rdf, "
        "DestType: TableSet, SourceStoreType: ";
    struct Case {
        const char* operation;
        // Each entry wraps one factory call in a std::function, so the loop can run every call the
        // same way.
        std::function<void()> create;
    } cases[] = {
        {"NewSourceAreaUIPackage", [&] { factory.NewSourceAreaUIPackage(type); }},
        {"NewDestAreaUIPackage", [&] { factory.NewDestAreaUIPackage(type); }},
        {"NewItemMapUIPackage", [&] { factory.NewItemMapUIPackage(type); }},
        {"NewExecuteUIPackage", [&] { factory.NewExecuteUIPackage(type); }},
        {"NewSourceSetController", [&] { factory.NewSourceSetController(type); }},
        {"NewDestSetController", [&] { factory.NewDestSetController(type); }},
        {"NewExcuteController", [&] { factory.NewExecuteController(type); }},
        {"NewFieldMapController", [&] { factory.NewFieldMapController(type); }},
        {"NewSourceAreaUIPackage", [&] { factory.NewUIPackage(type); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operation);
        // The text ErrorOf gives for the call must match the full message, operation name
        // included.
        EXPECT_EQ(test::ErrorOf([&] { c.create(); }),
                  std::string("TConvertSessionObjectFactory.") + c.operation + suffix);
    }
}

TEST_F(Factory, WizardPagesByPageKindAndItemType) {
    struct Case {
        const char* itemType;
        const char* pageKind;
        const char* page;  // class name; empty for the error
    } cases[] = {
        {"Rdf", "Source", "TOpenRdfDlg"},
        {"RdfSet", "SourceFirst", "TOpenRdfDlg"},
        {"RdfSet", "SourceSet", "TOpenFolderDlg"},
        {"Table", "Dest", "FakePage<1>"},
        {"Table", "Summary", "FakePage<2>"},
        {"Rdf", "Summary", "FakePage<3>"},
        {"RdfSet", "Convert", "FakePage<4>"},
        {"Rdf", "Convert", "FakePage<5>"},
        {"Rdf", "SourceSet", ""},
        {"Table", "DestSet", ""},
        {"RdfSet", "Source", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.itemType) + "/" + c.pageKind);
        // An empty class name marks a pair the factory must refuse; `!*c.page` tests for that
        // empty string.
        if (!*c.page) {
            EXPECT_EQ(test::ErrorOf([&] { factory.NewWizardDialog(c.itemType, c.pageKind); }),
                      std::string("Error ItemType/DlgType: ") + c.itemType + "/" + c.pageKind);
            continue;
        }
        auto page = factory.NewWizardDialog(c.itemType, c.pageKind);
        // A substring match, since the page's ClassName is only required to contain the expected
        // name.
        EXPECT_NE(page->ClassName().find(c.page), std::string::npos) << page->ClassName();
    }
    // The folder page offers the factory's patterns, the first chosen.
    auto folder = factory.NewWizardDialog("RdfSet", "SourceSet");
    // The filter list is found by its object name on the returned page, and "*.ttl" is both its
    // first item and its current one.
    auto* filter = folder->findChild<QComboBox*>("cbbFilter");
    ASSERT_NE(filter, nullptr);
    ASSERT_EQ(filter->count(), 4);
    EXPECT_EQ(filter->itemText(0), "*.ttl");
    EXPECT_EQ(filter->itemText(3), "*.*");
    EXPECT_EQ(filter->currentText(), "*.ttl");
}

TEST_F(Factory, ARegisteredClassOfTheWrongKindIsACastError) {
    const std::string name = TConvertSessionObjectFactory::QualifiedClass("RdfSourceController");
    // Registering TFolderChoiceController under the qualified name of the RDF source controller
    // replaces that entry. Creating the source set then fails the cast, and the message names the
    // real type.
    TClassRegistry::Register<TFolderChoiceController>(name);
    EXPECT_EQ(test::ErrorOf([&] { factory.NewSourceSetController(*NewKind("RdfToTable")); }),
              "Cast Error: TObject to TSourceController, Real type: TFolderChoiceController");
    // Registering the window classes again puts the right class back. The registry is reached
    // through a static call, so this also keeps the wrong class away from later code.
    RegisterWindowClasses();
    EXPECT_NO_THROW(factory.NewSourceSetController(*NewKind("RdfToTable")));
}

TEST_F(Factory, FileSourceTypesAndSessionFilesAreRecognisedExactly) {
    // The type names must match exactly: "rdf" differs in case and "RdfSet" is a folder type, so
    // both are refused.
    for (const char* type : {"Txt", "Csv", "Tsv", "Ini", "Excel", "Xml", "Json", "Rdf"})
        EXPECT_TRUE(TConvertSessionObjectFactory::IsFileSourceType(type)) << type;
    for (const char* type : {"RdfSet", "rdf", "Table", ""})
        EXPECT_FALSE(TConvertSessionObjectFactory::IsFileSourceType(type)) << type;
    EXPECT_TRUE(factory.IsSessionFile("/tmp/books.rif"));
    EXPECT_TRUE(factory.IsSessionFile("/tmp/books.rin"));
    // The extension check keeps letter case, so ".RIF" is not a session file.
    EXPECT_FALSE(factory.IsSessionFile("/tmp/books.RIF"));
    EXPECT_TRUE(factory.ShowsNullIfColumn());
}

}  // namespace
}  // namespace velmora
