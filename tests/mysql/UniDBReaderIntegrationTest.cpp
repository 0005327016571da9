// The database reader against the real MariaDB: forward reading through a
// cursor with small fetches, values as text, scripts, samples and counts.
#include <gtest/gtest.h>

#include "MysqlTestLogon.h"
#include "mysql/connect/UMysqlConnection.h"
#include "mysql/read/UUniDBReader.h"

namespace velmora {
namespace {

// Before each test, rebuilds a database named by test::TestDatabase with a five-row table t, then
// points the reader at a second connection opened on that database.
class UniDBReader : public ::testing::Test {
protected:
    void SetUp() override {
        server = test::TestServer::FromEnvironment();
        // Skipping in SetUp ends the test before its body runs, so no test here touches a missing
        // server.
        if (!server.ok) GTEST_SKIP() << "no test server: run through scripts/test.sh";
        const std::string db = test::TestDatabase("vreader");
        auto admin = test::ConnectTo(server);
        // Dropping the database first means every run starts from the same five rows, whatever an
        // earlier run left behind.
        for (const std::string& sql : {
                 "drop database if exists " + db,
                 "create database " + db + " character set utf8mb4",
                 "create table " + db +
                     ".t (id int primary key, v varbinary(4), s varchar(20), "
                     "d datetime, f decimal(6,2), e text) default charset=utf8mb4",
                 "insert into " + db +
                     ".t values (1, x'0AFF', null, '2020-01-31 10:00:00', 1.5, "
                     "'\xF0\x9F\x98\x80'), (2, '', 'two', null, null, repeat('x', 1000)), "
                     "(3, null, 'three', null, null, null), (4, null, 'four', null, null, null), "
                     "(5, null, 'five', null, null, null)",
             })
            admin->Connection().Execute(sql);
        logon = test::ConnectTo(server, db);
        // The reader keeps only a pointer to this connection; reader is declared after logon, so
        // it is destroyed first and never outlives that connection.
        reader.SetConnection(&logon->Connection());
    }

    // Reads every column of the current record as text, in column order.
    std::vector<std::string> Row() {
        std::vector<std::string> row;
        for (int i = 0; i < reader.GetColumnCount(); ++i) row.emplace_back(reader.GetValue(i));
        return row;
    }

    test::TestServer server;
    std::unique_ptr<TDBLogon> logon;
    TUniDBReader reader;
};

TEST_F(UniDBReader, ReadsATableForwardInSmallFetches) {
    reader.SourceType = "Table";
    reader.TableName = "t";
    // Two rows per fetch split the five rows over three fetches, so Next past row 2 and the jump
    // to row 4 both cross a fetch boundary.
    reader.SetFetchRows(2);
    reader.Open();
    EXPECT_EQ(reader.ColumnNames, (std::vector<std::string>{"id", "v", "s", "d", "f", "e"}));
    // The total is the full count of 5 even though only two rows have been fetched so far.
    EXPECT_EQ(reader.GetTotalRows(), 5);
    EXPECT_EQ(reader.RecNo(), 1);
    EXPECT_EQ(Row(), (std::vector<std::string>{"1", "0AFF", "", "2020-01-31 10:00:00", "1.50",
                                               "\xF0\x9F\x98\x80"}));
    reader.Next();
    EXPECT_EQ(reader.GetValue(4), "");
    EXPECT_EQ(reader.GetValue(5), std::string(1000, 'x'));  // longer than the first buffer

    // The connection serves other statements while the cursor is open.
    EXPECT_EQ(logon->Connection().QueryValue("select count(*) from t"), "5");
    // Indexes count from 1 like RecNo, so index 4 is the row with id 4, reached by reading forward
    // from row 2.
    reader.GotoIndex(4);
    EXPECT_EQ(reader.GetValue(2), "four");
    std::vector<std::string> rest;
    // HasNext stays true while the current record is valid, so the loop collects rows 4 and 5 and
    // stops once Next moves past row 5.
    for (; reader.HasNext(); reader.Next()) rest.emplace_back(reader.GetValue(0));
    EXPECT_EQ(rest, (std::vector<std::string>{"4", "5"}));

    try {
        reader.GotoIndex(1);  // never backwards
        FAIL() << "no error";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Query is end");
    }
    reader.Close();
    // Close resets the total and the column names, so a closed reader reports nothing from the old
    // cursor.
    EXPECT_EQ(reader.GetTotalRows(), 0);
    EXPECT_TRUE(reader.ColumnNames.empty());
    EXPECT_THROW(reader.GotoIndex(1), std::runtime_error);  // "Query is nil"
}

TEST_F(UniDBReader, QueriesScriptsSamplesAndCounts) {
    reader.SourceType = "Query";
    reader.SQL = "set @n := 41; select @n + 1 as answer";
    reader.Open();  // the script's last statement gives the rows
    EXPECT_EQ(reader.ColumnNames, std::vector<std::string>{"answer"});
    EXPECT_EQ(reader.GetValue(0), "42");
    EXPECT_EQ(reader.GetTotalRows(), 1);
    reader.Close();

    reader.SQL = "select id from t order by id";
    // OpenFirst rewrites the SQL property itself, appending a limit clause, as the next
    // expectation shows.
    reader.OpenFirst(2);
    EXPECT_EQ(reader.SQL, "select id from t order by id limit 2");
    EXPECT_EQ(reader.GetTotalRows(), 2);
    reader.Close();

    // A statement that cannot be counted still reads; its total is unknown.
    reader.SQL = "show tables";
    reader.Open();
    // -1 marks a total that could not be counted, as opposed to 0 for an empty result.
    EXPECT_EQ(reader.GetTotalRows(), -1);
    EXPECT_EQ(reader.GetValue(0), "t");
    reader.Close();

    reader.SQL = "select nothing from nowhere";
    EXPECT_THROW(reader.Open(), TMysqlError);
    // A sample read swallows the statement's error instead of throwing, unlike Open just above.
    EXPECT_NO_THROW(reader.OpenFirst(10));  // a sample read leaves the reader empty
    EXPECT_FALSE(reader.HasNext());
    EXPECT_EQ(reader.GetTotalRows(), -1);
}

}  // namespace
}  // namespace velmora
