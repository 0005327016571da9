// The built executable run as a process against the real MariaDB.
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <regex>
#include <set>
#include <thread>

#include "../mysql/MysqlTestLogon.h"
#include "../mysql/TestServer.h"
#include "support/TempDir.h"
#include "text/UFileUtil.h"

namespace velmora {
namespace {

using test::ReadBytes;
using test::TempDir;

struct Exit {
    int code;
    std::string err;
};

// Runs velmora with the arguments (each shell-quoted) and XDG folders in tmp;
// `env` goes before the command as it is (assignments for sh).
Exit RunVelmora(const TempDir& tmp, const std::vector<std::string>& args,
                const std::string& env = "") {
    std::string cmd = env + " XDG_CONFIG_HOME='" + tmp.File("config") + "' XDG_DOCUMENTS_DIR='" +
                      tmp.File("docs") + "' '" + VELMORA_BINARY + "'";
    for (const auto& a : args) cmd += " '" + a + "'";
    cmd += " 2>'" + tmp.File("stderr.txt") + "'";
    int status = std::system(cmd.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadBytes(tmp.File("stderr.txt"))};
}

// Log lines without their timestamps.
std::vector<std::string> LogLines(const std::string& path) {
    std::vector<std::string> lines;
    std::ifstream in(path);
    std::string line;
    std::regex stamp(R"(^\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d:\d{3}\] )");
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::regex_replace(line, stamp, ""));
    }
    return lines;
}

class CmdLine : public ::testing::Test {
protected:
    void SetUp() override {
        server = test::TestServer::FromEnvironment();
        if (!server.ok) GTEST_SKIP() << "no test server: run through scripts/test.sh";
    }
    std::vector<std::string> Logon(const std::string& database = "") const {
        return {"mysql_server=" + server.host, "mysql_port=" + std::to_string(server.port),
                "mysql_username=" + server.user, "mysql_password=" + server.password,
                "mysql_database=" + database};
    }
    // Runs the SQL text on the test server through velmora itself.
    void Sql(const std::string& text) {
        auto args = Logon();
        args.push_back("dest_sql=" + tmp.Write("setup.sql", text));
        args.push_back("logfile=" + tmp.File("setup.log"));
        ASSERT_EQ(RunVelmora(tmp, args).code, 0) << ReadBytes(tmp.File("setup.log"));
    }
    // Runs a session with the command-line logon; returns the exit code.
    int RunSession(const std::string& session, const std::string& log) {
        auto args = Logon("velmora_cmd");
        args.push_back("session=" + session);
        args.push_back("logfile=" + log);
        return RunVelmora(tmp, args).code;
    }
    // A session of one N-Triples file into velmora_cmd.<table>.
    std::string SessionFor(const std::string& source, const std::string& table,
                           const std::string& more) {
        return tmp.Write(
            "s.rif", "[Load]\nConvertType=RdfToTable\nSourceType=Rdf\nDestType=Table\nSourceFile=" +
                         source + "\nDestTable=" + table + "\n" + more);
    }
    test::TestServer server;
    TempDir tmp;
};

TEST_F(CmdLine, NoLogonRunsNothing) {
    std::string log = tmp.File("run.log");
    Exit e = RunVelmora(tmp, {"session=" + tmp.Write("s.rif", "[Load]\n"), "logfile=" + log});
    EXPECT_EQ(e.code, 2);
    EXPECT_EQ(LogLines(log),
              std::vector<std::string>{
                  "[error]\tCan not logon Target DB, no cmd params, no ini values."});
}

TEST_F(CmdLine, WrongPasswordIsALogonFailureWithoutThePassword) {
    std::string log = tmp.File("run.log");
    auto args = Logon();
    args[3] = "mysql_password=wrong-secret";
    args.push_back("logfile=" + log);
    Exit e = RunVelmora(tmp, args);
    EXPECT_EQ(e.code, 2);
    auto lines = LogLines(log);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("[error]\tCan not via cmd login database . Access denied", 0), 0u)
        << lines[0];
    EXPECT_EQ(ReadBytes(log).find("wrong-secret"), std::string::npos);
}

TEST_F(CmdLine, MissingAndInvalidSessionFiles) {
    std::string log = tmp.File("run.log");
    std::string missing = tmp.File("missing.rif");
    std::string notSession = tmp.Write("other.txt", "[Load]\n");
    std::string workspace = tmp.Write("w.vws", missing + "\r\n\r\n" + notSession + "\r\n");
    auto args = Logon();
    args.push_back("WORKSPACE=" + workspace);
    args.push_back("logfile=" + log);
    Exit e = RunVelmora(tmp, args);
    EXPECT_EQ(e.code, 3);
    EXPECT_EQ(LogLines(log), (std::vector<std::string>{
                                 "[info]\t" + workspace,
                                 "[error]\tsession file: " + missing + " not exists.",
                                 "[error]\tsession file:  not exists.",
                                 "[info]\t" + notSession,
                                 "[error]\tinvalid session file: " + notSession,
                             }));
    Exit noWorkspace =
        RunVelmora(tmp, {"workspace=" + tmp.File("none.vws"), "server=" + server.host,
                         "port=" + std::to_string(server.port), "username=" + server.user,
                         "password=" + server.password, "logfile=" + log});
    EXPECT_EQ(noWorkspace.code, 3);
    EXPECT_EQ(LogLines(log).back(),
              "[error]\tworkspace file: " + tmp.File("none.vws") + " not exists.");
}

TEST_F(CmdLine, SqlFilesRunOnTheDestination) {
    std::string log = tmp.File("run.log");
    std::string good = tmp.Write("good.sql",
                                 "create database if not exists velmora_cmd;\n"
                                 "create table if not exists velmora_cmd.t (v int);\n"
                                 "insert into velmora_cmd.t values (1);\n");
    auto args = Logon();
    args.push_back("dest_sql=" + good);
    args.push_back("sql=" + tmp.Write("never.sql", "drop database velmora_cmd;"));
    args.push_back("logfile=" + log);
    EXPECT_EQ(RunVelmora(tmp, args).code, 0);
    auto lines = LogLines(log);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines.front(), "[info]\tstart execute sql.");
    EXPECT_EQ(lines.back(), "[info]\tend execute sql.");

    std::string bad = tmp.Write("bad.sql", "select 1; select * from velmora_cmd.nothing;");
    auto badArgs = Logon();
    badArgs.push_back("sql=" + bad);
    badArgs.push_back("logfile=" + log);
    EXPECT_EQ(RunVelmora(tmp, badArgs).code, 1);
    lines = LogLines(log);
    // The error names the statement, then (on its own line) the server's message.
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[lines.size() - 3], "[error]\texception: select * from velmora_cmd.nothing");
    EXPECT_EQ(lines[lines.size() - 2], "Table 'velmora_cmd.nothing' doesn't exist");

    auto sourceArgs = Logon();
    sourceArgs.push_back("source_sql=" + good);
    sourceArgs.push_back("logfile=" + log);
    EXPECT_EQ(RunVelmora(tmp, sourceArgs).code, 3);
    EXPECT_EQ(LogLines(log).back(),
              "[error]\tcan not execute sql file, check your parameter sql/source_sql/dest_sql.");
}

TEST_F(CmdLine, UnwritableLogIsSaidOnStandardError) {
    Exit e = RunVelmora(tmp, {"session=x.rif", "logfile=/nonexistent/dir/run.log"});
    EXPECT_EQ(e.code, 4);
    EXPECT_NE(e.err.find("/nonexistent/dir/run.log"), std::string::npos) << e.err;
}

// A session value the program cannot mean ends the run with exit 3 and a
// message naming the file, the key and the value: before, LoadType=7 ran as
// Append, ErrorsToAllow=-5 as no limit, and a file without [Load] failed with
// "Can not find file: " and exit 1.
TEST_F(CmdLine, BadSessionValuesAndFilesThatAreNoSessionExitThree) {
    Sql("create database if not exists velmora_cmd;\n"
        "create table if not exists velmora_cmd.bad (s varchar(100), p varchar(100), o "
        "varchar(100));\n");
    std::string source = tmp.Write("in.nt", "<http://x/a> <http://x/p> \"v\" .\n");
    auto headWith = [&](const std::string& mode, const std::string& table) {
        return "[Load]\nConvertType=RdfToTable\nSourceType=Rdf\nDestType=Table\nSourceFile=" +
               source + "\nRdfDataMode=" + mode + "\nDestTable=" + table + "\n";
    };
    // Lines 1 to 7.
    std::string head = headWith("S-P-O", "bad");
    std::string longName(70, 'n');
    struct Case {
        std::string text;
        std::string problem;  // after "session file: <path>: "
    } cases[] = {
        {head + "LoadType=7\n",
         "LoadType=7 is not a load type (0 Append, 1 Replace, 2 Update, 3 Upsert)"},
        {head + "LoadType=-1\n",
         "LoadType=-1 is not a load type (0 Append, 1 Replace, 2 Update, 3 Upsert)"},
        {head + "LoadType=abc\n", "LoadType=abc is not a whole number"},
        {head + "LoadType=0\nErrorsToAllow=-5\n", "ErrorsToAllow=-5 is below 0"},
        {head + "LoadType=0\nLoadRowsType=part\nSkipRows=x1\n",
         "SkipRows=x1 is not a whole number"},
        {head + "LoadType=0\nWriters=0\n", "Writers=0 is below 1"},
        {head + "LoadType=0\nWriters=17\n", "Writers=17 is above 16"},
        {"", "no section [Load], so it holds no session"},
        {std::string("\x7f"
                     "ELF\x02\x01\x01\0\0\0\xff\xfe",
                     12),
         "no section [Load], so it holds no session"},
        {"[TargetDB]\nServer=db1\n", "no section [Load], so it holds no session"},
        // Before, each of these ran: as S-P-O, with the first section's or
        // key's value, or up to a NUL read as the end of its line.
        {headWith("Sideways", "bad") + "LoadType=0\n",
         "RdfDataMode=Sideways is not a view (S-P-O or Relational)"},
        {head + "LoadType=0\nPrefixedNames=Sometimes\n",
         "PrefixedNames=Sometimes is not Keep or Expand"},
        {head + "LoadType=0\nMultiValues=Rows\n",
         "MultiValues=Rows is not Join, First, Json or Table"},
        {head + "LoadType=0\nMultiValueColumns=tag=Json;author\n",
         "MultiValueColumns=author is not column=Join, column=First, column=Json or column=Table"},
        {head + "LoadType=0\nMultiValueColumns=tag=Table; tag = Json\n",
         "MultiValueColumns=tag = Json names the column tag a second time; each column has one "
         "policy"},
        {head + "LoadType=0\n[Load]\nLoadType=1\n",
         "line 9: a second section [Load] (the first is at line 1); a session file has one of "
         "each"},
        {head + "LoadType=0\nloadtype=1\n",
         "line 9: loadtype=1 sets loadtype a second time in [Load] (line 8: LoadType=0); each "
         "key is set once"},
        {head + "LoadType=0\n" + std::string("Writers=2\0x\n", 12),
         "line 9: holds the control character 0x00; a session file is text"},
        {"[Load]\nConvertType=RdfSetToTable\nSourceType=Rdf\nDestType=Table\n",
         "[Load] ConvertType=RdfSetToTable does not fit SourceType=Rdf and DestType=Table, which "
         "make a session of the kind RdfToTable"},
        {"[Load]\nSourceType=Csv\nDestType=Table\n",
         "[Load] SourceType=Csv with DestType=Table is not a kind of session this program runs "
         "(SourceType=Rdf or RdfSet, DestType=Table)"},
        // Before, these failed after logging on with an internal message.
        {headWith("S-P-O", "") + "LoadType=0\n",
         "[Load] DestTable= names no table: a session that writes into a table needs one"},
        {headWith("S-P-O", longName) + "LoadType=0\n",
         "[Load] DestTable=" + longName +
             " is longer than the 64 characters a MySQL name may have"},
        {head + "LoadType=0\nMapColumns=1\nColumns=1|2|3\nDestFields=s;varchar(100);;|p;" +
             "varchar(100);;\n",
         "[Load] DestFields=s;varchar(100);;|p;varchar(100);; lists 2 fields but Columns "
         "selects 3 source columns: each selected column needs one field"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.problem);
        std::string session = tmp.Write("bad.rif", c.text);
        std::string log = tmp.File("bad.log");
        std::filesystem::remove(log);
        EXPECT_EQ(RunSession(session, log), 3);
        EXPECT_EQ(LogLines(log), (std::vector<std::string>{
                                     "[info]\t" + session,
                                     "[error]\tsession file: " + session + ": " + c.problem}));
    }
    // A name of megabytes is quoted in part, with its length.
    std::string session =
        tmp.Write("bad.rif", headWith("S-P-O", std::string(5 << 20, 'n')) + "LoadType=0\n");
    std::string log = tmp.File("bad.log");
    std::filesystem::remove(log);
    EXPECT_EQ(RunSession(session, log), 3);
    std::vector<std::string> lines = LogLines(log);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_LT(lines[1].size(), 1000u);
    EXPECT_NE(lines[1].find(std::string(300, 'n') + "... ("), std::string::npos) << lines[1];
}

// writers= takes the place of the session's Writers; a value out of range is a
// wrong argument and runs nothing.
TEST_F(CmdLine, WritersArgument) {
    Sql("create database if not exists velmora_cmd;\n"
        "create or replace table velmora_cmd.w (s varchar(100), p varchar(100), o "
        "varchar(100));\n");
    std::string nt;
    for (int i = 0; i < 2500; ++i)
        nt += "<http://x/r" + std::to_string(i) + "> <http://x/p> \"v\" .\n";
    std::string session =
        SessionFor(tmp.Write("w.nt", nt), "w", "RdfDataMode=S-P-O\nLoadType=0\nWriters=1\n");
    for (const char* bad : {"writers=0", "writers=17", "writers=two"}) {
        SCOPED_TRACE(bad);
        auto args = Logon("velmora_cmd");
        args.insert(args.end(), {"session=" + session, "logfile=" + tmp.File("w.log"), bad});
        EXPECT_EQ(RunVelmora(tmp, args).code, 2);
        EXPECT_NE(
            ReadBytes(tmp.File("w.log")).find(std::string(bad) + " is not a number from 1 to 16."),
            std::string::npos);
    }
    auto args = Logon("velmora_cmd");
    args.insert(args.end(), {"session=" + session, "logfile=" + tmp.File("w.log"), "writers=3"});
    EXPECT_EQ(RunVelmora(tmp, args).code, 0) << ReadBytes(tmp.File("w.log"));
    std::string log = ReadBytes(tmp.File("w.log"));
    EXPECT_NE(log.find("Batches are written on 3 connections at once."), std::string::npos) << log;
    EXPECT_NE(log.find("Total Convert Records: 2500"), std::string::npos) << log;
}

// skip_rows= takes the place of the session's row selection: the run starts at
// the next row, and a window of the session keeps its last row.
TEST_F(CmdLine, SkipRowsArgument) {
    std::string nt;
    for (int i = 1; i <= 10; ++i)
        nt +=
            "<http://x/r" + std::to_string(i) + "> <http://x/p> \"" + std::to_string(i) + "\" .\n";
    std::string source = tmp.Write("k.nt", nt);
    struct Case {
        const char* window;  // the session's row selection
        const char* argument;
        int code;
        const char* table;  // the objects written, in order
    } cases[] = {
        {"", "skip_rows=7", 0, "8,9,10"},
        {"", "skip_rows=0", 0, "1,2,3,4,5,6,7,8,9,10"},
        {"LoadRowsType=part\nSkipRows=1\nLoadRows=5\n", "skip_rows=3", 0, "4,5,6"},
        {"LoadRowsType=part\nSkipRows=1\nLoadRows=5\n", "skip_rows=8", 0, ""},
        {"", "skip_rows=-1", 2, ""},
        {"", "skip_rows=x", 2, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.window) + c.argument);
        Sql("create database if not exists velmora_cmd;\n"
            "create or replace table velmora_cmd.k (s varchar(100), p varchar(100), o int);\n");
        std::string log = tmp.File("k.log");
        std::filesystem::remove(log);
        auto args = Logon("velmora_cmd");
        args.insert(
            args.end(),
            {"session=" +
                 SessionFor(source, "k", std::string("RdfDataMode=S-P-O\nLoadType=0\n") + c.window),
             "logfile=" + log, c.argument});
        EXPECT_EQ(RunVelmora(tmp, args).code, c.code) << ReadBytes(log);
        auto admin = test::ConnectTo(server, "velmora_cmd");
        EXPECT_EQ(
            admin->Connection().QueryValue("select group_concat(o order by o) from k").value_or(""),
            c.table);
        if (c.code == 2) {
            EXPECT_NE(ReadBytes(log).find(std::string(c.argument) +
                                          " is not a number of rows (0 or more)."),
                      std::string::npos);
        }
    }
}

// DestFields naming more fields than the source has columns: the extra
// fields' placeholders went into the SQL and every row failed. Now the run
// stops before the first row and says why.
TEST_F(CmdLine, DestFieldsWithoutSourceColumnsAreRefusedBeforeTheFirstRow) {
    Sql("create database if not exists velmora_cmd;\n"
        "drop table if exists velmora_cmd.wide;\n"
        "create table velmora_cmd.wide (s varchar(100), p varchar(100), o varchar(100), extra "
        "int);\n");
    std::string source = tmp.Write("in.nt", "<http://x/a> <http://x/p> \"v\" .\n");
    std::string log = tmp.File("run.log");
    EXPECT_EQ(RunSession(SessionFor(source, "wide",
                                    "RdfDataMode=S-P-O\nLoadType=0\n"
                                    "DestFields=s;;|p;;|o;;|extra;;\n"),
                         log),
              1);
    auto lines = LogLines(log);
    EXPECT_NE(
        std::find(
            lines.begin(), lines.end(),
            "DestFields lists 4 fields (s, p, o, extra) but the source has 3 columns (subject, "
            "predicate, object): every listed field needs a source column."),
        lines.end())
        << ReadBytes(log);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Total Convert Records: 0"), lines.end());
}

// A class that is not in the file gave an empty view, exit 0 and no message.
TEST_F(CmdLine, ClassNotInTheFileIsAnErrorNamingTheClassesThatAre) {
    std::string source = tmp.Write(
        "in.nt",
        "<http://x/a> <http://www.w3.org/1999/02/22-rdf-syntax-ns#type> <http://x/Book> .\n"
        "<http://x/b> <http://www.w3.org/1999/02/22-rdf-syntax-ns#type> <http://x/Film> .\n");
    std::string session = SessionFor(
        source, "none", "RdfDataMode=Relational\nRdfClassType=http://x/Song\nLoadType=0\n");
    std::string log = tmp.File("run.log");
    EXPECT_EQ(RunSession(session, log), 1);
    EXPECT_EQ(LogLines(log),
              (std::vector<std::string>{
                  "[info]\t" + session,
                  "[error]\tThe class \"http://x/Song\" is not in the RDF file \"" + source +
                      "\"; its classes are: http://x/Book, http://x/Film."}));
}

// A megabyte of random bytes as Turtle, loaded with Replace: "0 records",
// exit 0 and an emptied table before. Now the run fails and the table stays.
TEST_F(CmdLine, UnreadableSourceFailsAndReplaceKeepsTheTable) {
    Sql("create database if not exists velmora_cmd;\n"
        "drop table if exists velmora_cmd.kept;\n"
        "create table velmora_cmd.kept (s varchar(100), p varchar(100), o varchar(100));\n"
        "insert into velmora_cmd.kept values ('a', 'b', 'c');\n");
    std::mt19937 random(21);
    std::string bytes(1 << 20, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    std::string source = tmp.Write("noise.ttl", bytes);
    std::string session = SessionFor(source, "kept", "RdfDataMode=S-P-O\nLoadType=1\n");
    std::string log = tmp.File("run.log");
    EXPECT_EQ(RunSession(session, log), 1);
    // Between the two, the lines whose invalid UTF-8 was replaced are named,
    // each once, with the skipped statement.
    auto lines = LogLines(log);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines.front(), "[info]\t" + session);
    EXPECT_EQ(lines.back(), "[error]\tThe RDF file \"" + source +
                                "\" holds 1048576 bytes but its one statement was unreadable.");
    // The text ends at the first NUL byte: the noise before it is one bad statement.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [&](const std::string& line) {
                                return line.rfind("[warn]\t" + source + ", line 1: ", 0) == 0;
                            }),
              1);
    for (std::size_t i = 1; i + 1 < lines.size(); ++i) {
        bool utf8 = lines[i].rfind("[warn]\tInvalid UTF-8 in \"" + source + "\" at line ", 0) == 0;
        bool skipped = lines[i].rfind("[warn]\t" + source + ", line 1: ", 0) == 0;
        EXPECT_TRUE(utf8 || skipped) << lines[i];
        EXPECT_EQ(std::count(lines.begin(), lines.end(), lines[i]), 1) << lines[i];
    }
    auto admin = test::ConnectTo(server, "velmora_cmd");
    EXPECT_EQ(admin->Connection().QueryValue("select group_concat(s, p, o) from kept"), "abc");
}

// Statements that cannot be read count as errors of their item, like rows the
// server refuses: the run ends with exit 1 and says how many were skipped;
// past ErrorsToAllow a Replace writes nothing and the table keeps its rows; a
// folder's file with such statements is converted in part and stays.
TEST_F(CmdLine, UnreadableStatementsAreErrorsOfTheirItem) {
    // Good, junk, a lone surrogate escape, good.
    std::string source = tmp.Write("mixed.nt",
                                   "<http://x/a> <http://x/p> \"a\" .\n"
                                   "this is no statement\n"
                                   "<http://x/s> <http://x/p> \"\\uD800\" .\n"
                                   "<http://x/b> <http://x/p> \"b\" .\n");
    struct Case {
        const char* keys;
        int code;
        const char* table;  // what the table holds after the run: its old row "old", or the new
        const char* end;    // in the log
    } cases[] = {
        {"LoadType=0\nErrorsToAllow=0\n", 1, "a,b,old",
         ".  2 statements could not be read and were skipped."},
        {"LoadType=1\nErrorsToAllow=0\n", 1, "a,b",
         ".  2 statements could not be read and were skipped."},
        {"LoadType=1\nErrorsToAllow=5\n", 1, "a,b",
         ".  2 statements could not be read and were skipped."},
        {"LoadType=1\nErrorsToAllow=1\n", 1, "old",
         "More errors than ErrorsToAllow (1) allows: nothing of this item is written, the "
         "destination "
         "keeps what it held."},
        {"LoadType=0\nErrorsToAllow=1\n", 1, "old", "Maxinum error count (1) exceeded. "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        Sql("create database if not exists velmora_cmd;\n"
            "create or replace table velmora_cmd.mixed (s varchar(100), p varchar(100), o "
            "varchar(100));\n"
            "insert into velmora_cmd.mixed values ('http://x/old', 'p', 'old');\n");
        std::string log = tmp.File("run.log");
        std::filesystem::remove(log);
        EXPECT_EQ(
            RunSession(SessionFor(source, "mixed", std::string("RdfDataMode=S-P-O\n") + c.keys),
                       log),
            c.code);
        auto admin = test::ConnectTo(server, "velmora_cmd");
        EXPECT_EQ(admin->Connection().QueryValue("select group_concat(o order by o) from mixed"),
                  c.table);
        std::string text = ReadBytes(log);
        EXPECT_NE(text.find(c.end), std::string::npos) << text;
    }

    // A folder: the file with unreadable statements is converted in part and stays.
    Sql("create or replace table velmora_cmd.mixed (s varchar(100), p varchar(100), o "
        "varchar(100));\n");
    std::string good = tmp.Write("in/good.nt", "<http://x/g> <http://x/p> \"g\" .\n");
    std::filesystem::copy_file(source, tmp.File("in/mixed.nt"));
    std::string session = tmp.Write(
        "s.rin",
        "[Load]\nConvertType=RdfSetToTable\nSourceType=RdfSet\nDestType=Table\nDataFolder=" +
            tmp.File("in") + "\nFilter=*.nt\nMoveFiles=1\nMoveToFolder=" + tmp.File("done") +
            "\nRdfDataMode=S-P-O\nDestTable=mixed\nLoadType=0\nErrorsToAllow=0\n");
    std::string log = tmp.File("folder.log");
    EXPECT_EQ(RunSession(session, log), 1);
    EXPECT_FALSE(std::filesystem::exists(good));
    EXPECT_TRUE(std::filesystem::exists(tmp.File("in/mixed.nt")));
    auto lines = LogLines(log);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Failed (partly) 1 files"), lines.end())
        << ReadBytes(log);
}

// Runs of one source at the same time never share its rejected-row file:
// each that finds the name held takes a numbered one beside it and its log
// names that file; the held file is neither written nor renamed.
TEST_F(CmdLine, RunsAtTheSameTimeWriteRejectedRowsToFilesOfTheirOwn) {
    const int rows = 30000;
    std::string nt;
    for (int i = 1; i <= rows; ++i)
        nt += fmt::format("<http://x/r{}> <http://x/p> \"v{}\" .\n", i, i);
    std::string source = tmp.Write("in.nt", nt);
    std::string held = tmp.Write("in_bad.txt", "another run's rejected rows\n");
    // Each table already holds every tenth key, starting at a row of its own:
    // those rows are refused as duplicates.
    std::string sql = "create database if not exists velmora_cmd;\n";
    for (int t = 1; t <= 3; ++t) {
        sql += fmt::format(
            "create or replace table velmora_cmd.same{} (s varchar(100) primary key, p "
            "varchar(100), o varchar(100));\n",
            t);
        for (int i = t; i <= rows; i += 10)
            sql += fmt::format(
                "insert into velmora_cmd.same{} values ('http://x/r{}', 'p', 'o');\n", t, i);
    }
    Sql(sql);
    TFileNameClaim claim;  // as a run writing in_bad.txt holds it
    ASSERT_TRUE(claim.TryClaim(held));
    std::string commands = "(";
    for (int t = 1; t <= 3; ++t) {
        std::string session =
            tmp.Write(fmt::format("s{}.rif", t),
                      "[Load]\nConvertType=RdfToTable\nSourceType=Rdf\nDestType="
                      "Table\nRdfDataMode=S-P-O\nLoadType=0\nErrorsToAllow=0\nSourceFile=" +
                          source + fmt::format("\nDestTable=same{}\n", t));
        std::string command = "'" + std::string(VELMORA_BINARY) + "'";
        auto args = Logon("velmora_cmd");
        args.push_back("session=" + session);
        args.push_back(fmt::format("logfile={}", tmp.File(fmt::format("run{}.log", t))));
        for (const auto& a : args) command += " '" + a + "'";
        commands += fmt::format(" ({} 2>/dev/null; echo $? > '{}') &", command,
                                tmp.File(fmt::format("code{}", t)));
    }
    commands += " wait)";
    ASSERT_EQ(std::system(commands.c_str()), 0);
    EXPECT_EQ(ReadBytes(held), "another run's rejected rows\n");
    EXPECT_FALSE(std::filesystem::exists(held + ".bak"));
    std::set<std::string> files;
    for (int t = 1; t <= 3; ++t) {
        SCOPED_TRACE(t);
        EXPECT_EQ(ReadBytes(tmp.File(fmt::format("code{}", t))), "1\n");
        std::string log = ReadBytes(tmp.File(fmt::format("run{}.log", t)));
        std::smatch m;
        ASSERT_TRUE(std::regex_search(log, m, std::regex("Please see the Bad File: (.*)\\.\r?\n")))
            << log;
        std::string file = m[1];
        EXPECT_TRUE(files.insert(file).second) << file << " named by two runs";
        EXPECT_NE(file, held);
        // The file holds exactly the rows its table refused.
        std::string text = ReadBytes(file);
        std::set<std::string> keys;
        std::regex key("\"http://x/r(\\d+)\",");
        for (auto it = std::sregex_iterator(text.begin(), text.end(), key);
             it != std::sregex_iterator(); ++it)
            keys.insert((*it)[1]);
        std::set<std::string> expected;
        for (int i = t; i <= rows; i += 10) expected.insert(std::to_string(i));
        EXPECT_EQ(keys, expected);
    }
}

// The password never has to be on the command line: make_script writes none
// without save_password (and the session's permissions stay), and the script
// logs on with the password of a MySQL option file or VELMORA_MYSQL_PASSWORD.
TEST_F(CmdLine, PasswordFromAnOptionFileOrTheEnvironment) {
    Sql("create database if not exists velmora_cmd;\n"
        "drop table if exists velmora_cmd.pw;\n"
        "create table velmora_cmd.pw (s varchar(100), p varchar(100), o varchar(100));\n");
    std::string source = tmp.Write("in.nt", "<http://x/a> <http://x/p> \"v\" .\n");
    std::string session = SessionFor(source, "pw", "RdfDataMode=S-P-O\nLoadType=0\n");
    ::chmod(session.c_str(), 0644);
    std::string cnf = tmp.Write(
        "client.cnf", "[mysql]\npassword=wrong\n[client]\npassword=\"" + server.password + "\"\n");
    ::chmod(cnf.c_str(), 0600);
    Exit made = RunVelmora(
        tmp, {"make_script=" + session, "mysql_server=" + server.host,
              "mysql_port=" + std::to_string(server.port), "mysql_username=" + server.user,
              "mysql_database=velmora_cmd", "mysql_defaults_file=" + cnf});
    ASSERT_EQ(made.code, 0) << made.err;
    EXPECT_EQ(ReadBytes(session).find(server.password), std::string::npos);
    EXPECT_NE(ReadBytes(session).find("\nPassword=\n"), std::string::npos) << ReadBytes(session);
    struct stat st {};
    ASSERT_EQ(::stat(session.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    std::string script = tmp.File("s.sh");
    EXPECT_NE(ReadBytes(script).find("mysql_defaults_file='" + cnf + "'"), std::string::npos)
        << ReadBytes(script);
    int code =
        std::system(("XDG_CONFIG_HOME='" + tmp.File("config") + "' '" + script + "'").c_str());
    EXPECT_TRUE(WIFEXITED(code) && WEXITSTATUS(code) == 0) << ReadBytes(tmp.File("s.log"));

    // The session's own logon, the password from the environment.
    std::string log = tmp.File("env.log");
    EXPECT_EQ(RunVelmora(tmp, {"session=" + session, "logfile=" + log},
                         "VELMORA_MYSQL_PASSWORD='" + server.password + "'")
                  .code,
              0)
        << ReadBytes(log);
    EXPECT_EQ(
        RunVelmora(tmp, {"session=" + session, "logfile=" + log}, "VELMORA_MYSQL_PASSWORD=wrong")
            .code,
        2);

    // An option file that cannot be read is a logon failure naming it.
    auto args = Logon("velmora_cmd");
    args[3] = "mysql_defaults_file=" + tmp.File("none.cnf");
    args.push_back("session=" + session);
    args.push_back("logfile=" + log);
    EXPECT_EQ(RunVelmora(tmp, args).code, 2);
    EXPECT_EQ(LogLines(log).back(),
              "[error]\tCan not read the MySQL option file \"" + tmp.File("none.cnf") + "\".");

    // One that other users may read or change is used, with a warning.
    struct Mode {
        mode_t mode;
        const char* what;
    } modes[] = {
        {0600, nullptr},
        {0644, "can be read by other users, and it may hold a password"},
        {0666, "can be changed by other users, who could send the logon to another server"},
    };
    for (const auto& m : modes) {
        SCOPED_TRACE(m.mode);
        ::chmod(cnf.c_str(), m.mode);
        args = Logon("velmora_cmd");
        args[3] = "mysql_defaults_file=" + cnf;
        args.push_back("session=" + session);
        args.push_back("logfile=" + log);
        std::filesystem::remove(log);
        EXPECT_EQ(RunVelmora(tmp, args).code, 0) << ReadBytes(log);
        std::string warning =
            m.what ? "[warn]\tWarning: the MySQL option file \"" + cnf + "\" " + m.what +
                         ": make it readable and writable by its owner only (chmod 600)."
                   : "";
        auto lines = LogLines(log);
        EXPECT_EQ(std::count(lines.begin(), lines.end(), warning), m.what ? 1 : 0)
            << ReadBytes(log);
    }
}

// A rejected value of a megabyte is in the rejected-row file whole; the log
// quotes its start and says how long it is, once for each row.
TEST_F(CmdLine, ARejectedMegabyteValueIsQuotedInPartInTheLog) {
    Sql("create database if not exists velmora_cmd;\n"
        "create or replace table velmora_cmd.short (s varchar(100), p varchar(100), o "
        "varchar(10));\n");
    std::string big(1 << 20, 'x');
    std::string nt;
    for (int i = 1; i <= 3; ++i)
        nt += "<http://x/r" + std::to_string(i) + "> <http://x/p> \"" + big + "\" .\n";
    std::string source = tmp.Write("big.nt", nt);
    std::string log = tmp.File("run.log");
    EXPECT_EQ(RunSession(SessionFor(source, "short", "RdfDataMode=S-P-O\nLoadType=0\n"), log), 1);
    EXPECT_LT(std::filesystem::file_size(log), 20000u);
    std::string text = ReadBytes(log);
    EXPECT_NE(text.find("xxx... ("), std::string::npos) << text;
    std::string bad = ReadBytes(tmp.File("big_bad.txt"));
    int whole = 0;
    for (std::size_t at = bad.find(big); at != std::string::npos;
         at = bad.find(big, at + big.size()))
        ++whole;
    EXPECT_EQ(whole, 3);
}

// A password given on the command line shows in ps only while the program
// starts: the running process shows "x"s in its place.
TEST_F(CmdLine, PasswordArgumentIsHiddenFromPs) {
    std::string sql = tmp.Write("slow.sql", "select sleep(3);\n");
    auto args = Logon();
    args.push_back("dest_sql=" + sql);
    args.push_back("logfile=" + tmp.File("slow.log"));
    std::vector<char*> argv{const_cast<char*>(VELMORA_BINARY)};
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::setenv("XDG_CONFIG_HOME", tmp.File("config").c_str(), 1);
        ::execv(VELMORA_BINARY, argv.data());
        ::_exit(127);
    }
    // Once the program has started (it then waits on the server for three
    // seconds), its arguments show the x's; a busy machine may take a while.
    const std::string hidden = "mysql_password=" + std::string(server.password.size(), 'x');
    std::string cmdline;
    for (int i = 0; i < 100 && cmdline.find(hidden) == std::string::npos; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        cmdline = ReadBytes("/proc/" + std::to_string(pid) + "/cmdline");
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << ReadBytes(tmp.File("slow.log"));
    EXPECT_EQ(cmdline.find(server.password), std::string::npos) << cmdline;
    EXPECT_NE(cmdline.find(hidden), std::string::npos) << cmdline;
}

// One invalid byte in a UTF-8 file: the rest of the file stays UTF-8, the byte
// becomes U+FFFD and the run's log names the file and the line.
TEST_F(CmdLine, InvalidUtf8ByteIsReplacedAndNamedInTheLog) {
    Sql("create database if not exists velmora_cmd;\n"
        "drop table if exists velmora_cmd.enc;\n"
        "create table velmora_cmd.enc (s varchar(100), p varchar(100), o varchar(100)) default "
        "charset=utf8mb4;\n");
    std::string source = tmp.Write("enc.nt",
                                   "<http://x/a> <http://x/v> \"caf\xC3\xA9\" .\n"
                                   "<http://x/b> <http://x/v> \"bad \xE9 byte\" .\n");
    std::string log = tmp.File("run.log");
    EXPECT_EQ(RunSession(SessionFor(source, "enc", "RdfDataMode=S-P-O\nLoadType=1\n"), log), 0)
        << ReadBytes(log);
    auto lines = LogLines(log);
    EXPECT_EQ(
        std::count(lines.begin(), lines.end(),
                   "[warn]\tInvalid UTF-8 in \"" + source + "\" at line 2: replaced by U+FFFD."),
        1)
        << ReadBytes(log);
    auto admin = test::ConnectTo(server, "velmora_cmd");
    EXPECT_EQ(
        admin->Connection().QueryValue("select group_concat(o order by s separator '|') from enc"),
        "caf\xC3\xA9|bad \xEF\xBF\xBD byte");
}

// Two Replace runs of one table at once: the second truncated the first's
// rows while the first reported them all. Each run is one transaction now: the
// table ends with one run's rows, whole, and a run that says it converted its
// rows did put them there (the other run replaced them after its commit).
TEST_F(CmdLine, TwoReplaceRunsOfOneTableNeverMix) {
    Sql("create database if not exists velmora_cmd;\n"
        "drop table if exists velmora_cmd.twice;\n"
        "create table velmora_cmd.twice (s varchar(100), p varchar(100), o varchar(100));\n");
    const int rows = 20000;
    for (const char* run : {"a", "b"}) {
        std::string nt;
        for (int i = 0; i < rows; ++i)
            nt += "<http://x/" + std::string(run) + std::to_string(i) + "> <http://x/p> \"v\" .\n";
        std::string source = tmp.Write(std::string(run) + ".nt", nt);
        tmp.Write(std::string(run) + ".rif",
                  "[Load]\nConvertType=RdfToTable\nSourceType=Rdf\nDestType=Table\nSourceFile=" +
                      source + "\nRdfDataMode=S-P-O\nDestTable=twice\nLoadType=1\n");
    }
    std::string both;
    for (const char* run : {"a", "b"}) {
        std::string command =
            "XDG_CONFIG_HOME='" + tmp.File("config") + "' '" + VELMORA_BINARY + "'";
        for (auto& a : Logon("velmora_cmd")) command += " '" + a + "'";
        command += " 'session=" + tmp.File(std::string(run) + ".rif") +
                   "' 'logfile=" + tmp.File(std::string(run) + ".log") + "'";
        both += "(" + command + "; echo $? > '" + tmp.File(std::string(run) + ".rc") + "') & ";
    }
    // std::system's shell runs both at once and waits for them.
    ASSERT_EQ(std::system((both + "wait").c_str()), 0);
    auto admin = test::ConnectTo(server, "velmora_cmd");
    std::string left =
        admin->Connection()
            .QueryValue("select concat(count(*), ' ', count(distinct left(s, 10))) from twice")
            .value_or("");
    EXPECT_EQ(left, std::to_string(rows) + " 1") << "one run's rows, whole";
    for (const char* run : {"a", "b"}) {
        SCOPED_TRACE(run);
        std::string rc = ReadBytes(tmp.File(std::string(run) + ".rc"));
        std::string log = ReadBytes(tmp.File(std::string(run) + ".log"));
        if (rc == "0\n") {
            EXPECT_NE(log.find("Total Convert Records: " + std::to_string(rows)), std::string::npos)
                << log;
        } else {
            // The server may end one of them (a deadlock, a lock wait that ran
            // out): that run fails, reports no row and asks for a whole re-run.
            EXPECT_EQ(rc, "1\n");
            EXPECT_NE(log.find("Total Convert Records: 0"), std::string::npos) << log;
            EXPECT_NE(log.find("a re-run must start at input row 1 (SkipRows=0)."),
                      std::string::npos)
                << log;
        }
    }
}

// A folder run moves what it converted, each file under its own name and never
// over a file that is there; what failed (or did not match the filter) stays.
TEST_F(CmdLine, FolderRunMovesTheConvertedFilesAndLeavesTheRest) {
    Sql("create database if not exists velmora_cmd;\n"
        "drop table if exists velmora_cmd.folder;\n"
        "create table velmora_cmd.folder (s varchar(100), p varchar(100), o varchar(100));\n");
    std::string a = tmp.Write("in/a.ttl", "<http://x/a> <http://x/p> \"a\" .\n");
    std::string upper = tmp.Write("in/b.TTL", "<http://x/b> <http://x/p> \"b\" .\n");
    std::string bad = tmp.Write("in/bad.ttl", "this is not Turtle\n");
    std::string c = tmp.Write("in/sub/c.ttl", "<http://x/c> <http://x/p> \"c\" .\n");
    std::string done = tmp.File("done");
    tmp.Write("done/c.ttl", "kept\n");
    std::string session = tmp.Write(
        "s.rin",
        "[Load]\nConvertType=RdfSetToTable\nSourceType=RdfSet\nDestType=Table\nDataFolder=" +
            tmp.File("in") + "\nFilter=*.ttl\nRecursive=1\nMoveFiles=1\nMoveToFolder=" + done +
            "\nRdfDataMode=S-P-O\nDestTable=folder\nLoadType=0\n");
    std::string log = tmp.File("run.log");
    EXPECT_EQ(RunSession(session, log), 1) << ReadBytes(log);

    EXPECT_FALSE(std::filesystem::exists(a));
    EXPECT_FALSE(std::filesystem::exists(c));
    EXPECT_EQ(ReadBytes(done + "/a.ttl"), "<http://x/a> <http://x/p> \"a\" .\n");
    EXPECT_EQ(ReadBytes(done + "/c.ttl"), "kept\n");
    EXPECT_EQ(ReadBytes(done + "/c.1.ttl"), "<http://x/c> <http://x/p> \"c\" .\n");
    EXPECT_TRUE(std::filesystem::exists(upper)) << "b.TTL does not match *.ttl";
    EXPECT_TRUE(std::filesystem::exists(bad)) << "a file that failed stays";
    auto lines = LogLines(log);
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "[info]\t\"" + c + "\" was moved to \"" + done +
                            "/c.1.ttl\": \"c.ttl\" is there already."),
              lines.end())
        << ReadBytes(log);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Succeeded 2 files"), lines.end());
    auto admin = test::ConnectTo(server, "velmora_cmd");
    EXPECT_EQ(admin->Connection().QueryValue("select group_concat(o order by o) from folder"),
              "a,c");
}

// A move that cannot be done is a warning: the file stays, the run's result
// is the conversion's.
TEST_F(CmdLine, FolderRunWhoseFilesCannotBeMovedSaysSoAndSucceeds) {
    Sql("create database if not exists velmora_cmd;\n"
        "drop table if exists velmora_cmd.unmoved;\n"
        "create table velmora_cmd.unmoved (s varchar(100), p varchar(100), o varchar(100));\n");
    std::string a = tmp.Write("in/a.nt", "<http://x/a> <http://x/p> \"a\" .\n");
    std::string blocker = tmp.Write("blocker", "a file, not a folder\n");
    std::string session = tmp.Write(
        "s.rin",
        "[Load]\nConvertType=RdfSetToTable\nSourceType=RdfSet\nDestType=Table\nDataFolder=" +
            tmp.File("in") + "\nFilter=*.nt\nMoveFiles=1\nMoveToFolder=" + blocker +
            "/done\nRdfDataMode=S-P-O\nDestTable=unmoved\nLoadType=0\n");
    std::string log = tmp.File("run.log");
    EXPECT_EQ(RunSession(session, log), 0) << ReadBytes(log);
    EXPECT_TRUE(std::filesystem::exists(a));
    auto lines = LogLines(log);
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "[warn]\tThe converted files were not moved: the folder \"" + blocker +
                            "/done\" cannot be created (Not a directory)."),
              lines.end())
        << ReadBytes(log);
}

// Without logfile= a run's log lines go to standard error: the same lines a
// log file gets.
TEST_F(CmdLine, RunWithoutALogFileLogsToStandardError) {
    Sql("create database if not exists velmora_cmd;\n"
        "drop table if exists velmora_cmd.stderr_log;\n"
        "create table velmora_cmd.stderr_log (s varchar(100), p varchar(100), o varchar(100));\n");
    std::string source = tmp.Write("a.nt", "<http://x/a> <http://x/p> \"a\" .\n");
    std::string session = SessionFor(source, "stderr_log", "RdfDataMode=S-P-O\nLoadType=1\n");
    std::string log = tmp.File("run.log");
    ASSERT_EQ(RunSession(session, log), 0) << ReadBytes(log);
    auto args = Logon("velmora_cmd");
    args.push_back("session=" + session);
    Exit e = RunVelmora(tmp, args);
    EXPECT_EQ(e.code, 0) << e.err;
    std::string errors = tmp.Write("stderr.log", e.err);
    auto fromFile = LogLines(log);
    auto fromStderr = LogLines(errors);
    ASSERT_GE(fromFile.size(), 3u);
    // The elapsed time of the run may differ between the two runs.
    std::regex elapsed("Elapsed: [0-9:.]+");
    for (auto* lines : {&fromFile, &fromStderr})
        for (auto& line : *lines) line = std::regex_replace(line, elapsed, "Elapsed: t");
    EXPECT_EQ(fromStderr, fromFile);
}

}  // namespace
}  // namespace velmora
