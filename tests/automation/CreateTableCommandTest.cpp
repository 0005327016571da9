// velmora create_table=FILE table=NAME: its argument checks (no server needed),
// then the built executable against the real MariaDB.
#include "automation/UCreateTableArgument.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <sstream>

#include "../mysql/MysqlTestLogon.h"
#include "automation/UCmdParams.h"
#include "mysql/connect/UMysqlConnection.h"
#include "rdf/views/URdfFileStructCache.h"
#include "support/TempDir.h"

namespace velmora {
namespace {

using test::ReadBytes;
using test::TempDir;

// The path ends in a slash, so file names are appended directly.
const std::string kData = std::string(VELMORA_TEST_DATA) + "/mysql/create/";

struct Outcome {
    int code;
    std::string out, err;
};

// Runs the command inside this process with string streams in place of the real output and error
// streams. No executable and no server are needed.
Outcome Call(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    int code = RunCreateTable(TCmdParams(args), out, err);
    // The cache is cleared after each call, so no case starts with entries left by the one before.
    TRdfFileStructCache::Clear();
    return {code, out.str(), err.str()};
}

TEST(CreateTableArguments, AreCheckedBeforeAnythingRuns) {
    const std::string file = "create_table=" + kData + "person.nt";
    const std::string logon = "mysql_server=127.0.0.1";
    // 65 characters, one more than the 64 the error message allows.
    const std::string t65 = std::string(65, 't');
    // Each case gives the arguments, the expected exit code, and the exact standard-error text.
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string err;
    } cases[] = {
        {{"create_table=", "table=t", logon},
         2,
         "velmora: create_table needs a file: create_table=FILE\n"},
        {{file, logon},
         2,
         "velmora: create_table needs the name of the table to create: table=NAME\n"},
        {{file, "table=t", "mode=Tree", logon},
         2,
         "velmora: mode must be S-P-O or Relational, not \"Tree\"\n"},
        {{file, "table=t"},
         2,
         "velmora: create_table needs the logon arguments mysql_server, mysql_port, "
         "mysql_username, mysql_password and mysql_database\n"},
        {{file, "table=" + t65, logon},
         2,
         "velmora: table=" + t65 + ": Table Name length can not > 64.\n"},
        {{file, "table=a-b", logon},
         2,
         "velmora: table=a-b: Table Name can not contain char \" - \".\n"},
        {{"create_table=/nonexistent/x.nt", "table=t", logon},
         1,
         "velmora: /nonexistent/x.nt: Can not find file: /nonexistent/x.nt\n"},
        // A class the file does not have is a wrong argument, said before any logon.
        {{file, "table=t", "mode=relational", "class=http://example.org/Nobody", logon},
         2,
         "velmora: " + kData +
             "person.nt: The class \"http://example.org/Nobody\" is not in the "
             "RDF file \"" +
             kData + "person.nt\"; its classes are: http://example.org/Person.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.err);
        Outcome o = Call(c.args);
        EXPECT_EQ(o.code, c.code);
        EXPECT_EQ(o.err, c.err);
        // No case may print anything on standard output.
        EXPECT_EQ(o.out, "");
    }
}

// Runs the executable; stdout and stderr captured in files of tmp.
Outcome RunVelmora(const TempDir& tmp, const std::vector<std::string>& args) {
    // Same as the help test's runner, but standard input is inherited rather than taken from
    // /dev/null.
    std::string cmd = "XDG_CONFIG_HOME='" + tmp.File("config") + "' XDG_DOCUMENTS_DIR='" +
                      tmp.File("docs") + "' '" + VELMORA_BINARY + "'";
    for (const auto& a : args) cmd += " '" + a + "'";
    cmd += " >'" + tmp.File("out.txt") + "' 2>'" + tmp.File("err.txt") + "'";
    int status = std::system(cmd.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadBytes(tmp.File("out.txt")),
            ReadBytes(tmp.File("err.txt"))};
}

TEST(CreateTableCommand, CreatesTheTableOnceAndSaysWhy) {
    auto server = test::TestServer::FromEnvironment();
    // Without a test server described in the environment, the test is skipped rather than failed.
    if (!server.ok) GTEST_SKIP() << "no test server: run through scripts/test.sh";
    auto admin = test::ConnectTo(server);
    // Dropping and recreating the database means every run starts with no person table.
    admin->Connection().Execute("drop database if exists velmora_cmd_create");
    admin->Connection().Execute("create database velmora_cmd_create");
    TempDir tmp;
    // The order matters: index 7 is the mysql_password entry, which the third run replaces.
    std::vector<std::string> args{"create_table=" + kData + "person.nt",
                                  "table=person",
                                  "mode=Relational",
                                  "class=http://example.org/Person",
                                  "mysql_server=" + server.host,
                                  "mysql_port=" + std::to_string(server.port),
                                  "mysql_username=" + server.user,
                                  "mysql_password=" + server.password,
                                  "mysql_database=velmora_cmd_create"};
    Outcome o = RunVelmora(tmp, args);
    EXPECT_EQ(o.code, 0) << o.err;
    EXPECT_EQ(o.err, "");
    // On success, standard output is the exact create statement that was run. The column order and
    // types come from person.nt with class Person.
    EXPECT_EQ(o.out,
              "create table `velmora_cmd_create`.`person` (\n"
              "`subject` varchar(255) not null ,\n"
              "`type` varchar(255),\n"
              "`id` tinyint,\n"
              "`name` varchar(255),\n"
              "`born` date,\n"
              "CONSTRAINT pk_person PRIMARY KEY(`subject`)\n"
              ") ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci\n");
    // Five rows in INFORMATION_SCHEMA.COLUMNS confirm the table exists on the server, not just
    // that a statement was printed. QueryValue returns the count as the string "5".
    EXPECT_EQ(
        admin->Connection().QueryValue("select count(*) from INFORMATION_SCHEMA.COLUMNS where "
                                       "TABLE_SCHEMA='velmora_cmd_create' and TABLE_NAME='person'"),
        "5");

    // Running the same arguments again must fail, with exit 1, because the table now exists.
    o = RunVelmora(tmp, args);
    EXPECT_EQ(o.code, 1);
    EXPECT_EQ(o.out, "");
    // rfind(prefix, 0) == 0 tests that the error text starts with the prefix. Here the failed
    // statement follows the first line, and the server's own error comes after it.
    EXPECT_EQ(o.err.rfind("velmora: Table create failed.\ncreate table", 0), 0u) << o.err;
    EXPECT_NE(o.err.find("Table 'person' already exists"), std::string::npos) << o.err;

    // With a wrong password, the run fails at login, before any create is attempted, and also
    // exits with 1.
    args[7] = "mysql_password=wrong-secret";
    o = RunVelmora(tmp, args);
    EXPECT_EQ(o.code, 1);
    EXPECT_EQ(
        o.err.rfind("velmora: Can not via cmd login database velmora_cmd_create. Access denied", 0),
        0u)
        << o.err;
}

}  // namespace
}  // namespace velmora
