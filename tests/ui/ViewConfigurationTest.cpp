// A session wired to its pages by the view configuration: a session file fills
// the pages and saving writes the same keys back; a source change reaches the
// destination and the column map; the folder choice feeds the first-file page;
// closing asks about a changed session.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>

#include "app/UIniFile.h"
#include "engine/session/UConvertSession.h"
#include "engine/session/UConvertTypeOptions.h"
#include "engine/session/USourceOptions.h"
#include "engine/session/USourceSetOptions.h"
#include "mysql/write/UMysqlClasses.h"
#include "support/TempDir.h"
#include "ui/LaterStepFakes.h"
#include "ui/UiTestSupport.h"
#include "ui/parts/USourceSetController.h"
#include "ui/parts/UUIPackage.h"
#include "ui/widgets/UFileNameEdit.h"
#include "ui/widgets/URadioGroup.h"
#include "ui/wizard/UConvertSessionViewConfiguration.h"
#include "ui/wizard/UOpenFolderDlg.h"
#include "ui/wizard/UOpenRdfDlg.h"
#include "ui/wizard/UWindowSessionObjectFactory.h"

namespace velmora {
namespace {

using test::FakeCalls;
using test::TempDir;
using test::TScriptedDialogs;

// A small Turtle file; the folder test expects 7 rows from it in the data grid.
const std::string kPeople = std::string(VELMORA_TEST_DATA) + "/ui/people.ttl";

// Exact match against the log that the later-step fakes append to. The Wizard constructor clears
// that log so each test sees only its own calls.
bool Called(const std::string& call) {
    return std::find(FakeCalls().begin(), FakeCalls().end(), call) != FakeCalls().end();
}

// The summary page's controls that the rows selection and the miscellaneous
// parts find (the summary page itself comes with the wizards).
struct SummaryControls : QWidget {
    // The object names must be the ones the rows-selection and miscellaneous parts look up in
    // FindControls. The items "All" and "Part" sit at indexes 0 and 1, which
    // ClosingAsksOnlyAboutAChangedSession relies on when it picks index 0.
    SummaryControls() {
        setObjectName("SummaryDlg");
        auto* rows = new QComboBox(this);
        rows->setObjectName("cbbConvertRows");
        rows->addItems({"All", "Part"});
        for (const char* name : {"edtConvertRows", "edtSkipRows", "edtErrorsToAllow"})
            (new QSpinBox(this))->setObjectName(name);
        (new QLabel(this))->setObjectName("lblSkipRows");
        (new TFileNameEdit(this))->setObjectName("edtLogFile");
    }
    template <class T>
    T* Control(const char* name) const {
        return findChild<T*>(name);
    }
};

// A session of one kind with the pages of the source, summary parts placed.
struct Wizard {
    // The order of steps matters. The fakes and database classes are registered before the factory
    // creates the session and parts. The call log is cleared so earlier setup calls do not count.
    // Every part binds its controls before NewViewConfiguration wires them together.
    explicit Wizard(const std::string& kind) : factory(dialogs) {
        test::RegisterLaterStepFakes();
        RegisterMysqlClasses();
        FakeCalls().clear();
        type.SetKindName(kind);
        session = factory.NewSessionFor(type);
        package = factory.NewUIPackage(type);
        // A set package holds two source parts. Its folder choice binds to a separate RdfSet page
        // and its per-file part binds to sourcePage. Any other package binds its one source area
        // to sourcePage.
        if (auto* many = dynamic_cast<TNItemSourceSetUIPackage*>(package->SourceArea.get())) {
            folderPage = factory.NewWizardDialog("RdfSet", "SourceSet");
            many->Choice->FindControls(folderPage.get());
            many->Source->FindControls(&sourcePage);
        } else {
            package->SourceArea->FindControls(&sourcePage);
        }
        package->RowsSelect->FindControls(&summary);
        package->Misc->FindControls(&summary);
        configuration = factory.NewViewConfiguration(*session, *package);
    }
    TFileNameEdit* SourceFile() const {
        return sourcePage.findChild<TFileNameEdit*>("edtDataFile");
    }
    TRadioGroup* Modes() const { return sourcePage.findChild<TRadioGroup*>("rgDataViewAs"); }
    QComboBox* Classes() const { return sourcePage.findChild<QComboBox*>("cbbRdfClassType"); }

    // Destruction runs in reverse order, so configuration, package and session go before the pages
    // and summary whose controls they hold. Those controls therefore outlive every part that uses
    // them.
    TempDir dir;
    test::ScopedConfigHome config{dir.File("config")};
    TScriptedDialogs dialogs;
    TWindowSessionObjectFactory factory;
    TConvertTypeOptions type;
    TOpenRdfDlg sourcePage;
    std::unique_ptr<TWizardDlg> folderPage;
    SummaryControls summary;
    std::unique_ptr<TConvertSession> session;
    std::unique_ptr<TConvertUIPackage> package;
    std::unique_ptr<TConvertSessionViewConfiguration> configuration;
};

// session.rif with its placeholders filled, written into dir.
std::string SessionFile(const TempDir& dir, const std::string& classType) {
    // Each placeholder's first occurrence is replaced; 6 and 7 are the lengths of "@DATA@" and
    // "@CLASS@". A missing placeholder makes find return npos, and replace then throws
    // std::out_of_range.
    std::string text = test::ReadBytes(std::string(VELMORA_TEST_DATA) + "/ui/session.rif");
    text.replace(text.find("@DATA@"), 6, kPeople);
    text.replace(text.find("@CLASS@"), 7, classType);
    return dir.Write("books.rif", text);
}

// The class listed second for people.ttl, as the page lists it.
std::string SecondClass() {
    // Uses a separate throwaway wizard so the class list is read without touching the wizard under
    // test. itemText(1) is empty when fewer than two classes are listed, which callers assert
    // against.
    Wizard w("RdfToTable");
    w.configuration->SourceArea().SetFileName(kPeople);
    return w.Classes()->itemText(1).toStdString();
}

// Loading fills the source, view mode, class, grid and summary controls. It calls the
// destination's Load but never SourceChanged. Saving then goes through the scripted save dialog.
// Its title names the loaded file.
TEST(ViewConfiguration, ASessionFileFillsThePagesAndSavingWritesTheSameKeysBack) {
    const std::string classType = SecondClass();
    ASSERT_FALSE(classType.empty());
    Wizard w("RdfToTable");
    const std::string file = SessionFile(w.dir, classType);
    w.configuration->LoadSessionFile(file);

    EXPECT_EQ(w.SourceFile()->Text(), kPeople);
    EXPECT_EQ(w.Modes()->Text(), "Relational");
    EXPECT_EQ(w.Classes()->currentText().toStdString(), classType);
    EXPECT_EQ(w.sourcePage.findChild<QTableWidget*>("grdData")->rowCount(), 1);
    EXPECT_EQ(w.summary.Control<QComboBox>("cbbConvertRows")->currentText(), "Part");
    EXPECT_EQ(w.summary.Control<QSpinBox>("edtConvertRows")->value(), 5);
    EXPECT_EQ(w.summary.Control<QSpinBox>("edtSkipRows")->value(), 2);
    EXPECT_TRUE(w.summary.Control<QSpinBox>("edtSkipRows")->isVisibleTo(&w.summary));
    EXPECT_EQ(w.summary.Control<QSpinBox>("edtErrorsToAllow")->value(), 7);
    EXPECT_TRUE(Called("TableDest.Load"));
    EXPECT_TRUE(w.dialogs.Messages.empty());
    EXPECT_FALSE(Called("TableDest.SourceChanged"));  // loading is not an edit

    const std::string saved = w.dir.File("saved.rif");
    w.dialogs.Names.push_back(saved);
    EXPECT_TRUE(w.configuration->SaveSession());
    ASSERT_EQ(w.dialogs.Titles.size(), 1u);
    EXPECT_EQ(w.dialogs.Titles[0], "Save Session (" + file + ")");
    EXPECT_EQ(w.dialogs.Filters[0], "1 To 1 Rdf Import Session (*.rif)|*.rif");
    TIniFile before(file), after(saved);
    for (const char* key :
         {"ConvertType", "SourceType", "DestType", "SourceStoreType", "SourceFile", "RdfDataMode",
          "RdfClassType", "ErrorsToAllow", "LoadRowsType", "LoadRows", "SkipRows"}) {
        SCOPED_TRACE(key);
        // ReadString falls back to "?" for a missing key, so the comparison alone would pass if
        // both files lacked the key. ValueExists closes that gap for the saved file.
        EXPECT_TRUE(after.ValueExists("Load", key));
        EXPECT_EQ(after.ReadString("Load", key, "?"), before.ReadString("Load", key, "?"));
    }
    // After saving, the session belongs to the new file, not the one it was loaded from.
    EXPECT_EQ(w.session->FileName, saved);
}

// Browsing to a file, with the name taken from the scripted queue, notifies the destination and
// refreshes the column map from the source rather than from the destination. The file goes into
// the source model, but FileName stays empty because nothing was saved.
TEST(ViewConfiguration, ChangingTheSourceRefreshesDestinationAndColumnMapWithoutSaving) {
    Wizard w("RdfToTable");
    w.dialogs.Names.push_back(kPeople);
    w.SourceFile()->Browse();
    EXPECT_TRUE(Called("TableDest.SourceChanged"));
    EXPECT_TRUE(Called("FieldMap.RefreshFromSource"));
    EXPECT_FALSE(Called("FieldMap.RefreshFromDest"));
    // The page went into the source model; no session file was written.
    EXPECT_EQ(w.session->SourceSetOptions->GetCurrentSourceOptions()->GetSourceFile(), kPeople);
    EXPECT_TRUE(w.session->FileName.empty());
}

// a.ttl is empty and b.ttl holds people.ttl. The first-file page is expected to show b.ttl,
// disabled because the folder choice decides it, along with its 7 rows. CommitChoice still counts
// both files as items.
TEST(ViewConfiguration, TheFolderChoiceShowsItsFirstFileOnTheFirstFilePage) {
    Wizard w("RdfSetToTable");
    w.dir.Write("data/a.ttl", "");
    w.dir.Write("data/b.ttl", test::ReadBytes(kPeople));
    w.dialogs.Names.push_back(w.dir.File("data"));
    w.folderPage->findChild<TFileNameEdit*>("edtDataFolder")->Browse();
    w.folderPage->findChild<QPushButton*>("btnPreview")->click();
    EXPECT_EQ(w.SourceFile()->Text(), w.dir.File("data/b.ttl"));
    EXPECT_FALSE(w.SourceFile()->isEnabled());
    EXPECT_EQ(w.sourcePage.findChild<QTableWidget*>("grdData")->rowCount(), 7);
    EXPECT_TRUE(Called("FieldMap.RefreshFromSource"));

    auto& area = dynamic_cast<TNItemSourceSetController&>(w.configuration->SourceArea());
    area.CommitChoice();
    EXPECT_TRUE(area.Validate());
    EXPECT_EQ(w.session->SourceSetOptions->GetItemCount(), 2);
    EXPECT_TRUE(w.dialogs.Messages.empty());
}

// Three cases. An unchanged loaded session closes without a question. A change answered "No"
// closes, and the file on disk keeps "Part". A change answered "Yes" with an empty source file
// fails validation and keeps the wizard open.
TEST(ViewConfiguration, ClosingAsksOnlyAboutAChangedSession) {
    const std::string classType = SecondClass();
    Wizard w("RdfToTable");
    const std::string file = SessionFile(w.dir, classType);
    w.configuration->LoadSessionFile(file);
    // Unchanged since it was loaded: nothing to ask.
    EXPECT_TRUE(w.configuration->CheckSaveOnClose());
    EXPECT_TRUE(w.dialogs.Questions.empty());

    // Index 0 is "All", so the loaded "Part" becomes a change.
    w.summary.Control<QComboBox>("cbbConvertRows")->setCurrentIndex(0);  // "All"
    w.dialogs.Answers.push_back(false);
    EXPECT_TRUE(w.configuration->CheckSaveOnClose());
    EXPECT_EQ(w.dialogs.Questions,
              std::vector<std::string>{"Save changed session now?\r\n" + file});
    EXPECT_EQ(TIniFile(file).ReadString("Load", "LoadRowsType", ""), "Part");

    // Yes on a page that is not valid keeps the wizard open.
    w.SourceFile()->SetText("");
    w.dialogs.Answers.push_back(true);
    EXPECT_FALSE(w.configuration->CheckSaveOnClose());
    EXPECT_EQ(w.dialogs.Messages, std::vector<std::string>{"Please select data file."});
}

// Each command reaches exactly one fake, and the call log shows them in call order. The execute
// controller is expected to hold the same session object the wizard created.
TEST(ViewConfiguration, RunStopAndViewGoToTheirParts) {
    Wizard w("RdfToTable");
    EXPECT_TRUE(w.configuration->Execute());
    w.configuration->Stop();
    w.configuration->ViewDestination();
    EXPECT_EQ(FakeCalls(),
              (std::vector<std::string>{"Execute", "Stop", "TableDest.ViewDestination"}));
    EXPECT_EQ(
        dynamic_cast<test::FakeExecuteController&>(w.configuration->ExecuteController()).Session,
        w.session.get());
}

}  // namespace
}  // namespace velmora
