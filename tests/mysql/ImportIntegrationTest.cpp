// Whole imports into the real MariaDB (see ImportFixture.h).
#include "ImportFixture.h"

#include <fmt/format.h>
#include <sys/mount.h>

#include <future>
#include <map>
#include <regex>
#include <thread>

#include "mysql/write/UDBWriteExecutor.h"
#include "rdf/views/URdfFileStruct.h"
#include "text/UStringUtil.h"

namespace velmora {
namespace {

using test::Import;
using test::kFormats;
using test::ReadBytes;
using test::RunResult;

TEST_F(Import, EveryFormatInBothViews) {
    struct Case {
        const char* file;
        const char* classType;
        const char* typeColumn;
        const char* nameColumn;
    } cases[] = {
        {"people.ttl", "ex:Person", "a", "ex_name"},
        {"people.nt", "http://example.org/Person", "type", "name"},
        {"people.nq", "http://example.org/Person", "type", "name"},
        {"people.rdf", "http://example.org/Person", "type", "name"},
        {"people.jsonld", "Person", "type", "name"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        std::string file = kFormats + c.file;
        bool quads = std::string(c.file).ends_with(".nq");
        Table("spo", quads ? "s varchar(255), p varchar(255), o text, g varchar(255)"
                           : "s varchar(255), p varchar(255), o text");
        RunResult spo = Run(OneFile(file, "RdfDataMode=S-P-O\nDestTable=spo\nLoadType=1\n"));
        ASSERT_TRUE(spo.executed) << spo.log;
        EXPECT_TRUE(spo.result.Succeeded(1)) << spo.log;
        EXPECT_EQ(Rows("select count(*) from velmora_import.spo"), std::vector<std::string>{"4"});
        EXPECT_EQ(Rows("select o from velmora_import.spo where o in ('Alice','Bob') order by o"),
                  (std::vector<std::string>{"Alice", "Bob"}));

        Table("person", "uri varchar(255), name varchar(100)");
        RunResult rel =
            Run(OneFile(file, std::string("RdfDataMode=Relational\nRdfClassType=") + c.classType +
                                  "\nMapColumns=1\nSelectedColumnNames=subject|" + c.nameColumn +
                                  "\nDestTable=person\nLoadType=1\n"));
        ASSERT_TRUE(rel.executed) << rel.log;
        EXPECT_EQ(Rows("select uri, name from velmora_import.person order by name"),
                  (std::vector<std::string>{"http://example.org/alice|Alice",
                                            "http://example.org/bob|Bob"}))
            << rel.log;
    }
}

TEST_F(Import, RelationalViewOfALargeFileHasEverySubjectWhole) {
    // Issue 15: past the whole-load size only the first chunk reached the
    // table, and a subject cut by a chunk boundary lost values. Here every
    // subject's statements are spread over the whole file (one round of
    // statements after the other), so each chunk holds a piece of every book.
    const int books = 70000;
    std::map<std::string, std::string> expected;  // subject -> title|year|tags, pivoted here
    std::string nt;
    nt.reserve(26 * 1024 * 1024);
    auto subject = [](int i) { return "http://x/book/" + std::to_string(i); };
    for (int round = 0; round < 5; ++round)
        for (int i = 0; i < books; ++i) {
            std::string s = "<" + subject(i) + "> ";
            switch (round) {
                case 0:
                    nt += s + "<http://www.w3.org/1999/02/22-rdf-syntax-ns#type> <http://x/" +
                          (i % 10 == 9 ? "Magazine" : "Book") + "> .\n";
                    break;
                case 1:
                    nt += s + "<http://x/title> \"Title number " + std::to_string(i) +
                          " of the collection\" .\n";
                    break;
                case 2:
                    nt += s + "<http://x/year> \"" + std::to_string(1900 + i % 120) + "\" .\n";
                    break;
                default:
                    nt += s + "<http://x/tag> \"t" + std::to_string(round) + "-" +
                          std::to_string(i % 7) + "\" .\n";
            }
        }
    for (int i = 0; i < books; ++i)
        if (i % 10 != 9)
            expected[subject(i)] = "Title number " + std::to_string(i) + " of the collection|" +
                                   std::to_string(1900 + i % 120) + "|t3-" + std::to_string(i % 7) +
                                   ",t4-" + std::to_string(i % 7);
    std::string file = tmp.Write("books.nt", nt);
    ASSERT_GT(std::filesystem::file_size(file), TRdfFileStruct::kWholeLoadLimit);

    Table("books", "uri varchar(100) primary key, title varchar(100), year int, tags varchar(100)");
    RunResult run =
        Run(OneFile(file,
                    "RdfDataMode=Relational\nRdfClassType=http://x/Book\nMapColumns=1\n"
                    "SelectedColumnNames=subject|title|year|tag\nDestTable=books\nLoadType=1\n"));
    ASSERT_TRUE(run.executed) << run.log;
    EXPECT_TRUE(run.result.Succeeded(1)) << run.log;
    std::vector<std::string> want;
    for (const auto& [s, cells] : expected) want.push_back(s + "|" + cells);  // in subject order
    EXPECT_EQ(Rows("select uri, title, year, tags from velmora_import.books order by uri"), want);
}

TEST_F(Import, LoadTypesAppendReplaceUpdateUpsert) {
    auto people = [&](const std::string& rows) {
        std::string nt;
        std::istringstream in(rows);
        std::string code, name;
        while (in >> code >> name)
            nt += "<http://x/p" + code + "> <http://x/code> \"" + code + "\" .\n<http://x/p" +
                  code + "> <http://x/name> \"" + name + "\" .\n";
        return tmp.Write("p" + std::to_string(rows.size()) + ".nt", nt);
    };
    Table("people", "code int primary key, name varchar(50)");
    auto session = [&](const std::string& file, const std::string& load) {
        return OneFile(file,
                       "RdfDataMode=Relational\nMapColumns=1\nSelectedColumnNames=code|name\n"
                       "DestTable=people\nDestFields=code;int;;|name;varchar(50);;\n" +
                           load);
    };
    std::string first = people("1 Ann 2 Ben 3 Cid");
    EXPECT_TRUE(Run(session(first, "LoadType=0\n")).result.Succeeded(1));
    EXPECT_TRUE(Run(session(first, "LoadType=1\n")).result.Succeeded(1)) << "Replace empties first";
    EXPECT_EQ(Rows("select count(*) from velmora_import.people"), std::vector<std::string>{"3"});

    RunResult again = Run(session(first, "LoadType=0\n"));
    EXPECT_FALSE(again.result.Succeeded(1))
        << "appending the same keys again is refused row by row";
    EXPECT_EQ(again.result.Items.at(0).ErrorRows, 3);

    EXPECT_TRUE(
        Run(session(people("2 Bea 3 Cyd"), "LoadType=2\nUpdateKey=code\n")).result.Succeeded(1));
    EXPECT_TRUE(
        Run(session(people("3 Cy 4 Dot"), "LoadType=3\nUpdateKey=code\n")).result.Succeeded(1));
    EXPECT_EQ(Rows("select code, name from velmora_import.people order by code"),
              (std::vector<std::string>{"1|Ann", "2|Bea", "3|Cy", "4|Dot"}));
}

TEST_F(Import, DatesNumbersNullMarkersAndFourByteCharacters) {
    std::string nt =
        "<http://x/a> <http://x/day> \"2023-12-25\" .\n"
        "<http://x/a> <http://x/at> \"25.12.2023 10:30:00\" .\n"
        "<http://x/a> <http://x/amount> \"1234,56\" .\n"
        "<http://x/a> <http://x/note> \"N/A\" .\n"
        "<http://x/a> <http://x/text> \"emoji \xF0\x9F\x98\x80 and \xE4\xB8\xAD\" .\n"
        "<http://x/b> <http://x/day> \"2024-02-29\" .\n"
        "<http://x/b> <http://x/at> \"25.01.2024 23:59:59\" .\n"
        "<http://x/b> <http://x/amount> \"0,5\" .\n"
        "<http://x/b> <http://x/note> \"kept\" .\n"
        "<http://x/b> <http://x/text> \"it's a \\\\ back\\\\slash\" .\n";
    // Bulk operations, and one multi-row statement of literals as for MySQL:
    // the date formats' conversions around the values must survive both.
    for (bool bulk : {true, false}) {
        SCOPED_TRACE(bulk ? "bulk" : "multi-row statement");
        dbFactory->GetConnection().BulkExecutionAllowed = bulk;
        Table("typed",
              "day date, at datetime, amount decimal(10,2), note varchar(20), txt varchar(100)");
        RunResult run = Run(OneFile(
            tmp.Write("typed.nt", nt),
            "RdfDataMode=Relational\nMapColumns=1\nSelectedColumnNames=day|at|amount|note|text\n"
            "DestTable=typed\nLoadType=1\n"
            "DestFields=day;date;yyyy-mm-dd;|at;datetime;auto detect;|amount;decimal;;|"
            "note;varchar;;N/A|txt;varchar;;\n"));
        ASSERT_TRUE(run.executed) << run.log;
        EXPECT_TRUE(run.result.Succeeded(1)) << run.log;
        EXPECT_EQ(Rows("select day, at, amount, note, txt from velmora_import.typed order by day"),
                  (std::vector<std::string>{
                      "2023-12-25|2023-12-25 10:30:00|1234.56|NULL|emoji \xF0\x9F\x98\x80 and "
                      "\xE4\xB8\xAD",
                      "2024-02-29|2024-01-25 23:59:59|0.50|kept|it's a \\ back\\slash"}));
    }
}

TEST_F(Import, RejectedRowsOfABatchAndOnlyThose) {
    std::string nt;
    // Rows 3 and 7 repeat the keys of rows 1 and 2.
    const char* keys[] = {"k1", "k2", "k1", "k4", "k5", "k6", "k2", "k8", "k9", "k10"};
    for (int i = 0; i < 10; ++i)
        nt += "<http://x/r" + std::to_string(i) + "> <http://x/key> \"" + keys[i] + "\" .\n";
    Table("uniq", "k varchar(10) primary key");
    std::string source = tmp.Write("uniq.nt", nt);
    RunResult run = Run(OneFile(source,
                                "RdfDataMode=S-P-O\nMapColumns=1\nSelectedColumnNames=object\n"
                                "DestTable=uniq\nLoadType=0\n"));
    ASSERT_TRUE(run.executed) << run.log;
    ASSERT_EQ(run.result.Items.size(), 1u);
    EXPECT_EQ(ItemStateText(run.result.Items[0].State), "Partly");
    EXPECT_EQ(run.result.Items[0].ErrorRows, 2);
    EXPECT_EQ(run.result.Items[0].ConvertedRows, 8) << run.log;
    EXPECT_EQ(Rows("select count(*) from velmora_import.uniq"), std::vector<std::string>{"8"});
    EXPECT_NE(run.log.find("Write error at index:  3 7"), std::string::npos) << run.log;
    // The same CSV a one-by-one writer writes: the row's values and the reason.
    EXPECT_EQ(ReadBytes(tmp.File("uniq_bad.txt")),
              "\xEF\xBB\xBF\"object\",\"Reject Reason\"\r\n"
              "\"k1\",\"Duplicate entry 'k1' for key 'PRIMARY'\"\r\n"
              "\"k2\",\"Duplicate entry 'k2' for key 'PRIMARY'\"\r\n");
}

// The retry of a failed batch sends the values the bulk path sends: before,
// the retry's literal texts lost what followed "'&" and stored "(null)" as a
// text where the bulk path stored NULL.
TEST_F(Import, ValuesOfARetriedBatchAreStoredAsInABatchThatDidNotFail) {
    // With the server's bulk operations, and as for a MySQL server: one
    // multi-row statement of the same values as literals.
    for (bool bulk : {true, false}) {
        SCOPED_TRACE(bulk ? "bulk" : "multi-row statement");
        dbFactory->GetConnection().BulkExecutionAllowed = bulk;
        Table("vals", "k varchar(10) primary key, v varchar(50)");
        auto run = [&](const std::string& name, bool withDuplicate) {
            std::string nt =
                "<http://x/a> <http://x/v> \"amp'&s & more\" .\n"
                "<http://x/b> <http://x/v> \"(null)\" .\n"
                "<http://x/c> <http://x/v> \"null\" .\n"
                "<http://x/d> <http://x/v> \"a, b; c\" .\n";
            if (withDuplicate) nt += "<http://x/a> <http://x/v> \"again\" .\n";
            return Run(
                OneFile(tmp.Write(name, nt),
                        "RdfDataMode=S-P-O\nMapColumns=1\nSelectedColumnNames=subject|object\n"
                        "DestTable=vals\nLoadType=1\n"));
        };
        RunResult clean = run("clean.nt", false);
        ASSERT_TRUE(clean.result.Succeeded(1)) << clean.log;
        auto stored = Rows("select k, v from velmora_import.vals order by k");
        EXPECT_EQ(stored, (std::vector<std::string>{"http://x/a|amp'&s & more", "http://x/b|NULL",
                                                    "http://x/c|NULL", "http://x/d|a, b; c"}));
        RunResult retried = run("retried.nt", true);
        ASSERT_EQ(retried.result.Items.at(0).ErrorRows, 1) << retried.log;
        EXPECT_NE(retried.log.find("Write error at index:  5"), std::string::npos) << retried.log;
        EXPECT_EQ(Rows("select k, v from velmora_import.vals order by k"), stored);
        EXPECT_EQ(
            ReadBytes(tmp.File("retried_bad.txt")),
            "\xEF\xBB\xBF\"subject\",\"object\",\"Reject Reason\"\r\n"
            "\"http://x/a\",\"again\",\"Duplicate entry 'http://x/a' for key 'PRIMARY'\"\r\n");
    }
}

// With one writer and with several (batches on connections of their own):
// the same rows in the table, the same rejected rows with their numbers.
TEST_F(Import, RejectedRowsOfSeveralBatchesKeepTheirRowNumbers) {
    std::string nt;
    const int input = 10000;
    for (int i = 1; i <= input; ++i) {
        // Rows 3, 2503 and 7007 repeat keys of rows in the same batch.
        int key = i == 3 ? 1 : i == 2503 ? 2501 : i == 7007 ? 7001 : i;
        nt += "<http://x/r" + std::to_string(i) + "> <http://x/key> \"k" + std::to_string(key) +
              "\" .\n";
    }
    std::string source = tmp.Write("uniq2.nt", nt);
    auto connections = [this] {
        return std::stoll(Admin()
                              .QueryValue("select variable_value from "
                                          "information_schema.global_status where "
                                          "variable_name = 'CONNECTIONS'")
                              .value_or("0"));
    };
    for (int writers : {1, 4}) {
        SCOPED_TRACE(writers);
        Table("uniq2", "k varchar(10) primary key");
        std::filesystem::remove(tmp.File("uniq2_bad.txt"));
        long long before = connections();
        RunResult run = Run(OneFile(source,
                                    "RdfDataMode=S-P-O\nMapColumns=1\nSelectedColumnNames=object\n"
                                    "DestTable=uniq2\nLoadType=0\nWriters=" +
                                        std::to_string(writers) + "\n"));
        ASSERT_TRUE(run.executed) << run.log;
        ASSERT_EQ(run.result.Items.size(), 1u);
        EXPECT_EQ(run.result.Items[0].ErrorRows, 3) << run.log;
        EXPECT_EQ(run.result.Items[0].ConvertedRows, input - 3) << run.log;
        EXPECT_EQ(Rows("select count(*) from velmora_import.uniq2"),
                  std::vector<std::string>{std::to_string(input - 3)});
        for (const char* line : {"Write error at index:  3\r\n", "Write error at index:  2503\r\n",
                                 "Write error at index:  7007\r\n"})
            EXPECT_NE(run.log.find(line), std::string::npos) << line << run.log;
        std::string bad = ReadBytes(tmp.File("uniq2_bad.txt"));
        for (const char* key : {"'k1'", "'k2501'", "'k7001'"})
            EXPECT_NE(bad.find(std::string("Duplicate entry ") + key), std::string::npos) << bad;
        EXPECT_EQ(std::count(bad.begin(), bad.end(), '\n'), 4) << "a header and three rows";
        // The extra writers log on by themselves.
        EXPECT_GE(connections() - before, writers - 1);
    }
}

TEST_F(Import, ErrorsToAllowStopsTheRun) {
    std::string nt;
    for (int i = 0; i < 20; ++i)
        nt += "<http://x/r" + std::to_string(i) + "> <http://x/n> \"not a number\" .\n";
    Table("nums", "s varchar(100) primary key, n int not null");
    Admin().Execute("set global sql_mode='STRICT_TRANS_TABLES'");
    Logon();
    RunResult run =
        Run(OneFile(tmp.Write("nums.nt", nt),
                    "RdfDataMode=S-P-O\nMapColumns=1\nSelectedColumnNames=subject|object\n"
                    "DestTable=nums\nLoadType=3\nUpdateKey=s\nErrorsToAllow=3\n"));
    Admin().Execute("set global sql_mode=default");
    EXPECT_FALSE(run.result.Succeeded(1));
    ASSERT_EQ(run.result.Items.size(), 1u);
    EXPECT_EQ(run.result.Items[0].ErrorRows, 4) << run.log;
}

// The window runs an import on a worker thread and stops it from its own: the
// rows handed over before the stop are committed (the open batch flushed), the
// log says "Stopped", and the item is only partly converted.
TEST_F(Import, RunOnAWorkerThreadStoppedFromAnotherKeepsItsRows) {
    std::string nt;
    for (int i = 0; i < 6000; ++i)
        nt += "<http://x/r" + std::to_string(i) + "> <http://x/p> \"v\" .\n";
    Table("worker", "s varchar(100), p varchar(100), o varchar(100)");
    std::string path = tmp.Write("s.rif", "[Load]\n" + OneFile(tmp.Write("worker.nt", nt),
                                                               "RdfDataMode=S-P-O\n"
                                                               "DestTable=worker\nLoadType=0\n"));
    auto session = sessionFactory->NewSession(path);
    TLogConvertOutputer outputer(tmp.File("run.log"));
    TConvertSessionExecutor executor;
    executor.SetSession(session.get());
    executor.SetOutputer(&outputer);
    std::promise<void> reached, asked;
    std::shared_future<void> stopAsked = asked.get_future().share();
    int rows = 0;
    EveryRow gate([&] {
        if (++rows == 2500) {
            reached.set_value();
            stopAsked.wait();
        }
    });
    executor.Subscribe(gate);

    std::promise<bool> ran;
    std::future<bool> done = ran.get_future();
    std::jthread worker([&](std::stop_token stop) { ran.set_value(executor.Execute(stop)); });
    reached.get_future().wait();
    worker.request_stop();
    asked.set_value();
    ASSERT_TRUE(done.get());
    worker.join();

    std::string log = ReadBytes(tmp.File("run.log"));
    const TConvertRunResult& result = executor.Result();
    EXPECT_TRUE(result.Stopped) << log;
    ASSERT_EQ(result.Items.size(), 1u);
    EXPECT_EQ(ItemStateText(result.Items[0].State), "Partly");
    EXPECT_EQ(result.Items[0].ConvertedRows, 2500) << log;
    EXPECT_EQ(Rows("select count(*) from velmora_import.worker"), std::vector<std::string>{"2500"});
    EXPECT_NE(log.find("] Stopped\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find("] Total Convert Records: 2500\r\n"), std::string::npos) << log;
}

TEST_F(Import, ManyFilesOfAFolderIntoOneTable) {
    tmp.Write("in/a.nt",
              "<http://x/a1> <http://x/p> \"one\" .\n<http://x/a2> <http://x/p> \"two\" .\n");
    tmp.Write("in/b.nt", "<http://x/b1> <http://x/p> \"three\" .\n");
    tmp.Write("in/sub/c.nt", "<http://x/c1> <http://x/p> \"four\" .\n");
    Table("many", "s varchar(100), p varchar(100), o varchar(100)");
    RunResult run =
        Run("ConvertType=RdfSetToTable\nSourceType=RdfSet\nDestType=Table\nDataFolder=" +
                tmp.File("in") +
                "\nFilter=*.nt\nRecursive=1\nRdfDataMode=S-P-O\n"
                "DestTable=many\nLoadType=0\n",
            "s.rin");
    ASSERT_TRUE(run.executed) << run.log;
    EXPECT_TRUE(run.result.Succeeded(3)) << run.log;
    EXPECT_EQ(Rows("select o from velmora_import.many order by s"),
              (std::vector<std::string>{"one", "two", "three", "four"}));
}

// The files of a folder share a batch: each file still ends before the next
// one starts, with its own events, counts and rejected-row file, whichever
// file its rows were refused beside.
TEST_F(Import, EachFileOfAFolderEndsWithItsOwnRejectedRows) {
    auto keys = [](std::vector<std::string> values) {
        std::string nt;
        for (const auto& v : values) nt += "<http://x/r> <http://x/key> \"" + v + "\" .\n";
        return nt;
    };
    // b repeats a key of its own, d one of a's.
    tmp.Write("in/a.nt", keys({"k1", "k2"}));
    tmp.Write("in/b.nt", keys({"k3", "k3", "k4"}));
    tmp.Write("in/c.nt", keys({"k5"}));
    tmp.Write("in/d.nt", keys({"k1", "k6"}));
    tmp.Write("in/e.nt", keys({"k7"}));
    // Every event of the run, with the file it is about.
    class Events : public TRunObserver {
    public:
        void ItemStarted(const TConvertStatus& s) override { Add("start", s.SourceDesc); }
        void ItemError(const TConvertStatus& s) override { Add("error", s.SourceDesc); }
        void ItemEnded(const TConvertStatus& s) override { Add("end", s.SourceDesc); }
        void ItemReported(const TConvertItemResult& item) override {
            Add(fmt::format("{} {}/{}", ItemStateText(item.State), item.ConvertedRows,
                            item.ErrorRows),
                item.Name);
        }
        std::vector<std::string> lines;

    private:
        void Add(const std::string& what, const std::string& about) {
            std::size_t at = about.find("/in/");
            lines.push_back(what + " " +
                            (at == std::string::npos ? about : about.substr(at + 4, 4)));
        }
    };
    for (int writers : {1, 3}) {
        SCOPED_TRACE(writers);
        Table("keys", "k varchar(10) primary key");
        for (const char* f : {"a", "b", "c", "d", "e"})
            std::filesystem::remove(tmp.File(std::string("in/") + f + "_bad.txt"));
        Events events;
        RunResult run =
            Run("ConvertType=RdfSetToTable\nSourceType=RdfSet\nDestType=Table\n"
                "DataFolder=" +
                    tmp.File("in") +
                    "\nFilter=*.nt\nRdfDataMode=S-P-O\nMapColumns=1\n"
                    "SelectedColumnNames=object\nDestTable=keys\nLoadType=0\n"
                    "Writers=" +
                    std::to_string(writers) + "\n",
                "s.rin", {}, &events);
        ASSERT_TRUE(run.executed) << run.log;
        EXPECT_EQ(events.lines,
                  (std::vector<std::string>{
                      "start a.nt", "end a.nt", "Success 2/0 a.nt",  //
                      // The refused row, then the rejected-row file named.
                      "start b.nt", "error b.nt", "error b.nt", "end b.nt", "Partly 2/1 b.nt",  //
                      "start c.nt", "end c.nt", "Success 1/0 c.nt",                             //
                      "start d.nt", "error d.nt", "error d.nt", "end d.nt", "Partly 1/1 d.nt",  //
                      "start e.nt", "end e.nt", "Success 1/0 e.nt"}))
            << run.log;
        EXPECT_EQ(Rows("select count(*) from velmora_import.keys"), std::vector<std::string>{"7"});
        EXPECT_EQ(ReadBytes(tmp.File("in/b_bad.txt")),
                  "\xEF\xBB\xBF\"object\",\"Reject Reason\"\r\n"
                  "\"k3\",\"Duplicate entry 'k3' for key 'PRIMARY'\"\r\n");
        EXPECT_EQ(ReadBytes(tmp.File("in/d_bad.txt")),
                  "\xEF\xBB\xBF\"object\",\"Reject Reason\"\r\n"
                  "\"k1\",\"Duplicate entry 'k1' for key 'PRIMARY'\"\r\n");
        for (const char* f : {"a", "c", "e"})
            EXPECT_FALSE(std::filesystem::exists(tmp.File(std::string("in/") + f + "_bad.txt")))
                << f;
        EXPECT_NE(run.log.find("Succeeded 3 files"), std::string::npos) << run.log;
    }
}

TEST_F(Import, EscapingHoldsUnderNoBackslashEscapes) {
    Admin().Execute("set global sql_mode='NO_BACKSLASH_ESCAPES'");
    Logon();
    std::string nt = "<http://x/a> <http://x/v> \"a\\\\b 'q' \\\\' end\" .\n";
    Table("esc", "s varchar(100), p varchar(100), o varchar(100)");
    RunResult run =
        Run(OneFile(tmp.Write("esc.nt", nt), "RdfDataMode=S-P-O\nDestTable=esc\nLoadType=1\n"));
    Admin().Execute("set global sql_mode=default");
    ASSERT_TRUE(run.result.Succeeded(1)) << run.log;
    EXPECT_EQ(Rows("select o from velmora_import.esc"),
              // The literal's escapes are decoded: one backslash each.
              std::vector<std::string>{"a\\b 'q' \\' end"});
}

TEST_F(Import, ServerGoingAwayEndsTheRunAsFailedAndKeepsCommittedRows) {
    std::string nt;
    for (int i = 0; i < 5000; ++i)
        nt += "<http://x/r" + std::to_string(i) + "> <http://x/p> \"v\" .\n";
    Table("gone", "s varchar(100), p varchar(100), o varchar(100)");
    std::string id = dbFactory->GetConnection().QueryValue("select connection_id()").value();
    int rows = 0;
    bool killed = false;
    RunResult run =
        Run(OneFile(tmp.Write("gone.nt", nt), "RdfDataMode=S-P-O\nDestTable=gone\nLoadType=0\n"),
            "s.rif", [&] {
                if (++rows == 2500 && !killed) {
                    killed = true;
                    Admin().Execute("kill " + id);
                }
            });
    ASSERT_TRUE(killed);
    EXPECT_FALSE(run.result.Succeeded(1)) << run.log;
    ASSERT_EQ(run.result.Items.size(), 1u);
    EXPECT_EQ(ItemStateText(run.result.Items[0].State), "Failed");
    // The first batch was committed before the kill; the second was either
    // committed or still running (then rolled back whole): never part of a
    // batch, and the log says which. When the kill came while its commit was
    // under way, its rows are in the rejected-row file as of unknown fate (in
    // the table or not) and only the first batch counts.
    auto count = Rows("select count(*) from velmora_import.gone");
    ASSERT_EQ(count.size(), 1u);
    ASSERT_TRUE(count[0] == "1000" || count[0] == "2000") << count[0];
    std::string bad = std::filesystem::exists(tmp.File("gone_bad.txt"))
                          ? ReadBytes(tmp.File("gone_bad.txt"))
                          : std::string();
    int unknown = 0;
    for (std::size_t at = bad.find(TDBWriteExecutor::kFateUnknown); at != std::string::npos;
         at = bad.find(TDBWriteExecutor::kFateUnknown, at + 1))
        ++unknown;
    ASSERT_TRUE(unknown == 0 || unknown == 1000) << unknown;
    int committed = unknown ? 1000 : std::stoi(count[0]);
    int restart = unknown ? 2001 : committed + 1;
    EXPECT_EQ(run.result.Items[0].ConvertedRows, committed);
    EXPECT_NE(run.log.find(
                  fmt::format("The connection to the destination was lost: {} rows are committed; "
                              "input rows from {} on were not written, so a re-run must start at "
                              "input row {} (SkipRows={}).",
                              committed, restart, restart, restart - 1)),
              std::string::npos)
        << run.log;
    EXPECT_NE(run.log.find(fmt::format("Total Convert Records: {}\r\n", committed)),
              std::string::npos)
        << run.log;
}

// The connection goes while a file's last rows are out and the next file is
// being read: that file fails with none of its rows counted, and so does
// every file after it; nothing is reported as converted.
TEST_F(Import, ConnectionLostWhileAFilesLastRowsAreOutFailsThatFileAndTheRest) {
    for (const char* f : {"a", "b", "c"})
        tmp.Write(std::string("lost/") + f + ".nt", std::string("<http://x/") + f +
                                                        "1> <http://x/p> \"v\" .\n<http://x/" + f +
                                                        "2> <http://x/p> \"v\" .\n");
    Table("lost", "s varchar(100), p varchar(100), o varchar(100)");
    std::string id = dbFactory->GetConnection().QueryValue("select connection_id()").value();
    bool killed = false;
    // After a.nt's last row has been read, before its rows are sent.
    RunResult run =
        Run("ConvertType=RdfSetToTable\nSourceType=RdfSet\nDestType=Table\n"
            "DataFolder=" +
                tmp.File("lost") + "\nFilter=*.nt\nRdfDataMode=S-P-O\nDestTable=lost\nLoadType=0\n",
            "s.rin", [&] {
                if (!killed) {
                    killed = true;
                    Admin().Execute("kill " + id);
                }
            });
    ASSERT_TRUE(killed);
    ASSERT_EQ(run.result.Items.size(), 3u) << run.log;
    for (const auto& item : run.result.Items) {
        EXPECT_EQ(ItemStateText(item.State), "Failed") << item.Name << run.log;
        EXPECT_EQ(item.ConvertedRows, 0) << item.Name;
    }
    EXPECT_EQ(Rows("select count(*) from velmora_import.lost"), std::vector<std::string>{"0"});
    // A folder's message names the file, and the command that loads the rest.
    EXPECT_NE(
        run.log.find("The connection to the destination was lost in " + tmp.File("lost/a.nt") +
                     ": 0 rows are committed; input rows from 1 on were not written, so a "
                     "re-run must start at input row 1 (SkipRows=0). To load the rest: "
                     "velmora session=" +
                     ShellQuote(tmp.File("s.rin")) + " resume=1"),
        std::string::npos)
        << run.log;
    EXPECT_NE(run.log.find("Succeeded 0 files"), std::string::npos) << run.log;
    EXPECT_NE(run.log.find("Total Convert Records: 0\r\n"), std::string::npos) << run.log;
}

// One invalid byte read the whole file as Windows-1252: "café" was stored
// as "cafÃ©", without a word. Now only the bad byte is lost, as U+FFFD, and
// the log names the file and the line.
TEST_F(Import, InvalidUtf8IsReplacedAndTheRestStaysUtf8) {
    Table("enc", "s varchar(100), p varchar(100), o varchar(100)");
    std::string file = tmp.Write("enc.nt",
                                 "<http://x/a> <http://x/v> \"caf\xC3\xA9\" .\n"
                                 "<http://x/b> <http://x/v> \"bad \xE9 byte\" .\n");
    TLogger& cmdline = TLog::CmdLine();
    TFileLogAppender appender(tmp.File("cmdline.log"), TLogLevel::Info);
    cmdline.AddAppender(&appender);
    RunResult run = Run(OneFile(file, "RdfDataMode=S-P-O\nDestTable=enc\nLoadType=1\n"));
    cmdline.RemoveAppender(&appender);
    ASSERT_TRUE(run.result.Succeeded(1)) << run.log;
    EXPECT_EQ(Rows("select o from velmora_import.enc order by s"),
              (std::vector<std::string>{"caf\xC3\xA9", "bad \xEF\xBF\xBD byte"}));
    EXPECT_NE(ReadBytes(tmp.File("cmdline.log"))
                  .find("[warn]\tInvalid UTF-8 in \"" + file + "\" at line 2: replaced by U+FFFD."),
              std::string::npos)
        << ReadBytes(tmp.File("cmdline.log"));
}

// Names that start and end with a backquote went to the server as they were,
// so "`t`" meant the table t (and a crafted name could carry SQL). They are
// names like any other now.
TEST_F(Import, TableAndColumnNamesInBackquotesAreQuotedToo) {
    Admin().Execute("drop table if exists velmora_import.```odd```");
    Admin().Execute("drop table if exists velmora_import.odd");
    Admin().Execute(
        "create table velmora_import.```odd``` (```c``` varchar(100), `d` varchar(100))");
    Admin().Execute("create table velmora_import.odd (c varchar(100), d varchar(100))");
    std::string file = tmp.Write("odd.nt", "<http://x/a> <http://x/v> \"one\" .\n");
    RunResult run =
        Run(OneFile(file,
                    "RdfDataMode=S-P-O\nMapColumns=1\nSelectedColumnNames=subject|object\n"
                    "DestTable=`odd`\nDestFields=`c`;;|d;;\nLoadType=0\n"));
    ASSERT_TRUE(run.result.Succeeded(1)) << run.log;
    EXPECT_EQ(Rows("select ```c```, d from velmora_import.```odd```"),
              std::vector<std::string>{"http://x/a|one"});
    EXPECT_EQ(Rows("select count(*) from velmora_import.odd"), std::vector<std::string>{"0"});
}

}  // namespace
}  // namespace velmora

namespace velmora {
namespace {

using test::Import;
using test::RunResult;

// How a cell holds several values: joined with "," (a session without the
// key, as every older one), the first in document order, or a JSON array
// that reads back value by value; a column may have its own policy.
TEST_F(Import, SeveralValuesOfAColumnJoinedFirstOrAsJson) {
    std::string file = tmp.Write("books.ttl",
                                 "@prefix ex: <http://example.org/> .\n"
                                 "ex:b1 a ex:Book ; ex:tag \"red, green\", \"blue\" ; ex:author "
                                 "\"Ann\", \"Bo \\\"B\\\"\" .\n"
                                 "ex:b2 a ex:Book ; ex:tag \"red\" ; ex:author \"Cy\" .\n"
                                 "ex:b3 a ex:Book ; ex:author \"Di\" .\n");
    const std::string keys =
        "RdfDataMode=Relational\nRdfClassType=ex:Book\nMapColumns=1\n"
        "SelectedColumnNames=subject|ex_tag|ex_author\nDestTable=book\nLoadType=1\n";
    struct Case {
        const char* name;
        std::string more;
        std::vector<std::string> rows;
    };
    const std::vector<Case> cases = {
        {"no key: joined",
         "",
         {"http://example.org/b1|red, green,blue|Ann,Bo \"B\"", "http://example.org/b2|red|Cy",
          "http://example.org/b3|NULL|Di"}},
        {"First",
         "MultiValues=First\n",
         {"http://example.org/b1|red, green|Ann", "http://example.org/b2|red|Cy",
          "http://example.org/b3|NULL|Di"}},
        {"Json for one column, First for the rest",
         "MultiValues=First\nMultiValueColumns=ex_tag=Json\n",
         {"http://example.org/b1|[\"red, green\",\"blue\"]|Ann",
          "http://example.org/b2|[\"red\"]|Cy", "http://example.org/b3|[]|Di"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Table("book", "uri varchar(255), tag text, author text");
        RunResult run = Run(OneFile(file, keys + c.more));
        ASSERT_TRUE(run.executed) << run.log;
        EXPECT_TRUE(run.result.Succeeded(1)) << run.log;
        EXPECT_EQ(Rows("select uri, tag, author from velmora_import.book order by uri"), c.rows);
    }

    Table("book", "uri varchar(255), tag json, author json");
    RunResult json = Run(OneFile(file, keys + "MultiValues=Json\n"));
    ASSERT_TRUE(json.executed) << json.log;
    EXPECT_TRUE(json.result.Succeeded(1)) << json.log;
    EXPECT_EQ(
        Rows("select json_unquote(json_extract(tag, '$[0]')), "
             "json_unquote(json_extract(tag, '$[1]')), json_length(tag), json_length(author), "
             "json_unquote(json_extract(author, '$[1]')) from velmora_import.book "
             "order by uri"),
        (std::vector<std::string>{"red, green|blue|2|2|Bo \"B\"", "red|NULL|1|1|NULL",
                                  "NULL|NULL|0|1|NULL"}));
}

// A table keyed on a hash of subjects too long for a key (as Velmora creates
// it) takes Upsert and Update by the subject: the server finds the row through
// the hash.
TEST_F(Import, UpsertAndUpdateBySubjectOfATableKeyedOnItsHash) {
    const std::string subject = "http://example.org/" + std::string(1000, 'x');
    auto file = [&](const std::string& name, const std::string& title) {
        return tmp.Write(name + ".nt", "<" + subject + "> <http://example.org/title> \"" + title +
                                           "\" .\n<http://example.org/b> "
                                           "<http://example.org/title> \"" +
                                           title + " too\" .\n");
    };
    Table("hashed",
          "subject text not null, title text, subject_hash char(64) as (sha2(subject, 256)) "
          "stored, unique key uk_subject_hash (subject_hash)");
    auto session = [&](const std::string& source, const std::string& load) {
        return OneFile(source,
                       "RdfDataMode=Relational\nMapColumns=1\nSelectedColumnNames=subject|title\n"
                       "DestTable=hashed\nUpdateKey=subject\n" +
                           load);
    };
    for (const auto& [title, load] : std::vector<std::pair<std::string, std::string>>{
             {"one", "LoadType=3\n"}, {"two", "LoadType=3\n"}, {"three", "LoadType=2\n"}}) {
        SCOPED_TRACE(load + title);
        RunResult run = Run(session(file(title, title), load));
        EXPECT_TRUE(run.result.Succeeded(1)) << run.log;
        EXPECT_EQ(Rows("select length(subject), title from velmora_import.hashed order by title"),
                  (std::vector<std::string>{std::to_string(subject.size()) + "|" + title,
                                            "20|" + title + " too"}));
    }
}

// "Table": the main table's cell holds the first value and every value is a
// row of "<table>_<column>" (subject, position, value), created when missing,
// written in the same transaction as the row. Append adds, Replace empties the
// child table with the main one, Upsert (one statement a row) replaces a
// subject's child rows; a row the server refuses leaves no child rows.
TEST_F(Import, SeveralValuesOfAColumnInATableOfTheirOwn) {
    auto books = [&](const std::string& name, const std::string& body) {
        return tmp.Write(name, "@prefix ex: <http://example.org/> .\n" + body);
    };
    std::string first = books("b1.ttl",
                              "ex:b1 a ex:Book ; ex:tag \"red, green\", \"blue\" ; ex:author "
                              "\"Ann\" .\n"
                              "ex:b2 a ex:Book ; ex:tag \"it's\" ; ex:author \"Cy\" .\n"
                              "ex:b3 a ex:Book ; ex:author \"Di\" .\n");
    auto session = [&](const std::string& file, const std::string& load) {
        return OneFile(file,
                       "RdfDataMode=Relational\nRdfClassType=ex:Book\nMapColumns=1\n"
                       "SelectedColumnNames=subject|ex_tag|ex_author\nDestTable=shelf\n"
                       "MultiValueColumns=ex_tag=Table\n" +
                           load);
    };
    const std::string children =
        "select subject, position, value from velmora_import.shelf_ex_tag "
        "order by subject, position";
    Admin().Execute("drop table if exists velmora_import.shelf_ex_tag");
    Table("shelf", "uri varchar(255) primary key, tag text, author text");

    RunResult append = Run(session(first, "LoadType=0\n"));
    ASSERT_TRUE(append.executed) << append.log;
    EXPECT_TRUE(append.result.Succeeded(1)) << append.log;
    EXPECT_EQ(
        Rows("select uri, tag from velmora_import.shelf order by uri"),
        (std::vector<std::string>{"http://example.org/b1|red, green", "http://example.org/b2|it's",
                                  "http://example.org/b3|NULL"}));
    // The values table is made like the main one (the server's default here is latin1).
    EXPECT_EQ(Rows("select COLUMN_TYPE, CHARACTER_SET_NAME, COLLATION_NAME from "
                   "information_schema.COLUMNS where TABLE_SCHEMA='velmora_import' and "
                   "TABLE_NAME='shelf_ex_tag' and COLUMN_NAME='value'"),
              Rows("select COLUMN_TYPE, CHARACTER_SET_NAME, COLLATION_NAME from "
                   "information_schema.COLUMNS where TABLE_SCHEMA='velmora_import' and "
                   "TABLE_NAME='shelf' and COLUMN_NAME='tag'"));
    const std::vector<std::string> firstChildren = {"http://example.org/b1|1|red, green",
                                                    "http://example.org/b1|2|blue",
                                                    "http://example.org/b2|1|it's"};
    EXPECT_EQ(Rows(children), firstChildren);

    // Appending the same subjects again: every row is refused by the key, and
    // so none of their values is added a second time.
    RunResult again = Run(session(first, "LoadType=0\n"));
    EXPECT_EQ(again.result.Items.at(0).ErrorRows, 3) << again.log;
    EXPECT_EQ(Rows(children), firstChildren);

    std::string second = books("b2.ttl",
                               "ex:b2 a ex:Book ; ex:tag \"x\", \"y\" ; ex:author \"Cy\" .\n"
                               "ex:b4 a ex:Book ; ex:tag \"z\" ; ex:author \"Eve\" .\n");
    RunResult upsert = Run(session(second, "LoadType=3\nUpdateKey=uri\n"));
    EXPECT_TRUE(upsert.result.Succeeded(1)) << upsert.log;
    EXPECT_EQ(Rows(children),
              (std::vector<std::string>{"http://example.org/b1|1|red, green",
                                        "http://example.org/b1|2|blue", "http://example.org/b2|1|x",
                                        "http://example.org/b2|2|y", "http://example.org/b4|1|z"}));

    RunResult replace = Run(session(second, "LoadType=1\n"));
    EXPECT_TRUE(replace.result.Succeeded(1)) << replace.log;
    EXPECT_EQ(Rows("select uri, tag from velmora_import.shelf order by uri"),
              (std::vector<std::string>{"http://example.org/b2|x", "http://example.org/b4|z"}));
    EXPECT_EQ(Rows(children),
              (std::vector<std::string>{"http://example.org/b2|1|x", "http://example.org/b2|2|y",
                                        "http://example.org/b4|1|z"}));

    // A child table that is there already is written as it is; a value it
    // refuses takes its row back with it, in a batch and one row at a time.
    for (const char* load : {"LoadType=0\n", "LoadType=3\nUpdateKey=uri\n"}) {
        SCOPED_TRACE(load);
        Table("shelf", "uri varchar(255) primary key, tag text, author text");
        Table("shelf_ex_tag", "subject text, position int, value varchar(4)");
        RunResult refused = Run(session(first, load));
        EXPECT_EQ(refused.result.Items.at(0).ErrorRows, 1) << refused.log;
        EXPECT_EQ(Rows("select uri from velmora_import.shelf order by uri"),
                  (std::vector<std::string>{"http://example.org/b2", "http://example.org/b3"}));
        EXPECT_EQ(Rows(children), std::vector<std::string>{"http://example.org/b2|1|it's"});
        // The refused row keeps every value of its list, for loading again.
        std::string rejected = ReadBytes(tmp.File("b1_bad.txt"));
        EXPECT_NE(rejected.find("\"subject\",\"ex_tag\",\"ex_author\",\"ex_tag values\","
                                "\"Reject Reason\""),
                  std::string::npos)
            << rejected;
        EXPECT_NE(rejected.find("\"http://example.org/b1\",\"red, green\",\"Ann\","
                                "\"[\"\"red, green\"\",\"\"blue\"\"]\",\"Data too long"),
                  std::string::npos)
            << rejected;
    }
}

// Tables of values are made only for the columns a run writes, and only once
// a row brings values: before, a column left out of SelectedColumnNames got a
// table all the same, and a run that failed at its first row left empty
// tables behind. A column MultiValueColumns names that the view does not have
// fails the item, naming the view's columns.
TEST_F(Import, TablesOfValuesOnlyForWrittenColumnsAndWrittenRows) {
    std::string file = tmp.Write("shelf.ttl",
                                 "@prefix ex: <http://example.org/> .\n"
                                 "ex:b1 a ex:Book ; ex:tag \"red\", \"blue\" ; ex:author \"Ann\" ; "
                                 "ex:n \"one\" .\n");
    const std::string tables =
        "select TABLE_NAME from information_schema.TABLES where TABLE_SCHEMA='velmora_import' "
        "and TABLE_NAME like 'lazy%' order by TABLE_NAME";
    struct Case {
        const char* name;
        std::string keys;
        std::string columns;  // of the main table
        bool succeeds;
        std::vector<std::string> tables;
    };
    const std::vector<Case> cases = {
        {"every column a table, two of them written",
         "MultiValues=Table\nSelectedColumnNames=subject|ex_tag|ex_author\n",
         "uri varchar(255), tag text, author text",
         true,
         {"lazy", "lazy_ex_author", "lazy_ex_tag"}},
        {"the first row fails",
         "MultiValueColumns=ex_tag=Table\nSelectedColumnNames=subject|ex_tag|ex_n\n",
         "uri varchar(255), tag text, n int",
         false,
         {"lazy"}},
        {"a column the view does not have",
         "MultiValueColumns=ex_tag=Table;nosuchcol=Table\nSelectedColumnNames=subject|ex_tag\n",
         "uri varchar(255), tag text",
         false,
         {"lazy"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* child : {"lazy_ex_tag", "lazy_ex_author", "lazy_ex_n"})
            Admin().Execute(std::string("drop table if exists velmora_import.") + child);
        Table("lazy", c.columns);
        RunResult run = Run(OneFile(file,
                                    "RdfDataMode=Relational\nRdfClassType=ex:Book\nMapColumns=1\n"
                                    "DestTable=lazy\nLoadType=0\nErrorsToAllow=0\n" +
                                        c.keys));
        EXPECT_EQ(run.result.Succeeded(1), c.succeeds) << run.log;
        EXPECT_EQ(Rows(tables), c.tables);
    }
    RunResult unknown =
        Run(OneFile(file,
                    "RdfDataMode=Relational\nRdfClassType=ex:Book\nDestTable=lazy\nLoadType=0\n"
                    "MultiValueColumns=nosuchcol=Json\n"));
    EXPECT_NE(unknown.log.find(
                  "MultiValueColumns names the column nosuchcol, which the view of \"" + file +
                  "\" does not have; its columns are: subject, a, "
                  "ex_tag, ex_author, ex_n."),
              std::string::npos)
        << unknown.log;
}

// A full disk under the rejected-row file: the rows it could not take are an
// error of the run, counted, with the reason, never "please see the file"
// alone. The disk is a small tmpfs (where the test may mount one).
TEST_F(Import, RejectedRowsADiskCannotTakeAreAnErrorOfTheRun) {
    const std::string folder = tmp.File("full");
    std::filesystem::create_directories(folder);
    if (mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=16k") != 0)
        GTEST_SKIP() << "cannot mount a small tmpfs here";
    struct TUnmount {
        std::string path;
        ~TUnmount() { umount2(path.c_str(), MNT_DETACH); }
    } unmount{folder};
    // Every value is too long for its column: each row is refused.
    std::string nt;
    for (int i = 1; i <= 150; ++i)
        nt += fmt::format("<http://x/r{}> <http://x/p> \"{}\" .\n", i, std::string(40, 'x'));
    std::string file = tmp.Write("full/in.nt", nt);
    Table("full", "s varchar(100), p varchar(100), o varchar(10)");
    RunResult run = Run(OneFile(file, "RdfDataMode=S-P-O\nDestTable=full\nLoadType=0\n"));
    ASSERT_TRUE(run.executed) << run.log;
    ASSERT_EQ(run.result.Items.size(), 1u);
    EXPECT_FALSE(run.result.Succeeded(1));
    EXPECT_EQ(run.result.Items[0].ErrorRows, 150) << run.log;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(
        run.log, m,
        std::regex("(\\d+) rejected rows could not be written to the rejected-row file " + folder +
                   "/in_bad.txt: .*No space left on device")))
        << run.log;
    const int lost = std::stoi(m[1]);
    EXPECT_GT(lost, 0);
    // The file holds the others, each whole.
    std::string bad = ReadBytes(folder + "/in_bad.txt");
    std::size_t lines = static_cast<std::size_t>(std::count(bad.begin(), bad.end(), '\n'));
    EXPECT_LE(lines - 1, static_cast<std::size_t>(150 - lost));
}

}  // namespace
}  // namespace velmora
