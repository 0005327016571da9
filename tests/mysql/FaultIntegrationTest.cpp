// Imports into a MariaDB of their own that the tests kill with SIGKILL in the
// middle of a run and start again: nothing may be lost or misreported. After
// the re-run that the log asks for, every input row is in the table or in the
// rejected-row file, exactly once; a row whose commit was under way when the
// server died is in the rejected-row file with the reason "unknown: ..." and
// may be in the table too (the only case that may count twice).
#include <fmt/format.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <regex>
#include <set>
#include <thread>

#include "ImportFixture.h"
#include "mysql/write/UDBWriteExecutor.h"
#include "text/UStringUtil.h"

namespace velmora {
namespace {

using test::ReadBytes;
using test::RunResult;

// The rows of a rejected-row file as written (RFC 4180), without its header.
std::vector<std::vector<std::string>> CsvRows(const std::string& path) {
    std::string text = ReadBytes(path);
    if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
    std::vector<std::vector<std::string>> rows(1);
    std::string field;
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (quoted) {
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            rows.back().push_back(std::exchange(field, {}));
        } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            rows.back().push_back(std::exchange(field, {}));
            rows.emplace_back();
            ++i;
        } else {
            field += c;
        }
    }
    rows.pop_back();                              // after the last line break
    if (!rows.empty()) rows.erase(rows.begin());  // the header
    return rows;
}

class Fault : public test::Import {
protected:
    const char* ServerPrefix() const override { return "VELMORA_TEST_FAULT_MYSQL"; }

    void TearDown() override {
        if (down) server.Start();
        Import::TearDown();
    }

    // N-Triples of `rows` subjects r1 .. rN, each with one value.
    std::string Source(int rows) {
        std::string nt;
        for (int i = 1; i <= rows; ++i)
            nt += "<http://x/r" + std::to_string(i) + "> <http://x/p> \"v" + std::to_string(i) +
                  "\" .\n";
        return tmp.Write("in.nt", nt);
    }

    // A listener that kills the server after input row `at` (and, with
    // `restart`, starts it again at once, so it is gone for about a second).
    // The run keeps its own, dead, connection: logging on again is for after
    // the run, since the writer still uses the connection it was given.
    std::function<void()> KillAfterRow(int at, bool restart) {
        return [this, at, restart] {
            if (++rowsSeen != at) return;
            ASSERT_TRUE(server.KillHard());
            down = true;
            if (restart) StartServer();
        };
    }

    void StartServer() {
        ASSERT_TRUE(server.Start());
        down = false;
        admin.reset();
    }

    // After a run that met the dead server: back, and logged on anew.
    void Restart() {
        if (down) StartServer();
        Logon();
    }

    // The input row the log says a re-run must start at.
    static int RestartRow(const std::string& log) {
        std::smatch m;
        EXPECT_TRUE(
            std::regex_search(log, m, std::regex("a re-run must start at input row (\\d+)")))
            << log;
        return m.empty() ? 0 : std::stoi(m[1]);
    }

    std::set<std::string> TableSubjects(const std::string& table) {
        auto rows = Rows("select s from velmora_import." + table);
        return {rows.begin(), rows.end()};
    }

    // Every one of `input` rows is in the table or in the rejected-row file
    // exactly once (see the file's comment for rows of unknown fate).
    void ExpectEveryRowOnce(const std::string& table, int input) {
        std::set<std::string> inTable = TableSubjects(table);
        std::multiset<std::string> rejected, unknown;
        // The re-run keeps the first run's file as .bak, whether or not it
        // rejects rows of its own.
        for (const char* name : {"in_bad.txt", "in_bad.txt.bak"}) {
            std::string bad = tmp.File(name);
            if (!std::filesystem::exists(bad)) continue;
            for (const auto& row : CsvRows(bad)) {
                ASSERT_EQ(row.size(), 4u);  // subject, predicate, object, reason
                // "unknown" and "not written" rows are loaded again by the
                // re-run (a resume does so for those that are not in the
                // table): they may be in the table too.
                (row[3] == TDBWriteExecutor::kFateUnknown || row[3] == TDBWriteExecutor::kNotWritten
                     ? unknown
                     : rejected)
                    .insert(row[0]);
            }
        }
        int unknownInTable = 0;
        for (int i = 1; i <= input; ++i) {
            std::string s = "http://x/r" + std::to_string(i);
            SCOPED_TRACE(s);
            auto times = inTable.count(s) + rejected.count(s) + unknown.count(s);
            if (unknown.count(s) && inTable.count(s)) {
                ++unknownInTable;
                --times;
            }
            EXPECT_EQ(times, 1u);
        }
        EXPECT_EQ(
            static_cast<int>(inTable.size() + rejected.size() + unknown.size()) - unknownInTable,
            input);
    }

    std::string Session(const std::string& more) {
        return OneFile(tmp.File("in.nt"),
                       "RdfDataMode=S-P-O\nDestTable=t\nErrorsToAllow=0\n" + more);
    }
    static std::string From(int row) {
        return fmt::format("LoadRowsType=part\nSkipRows={}\nLoadRows=100000000\n", row - 1);
    }

    // A connection of its own to the test server.
    std::unique_ptr<TDBLogon> NewLogon() {
        auto connection = std::make_unique<TDBLogon>();
        connection->LogonByCmd({{"mysql_server", server.host},
                                {"mysql_port", std::to_string(server.port)},
                                {"mysql_username", server.user},
                                {"mysql_password", server.password},
                                {"mysql_unicode", "true"}});
        return connection;
    }

    int rowsSeen = 0;
    bool down = false;
};

// One-by-one (Upsert, a commit every 50 rows): the rows after the last
// commit were rolled back with the server; they were counted as converted and
// lost before.
TEST_F(Fault, OneByOneKilledMidRunCountsOnlyCommittedRowsAndNamesTheReRunRow) {
    Source(3000);
    Table("t", "s varchar(100) primary key, p varchar(100), o varchar(100)");
    RunResult run = Run(Session("LoadType=3\nUpdateKey=s\n"), "s.rif", KillAfterRow(1234, false));
    Restart();
    ASSERT_TRUE(run.executed);
    ASSERT_EQ(run.result.Items.size(), 1u);
    EXPECT_EQ(ItemStateText(run.result.Items[0].State), "Failed");
    // 24 commits of 50 rows; rows 1201 .. 1234 went with the server, row 1235
    // found it gone.
    EXPECT_EQ(run.result.Items[0].ConvertedRows, 1200);
    EXPECT_EQ(Rows("select count(*) from velmora_import.t"), std::vector<std::string>{"1200"});
    EXPECT_EQ(RestartRow(run.log), 1201);
    EXPECT_NE(run.log.find("Total Convert Records: 1200"), std::string::npos) << run.log;
    EXPECT_FALSE(std::filesystem::exists(tmp.File("in_bad.txt")));

    RunResult again = Run(Session("LoadType=3\nUpdateKey=s\n" + From(1201)));
    EXPECT_TRUE(again.result.Succeeded(1)) << again.log;
    EXPECT_NE(again.log.find("Total Convert Records: 1800"), std::string::npos) << again.log;
    ExpectEveryRowOnce("t", 3000);
}

// Batches: the server dies and is back about a second later. The run ends
// at the batch that met the dead connection instead of retrying every
// remaining row one by one. With several writers, each has a batch out when
// the server dies: every row is in the table, among the rejected rows, or at
// or after the row a re-run starts from, once.
TEST_F(Fault, BatchesServerGoneForASecondEndTheRunAtOnceAndNothingIsLost) {
    const int input = 20000;
    Source(input);
    struct TTrial {
        int writers;
        int killAt;
    };
    for (auto [writers, killAt] : {TTrial{1, 2500}, TTrial{2, 2500}, TTrial{2, 9999},
                                   TTrial{4, 2500}, TTrial{4, 7321}, TTrial{4, 12000}}) {
        SCOPED_TRACE(fmt::format("{} writers, killed after row {}", writers, killAt));
        rowsSeen = 0;
        // Each run's log and rejected rows on their own.
        std::filesystem::remove(tmp.File("run.log"));
        std::filesystem::remove(tmp.File("in_bad.txt"));
        std::filesystem::remove(tmp.File("in_bad.txt.bak"));
        Table("t", "s varchar(100) primary key, p varchar(100), o varchar(100)");
        auto started = std::chrono::steady_clock::now();
        RunResult run = Run(Session(fmt::format("LoadType=0\nWriters={}\n", writers)), "s.rif",
                            KillAfterRow(killAt, true));
        Restart();
        ASSERT_TRUE(run.executed);
        ASSERT_EQ(run.result.Items.size(), 1u);
        EXPECT_EQ(ItemStateText(run.result.Items[0].State), "Failed");
        // At most the batches out and the one being filled went on after the kill.
        EXPECT_LE(rowsSeen, killAt + (writers + 1) * 1000) << run.log;
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30));
        int restart = RestartRow(run.log);
        // One writer: the first batch was committed before the kill.
        ASSERT_GT(restart, writers == 1 ? 1000 : 0);
        ASSERT_LE(restart, killAt + 1501 + (writers - 1) * 1000);
        // Converted means committed: the table holds exactly those rows, and
        // of the rows whose commit was under way (which the log counts) those
        // that made it.
        std::set<std::string> inTable = TableSubjects("t");
        int unknown = 0, unknownInTable = 0;
        if (std::filesystem::exists(tmp.File("in_bad.txt")))
            for (const auto& row : CsvRows(tmp.File("in_bad.txt")))
                if (row.at(3) == TDBWriteExecutor::kFateUnknown) {
                    ++unknown;
                    unknownInTable += static_cast<int>(inTable.count(row[0]));
                }
        EXPECT_EQ(run.result.Items[0].ConvertedRows + unknownInTable,
                  static_cast<std::int64_t>(inTable.size()))
            << run.log;
        if (unknown > 0) {
            EXPECT_NE(run.log.find(fmt::format("rows are committed (and {} more whose commit was "
                                               "under way",
                                               unknown)),
                      std::string::npos)
                << run.log;
        }

        RunResult again = Run(Session("LoadType=0\n" + From(restart)));
        EXPECT_TRUE(again.result.Succeeded(1)) << again.log;
        ExpectEveryRowOnce("t", input);
    }
}

// Two writers; the first batch waits on a row lock while the second commits,
// then the first's connection is killed: its rows were certainly not written
// yet a later batch was, so they go to the rejected rows as "not written" and
// the re-run starts after the committed batch.
TEST_F(Fault, ALostBatchPassedByACommittedOneIsRejectedAsNotWritten) {
    const int input = 3000;
    Source(input);
    Table("t", "s varchar(100) primary key, p varchar(100), o varchar(100)");
    auto logon = [this] { return NewLogon(); };
    // Holds the key of input row 500 (in the first batch) in an open transaction.
    auto locker = logon();
    locker->Connection().Execute("start transaction");
    locker->Connection().Execute("insert into velmora_import.t values ('http://x/r500', 'p', 'o')");
    // Once the second batch is in, the first batch's connection goes.
    std::string killed;
    std::thread killer([&, watcher = logon()] {
        TMysqlConnection& c = watcher->Connection();
        for (int i = 0; i < 400; ++i) {
            if (c.QueryValue("select count(*) from velmora_import.t") == "1000") {
                // The one insert still running: the first batch, waiting on the lock.
                killed = c.QueryValue(
                              "select id from information_schema.processlist where "
                              "command = 'Bulk_execute' or info like 'insert into `t`%'")
                             .value_or("");
                if (!killed.empty()) c.Execute("kill " + killed);
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
    });
    RunResult run = Run(Session("LoadType=0\nWriters=2\n"));
    killer.join();
    locker->Connection().Execute("rollback");
    Restart();  // the run's own connection was the one killed
    ASSERT_FALSE(killed.empty()) << run.log;
    ASSERT_TRUE(run.executed);
    EXPECT_EQ(ItemStateText(run.result.Items.at(0).State), "Failed");
    EXPECT_EQ(run.result.Items[0].ConvertedRows, 1000) << run.log;
    EXPECT_EQ(RestartRow(run.log), 2001) << run.log;
    auto rejected = CsvRows(tmp.File("in_bad.txt"));
    ASSERT_EQ(rejected.size(), 1000u) << run.log;
    EXPECT_EQ(rejected.front()[0], "http://x/r1");
    EXPECT_EQ(rejected.front()[3], TDBWriteExecutor::kNotWritten);

    // The re-run, without rejected rows of its own, keeps the first run's aside.
    RunResult again = Run(Session("LoadType=0\n" + From(2001)));
    EXPECT_TRUE(again.result.Succeeded(1)) << again.log;
    EXPECT_FALSE(std::filesystem::exists(tmp.File("in_bad.txt")));
    EXPECT_TRUE(std::filesystem::exists(tmp.File("in_bad.txt.bak")));
    ExpectEveryRowOnce("t", input);
}

// Four writers, each with a batch waiting on a row lock after the first batch
// was committed, and a sixth batch full when the server dies: 5000 rows whose
// fate the writer does not know, more than the converter used to remember
// (the re-run would have started 904 rows late). Only the first batch is in
// the table; the re-run starts right after it.
TEST_F(Fault, EveryBatchOfFourWritersLostWithTheNextOneFullRestartsAfterTheCommittedOne) {
    const int input = 7000;
    Source(input);
    Table("t", "s varchar(100) primary key, p varchar(100), o varchar(100)");
    auto locker = NewLogon();
    // One key of each of batches 2 to 5, held in an open transaction.
    locker->Connection().Execute("start transaction");
    for (int row : {1500, 2500, 3500, 4500})
        locker->Connection().Execute(
            fmt::format("insert into velmora_import.t values ('http://x/r{}', 'p', 'o')", row));
    RunResult run = Run(Session("LoadType=0\nWriters=4\n"), "s.rif", KillAfterRow(5999, false));
    locker.reset();
    Restart();
    ASSERT_TRUE(run.executed);
    EXPECT_EQ(ItemStateText(run.result.Items.at(0).State), "Failed");
    EXPECT_EQ(run.result.Items[0].ConvertedRows, 1000) << run.log;
    EXPECT_EQ(Rows("select count(*), max(s) from velmora_import.t"),
              std::vector<std::string>{"1000|http://x/r999"});
    EXPECT_EQ(RestartRow(run.log), 1001) << run.log;
    EXPECT_FALSE(std::filesystem::exists(tmp.File("in_bad.txt")));

    RunResult again = Run(Session("LoadType=0\n" + From(1001)));
    EXPECT_TRUE(again.result.Succeeded(1)) << again.log;
    ExpectEveryRowOnce("t", input);
}

// The whole way a user goes, as processes: a run with two writers is killed
// with its server; the log names the command that loads the rest, and that
// command, with the same logon and nothing else changed, leaves every input
// row in the table or among the rejected rows once.
TEST_F(Fault, AKilledRunAndTheReRunItsLogNamesLoadEveryRowOnce) {
    const int input = 200000;
    Source(input);
    Table("t", "s varchar(100) primary key, p varchar(100), o varchar(100)");
    std::string session = tmp.Write("s.rif", "[Load]\n" + Session("LoadType=0\nWriters=2\n"));
    std::string logon = fmt::format(
        " mysql_server={} mysql_port={} mysql_username={} mysql_password={} "
        "mysql_database=velmora_import",
        ShellQuote(server.host), server.port, ShellQuote(server.user), ShellQuote(server.password));
    auto velmora = [&](const std::string& arguments, const std::string& log) {
        std::string command = ShellQuote(VELMORA_BINARY) + " " + arguments + logon +
                              " logfile=" + ShellQuote(tmp.File(log)) + " 2>/dev/null";
        int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    int code = -1;
    std::thread run([&] { code = velmora("session=" + ShellQuote(session), "run.log"); });
    auto watcher = NewLogon();
    for (int i = 0; i < 2000; ++i) {
        if (std::stoi(watcher->Connection()
                          .QueryValue("select count(*) from velmora_import.t")
                          .value_or("0")) >= 20000)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(server.KillHard());
    down = true;
    run.join();
    watcher.reset();
    Restart();
    std::string log = ReadBytes(tmp.File("run.log"));
    ASSERT_EQ(code, 1) << log;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(log, m,
                                  std::regex("To load the rest: velmora (session=.* resume=1), "
                                             "with this run's other arguments\\.")))
        << log;
    EXPECT_EQ(velmora(m[1], "again.log"), 0) << ReadBytes(tmp.File("again.log"));
    ExpectEveryRowOnce("t", input);
}

// A folder whose files share batches and commits: the server dies after the
// tenth file was reported, with rows of later files collected and out, and is
// back at once (the run does not reconnect). Every
// file either succeeded, with all of its rows in the table, and was moved; or
// failed, left where it was, with exactly its committed rows counted (rows
// whose commit was under way are in its own rejected-row file as "unknown").
TEST_F(Fault, AFolderKilledMidRunAccountsForEachFileOnItsOwn) {
    const int files = 100, rows = 100;
    for (int f = 0; f < files; ++f) {
        std::string nt;
        for (int r = 0; r < rows; ++r)
            nt += fmt::format("<http://x/f{:02}_r{}> <http://x/p> \"v\" .\n", f, r);
        tmp.Write(fmt::format("in/f{:02}.nt", f), nt);
    }
    Table("t", "s varchar(100) primary key, p varchar(100), o varchar(100)");
    class AfterTenthEnd : public TRunObserver {
    public:
        explicit AfterTenthEnd(std::function<void()> f) : f_(std::move(f)) {}
        void ItemEnded(const TConvertStatus&) override {
            if (++ended_ == 10) f_();
        }

    private:
        std::function<void()> f_;
        int ended_ = 0;
    } kill([this] {
        ASSERT_TRUE(server.KillHard());
        down = true;
        StartServer();
    });
    RunResult run =
        Run("ConvertType=RdfSetToTable\nSourceType=RdfSet\nDestType=Table\nDataFolder=" +
                tmp.File("in") + "\nFilter=*.nt\nRdfDataMode=S-P-O\nDestTable=t\nLoadType=0\n" +
                "Writers=2\nErrorsToAllow=0\nMoveFiles=1\nMoveToFolder=" + tmp.File("done") + "\n",
            "s.rin", {}, &kill);
    Restart();
    ASSERT_TRUE(run.executed) << run.log;
    ASSERT_EQ(run.result.Items.size(), static_cast<std::size_t>(files)) << run.log;
    std::set<std::string> inTable = TableSubjects("t");
    int succeeded = 0;
    std::int64_t counted = 0;
    for (int f = 0; f < files; ++f) {
        const TConvertItemResult& item = run.result.Items[static_cast<std::size_t>(f)];
        std::string name = fmt::format("f{:02}", f);
        SCOPED_TRACE(name);
        ASSERT_NE(item.Name.find(name + ".nt"), std::string::npos) << item.Name;
        int mine = 0;
        for (int r = 0; r < rows; ++r)
            mine += static_cast<int>(inTable.count(fmt::format("http://x/{}_r{}", name, r)));
        bool moved = std::filesystem::exists(tmp.File("done/" + name + ".nt"));
        counted += item.ConvertedRows;
        if (item.State == TItemState::Success) {
            ++succeeded;
            EXPECT_EQ(mine, rows);
            EXPECT_EQ(item.ConvertedRows, rows);
            EXPECT_TRUE(moved);
            continue;
        }
        EXPECT_FALSE(moved);
        EXPECT_TRUE(std::filesystem::exists(tmp.File("in/" + name + ".nt")));
        int unknownInTable = 0;
        std::string bad = tmp.File("in/" + name + "_bad.txt");
        if (std::filesystem::exists(bad))
            for (const auto& row : CsvRows(bad)) {
                ASSERT_EQ(row.at(0).rfind("http://x/" + name + "_", 0), 0u) << row.at(0);
                if (row.at(3) == TDBWriteExecutor::kFateUnknown)
                    unknownInTable += static_cast<int>(inTable.count(row[0]));
            }
        EXPECT_EQ(item.ConvertedRows + unknownInTable, mine) << run.log;
    }
    // The ten reported before the kill, and those whose rows were committed
    // by then; most of the folder was still to come.
    EXPECT_GE(succeeded, 10) << run.log;
    EXPECT_LT(succeeded, files / 2) << run.log;
    EXPECT_NE(run.log.find(fmt::format("Total Convert Records: {}\r\n", counted)),
              std::string::npos)
        << run.log;
}

// A writer that may reconnect: the server dies and is back about a second
// later; the run gets back to it, finds from its progress table whether the
// batch whose commit was under way made it, and goes on. A table without a
// key shows a row written twice. Several writers do so each on its own, from
// its own progress row.
TEST_F(Fault, BatchesResumeWhenTheServerComesBackAndWriteEachRowOnce) {
    const int input = 20000;
    Source(input);
    for (int writers : {1, 3}) {
        SCOPED_TRACE(writers);
        rowsSeen = 0;
        std::filesystem::remove(tmp.File("run.log"));
        Table("t", "s varchar(100), p varchar(100), o varchar(100)");
        TMemoryLogAppender said(0, TLogLevel::Warn);
        TLog::CmdLine().AddAppender(&said);
        // The run's own logon stays: the server comes back under it.
        auto killAndStart = [this] {
            if (++rowsSeen != 2500) return;
            ASSERT_TRUE(server.KillHard());
            ASSERT_TRUE(server.Start());
            admin.reset();
        };
        RunResult run =
            Run(Session(fmt::format("LoadType=0\nReconnectSeconds=30\nWriters={}\n", writers)),
                "s.rif", killAndStart);
        TLog::CmdLine().RemoveAppender(&said);
        ASSERT_TRUE(run.executed);
        EXPECT_TRUE(run.result.Succeeded(1)) << run.log;
        EXPECT_EQ(run.result.Items.at(0).ConvertedRows, input) << run.log;
        EXPECT_EQ(Rows("select count(*), count(distinct s) from velmora_import.t"),
                  std::vector<std::string>{std::to_string(input) + "|" + std::to_string(input)});
        EXPECT_FALSE(std::filesystem::exists(tmp.File("in_bad.txt")));
        std::string text = said.GetText();
        EXPECT_TRUE(
            std::regex_search(text, std::regex("; back on 127\\.0\\.0\\.1:\\d+: (input rows \\d+ "
                                               "to \\d+ were committed, )?the run goes on from "
                                               "input row \\d+\\.")))
            << text;
        // A run that ended well leaves nothing in the progress table.
        EXPECT_EQ(Rows("select count(*) from velmora_import._velmora_progress"),
                  std::vector<std::string>{"0"});
    }
}

// Replace runs as one transaction: a run the server's death ends leaves the
// old rows, and asks for a whole re-run.
TEST_F(Fault, ReplaceKilledMidRunKeepsTheOldRows) {
    // More rows before the kill than the converter remembers row by row.
    Source(10000);
    Table("t", "s varchar(100) primary key, p varchar(100), o varchar(100)");
    for (int i = 0; i < 30; ++i)
        Admin().Execute(fmt::format("insert into velmora_import.t values ('old{}', 'p', 'o')", i));
    RunResult run = Run(Session("LoadType=1\n"), "s.rif", KillAfterRow(6000, false));
    Restart();
    ASSERT_EQ(run.result.Items.size(), 1u);
    EXPECT_EQ(ItemStateText(run.result.Items[0].State), "Failed");
    EXPECT_EQ(run.result.Items[0].ConvertedRows, 0);
    EXPECT_EQ(RestartRow(run.log), 1);
    EXPECT_EQ(Rows("select count(*), min(s), max(s) from velmora_import.t"),
              std::vector<std::string>{"30|old0|old9"});

    RunResult again = Run(Session("LoadType=1\n"));
    EXPECT_TRUE(again.result.Succeeded(1)) << again.log;
    ExpectEveryRowOnce("t", 10000);
}

// A table with a binary large object goes one row at a time; a Replace into
// it is one transaction all the same.
TEST_F(Fault, OneByOneReplaceKilledMidRunKeepsTheOldRows) {
    Source(6000);
    Table("t", "s varchar(100) primary key, p varchar(100), o blob");
    Admin().Execute("insert into velmora_import.t values ('old', 'p', 'o')");
    RunResult run = Run(Session("LoadType=1\n"), "s.rif", KillAfterRow(5000, false));
    Restart();
    ASSERT_EQ(run.result.Items.size(), 1u);
    EXPECT_EQ(ItemStateText(run.result.Items[0].State), "Failed");
    EXPECT_EQ(run.result.Items[0].ConvertedRows, 0);
    EXPECT_EQ(RestartRow(run.log), 1);
    EXPECT_EQ(Rows("select s from velmora_import.t"), std::vector<std::string>{"old"});
    EXPECT_FALSE(std::filesystem::exists(tmp.File("in_bad.txt")));

    RunResult again = Run(Session("LoadType=1\n"));
    EXPECT_TRUE(again.result.Succeeded(1)) << again.log;
    ExpectEveryRowOnce("t", 6000);
}

// A Replace that fails for any other reason (here a listener that fails
// between two rows) rolls back too: the old rows stay.
TEST_F(Fault, ReplaceThatFailsKeepsTheOldRows) {
    Source(2500);
    Table("t", "s varchar(100) primary key, p varchar(100), o varchar(100)");
    Admin().Execute("insert into velmora_import.t values ('old', 'p', 'o')");
    RunResult run = Run(Session("LoadType=1\n"), "s.rif", [this] {
        if (++rowsSeen == 2100) throw std::runtime_error("stop");
    });
    ASSERT_EQ(run.result.Items.size(), 1u);
    EXPECT_EQ(ItemStateText(run.result.Items[0].State), "Failed");
    EXPECT_EQ(Rows("select s from velmora_import.t"), std::vector<std::string>{"old"});
}

// The client is what dies here (Ctrl+C, kill, the OOM killer), with the server
// well: each case stops or kills the run once a share of the rows is in the
// table, at several points and with 1, 4 and 8 writers, and resume=1 loads the
// rest. Some rows are too long for their column: the server refuses them, and
// they are in the rejected-row file. Every input row ends in the table or in
// that file exactly once (the key refuses a second copy, which would then be
// in the file too).
// Whether the child is still running; an ended one stays to be waited for.
bool Running(pid_t pid) {
    siginfo_t info{};
    return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == 0;
}

// Runs velmora on a session as a process and sends it `signal` once `rows`
// rows are in the table `t`; then runs it again with resume=1. Returns the
// first run's wait status and the resumed run's exit code.
class Resume : public Fault {
protected:
    std::string Logon() const {
        return fmt::format(
            "mysql_server={} mysql_port={} mysql_username={} mysql_password={} "
            "mysql_database=velmora_import",
            server.host, server.port, server.user, server.password);
    }

    std::pair<int, int> InterruptAndResume(const std::string& session, int rows, int signal) {
        std::vector<std::string> args{VELMORA_BINARY, "session=" + session,
                                      "logfile=" + tmp.File("run.log")};
        std::vector<std::string> words;
        SplitText(Logon(), ' ', words);
        args.insert(args.end(), words.begin(), words.end());
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t pid = 0;
        if (posix_spawn(&pid, VELMORA_BINARY, nullptr, nullptr, argv.data(), environ) != 0)
            return {-1, -1};
        auto watcher = NewLogon();
        int seen = 0;
        for (int i = 0; i < 5000 && seen < rows && Running(pid); ++i) {
            seen = std::stoi(watcher->Connection()
                                 .QueryValue("select count(*) from velmora_import.t")
                                 .value_or("0"));
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        EXPECT_TRUE(Running(pid)) << "the run ended before the signal";
        kill(pid, signal);
        int status = 0;
        waitpid(pid, &status, 0);
        int again =
            std::system((ShellQuote(VELMORA_BINARY) + " " + ShellQuote("session=" + session) +
                         " logfile=" + ShellQuote(tmp.File("again.log")) + " resume=1 " + Logon() +
                         " 2>/dev/null")
                            .c_str());
        EXPECT_NE(ReadBytes(tmp.File("again.log")).find("Resumed: "), std::string::npos);
        return {status, WIFEXITED(again) ? WEXITSTATUS(again) : -1};
    }
};

// The client is what dies here (Ctrl+C, kill, the OOM killer), with the server
// well: each case stops or kills the run once a share of the rows is in the
// table, at several points and with 1, 4 and 8 writers, and resume=1 loads the
// rest. Some rows are too long for their column: the server refuses them, and
// they are in the rejected-row file. Every input row ends in the table or in
// that file exactly once (the key refuses a second copy, which would then be
// in the file too).
TEST_F(Resume, AClientStoppedOrKilledAtAnyPointResumesWithEveryRowOnce) {
    const int input = 300000;
    std::string nt;
    for (int i = 1; i <= input; ++i)
        nt += fmt::format("<http://x/r{}> <http://x/p> \"{}\" .\n", i,
                          i % 7919 == 0 ? std::string(30, 'x') : "v" + std::to_string(i));
    tmp.Write("in.nt", nt);
    struct Case {
        int signal;
        int writers;
        int percent;  // of the rows in the table when the signal comes
    };
    const Case cases[] = {{SIGTERM, 1, 20}, {SIGKILL, 1, 60}, {SIGINT, 4, 40},
                          {SIGKILL, 4, 10}, {SIGTERM, 8, 70}, {SIGKILL, 8, 35}};
    for (const Case& c : cases) {
        SCOPED_TRACE(fmt::format("signal {}, {} writers, at {}%", c.signal, c.writers, c.percent));
        Table("t", "s varchar(100) primary key, p varchar(100), o varchar(20)");
        for (const char* name : {"in_bad.txt", "in_bad.txt.bak"})
            std::filesystem::remove(tmp.File(name));
        const std::string session = tmp.Write(
            "s.rif", "[Load]\n" + Session(fmt::format("LoadType=0\nWriters={}\n", c.writers)));
        auto [status, again] = InterruptAndResume(session, input * c.percent / 100, c.signal);
        std::string log = ReadBytes(tmp.File("run.log"));
        if (c.signal == SIGKILL) {
            EXPECT_TRUE(WIFSIGNALED(status));
        } else {
            // Stopped as the Stop button stops a run, and said so.
            ASSERT_TRUE(WIFEXITED(status));
            EXPECT_EQ(WEXITSTATUS(status), 128 + c.signal) << log;
            EXPECT_NE(log.find("resume=1, with this run's other arguments."), std::string::npos)
                << log;
        }
        // Rows were refused: the resumed run reports them (exit 1), and ends.
        EXPECT_EQ(again, 1) << ReadBytes(tmp.File("again.log"));
        ExpectEveryRowOnce("t", input);
        EXPECT_EQ(CsvRows(tmp.File("in_bad.txt")).size(), static_cast<std::size_t>(input / 7919));
    }
}

// A folder run killed while its files share batches: files committed whole
// are not loaded again, the file under way goes on from inside.
TEST_F(Resume, AFolderRunKilledMidFileResumesWithEveryRowOnce) {
    const int files = 40, rows = 5000;
    for (int f = 0; f < files; ++f) {
        std::string nt;
        for (int r = 0; r < rows; ++r)
            nt += fmt::format("<http://x/f{:02}_r{}> <http://x/p> \"v\" .\n", f, r);
        tmp.Write(fmt::format("in/f{:02}.nt", f), nt);
    }
    for (int writers : {1, 4}) {
        SCOPED_TRACE(fmt::format("{} writers", writers));
        Table("t", "s varchar(100) primary key, p varchar(100), o varchar(100)");
        const std::string session =
            tmp.Write("folder.rif", fmt::format("[Load]\nConvertType=RdfSetToTable\nSourceType="
                                                "RdfSet\nDestType=Table\nDataFolder={}\nFilter=*."
                                                "nt\nRdfDataMode=S-P-O\nDestTable=t\nLoadType=0\n"
                                                "Writers={}\n",
                                                tmp.File("in"), writers));
        auto [status, again] = InterruptAndResume(session, files * rows / 2 + 1234, SIGKILL);
        EXPECT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(again, 0) << ReadBytes(tmp.File("again.log"));
        EXPECT_EQ(Rows("select count(*), count(distinct s) from velmora_import.t"),
                  std::vector<std::string>{fmt::format("{}|{}", files * rows, files * rows)});
    }
}

}  // namespace
}  // namespace velmora
