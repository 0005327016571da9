// The controller/view/UI-package framework: event suspension, the load, save
// and validate chains of controllers with their error texts, and the control
// lookup of the UI packages.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QtTest/QTest>
#include <functional>

#include "engine/session/UDataConvertModel.h"
#include "engine/values/UConvertError.h"
#include "log/ULog.h"
#include "ui/UiTestSupport.h"
#include "ui/parts/UDataConvertController.h"
#include "ui/parts/UDataConvertView.h"
#include "ui/parts/UFolderChoiceView.h"
#include "ui/parts/URdfSourceView.h"
#include "ui/parts/UUIPackage.h"
#include "ui/widgets/UFileNameEdit.h"
#include "ui/widgets/UHintBalloon.h"
#include "ui/widgets/URadioGroup.h"
#include "ui/wizard/UOpenRdfDlg.h"

namespace velmora {
namespace {

using test::TScriptedDialogs;

// Collects the lines of one logger while alive.
class LogCapture : public TLogAppender {
public:
    // Registers with the global log for its whole lifetime; the destructor removes it again, so
    // the log never keeps a pointer to a destroyed capture.
    LogCapture() { TLog::Global().AddAppender(this); }
    ~LogCapture() override { TLog::Global().RemoveAppender(this); }
    void Append(const std::string& line) override { Lines.push_back(line); }
    std::vector<std::string> Lines;
};

TEST(DataConvertView, ProgrammaticChangesNeverComeBackAsEdits) {
    TScriptedDialogs dialogs;
    QLineEdit edit;
    edit.setObjectName("edtName");
    QCheckBox box;
    box.setObjectName("chkFlag");
    TDataConvertView view(dialogs);
    int edits = 0, changes = 0;
    // OnChange counts the changes the view passes to its owner; the edit's handler forwards each
    // text it sees through Changed.
    view.OnChange = [&](QObject*) { ++changes; };
    // Registration keys each handler by the control's object name and an event name, which is what
    // RegisteredEvents lists, in registration order, as edtName.OnChange.
    view.RegisterEvent(&edit, &QLineEdit::textChanged, "OnChange", [&] {
        ++edits;
        view.Changed(&edit);
    });
    view.RegisterEvent(&box, &QCheckBox::toggled, "OnClick", [&] { ++edits; });
    EXPECT_EQ(view.RegisteredEvents(),
              (std::vector<std::string>{"edtName.OnChange", "chkFlag.OnClick"}));

    // A text set while events are on counts both as an edit and, through Changed, as a change: 1
    // and 1.
    edit.setText("typed");
    EXPECT_EQ(edits, 1);
    EXPECT_EQ(changes, 1);
    {
        // Inside the guard, neither the signal handlers nor Changed reach their counters.
        TEventsDisabled outer(view);
        {
            // A nested guard must not enable the events at its end.
            TEventsDisabled inner(view);
        }
        EXPECT_TRUE(view.EventsDisabled());
        edit.setText("from the model");
        box.setChecked(true);
        // Changed itself stays silent while events are off, not only the signal handlers.
        view.Changed(&edit);
    }
    EXPECT_EQ(edits, 1);
    EXPECT_EQ(changes, 1);
    // Leaving the outer guard turns events back on, although the inner guard ended first.
    EXPECT_FALSE(view.EventsDisabled());
    // Disabling twice keeps the handlers to restore.
    view.DisableEvents();
    view.DisableEvents();
    view.EnableEvents();
    box.setChecked(false);
    edit.setText("typed again");
    EXPECT_EQ(edits, 3);
    EXPECT_EQ(changes, 2);
}

// An exception thrown by a handler does not escape the signal; its message is shown as exactly one
// error dialog.
TEST(DataConvertView, AHandlerThatThrowsShowsItsMessage) {
    TScriptedDialogs dialogs;
    QPushButton button;
    button.setObjectName("btnGo");
    TDataConvertView view(dialogs);
    view.RegisterEvent(&button, &QPushButton::clicked, "OnClick",
                       [] { throw std::runtime_error("Not supported RDF format"); });
    button.click();
    EXPECT_EQ(dialogs.Errors, std::vector<std::string>{"Not supported RDF format"});
}

// A model and controller whose steps are recorded (and can fail).
class RecordingModel : public TDataConvertModel {
public:
    // Saving and loading files do nothing here; only AfterLoad leaves a trace entry, so Trace must
    // be set before anything makes the model prepare.
    void SaveToFile(const std::string&, const std::string&) const override {}
    void LoadFromFile(const std::string&, const std::string&) override {}
    void AfterLoad() override { Trace->push_back("model.AfterLoad"); }
    std::vector<std::string>* Trace = nullptr;
};

class RecordingController : public TDataConvertController {
public:
    RecordingController(std::string name, std::vector<std::string>& trace)
        : name_(std::move(name)), trace_(trace) {}
    void SaveOptions() override { Step("Save"); }
    void LoadOptions() override { Step("Load"); }
    // Records the step first, then answers with Valid.
    bool CheckOptions() override { return Step("Check"), Valid; }
    std::string ClassName() const override { return "T" + name_ + "Controller"; }

    std::string FailIn;  // "Save", "Load" or empty
    bool Valid = true;

private:
    // The step is appended before the throw, so a step that fails still appears in the trace.
    void Step(const std::string& step) {
        trace_.push_back(name_ + "." + step);
        if (step == FailIn) throw std::runtime_error("disk full");
    }
    std::string name_;
    std::vector<std::string>& trace_;
};

// A parent that initialises its children itself.
class ParentController : public RecordingController {
public:
    using RecordingController::RecordingController;
    // An empty override is what lets Init accept sub-controllers; the lazy test below shows that
    // leaving it out makes Init throw.
    void InitUIForSubControllers() override {}
};

// Load runs the parent before its children, save runs the children before the parent, and check
// runs the parent and then the children in list order.
TEST(DataConvertController, LoadSaveAndValidateRunThroughTheSubControllersInOrder) {
    std::vector<std::string> trace;
    ParentController parent("Parent", trace);
    RecordingController a("A", trace), b("B", trace);
    parent.SubControllers = {&a, &b};
    // Init with no package to take its controls from is enough here, since none of these
    // controllers looks up a control.
    parent.Init(nullptr);

    parent.LoadSessionOptions();
    parent.SaveSessionOptions();
    EXPECT_TRUE(parent.Validate());
    EXPECT_EQ(trace,
              (std::vector<std::string>{"Parent.Load", "A.Load", "B.Load", "A.Save", "B.Save",
                                        "Parent.Save", "Parent.Check", "A.Check", "B.Check"}));
    // Check stops at the first child that fails, so B is never asked and the result is false.
    trace.clear();
    a.Valid = false;
    EXPECT_FALSE(parent.Validate());
    EXPECT_EQ(trace, (std::vector<std::string>{"Parent.Check", "A.Check"}));
}

TEST(DataConvertController, AFailureInLoadOrSaveIsLoggedAndReplaced) {
    struct Case {
        const char* failIn;
        std::function<void(TDataConvertController&)> run;
        const char* message;
        const char* logLine;
    } cases[] = {
        {"Load", [](TDataConvertController& c) { c.LoadSessionOptions(); }, "Can not load session",
         "Class: TChildController.LoadSessionOptions, disk full"},
        {"Save", [](TDataConvertController& c) { c.SaveSessionOptions(); }, "Can not save session",
         "Class: TChildController.SaveSessionOptions, disk full"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failIn);
        std::vector<std::string> trace;
        ParentController parent("Parent", trace);
        RecordingController child("Child", trace);
        // Only the child throws; the caller sees the generic text, and the log line carries the
        // child's class, the failing method and the original message.
        child.FailIn = c.failIn;
        parent.SubControllers = {&child};
        LogCapture log;
        EXPECT_EQ(test::ErrorOf([&] { c.run(parent); }), c.message);
        ASSERT_FALSE(log.Lines.empty());
        EXPECT_NE(log.Lines.front().find(c.logLine), std::string::npos) << log.Lines.front();
    }
}

// A parent with sub-controllers that lacks the override makes Init throw, naming its ClassName:
// Lazy becomes TLazyController.
TEST(DataConvertController, SubControllersThatAreNotSetUpAreAnError) {
    std::vector<std::string> trace;
    RecordingController lazy("Lazy", trace), child("Child", trace);
    lazy.SubControllers = {&child};
    EXPECT_EQ(test::ErrorOf([&] { lazy.Init(nullptr); }),
              "Should inherited InitUIForSubControllers for TLazyController");
}

// The first ViewChanged has no owner callback and only saves; once OnChange is set, each of
// ViewChanged and Commit saves, then lets the model run AfterLoad, then calls the owner, hence one
// lone C.Save followed by two triples.
TEST(DataConvertController, AnEditSavesLetsTheModelPrepareAndTellsTheOwner) {
    std::vector<std::string> trace;
    RecordingModel model;
    model.Trace = &trace;
    RecordingController controller("C", trace);
    controller.SetOptions(&model);
    controller.ViewChanged(nullptr);  // nobody listens: the model is not prepared
    controller.OnChange = [&](QObject*) { trace.push_back("owner"); };
    controller.ViewChanged(nullptr);
    controller.Commit();
    EXPECT_EQ(trace, (std::vector<std::string>{"C.Save", "C.Save", "model.AfterLoad", "owner",
                                               "C.Save", "model.AfterLoad", "owner"}));
}

// One control a package looks for: its class and its name.
struct Control {
    // Builds the control as a child of the given page, so the page owns it and deletes it.
    std::function<QWidget*(QWidget*)> make;
    const char* name;
};

// Creates a Control entry for widget class T, so each case lists the class a package expects under
// each name.
template <class T>
Control Make(const char* name) {
    return {[](QWidget* parent) -> QWidget* { return new T(parent); }, name};
}

// One package under test: its name for the trace, a factory for a fresh instance, and every
// control it must find.
struct PackageCase {
    const char* package;
    std::function<std::unique_ptr<TUIPackage>()> create;
    std::vector<Control> required;
};

// Every package finds its controls on a page that has them all, and a page
// lacking any one required control is refused with that control's name.
TEST(UIPackage, AMissingRequiredControlNamesTheControlAndThePage) {
    std::vector<PackageCase> cases = {
        {"RowsSelect",
         [] { return std::make_unique<TConvertRowsSelectUIPackage>(); },
         {Make<QComboBox>("cbbConvertRows"), Make<QSpinBox>("edtConvertRows"),
          Make<QSpinBox>("edtSkipRows"), Make<QLabel>("lblSkipRows")}},
        {"Misc",
         [] { return std::make_unique<TConvertMiscUIPackage>(); },
         {Make<QSpinBox>("edtErrorsToAllow"), Make<TFileNameEdit>("edtLogFile")}},
        {"Execute",
         [] { return std::make_unique<TConvertExecuteUIPackage>(); },
         {Make<QProgressBar>("pbConvert"), Make<QLabel>("lblMessage"), Make<QLabel>("lblNotify"),
          Make<QLabel>("lblPercent"), Make<QPlainTextEdit>("memOutput"),
          Make<QPushButton>("btnView")}},
        {"FieldMap",
         [] { return std::make_unique<TFieldMapUIPackage>(); },
         {Make<QTableWidget>("grdFields"), Make<QPushButton>("btnSelectAll"),
          Make<QPushButton>("btnSelectNone")}},
        {"TableDest",
         [] { return std::make_unique<TTableDestUIPackage>(); },
         {Make<QLabel>("lblDestSchema"), Make<QComboBox>("cbbDestSchema"),
          Make<QComboBox>("cbbDestTable"), Make<QPushButton>("btnNewTable"),
          Make<QPushButton>("btnRefreshTables"), Make<QComboBox>("cbbLoadType"),
          Make<QLabel>("lblUpdateKey"), Make<QComboBox>("cbbUpdateKey"),
          Make<TRadioGroup>("rgSaveTo"), Make<QLabel>("lblSqlFile"),
          Make<TFileNameEdit>("edtSqlFile"), Make<QComboBox>("cbbEncoding")}},
        {"RdfSource",
         [] { return std::make_unique<TRdfSourceUIPackage>(); },
         {Make<TFileNameEdit>("edtDataFile"), Make<TRadioGroup>("rgDataViewAs"),
          Make<QComboBox>("cbbRdfClassType"), Make<QPlainTextEdit>("edtFileData"),
          Make<QTableWidget>("grdData")}},
        {"FolderChoice",
         [] { return std::make_unique<TFolderChoiceUIPackage>(); },
         {Make<TFileNameEdit>("edtDataFolder"), Make<QComboBox>("cbbFilter"),
          Make<QCheckBox>("chkRecursive"), Make<QLabel>("lblFileCount"),
          Make<QPushButton>("btnPreview"), Make<THintBalloon>("hintPreview"),
          Make<QCheckBox>("chkMoveFiles"), Make<TFileNameEdit>("edtMoveToFolder"),
          Make<QLabel>("lblMoveToFolder"), Make<QCheckBox>("chkFileNameAsColumn"),
          Make<QCheckBox>("chkWithoutExt")}},
    };
    for (const PackageCase& c : cases) {
        // For a package with n controls this builds n + 1 pages: for RowsSelect, 4 pages each
        // lacking one control and a fifth page with all of them.
        for (std::size_t left = 0; left <= c.required.size(); ++left) {
            // left == size: nothing is left out.
            QWidget page;
            // The page's object name appears in the error text as 'TestDlg'.
            page.setObjectName("TestDlg");
            for (std::size_t i = 0; i < c.required.size(); ++i) {
                if (i == left) continue;
                c.required[i].make(&page)->setObjectName(c.required[i].name);
            }
            // A fresh package per page, so controls found on an earlier page cannot carry over.
            auto package = c.create();
            if (left == c.required.size()) {
                SCOPED_TRACE(c.package);
                EXPECT_NO_THROW(package->FindControls(&page));
                continue;
            }
            SCOPED_TRACE(std::string(c.package) + " without " + c.required[left].name);
            // Only the control that was left out is named, which also shows every other control on
            // the list was found.
            EXPECT_EQ(test::ErrorOf([&] { package->FindControls(&page); }),
                      std::string("Can not find '") + c.required[left].name + "' in 'TestDlg'");
        }
    }
}

// Lookup goes by both name and class: a QLineEdit named edtErrorsToAllow is not found where a spin
// box is expected, and the failure is a TConvertError.
TEST(UIPackage, AControlOfTheWrongKindCountsAsMissing) {
    QWidget page;
    page.setObjectName("TestDlg");
    (new QLineEdit(&page))->setObjectName("edtErrorsToAllow");  // a spin edit is expected
    (new TFileNameEdit(&page))->setObjectName("edtLogFile");
    TConvertMiscUIPackage package;
    EXPECT_THROW(package.FindControls(&page), TConvertError);
}

// SetType decides whether the file edit is required: the default needs edtDataFile, while
// SetTypeNTo1 accepts a page without it and leaves the pointer null.
TEST(UIPackage, TheRdfFilePageWithoutItsFileEditIsRefusedForOneFileOnly) {
    TOpenRdfDlg page;
    // Deleting the child takes it off the dialog, so the lookup no longer finds it.
    delete page.findChild<TFileNameEdit*>("edtDataFile");
    TRdfSourceUIPackage oneFile;
    EXPECT_EQ(test::ErrorOf([&] { oneFile.FindControls(&page); }),
              "Can not find 'edtDataFile' in 'OpenRdfDlg'");
    TRdfSourceUIPackage folderFile;
    folderFile.SetType = "SetTypeNTo1";
    EXPECT_NO_THROW(folderFile.FindControls(&page));
    EXPECT_EQ(folderFile.edtDataFile, nullptr);
}

TEST(UIPackage, ManyFilesRunsShowTheirItemsInAGridWhenThePageHasOne) {
    auto page = [](bool grid) {
        auto p = std::make_unique<QWidget>();
        for (const char* name : {"lblMessage", "lblNotify", "lblPercent", "lblBatchMessage",
                                 "lblBatchNotify", "lblBatchPercent"})
            (new QLabel(p.get()))->setObjectName(name);
        (new QProgressBar(p.get()))->setObjectName("pbConvert");
        (new QProgressBar(p.get()))->setObjectName("pbBatch");
        (new QPlainTextEdit(p.get()))->setObjectName("memOutput");
        (new QPushButton(p.get()))->setObjectName("btnView");
        // Only the grid page gets grdTables; the bar page has pbBatch but no grid.
        if (grid) (new QTableWidget(p.get()))->setObjectName("grdTables");
        return p;
    };
    // The batch part is chosen by what the page holds: with grdTables present it is the grid
    // package, without it the progress bar package, with pbBatch found.
    TNItemConvertExecuteUIPackage withGrid, withBars;
    auto gridPage = page(true), barPage = page(false);
    withGrid.FindControls(gridPage.get());
    withBars.FindControls(barPage.get());
    EXPECT_NE(dynamic_cast<TGridBatchUIPackage*>(withGrid.Batch.get()), nullptr);
    auto* bars = dynamic_cast<TProgressBatchUIPackage*>(withBars.Batch.get());
    ASSERT_NE(bars, nullptr);
    EXPECT_NE(bars->pbBatch, nullptr);
}

}  // namespace
}  // namespace velmora

namespace velmora {
namespace {

// Enter after typing a name takes the name and stays in the dialog; Enter
// on a name already taken is the default button's, as anywhere else.
TEST(FileNameEdit, EnterTakesATypedNameAndTheNextEnterGoesOn) {
    QDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    auto* edit = new TFileNameEdit(&dialog);
    auto* next = new QPushButton("Next", &dialog);
    // The default button is what Enter in a dialog normally clicks, and the second Enter must
    // reach it.
    next->setDefault(true);
    layout->addWidget(edit);
    layout->addWidget(next);
    int entered = 0, pressed = 0;
    QObject::connect(edit, &TFileNameEdit::nameEntered, [&] { ++entered; });
    QObject::connect(next, &QPushButton::clicked, [&] { ++pressed; });
    dialog.show();
    // Focus on the inner line edit, so the key events go to the edit and not to the dialog.
    edit->LineEdit()->setFocus();
    QTest::keyClicks(edit->LineEdit(), "/data/books.ttl");
    // The first Enter after typing emits nameEntered and is consumed there, so Next is not
    // clicked.
    QTest::keyClick(edit->LineEdit(), Qt::Key_Return);
    EXPECT_EQ(entered, 1);
    EXPECT_EQ(pressed, 0) << "the page stays";
    // Nothing has been typed since, so this Enter passes to the dialog and clicks the default
    // button, while nameEntered stays at 1.
    QTest::keyClick(edit->LineEdit(), Qt::Key_Return);
    EXPECT_EQ(entered, 1);
    EXPECT_EQ(pressed, 1);
}

}  // namespace
}  // namespace velmora
