// The built executable run as a process against the real MariaDB.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <fstream>
#include <regex>

#include "support/TempDir.h"
#include "../mysql/TestServer.h"

namespace velmora {
namespace {

using test::ReadBytes;
using test::TempDir;

struct Exit {
    int code;
    std::string err;
};

// Runs velmora with the arguments (each shell-quoted) and XDG folders in tmp.
Exit RunVelmora(const TempDir& tmp, const std::vector<std::string>& args) {
    std::string cmd = "XDG_CONFIG_HOME='" + tmp.File("config") + "' XDG_DOCUMENTS_DIR='" +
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
    test::TestServer server;
    TempDir tmp;
};

TEST_F(CmdLine, NoLogonRunsNothing) {
    std::string log = tmp.File("run.log");
    Exit e = RunVelmora(tmp, {"session=" + tmp.Write("s.rif", "[Load]\n"), "logfile=" + log});
    EXPECT_EQ(e.code, 2);
    EXPECT_EQ(LogLines(log), std::vector<std::string>{"[error]\tCan not logon Target DB, no cmd params, no ini values."});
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
    EXPECT_EQ(lines[0].rfind("[error]\tCan not via cmd login database . Access denied", 0), 0u) << lines[0];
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
    Exit noWorkspace = RunVelmora(tmp, {"workspace=" + tmp.File("none.vws"), "server=" + server.host,
                                        "port=" + std::to_string(server.port), "username=" + server.user,
                                        "password=" + server.password, "logfile=" + log});
    EXPECT_EQ(noWorkspace.code, 3);
    EXPECT_EQ(LogLines(log).back(), "[error]\tworkspace file: " + tmp.File("none.vws") + " not exists.");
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

}  // namespace
}  // namespace velmora
