// Importing into a 3-node Galera cluster through its list of servers, with the
// node being written killed mid-run (scripts/test-services.sh starts the
// cluster when galera-4 is installed).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "ImportFixture.h"
#include "log/ULog.h"
#include "mysql/connect/UMysqlConnection.h"

namespace velmora::test {
namespace {

class Cluster : public Import {
protected:
    const char* ServerPrefix() const override { return "VELMORA_TEST_CLUSTER"; }

    void TearDown() override {
        // The next test finds the whole cluster again.
        if (down) {
            EXPECT_TRUE(server.Start());
        }
        Import::TearDown();
    }

    bool down = false;
};

// A node that is not synced with the cluster (here desynced on purpose, as a
// node that has just come back is while it receives the cluster's state) is
// passed over like one outside the primary component.
TEST_F(Cluster, ALogonPassesOverANodeThatIsNotSynced) {
    Admin().Execute("set global wsrep_desync = on");
    TMysqlConnection c;
    c.Server = std::getenv("VELMORA_TEST_CLUSTER_SERVERS");
    c.Username = server.user;
    c.Password = server.password;
    std::string error;
    try {
        c.Connect();
    } catch (const std::exception& e) {
        error = e.what();
    }
    Admin().Execute("set global wsrep_desync = off");
    ASSERT_TRUE(error.empty()) << error;
    EXPECT_NE(c.ConnectedServer(), "127.0.0.1:" + std::to_string(server.port));
}

// A node refuses a transaction beyond its write-set limits: batches fit them,
// by rows and by size.
TEST_F(Cluster, BatchesFitTheWriteSetLimits) {
    const int input = 3000;
    std::string nt;
    for (int i = 1; i <= input; ++i)
        nt += "<http://x/r" + std::to_string(i) + "> <http://x/p> \"" + std::string(60, 'v') +
              "\" .\n";
    std::string source = tmp.Write("in.nt", nt);
    for (const char* limit : {"wsrep_max_ws_rows = 100", "wsrep_max_ws_size = 65536"}) {
        SCOPED_TRACE(limit);
        Table("t", "s varchar(100), p varchar(100), o varchar(100)");
        Admin().Execute(std::string("set global ") + limit);
        RunResult run = Run(OneFile(source, "RdfDataMode=S-P-O\nDestTable=t\nLoadType=0\n"));
        Admin().Execute("set global wsrep_max_ws_rows = default");
        Admin().Execute("set global wsrep_max_ws_size = default");
        EXPECT_TRUE(run.result.Succeeded(1)) << run.log;
        EXPECT_EQ(Rows("select count(*), count(distinct s) from velmora_import.t"),
                  std::vector<std::string>{"3000|3000"});
    }
}

TEST_F(Cluster, NodeKilledMidImportTheRunGoesOnOnAnotherAndWritesEachRowOnce) {
    const int input = 1000000;
    std::string nt;
    nt.reserve(static_cast<std::size_t>(input) * 48);
    for (int i = 1; i <= input; ++i)
        nt +=
            "<http://x/r" + std::to_string(i) + "> <http://x/p> \"v" + std::to_string(i) + "\" .\n";
    std::string source = tmp.Write("in.nt", nt);
    nt.clear();
    // No key: a row written twice would stay.
    Table("t", "s varchar(100), p varchar(100), o varchar(100)");
    TMemoryLogAppender said(0, TLogLevel::Warn);
    TLog::CmdLine().AddAppender(&said);
    int rows = 0;
    RunResult run =
        Run(OneFile(source, "RdfDataMode=S-P-O\nDestTable=t\nLoadType=0\n"), "s.rif", [&] {
            if (++rows != input / 3) return;
            ASSERT_TRUE(server.KillHard());
            down = true;
        });
    TLog::CmdLine().RemoveAppender(&said);
    ASSERT_TRUE(run.executed);
    EXPECT_TRUE(run.result.Succeeded(1)) << run.log;
    EXPECT_EQ(run.result.Items.at(0).ConvertedRows, input);
    std::string text = said.GetText();
    EXPECT_NE(text.find("back on 127.0.0.1:"), std::string::npos) << text;
    EXPECT_EQ(text.find("back on 127.0.0.1:" + std::to_string(server.port)), std::string::npos)
        << "not on the node that was killed: " << text;
    // Every input row once: as many rows as distinct subjects, and the
    // subjects are r1 .. rN (asked of a node that is still there).
    admin.reset();
    EXPECT_EQ(Rows("select count(*), count(distinct s), min(cast(substr(s, 11) as unsigned)), "
                   "max(cast(substr(s, 11) as unsigned)) from velmora_import.t"),
              std::vector<std::string>{std::to_string(input) + "|" + std::to_string(input) + "|1|" +
                                       std::to_string(input)});
}

}  // namespace
}  // namespace velmora::test
