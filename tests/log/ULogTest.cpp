/*
 * Tests the logging library: level prefixes, loggers that hand each line to the appenders whose
 * thresholds it meets, the case-insensitive registry of named loggers, the in-memory appender's
 * trimming and timestamps, appending to files with CR LF, and the debug helper. A recording
 * appender keeps each delivered line so tests can compare exact strings. LogFileTest gives each
 * test its own temporary folder and deletes it afterwards. The registry and debug-helper tests
 * touch process-wide loggers, so they start by clearing shared state.
 */
#include "log/ULog.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>
#include <vector>

#include "log/UDebugHelper.h"

namespace velmora {
namespace {

// Inherits the base constructors so a threshold level can be passed. It stores each line exactly
// as the logger delivers it, which already includes the level prefix.
class RecordingAppender : public TLogAppender {
public:
    using TLogAppender::TLogAppender;
    void Append(const std::string& line) override { lines.push_back(line); }
    std::vector<std::string> lines;
};

// Binary mode keeps the CR LF bytes unchanged, so the size checks count both characters.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Levels 0 to 4 map to words. Out-of-range values such as 7 or -1 fall back to the debug prefix.
TEST(LogLevels, PrefixesAreBracketedWordAndTab) {
    EXPECT_EQ(LevelPrefix(0), "[debug]\t");
    EXPECT_EQ(LevelPrefix(1), "[info]\t");
    EXPECT_EQ(LevelPrefix(2), "[warn]\t");
    EXPECT_EQ(LevelPrefix(3), "[error]\t");
    EXPECT_EQ(LevelPrefix(4), "[fatal]\t");
    EXPECT_EQ(LevelPrefix(7), "[debug]\t");
    EXPECT_EQ(LevelPrefix(-1), "[debug]\t");
}

// A logger with no appenders must accept calls at every level, Fatal included, without failing.
TEST(Logger, WithoutAppendersAcceptsEveryCall) {
    TLogger logger("lonely");
    logger.Debug("a");
    logger.Info("b");
    logger.Error("c");
    logger.Log(TLogLevel::Fatal, "d");
    EXPECT_EQ(logger.AppenderCount(), 0u);
}

// Each appender filters on its own threshold. Debug "d" reaches neither appender, Info and Warn
// reach only infos, and Error reaches both. After infos is removed, "x" goes only to errors, so
// the counts end at 3 and 2.
TEST(Logger, ThresholdsFilterByLevel) {
    TLogger logger("t");
    RecordingAppender errors(TLogLevel::Error), infos(TLogLevel::Info);
    logger.AddAppender(&errors);
    logger.AddAppender(&infos);
    logger.Debug("d");
    logger.Info("i");
    logger.Log(TLogLevel::Warn, "w");
    logger.Error("e");
    EXPECT_EQ(errors.lines, (std::vector<std::string>{"[error]\te"}));
    EXPECT_EQ(infos.lines, (std::vector<std::string>{"[info]\ti", "[warn]\tw", "[error]\te"}));
    logger.RemoveAppender(&infos);
    logger.Error("x");
    EXPECT_EQ(infos.lines.size(), 3u);
    EXPECT_EQ(errors.lines.size(), 2u);
}

// Registrations are a list, not a set, so the same appender hears each line once per registration.
TEST(Logger, SameAppenderAddedTwiceGetsLineTwice) {
    TLogger logger("t");
    RecordingAppender a;
    logger.AddAppender(&a);
    logger.AddAppender(&a);
    logger.Info("x");
    EXPECT_EQ(a.lines.size(), 2u);
}

// Names that differ only in case return the same logger object. Global is the one named "global",
// and CmdLine is a different logger.
TEST(LogRegistry, NamesCompareCaseInsensitively) {
    EXPECT_EQ(&TLog::GetLogger("global"), &TLog::GetLogger("Global"));
    EXPECT_EQ(&TLog::Global(), &TLog::GetLogger("GLOBAL"));
    EXPECT_NE(&TLog::Global(), &TLog::CmdLine());
}

// A thousand 100-character lines exceed the 1024 limit without any trim. The 1001st append cuts
// the text to exactly the limit, starting with six dots and ending in CR LF.
TEST(MemoryLog, TrimsOnThe1001stAppendToExactLimit) {
    TMemoryLogAppender log(1024);
    std::string line(100, 'x');
    for (int i = 0; i < 1000; ++i) log.Append(line);
    EXPECT_GT(log.GetText().size(), 1024u) << "no trim before the 1001st append";
    log.Append(line);
    std::string text = log.GetText();
    EXPECT_EQ(text.size(), 1024u);
    EXPECT_EQ(text.substr(0, 6), "......");
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
}

// The trimmed text is "......" and the last characters of the whole text,
// wherever the cut falls: inside a line, on its CR or its LF, or inside a
// message of several lines.
TEST(MemoryLog, TrimKeepsExactlyTheEndOfTheText) {
    // The empty line, the embedded CR LF and the long line move the cut to different kinds of
    // character.
    const std::vector<std::string> shapes = {"short", std::string(37, 'y'), "two\r\nlines", "",
                                             std::string(300, 'z')};
    // Limits one or two above 1024 shift the cut by single characters, so it can land on a CR or
    // an LF.
    for (std::size_t limit : {1024u, 1025u, 1026u, 1100u, 4000u}) {
        TMemoryLogAppender log(limit);
        std::string whole;
        for (int i = 0; i < 1001; ++i) {
            const std::string& line =
                shapes[static_cast<std::size_t>(i * 7 + limit) % shapes.size()];
            log.Append(line);
            // Rebuilds the full text from each stored entry plus CR LF, so the expected tail is
            // computed without relying on the trimming code.
            whole += log.Lines().back() + "\r\n";
        }
        std::string text = log.GetText();
        ASSERT_EQ(text.size(), limit) << limit;
        // The six dots count toward the limit. With a limit of 1024, the last 1018 characters of
        // the full text are kept.
        EXPECT_EQ(text, "......" + whole.substr(whole.size() - (limit - 6))) << limit;
    }
}

// Each entry is a timestamp with milliseconds after a colon, then a tab, then the line as given.
// Clear leaves GetText empty.
TEST(MemoryLog, EntriesCarryTimestampTabAndLine) {
    TMemoryLogAppender log;
    log.Append("[info]\thello");
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_TRUE(std::regex_match(
        log.Lines()[0], std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d:\d{3}\t\[info\]\thello)")))
        << log.Lines()[0];
    log.Clear();
    EXPECT_EQ(log.GetText(), "");
}

// A limit of 0 disables trimming, so all 2500 entries stay, well past the 1001 appends that
// trigger a trim elsewhere.
TEST(MemoryLog, NoLimitNeverTrims) {
    TMemoryLogAppender log(0);
    for (int i = 0; i < 2500; ++i) log.Append("abc");
    EXPECT_EQ(log.Lines().size(), 2500u);
}

// A run logs from its worker thread while the window logs, attaches and
// removes appenders from its own: every line arrives whole, and an appender
// once removed hears nothing more.
TEST(Logger, SeveralThreadsLogWhileAppendersComeAndGo) {
    TLogger logger("threads");
    // Limit 0 so no trim can drop lines before all 4 × 500 = 2000 are counted.
    TMemoryLogAppender kept(0, TLogLevel::Debug);
    logger.AddAppender(&kept);
    constexpr int kThreads = 4, kLines = 500;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&logger, t] {
            for (int i = 0; i < kLines; ++i)
                logger.Info("thread " + std::to_string(t) + " line " + std::to_string(i));
        });
    // Each round attaches and detaches a short-lived appender while workers log. Once
    // RemoveAppender returns, its count must stop growing, because the appender is destroyed at
    // the end of the round.
    for (int round = 0; round < 50; ++round) {
        TMemoryLogAppender passing(0, TLogLevel::Debug);
        logger.AddAppender(&passing);
        logger.RemoveAppender(&passing);
        std::size_t heard = passing.Lines().size();
        std::this_thread::yield();
        EXPECT_EQ(passing.Lines().size(), heard);
    }
    for (auto& t : threads) t.join();
    std::vector<std::string> lines = kept.Lines();
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(kThreads * kLines));
    // The pattern is anchored at the end, so a line mixed with text from another thread fails.
    for (const auto& line : lines)
        EXPECT_TRUE(std::regex_search(line, std::regex(R"(\t\[info\]\tthread \d line \d+$)")))
            << line;
}

class LogFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and test name keep folders apart across parallel runs and across tests.
        dir = std::filesystem::temp_directory_path() /
              ("velmora-log-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::filesystem::path dir;
};

TEST_F(LogFileTest, TwoAppendsCreateThenAppendWithCrLf) {
    std::string path = (dir / "a.log").string();
    // The first call creates the file and the second appends to it. Each line is wrapped as
    // "[time] text" followed by CR LF.
    AppendLine(path, "first");
    AppendLine(path, "second");
    std::string text = ReadFile(path);
    std::regex line(R"(\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d:\d{3}\] (first|second)\r\n)");
    // "[" + 23-character time + "] " + text + CR LF, twice.
    ASSERT_EQ(text.size(), (26 + 5 + 2) + (26 + 6 + 2)) << text;
    // Splits after the first CR LF so each line is matched on its own.
    auto firstEnd = text.find("\r\n") + 2;
    EXPECT_TRUE(std::regex_match(text.substr(0, firstEnd), line)) << text;
    EXPECT_TRUE(std::regex_match(text.substr(firstEnd), line)) << text;
}

TEST_F(LogFileTest, FileAppenderWritesPrefixedLines) {
    TLogger logger("file");
    // With an Info threshold the debug line never reaches the file. The error line appears after
    // the bracketed time and before CR LF.
    TFileLogAppender appender((dir / "b.log").string(), TLogLevel::Info);
    logger.AddAppender(&appender);
    logger.Debug("hidden");
    logger.Error("boom");
    std::string text = ReadFile((dir / "b.log").string());
    EXPECT_NE(text.find("] [error]\tboom\r\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("hidden"), std::string::npos);
}

TEST_F(LogFileTest, EmptyFileNameWritesNothingAndBadPathThrows) {
    // An empty file name makes both AppendLine and the appender do nothing. A path inside a
    // missing folder throws std::system_error, and its message names the path.
    EXPECT_NO_THROW(AppendLine("", "x"));
    TFileLogAppender none("");
    EXPECT_NO_THROW(none.Append("x"));
    std::string bad = (dir / "missing-folder" / "c.log").string();
    try {
        AppendLine(bad, "x");
        FAIL() << "expected an error";
    } catch (const std::system_error& e) {
        EXPECT_NE(std::string(e.what()).find(bad), std::string::npos) << e.what();
    }
}

TEST(DebugHelper, KeepsGlobalDebugLinesAndReportedKeys) {
    // ClearLog first, since the global logger and the helper's state persist across tests. After
    // Initialize, the helper captures global debug lines. MarkReported returns true only the first
    // time for a key, and ClearLog also forgets reported keys.
    TDebugHelper::Initialize();
    TDebugHelper::ClearLog();
    TLog::Global().Debug("diagnostic line");
    EXPECT_NE(TDebugHelper::GetLog().find("[debug]\tdiagnostic line\r\n"), std::string::npos);
    EXPECT_FALSE(TDebugHelper::IsReported("/tmp/x.ttl"));
    EXPECT_TRUE(TDebugHelper::MarkReported("/tmp/x.ttl"));
    EXPECT_FALSE(TDebugHelper::MarkReported("/tmp/x.ttl")) << "marked already";
    EXPECT_TRUE(TDebugHelper::IsReported("/tmp/x.ttl"));
    TDebugHelper::ClearLog();
    EXPECT_FALSE(TDebugHelper::IsReported("/tmp/x.ttl"));
    EXPECT_EQ(TDebugHelper::GetLog(), "");
}

}  // namespace
}  // namespace velmora
