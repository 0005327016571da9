// The folder page: preview of the matching files, the hint after a change, the
// dependent check boxes, the page's checks and the model round trip.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <functional>

#include "rdf/sources/UFolderChoiceOptions.h"
#include "support/TempDir.h"
#include "ui/PageFixtures.h"
#include "ui/UiTestSupport.h"
#include "ui/parts/UFolderChoiceView.h"
#include "ui/widgets/UFileNameEdit.h"
#include "ui/widgets/UHintBalloon.h"
#include "ui/wizard/UOpenFolderDlg.h"
#include "ui/wizard/UWindowSessionObjectFactory.h"

namespace velmora {
namespace {

using test::FolderPage;
using test::TempDir;
using test::TScriptedDialogs;

// One statement as file content, so a file written with it is not empty; a file written with ""
// is.
const std::string kTriple = "<http://example.org/a> <http://example.org/p> \"v\" .\n";

// Of a.ttl (empty), b.ttl and c.nt, only the two .ttl names pass the filter, so the count is 2,
// while the first file skips the empty a.ttl and lands on b.ttl.
TEST(FolderPage, PreviewShowsTheCountAndTheFirstFileThatIsNotEmpty) {
    TempDir dir;
    dir.Write("a.ttl", "");
    dir.Write("b.ttl", kTriple);
    dir.Write("c.nt", kTriple);
    FolderPage p;
    p.Choose(p.Folder(), dir.Path().string());
    p.Preview();
    EXPECT_EQ(p.Text("lblFileCount"), "Files : 2");
    EXPECT_EQ(p.Text("lblFirstFile"), "First File : " + dir.File("b.ttl"));
    // A successful preview reports exactly one change to the owner; the preview that finds
    // nothing, in the next test, reports none.
    EXPECT_EQ(p.changes, 1);
    EXPECT_TRUE(p.dialogs.Messages.empty());
    // The model follows the page: its first file is the one shown.
    EXPECT_EQ(p.options.FirstFile(), dir.File("b.ttl"));
}

// Only c.nt exists and the .ttl filter leaves it out, so preview shows one message and reports no
// change.
TEST(FolderPage, PreviewOfAFolderWithoutMatchesSaysSo) {
    TempDir dir;
    dir.Write("c.nt", kTriple);
    FolderPage p;
    p.Choose(p.Folder(), dir.Path().string());
    p.Preview();
    // The message names the filter in use, here *.ttl.
    EXPECT_EQ(p.dialogs.Messages, std::vector<std::string>{"No *.ttl file in this folder."});
    EXPECT_EQ(p.changes, 0);
}

TEST(FolderPage, ChangingTheChoiceForgetsTheFilesAndPointsAtPreview) {
    TempDir dir;
    dir.Write("b.ttl", kTriple);
    // Each case names its edit for the trace and holds the action that makes it on a page that has
    // already been previewed.
    struct Case {
        const char* change;
        std::function<void(FolderPage&)> act;
    } cases[] = {
        {"folder", [&](FolderPage& p) { p.Choose(p.Folder(), dir.Path().string()); }},
        {"filter", [](FolderPage& p) { p.Control<QComboBox>("cbbFilter")->setCurrentIndex(1); }},
        {"recursive", [](FolderPage& p) { p.Control<QCheckBox>("chkRecursive")->click(); }},
    };
    // A fresh page per case, so the cleared labels and shown hint of one case cannot leak into the
    // next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        FolderPage p;
        p.Choose(p.Folder(), dir.Path().string());
        p.Preview();
        // isVisibleTo against the page tests the hint's own visibility, so these checks work
        // although the page itself is never shown.
        auto* hint = p.Control<THintBalloon>("hintPreview");
        EXPECT_FALSE(hint->isVisibleTo(&p.page));
        c.act(p);
        // Both labels fall back to their bare captions, without count or path, so stale file data
        // is never shown beside a changed choice.
        EXPECT_EQ(p.Text("lblFileCount"), "Files :");
        EXPECT_EQ(p.Text("lblFirstFile"), "First File :");
        EXPECT_TRUE(hint->isVisibleTo(&p.page));
        EXPECT_EQ(hint->text().toStdString(), "Click \"Preview\" button to see the chanage");
        // The hint is anchored to the Preview button, and running preview once more hides it
        // again.
        EXPECT_EQ(hint->Target(), p.Control<QPushButton>("btnPreview"));
        p.Preview();
        EXPECT_FALSE(hint->isVisibleTo(&p.page));
    }
}

// The without-extension box depends on the file-name-column box, and the move-to folder on the
// move box; both start disabled and follow the check state of their box both ways.
TEST(FolderPage, TheFileNameAndMoveBoxesEnableWhatDependsOnThem) {
    FolderPage p;
    auto* withoutExt = p.Control<QCheckBox>("chkWithoutExt");
    EXPECT_FALSE(withoutExt->isEnabled());
    EXPECT_FALSE(p.MoveTo()->isEnabled());
    p.Control<QCheckBox>("chkFileNameAsColumn")->click();
    p.Control<QCheckBox>("chkMoveFiles")->click();
    EXPECT_TRUE(withoutExt->isEnabled());
    EXPECT_TRUE(p.MoveTo()->isEnabled());
    p.Control<QCheckBox>("chkMoveFiles")->click();
    EXPECT_FALSE(p.MoveTo()->isEnabled());
}

TEST(FolderPage, ChecksBeforeGoingOn) {
    TempDir dir;
    // data holds a match; empty holds only a .nt file, so it passes the folder checks but has no
    // match; done is an existing empty move target.
    dir.Write("data/b.ttl", kTriple);
    dir.Write("empty/x.nt", kTriple);
    std::filesystem::create_directories(dir.File("done"));
    const std::string data = dir.File("data");
    struct Case {
        const char* name;
        std::string folder;
        bool move;
        std::string moveTo;
        std::string message;  // empty: none
        bool valid;
    } cases[] = {
        {"no folder", "", false, "", "Please select data folder.", false},
        {"move without target", data, true, "", "Please select Move To Folder.", false},
        {"missing target", data, true, dir.File("gone"),
         "The Move To Folder \"" + dir.File("gone") + "\" not exists.", false},
        {"target is the data folder", data, true, data + "/",
         "The Move To Folder can not same to Data Folder.", false},
        {"no matching file", dir.File("empty"), false, "", "", false},
        {"fine", data, true, dir.File("done"), "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FolderPage p;
        // Shown so that the failing check can move focus, which is asserted for each invalid case.
        p.page.show();
        // An empty folder or target in a case leaves that edit untouched, which gives the
        // no-folder and no-target cases.
        if (!c.folder.empty()) p.Choose(p.Folder(), c.folder);
        if (c.move) p.Control<QCheckBox>("chkMoveFiles")->click();
        if (!c.moveTo.empty()) p.Choose(p.MoveTo(), c.moveTo);
        // The case with data + "/" still fails as the data folder itself, so a trailing separator
        // does not make the two paths differ.
        EXPECT_EQ(p.controller.Validate(), c.valid);
        EXPECT_EQ(p.dialogs.Messages, c.message.empty() ? std::vector<std::string>{}
                                                        : std::vector<std::string>{c.message});
        if (!c.valid) {
            // Messages about the move target focus the move-to edit; every other failure focuses
            // the folder edit, including the no-match case, whose message list is empty.
            bool moveProblem = c.message.find("Move To") != std::string::npos;
            EXPECT_EQ(p.page.focusWidget(), (moveProblem ? p.MoveTo() : p.Folder())->LineEdit());
        }
    }
}

TEST(FolderPage, TheControllerMovesEveryValueBetweenModelAndPage) {
    TempDir dir;
    dir.Write("in/b.ttl", kTriple);
    dir.Write("in/sub/c.ttl", kTriple);
    FolderPage p;
    p.options.Folder = dir.File("in");
    p.options.Filter = "*.ttl";
    p.options.Recursive = true;
    p.options.AddFileNameColumn = true;
    p.options.FileNameWithoutExtension = true;
    p.options.MoveFiles = true;
    p.options.MoveToFolder = dir.File("out");
    // Scan fills the model's file list from the folder before loading; with Recursive set,
    // in/sub/c.ttl counts too, giving the count of 2 shown on the page.
    p.options.Scan();
    p.controller.LoadSessionOptions();
    EXPECT_EQ(p.Folder()->Text(), dir.File("in"));
    EXPECT_TRUE(p.Control<QCheckBox>("chkRecursive")->isChecked());
    EXPECT_TRUE(p.Control<QCheckBox>("chkWithoutExt")->isEnabled());
    EXPECT_TRUE(p.MoveTo()->isEnabled());
    EXPECT_EQ(p.Text("lblFileCount"), "Files : 2");
    EXPECT_EQ(p.Text("lblFirstFile"), "First File : " + dir.File("in/b.ttl"));
    // Loading fills every control without reporting a change to the owner.
    EXPECT_EQ(p.changes, 0);
    // Nothing changed the labels back: loading is not an edit.
    EXPECT_FALSE(p.Control<THintBalloon>("hintPreview")->isVisibleTo(&p.page));

    // A second, never-scanned model receives the page's values, so saving writes to whichever
    // model SetOptions gave last.
    TFolderChoiceOptions saved;
    p.controller.SetOptions(&saved);
    p.controller.SaveSessionOptions();
    EXPECT_EQ(saved.Folder, dir.File("in"));
    EXPECT_EQ(saved.Filter, "*.ttl");
    EXPECT_TRUE(saved.Recursive && saved.AddFileNameColumn && saved.FileNameWithoutExtension &&
                saved.MoveFiles);
    EXPECT_EQ(saved.MoveToFolder, dir.File("out"));
    // The file count arrives with the save too: 2, although saved itself never scanned.
    EXPECT_EQ(saved.FileCount(), 2);
}

// A default model has no folder: loading shows a prompt as the folder edit's placeholder and a
// count of 0, without any dialog.
TEST(FolderPage, AModelWithoutFolderAsksForOneInTheFolderEdit) {
    FolderPage p;
    p.controller.LoadSessionOptions();
    EXPECT_EQ(p.Folder()->LineEdit()->placeholderText(), "Please select a data folder.");
    EXPECT_EQ(p.Text("lblFileCount"), "Files : 0");
    EXPECT_TRUE(p.dialogs.Messages.empty());
}

}  // namespace
}  // namespace velmora
