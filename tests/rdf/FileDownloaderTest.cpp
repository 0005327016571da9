// Downloads from the local HTTP server that scripts/test-services.sh starts.
#include "rdf/files/UFileDownloader.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <future>

#include "app/UAppContext.h"
#include "engine/report/UProgressMonitor.h"
#include "rdf/sources/URdfSourceOptions.h"
#include "support/TempDir.h"

namespace velmora {
namespace {

using test::ReadBytes;
using test::TempDir;

// Records each callback so the tests can check it afterwards. max starts at -2 and finished at -1,
// so a value the downloader set, including 0, can be told apart from one it never set.
struct RecordingMonitor : TProgressMonitor {
    void SetMax(std::int64_t total) override { max = total; }
    void Progress(std::int64_t count) override { positions.push_back(count); }
    void Finish(std::int64_t count) override { finished = count; }
    void Reset() override { ++resets; }
    void ShowError(const std::string& text) override { error = text; }
    void ShowInfo(const std::string& text) override { info = text; }
    std::int64_t max = -2, finished = -1;
    int resets = 0;
    std::vector<std::int64_t> positions;
    std::string error, info;
};

// Returns an empty string when VELMORA_TEST_HTTP_URL is unset, and REQUIRE_HTTP treats that as "no
// server".
std::string BaseUrl() {
    const char* url = std::getenv("VELMORA_TEST_HTTP_URL");
    return url ? url : "";
}

// Skips the test instead of failing it when no server URL is given. GTEST_SKIP returns from the
// test body, so nothing after it runs.
#define REQUIRE_HTTP() \
    if (BaseUrl().empty()) GTEST_SKIP() << "no test HTTP server: run through scripts/test.sh"

TEST(FileDownloader, KnownLengthFileArrivesWhole) {
    REQUIRE_HTTP();
    TempDir tmp;
    RecordingMonitor monitor;
    TFileDownloader d;
    d.SetMonitor(&monitor);
    std::string target = tmp.File("people.nt");
    d.Download(BaseUrl() + "/files/download/people.nt", target);
    std::string expected = ReadBytes(std::string(VELMORA_TEST_DATA) + "/download/people.nt");
    EXPECT_EQ(ReadBytes(target), expected);
    // When the length is known, the maximum is the file's byte count and the last position reaches
    // that same count.
    EXPECT_EQ(monitor.max, static_cast<std::int64_t>(expected.size()));
    ASSERT_FALSE(monitor.positions.empty());
    EXPECT_EQ(monitor.positions.back(), static_cast<std::int64_t>(expected.size()));
    EXPECT_EQ(monitor.info, "Download Complete.");
    // Exactly one Reset is expected for one download.
    EXPECT_EQ(monitor.resets, 1);
}

TEST(FileDownloader, RedirectIsFollowedAndExistingFileReplaced) {
    REQUIRE_HTTP();
    TempDir tmp;
    // The old file (26 bytes) is longer than the new body "hello\n" (6 bytes). The byte comparison
    // therefore shows the file was replaced, not written over in place with the old tail left
    // behind.
    std::string target = tmp.Write("hello.txt", "old content that is longer");
    TFileDownloader d;
    d.Download(BaseUrl() + "/redirect/download/hello.txt", target);
    EXPECT_EQ(ReadBytes(target), "hello\n");
}

TEST(FileDownloader, ChunkedTransferClimbsByFiveAndCycles) {
    REQUIRE_HTTP();
    TempDir tmp;
    RecordingMonitor monitor;
    TFileDownloader d;
    d.SetMonitor(&monitor);
    d.Download(BaseUrl() + "/chunked/download/people.nt", tmp.File("p.nt"));
    // With no length known, progress runs on a fixed scale of 100.
    EXPECT_EQ(monitor.max, 100);
    ASSERT_FALSE(monitor.positions.empty());
    // Starting from 0, each recorded position must be exactly the next step of
    // NextUnknownLengthPosition from the one before it.
    int expected = 0;
    for (std::int64_t p : monitor.positions) {
        expected = TFileDownloader::NextUnknownLengthPosition(expected);
        EXPECT_EQ(p, expected);
        EXPECT_LE(p, 95);
    }
    EXPECT_EQ(ReadBytes(tmp.File("p.nt")).size(),
              ReadBytes(std::string(VELMORA_TEST_DATA) + "/download/people.nt").size());
}

TEST(FileDownloader, UnknownLengthPositionSequence) {
    std::vector<int> seen;
    int p = 0;
    // Worked sequence: steps of 5 give 5..95 (19 values), then it drops back to 85 and climbs
    // again, giving 85, 90, 95 for the 22 calls.
    for (int i = 0; i < 22; ++i) seen.push_back(p = TFileDownloader::NextUnknownLengthPosition(p));
    std::vector<int> expected = {5,  10, 15, 20, 25, 30, 35, 40, 45, 50, 55,
                                 60, 65, 70, 75, 80, 85, 90, 95, 85, 90, 95};
    EXPECT_EQ(seen, expected);
}

TEST(FileDownloader, NotFoundFailsAndKeepsTheOldFile) {
    REQUIRE_HTTP();
    TempDir tmp;
    std::string target = tmp.Write("keep.nt", "previous");
    RecordingMonitor monitor;
    TFileDownloader d;
    d.SetMonitor(&monitor);
    try {
        d.Download(BaseUrl() + "/files/download/nothing-here.nt", target);
        // Reached only if Download returns instead of throwing.
        FAIL();
    } catch (const TDownloadError& e) {
        EXPECT_NE(std::string(e.what()).find("404"), std::string::npos) << e.what();
    }
    EXPECT_EQ(monitor.error, "Download Failed.");
    ASSERT_FALSE(monitor.positions.empty());
    // After a failure the last progress reported is 0.
    EXPECT_EQ(monitor.positions.back(), 0);
    EXPECT_EQ(ReadBytes(target), "previous");
    // A count of 1 means only keep.nt remains in the directory.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(tmp.Path()), {}), 1)
        << "no partial file is left behind";
}

// The window downloads on a worker thread and stops from its own.
TEST(FileDownloader, StopFromAnotherThreadEndsASlowTransfer) {
    REQUIRE_HTTP();
    TempDir tmp;
    struct SignallingMonitor : RecordingMonitor {
        void Progress(std::int64_t count) override {
            RecordingMonitor::Progress(count);
            // Signals the test once the second progress arrives, so Stop lands mid-transfer.
            // positions only grows, so the size equals 2 once, and the promise is set a single
            // time; a second set_value would throw.
            if (positions.size() == 2) underWay.set_value();
        }
        std::promise<void> underWay;
    } monitor;
    TFileDownloader d;
    d.SetMonitor(&monitor);
    auto download = std::async(std::launch::async, [&] {
        d.Download(BaseUrl() + "/slow/download/people.nt", tmp.File("slow.nt"));
    });
    // Blocks until the worker has reported two positions.
    monitor.underWay.get_future().wait();
    d.Stop();
    try {
        // get rethrows on this thread the exception that Download threw in the worker.
        download.get();
        FAIL();
    } catch (const TDownloadError& e) {
        EXPECT_STREQ(e.what(), "Download Stopped.");
    }
    EXPECT_EQ(monitor.info, "Download Stopped.");
    EXPECT_EQ(monitor.positions.back(), 0);
    // A stopped download leaves no target file.
    EXPECT_FALSE(std::filesystem::exists(tmp.File("slow.nt")));
}

TEST(FileDownloader, RefusedConnectionFails) {
    TempDir tmp;
    TFileDownloader d;
    // Port 1 on the loopback address has no server, so the connection is refused. That is why this
    // test needs no REQUIRE_HTTP.
    EXPECT_THROW(d.Download("http://127.0.0.1:1/x.nt", tmp.File("x.nt")), TDownloadError);
}

}  // namespace
}  // namespace velmora

namespace velmora {
namespace {

TEST(RdfSourceDownload, UrlSessionDownloadsAgainOnTheCommandLine) {
    REQUIRE_HTTP();
    TempDir tmp;
    test::ScopedConfigHome home(tmp.Path().string());
    std::string local = tmp.Write("people.nt", "<http://x/stale> <http://x/p> \"old copy\" .\n");
    std::string session =
        tmp.Write("s.rif", "[Load]\nSourceFile=" + local + "\nSourceUrl=" + BaseUrl() +
                               "/redirect/download/people.nt\nRdfDataMode=S-P-O\n");
    // The window keeps the file it has.
    TAppContext window;
    // With GUIMode set, loading the session keeps the existing local file even though a SourceUrl
    // is given.
    window.GUIMode = true;
    TRdfSourceOptions kept;
    kept.BindContext(window);
    kept.LoadFromFile(session, "Load");
    EXPECT_EQ(ReadBytes(local), "<http://x/stale> <http://x/p> \"old copy\" .\n");

    TRdfSourceOptions source;
    source.LoadFromFile(session, "Load");  // no window: always fetched again
    // Without a window, the local copy is replaced by the downloaded file, reached through the
    // redirect.
    EXPECT_EQ(ReadBytes(local), ReadBytes(std::string(VELMORA_TEST_DATA) + "/download/people.nt"));
    // The source text reported is the URL, not the local path.
    EXPECT_EQ(source.GetSourceText(), BaseUrl() + "/redirect/download/people.nt");

    std::string broken =
        tmp.Write("b.rif", "[Load]\nSourceFile=" + local + "\nSourceUrl=" + BaseUrl() +
                               "/files/download/missing.nt\n");
    TRdfSourceOptions failing;
    try {
        failing.LoadFromFile(broken, "Load");
        FAIL();
    } catch (const std::runtime_error& e) {
        // rfind at position 0 returns 0 only when the message starts with "Download exception: ".
        EXPECT_EQ(std::string(e.what()).rfind("Download exception: ", 0), 0u) << e.what();
    }
}

}  // namespace
}  // namespace velmora
