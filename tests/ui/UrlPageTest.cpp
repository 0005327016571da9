// The URL page: the proposed file name, its checks, and downloads from the
// local HTTP test server (progress in bytes, Stop, a missing file, "Next"
// downloading again).
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <cstdlib>

#include "support/TempDir.h"
#include "text/UFileUtil.h"
#include "ui/UiTestSupport.h"
#include "ui/widgets/UFileNameEdit.h"
#include "ui/wizard/UOpenUrlController.h"
#include "ui/wizard/UOpenUrlDlg.h"

namespace velmora {
namespace {

using test::ReadBytes;
using test::TempDir;
using test::TScriptedDialogs;

// Reads the test HTTP server's address from the environment. A missing variable gives an empty
// string, and REQUIRE_HTTP turns that into a skip rather than a failure.
std::string BaseUrl() {
    const char* url = std::getenv("VELMORA_TEST_HTTP_URL");
    return url ? url : "";
}

// These are the bytes that a finished download of a ".../download/people.nt" path on the test
// server must equal; the download tests compare the saved file with this copy.
const std::string kPeopleNt = std::string(VELMORA_TEST_DATA) + "/download/people.nt";

// The macro has to be the first statement of a test body, because GTEST_SKIP returns from that
// body and so leaves nothing half set up.
#define REQUIRE_HTTP() \
    if (BaseUrl().empty()) GTEST_SKIP() << "no test HTTP server: run through scripts/test.sh"

// Members are built in declaration order. The temporary folder comes first, then the config home
// inside it, then the scripted dialogs the page is built with, and last the controller reference
// taken from the page. Reordering them would hand the page dialogs that do not exist yet.
struct UrlPage {
    UrlPage() : page(dialogs, "Rdf"), controller(page.Controller()) {}
    template <class T>
    T* Control(const char* name) const {
        // Looks a child up by its object name. The names used here must match the page's own
        // object names, or the lookup yields nullptr.
        return page.findChild<T*>(name);
    }
    std::string Label(const char* name) const {
        return Control<QLabel>(name)->text().toStdString();
    }
    QPushButton* SaveButton() const { return Control<QPushButton>("btnSaveFile"); }
    QPushButton* StopButton() const { return Control<QPushButton>("btnStopSave"); }
    QProgressBar* Bar() const { return Control<QProgressBar>("pgSaveFile"); }
    // Address path on the test server and local file.
    void Aim(const std::string& path, const std::string& target) {
        // Paths start with "/", so the base URL and the path join directly; for example
        // "/files/download/people.nt".
        controller.SetUrl(BaseUrl() + path);
        controller.SetSaveToFileName(target);
    }
    bool WaitForEnd() {
        // Returns false when the 20 s default of ProcessUntil runs out while the controller still
        // reports a download. That lets ASSERT_TRUE stop the test instead of checking
        // half-finished state.
        return test::ProcessUntil([this] { return !controller.IsDownloading(); });
    }

    TempDir dir;
    test::ScopedConfigHome config{dir.File("config")};
    TScriptedDialogs dialogs;
    TOpenUrlDlg page;
    TOpenUrlController& controller;
};

// Worked cases of the proposed name. For "data.ttl?x=1" the query is dropped and ".ttl" is kept,
// giving "data.ttl". For ".NT" the extension is lower-cased to "people.nt". For ".owl" and ".php",
// Rdf's ".rdf" takes over. A path ending in "/" gets "a.rdf". An Excel ".xlsx" becomes
// "report.xls".
TEST(UrlPage, ProposesAFileInTheSettingsFolderNamedAfterTheAddress) {
    TempDir dir;
    test::ScopedConfigHome config(dir.File("config"));
    const std::string folder = AppDataFolder("Velmora");
    // The settings folder lies under the config home and ends in "/", so each proposed name is
    // appended to it directly.
    EXPECT_EQ(folder, dir.File("config") + "/Velmora/");
    struct Case {
        const char* url;
        const char* type;
        const char* name;
    } cases[] = {
        // A syntax the file's extension chooses keeps it; RDF/XML and the rest
        // take the type's.
        {"http://example.org/dumps/data.ttl?x=1", "Rdf", "data.ttl"},
        {"https://example.org/people.NT", "Rdf", "people.nt"},
        {"https://example.org/people.jsonld", "Rdf", "people.jsonld"},
        {"https://example.org/onto.owl", "Rdf", "onto.rdf"},
        {"https://example.org/page.php", "Rdf", "page.rdf"},
        {"http://example.org/dumps/", "Rdf", "a.rdf"},
        // The last "/" may stand in the query: the name still never leaves the folder.
        {"http://example.org/get?file=/etc/passwd", "Rdf", "passwd.rdf"},
        {"http://example.org/..", "Rdf", "..rdf"},
        {"http://example.org/report.xlsx", "Excel", "report.xls"},
        {"http://example.org/list.csv", "Csv", "list.csv"},
    };
    for (const Case& c : cases) {
        // Names the URL in any failure message, since all ten cases share one loop.
        SCOPED_TRACE(c.url);
        EXPECT_EQ(TOpenUrlController::ProposedFileName(c.url, c.type), folder + c.name);
    }
}

// Setting the address text alone updates the controller's file name. A name the user then types
// replaces the proposal without touching the address.
TEST(UrlPage, TypingTheAddressProposesTheNameWhichStaysEditable) {
    UrlPage p;
    p.Control<QLineEdit>("edtUrl")->setText("http://example.org/dumps/data.ttl?x=1");
    EXPECT_EQ(p.controller.SaveToFileName(), AppDataFolder("Velmora") + "data.ttl");
    auto* saveTo = p.Control<TFileNameEdit>("edtSaveToFileName");
    EXPECT_TRUE(saveTo->isEnabled());
    EXPECT_FALSE(saveTo->LineEdit()->isReadOnly());
    saveTo->SetText(p.dir.File("mine.ttl"));
    EXPECT_EQ(p.controller.SaveToFileName(), p.dir.File("mine.ttl"));
    EXPECT_EQ(p.controller.Url(), "http://example.org/dumps/data.ttl?x=1");
}

// Each check stops at the first missing value and moves focus there: an empty address focuses
// edtUrl, and an empty file name focuses the file edit's inner line edit. With a file that does
// not exist, CheckNext refuses. The three messages arrive in exactly that order.
TEST(UrlPage, SaveFileAndNextSayWhatIsMissing) {
    UrlPage p;
    p.page.show();
    p.SaveButton()->click();
    EXPECT_EQ(p.page.focusWidget(), p.Control<QLineEdit>("edtUrl"));
    // Nothing here contacts this address: only the checks run, as the final IsDownloading check
    // confirms.
    p.controller.SetUrl("http://127.0.0.1:9/data.ttl");
    p.controller.SetSaveToFileName("");
    p.SaveButton()->click();
    EXPECT_EQ(p.page.focusWidget(), p.Control<TFileNameEdit>("edtSaveToFileName")->LineEdit());
    const std::string missing = p.dir.File("missing.rdf");
    p.controller.SetSaveToFileName(missing);
    // With a file name that does not exist, CheckNext only reports it; it starts no download.
    EXPECT_FALSE(p.controller.CheckNext());
    EXPECT_EQ(p.dialogs.Messages,
              (std::vector<std::string>{"Please enter URL.", "Please enter \"Save To\" filename.",
                                        "File " + missing + " not exists."}));
    EXPECT_FALSE(p.controller.IsDownloading());
}

// During a run Save is disabled and Stop enabled; afterwards they swap back. downloadFinished
// fires exactly once. The progress bar's maximum equals the file's size in bytes, and its value
// sits at that maximum.
TEST(UrlPage, DownloadsWithProgressAndThenMayGoOn) {
    REQUIRE_HTTP();
    UrlPage p;
    const std::string target = p.dir.File("people.rdf");
    p.Aim("/files/download/people.nt", target);
    QSignalSpy finished(&p.controller, &TOpenUrlController::downloadFinished);
    p.SaveButton()->click();
    EXPECT_FALSE(p.SaveButton()->isEnabled());
    EXPECT_TRUE(p.StopButton()->isEnabled());
    ASSERT_TRUE(p.WaitForEnd());
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(ReadBytes(target), ReadBytes(kPeopleNt));
    EXPECT_EQ(p.Bar()->value(), p.Bar()->maximum());
    EXPECT_EQ(p.Bar()->maximum(), static_cast<int>(ReadBytes(target).size()));
    EXPECT_EQ(p.Label("lblMessage"), "Download Complete.");
    EXPECT_EQ(p.Label("lblPercent"), "100 %");
    EXPECT_EQ(p.Label("lblNotify"), "");
    EXPECT_TRUE(p.SaveButton()->isEnabled());
    EXPECT_FALSE(p.StopButton()->isEnabled());
    EXPECT_TRUE(p.dialogs.Errors.empty());
    // After this page's own completed download, CheckNext lets the wizard go on.
    EXPECT_TRUE(p.controller.CheckNext());
}

// The server's "/slow" path delivers slowly enough for the byte progress message (" bytes / " with
// "Elapsed: ") to appear before Stop is pressed. Stop then removes the partial file and resets the
// bar to 0.
TEST(UrlPage, StopEndsASlowDownloadAfterShowingItsBytes) {
    REQUIRE_HTTP();
    UrlPage p;
    const std::string target = p.dir.File("people.rdf");
    p.Aim("/slow/download/people.nt", target);
    p.SaveButton()->click();
    ASSERT_TRUE(test::ProcessUntil(
        [&] { return p.Label("lblMessage").find(" bytes / ") != std::string::npos; }));
    EXPECT_NE(p.Label("lblMessage").find("Elapsed: "), std::string::npos) << p.Label("lblMessage");
    p.StopButton()->click();
    ASSERT_TRUE(p.WaitForEnd());
    EXPECT_EQ(p.Label("lblMessage"), "Download Stopped.");
    EXPECT_EQ(p.Bar()->value(), 0);
    EXPECT_TRUE(p.dialogs.Errors.empty());
    EXPECT_FALSE(std::filesystem::exists(target));
    EXPECT_TRUE(p.SaveButton()->isEnabled());
}

// A 404 reaches ShowError exactly once and carries the status code. No target file is created, and
// IsComplete stays false.
TEST(UrlPage, AMissingFileIsReportedAndNothingIsSaved) {
    REQUIRE_HTTP();
    UrlPage p;
    const std::string target = p.dir.File("none.rdf");
    p.Aim("/files/download/none.ttl", target);
    p.SaveButton()->click();
    ASSERT_TRUE(p.WaitForEnd());
    ASSERT_EQ(p.dialogs.Errors.size(), 1u);
    EXPECT_NE(p.dialogs.Errors[0].find("404"), std::string::npos) << p.dialogs.Errors[0];
    EXPECT_EQ(p.Label("lblNotify"), "Download Failed.");
    EXPECT_FALSE(std::filesystem::exists(target));
    EXPECT_FALSE(p.controller.IsComplete());
    // An empty bar, not Qt's busy animation (which a maximum of 0 shows).
    EXPECT_GT(p.Bar()->maximum(), 0);
    EXPECT_EQ(p.Bar()->value(), 0);
}

// The target exists but was not downloaded on this page. CheckNext therefore refuses and starts a
// download instead. readyToAdvance then fires once, the stale copy is replaced, and a second
// CheckNext passes without any message.
TEST(UrlPage, NextDownloadsAFileThatWasNotDownloadedHereAndThenGoesOn) {
    REQUIRE_HTTP();
    UrlPage p;
    const std::string target = p.dir.Write("people.rdf", "stale copy\n");
    p.Aim("/files/download/people.nt", target);
    QSignalSpy ready(&p.controller, &TOpenUrlController::readyToAdvance);
    EXPECT_FALSE(p.controller.CheckNext());
    EXPECT_TRUE(p.controller.IsDownloading());
    ASSERT_TRUE(p.WaitForEnd());
    EXPECT_EQ(ready.count(), 1);
    EXPECT_EQ(ReadBytes(target), ReadBytes(kPeopleNt));
    EXPECT_TRUE(p.controller.CheckNext());
    EXPECT_TRUE(p.dialogs.Messages.empty());
}

// When the download that CheckNext started fails, readyToAdvance never fires and the only message
// asks to try again. The existing file keeps its content.
TEST(UrlPage, NextSaysSoWhenItsDownloadDoesNotComplete) {
    REQUIRE_HTTP();
    UrlPage p;
    const std::string target = p.dir.Write("none.rdf", "stale copy\n");
    p.Aim("/files/download/none.ttl", target);
    QSignalSpy ready(&p.controller, &TOpenUrlController::readyToAdvance);
    EXPECT_FALSE(p.controller.CheckNext());
    ASSERT_TRUE(p.WaitForEnd());
    EXPECT_EQ(ready.count(), 0);
    EXPECT_EQ(p.dialogs.Messages,
              std::vector<std::string>{"Download not complete, please try again."});
    // The stale copy is left as it was.
    EXPECT_EQ(ReadBytes(target), "stale copy\n");
}

}  // namespace
}  // namespace velmora
