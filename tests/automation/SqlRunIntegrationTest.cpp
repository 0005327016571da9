// The SQL window's run, without the window: against the real MariaDB.
#include "automation/USqlRun.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "../mysql/MysqlTestLogon.h"
#include "mysql/connect/UMysqlConnection.h"
#include "mysql/connect/UMysqlDBHelper.h"
#include "mysql/read/UMysqlCursor.h"

namespace velmora {
namespace {

class SqlRun : public ::testing::Test {
protected:
    // Skips without a test server; otherwise recreates the database with table t, whose primary
    // key n makes a repeated insert fail.
    void SetUp() override {
        server = test::TestServer::FromEnvironment();
        if (!server.ok) GTEST_SKIP() << "no test server: run through scripts/test.sh";
        database = test::TestDatabase("velmora_sqlrun");
        logon = test::ConnectTo(server);
        logon->Connection().Execute("drop database if exists " + database);
        logon->Connection().Execute("create database " + database);
        logon->Connection().Execute("create table " + database + ".t (n int primary key)");
        // The window's connection: a copy of the logon's, opened by the run.
        run.Server = server.host;
        run.Port = server.port;
        run.Username = server.user;
        run.Password = server.password;
        run.Database = database;
        run.UseUnicode = true;
    }

    // Each call builds a new TSqlRun over run and the dialect; every progress line goes into said
    // when one is given.
    TSqlRunOutcome Execute(const std::string& text, std::vector<std::string>* said = nullptr) {
        return TSqlRun(run, *dialect)
            .Execute(
                text,
                [said](const std::string& line) {
                    if (said) said->push_back(line);
                },
                stop);
    }

    test::TestServer server;
    std::string database;
    std::unique_ptr<TDBLogon> logon;
    TMysqlConnection run;
    std::unique_ptr<TDBHelper> dialect = std::make_unique<TMysqlDBHelper>();
    // Set to true before a run, it makes the run execute nothing, as the first test shows.
    std::atomic<bool> stop{false};
};

TEST_F(SqlRun, AScriptRunsStatementByStatementAndTellsEachThousand) {
    std::string script;
    // 2500 inserts: progress is reported at each full thousand, so at 1000 and 2000 but not at
    // 2500.
    for (int i = 1; i <= 2500; ++i) script += "insert into t values (" + std::to_string(i) + ");\n";
    std::vector<std::string> said;
    TSqlRunOutcome outcome = Execute(script, &said);
    // A script of statements gives an affected count, not a cursor.
    EXPECT_FALSE(outcome.query);
    EXPECT_EQ(outcome.error, "");
    EXPECT_EQ(outcome.affected, 2500u);
    EXPECT_EQ(said, (std::vector<std::string>{"Executing... 1000 Affected",
                                              "Executing... 2000 Affected"}));
    EXPECT_TRUE(run.Connected());

    // A failing statement ends the script with its error and the total so far.
    outcome = Execute(
        "insert into t values (9001);\ninsert into t values (1);\n"
        "insert into t values (9002);\n");
    EXPECT_EQ(outcome.affected, 1u);
    EXPECT_NE(outcome.error.find("Duplicate entry"), std::string::npos) << outcome.error;

    // Stopped before it starts: nothing runs.
    stop = true;
    outcome = Execute("insert into t values (9003);\n");
    EXPECT_EQ(outcome.affected, 0u);
}

TEST_F(SqlRun, AQueryOpensWithItsCountAndABadOneSaysWhy) {
    // Rows inserted through the logon's connection, so the query run sees data it did not write
    // itself.
    logon->Connection().Execute("insert into " + database + ".t values (1), (2), (3)");
    TSqlRunOutcome outcome = Execute("select n from t order by n;");
    EXPECT_TRUE(outcome.query);
    EXPECT_EQ(outcome.error, "");
    ASSERT_TRUE(outcome.cursor);
    // records holds the number of rows of the opened cursor.
    ASSERT_TRUE(outcome.records.has_value());
    EXPECT_EQ(*outcome.records, 3u);

    // An unknown column is still a query: no cursor, the server's message naming the column, and
    // no error box.
    outcome = Execute("select nothing from t");
    EXPECT_TRUE(outcome.query);
    EXPECT_FALSE(outcome.cursor);
    EXPECT_NE(outcome.error.find("nothing"), std::string::npos) << outcome.error;
    EXPECT_FALSE(outcome.errorBox);
}

TEST_F(SqlRun, ALostConnectionIsClosedAndTheNextRunOpensItAgain) {
    ASSERT_EQ(Execute("select 1").error, "");
    // Reads run's session id on the server, then kills that session through the logon's
    // connection.
    std::string id = run.QueryValue("select connection_id()").value_or("");
    logon->Connection().Execute("kill " + id);
    // This run fails on the dead session and leaves run closed; the next one opens it again and
    // succeeds.
    TSqlRunOutcome outcome = Execute("insert into t values (1);");
    EXPECT_NE(outcome.error, "");
    EXPECT_FALSE(run.Connected());
    outcome = Execute("insert into t values (2);");
    EXPECT_EQ(outcome.error, "");
    EXPECT_EQ(outcome.affected, 1u);
}

}  // namespace
}  // namespace velmora
