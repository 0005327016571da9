// Imports into a server whose max_allowed_packet is small (set on the fault
// server, which these tests hold alone, and put back after each). No import
// changes the server's global value; batches are cut to the session's limit;
// a row too large for any statement is a rejected row with its reason, and
// the server's answer to a statement above the limit is never taken for a
// lost connection.
#include <fmt/format.h>

#include "ImportFixture.h"
#include "mysql/write/UWriteExecutorDetail.h"

namespace velmora {
namespace {

using test::ReadBytes;
using test::RunResult;
using write_detail::kPacketTooLarge;
using write_detail::PacketErrorCode;

constexpr int kPacket = 65536;

class PacketSize : public test::Import {
protected:
    const char* ServerPrefix() const override { return "VELMORA_TEST_FAULT_MYSQL"; }

    void SetUp() override {
        Import::SetUp();
        if (IsSkipped()) return;
        before_ = Global();
        Admin().Execute(fmt::format("set global max_allowed_packet = {}", kPacket));
        Logon();  // a session of its own, which takes the small value
    }

    void TearDown() override {
        if (!before_.empty()) Admin().Execute("set global max_allowed_packet = " + before_);
        Import::TearDown();
    }

    std::string Global() {
        return Admin().QueryValue("select @@global.max_allowed_packet").value_or("");
    }

    std::string before_;
};

// 400 rows of about 560 bytes (several statements' worth), row 150 holding
// 100 000 quotes (more than any statement may), row 301 holding 30 000
// letters (twice in an upsert, a statement of its own). Every load type, in batches of parameter
// arrays, of literal rows, on two connections, one row at a time.
TEST_F(PacketSize, StatementsStayBelowTheSessionLimitAndALargerRowIsRejected) {
    std::string nt;
    for (int i = 1; i <= 400; ++i) {
        std::size_t size = i == 150 ? 100000 : i == 301 ? 30000 : 500;
        nt += fmt::format("<http://x/r{}> <http://x/p> \"v{}{}\" .\n", i, i,
                          std::string(size, i % 2 ? 'x' : '\''));
    }
    const std::string file = tmp.Write("in.nt", nt);
    struct Case {
        const char* name;
        std::string keys;
        bool bulk;
    } cases[] = {
        {"Append, parameter arrays", "LoadType=0\n", true},
        {"Append, literal rows", "LoadType=0\n", false},
        {"Append, two writers", "LoadType=0\nWriters=2\n", true},
        {"Replace, one transaction", "LoadType=1\n", true},
        {"Upsert, one row at a time", "LoadType=3\nUpdateKey=s\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Table("t", "s varchar(100) primary key, p varchar(100), o mediumtext");
        dbFactory->GetConnection().BulkExecutionAllowed = c.bulk;
        RunResult run =
            Run(OneFile(file, "RdfDataMode=S-P-O\nDestTable=t\nErrorsToAllow=10\n" + c.keys));
        ASSERT_TRUE(run.executed) << run.log;
        ASSERT_EQ(run.result.Items.size(), 1u);
        EXPECT_EQ(run.result.Items[0].ErrorRows, 1) << run.log;
        EXPECT_EQ(run.result.Items[0].ConvertedRows, 399) << run.log;
        EXPECT_EQ(Rows("select count(*), sum(s = 'http://x/r150'), max(length(o)) from "
                       "velmora_import.t"),
                  std::vector<std::string>{"399|0|30004"});
        EXPECT_EQ(run.log.find("connection to the destination was lost"), std::string::npos)
            << run.log;
        std::string rejected = ReadBytes(tmp.File("in_bad.txt"));
        EXPECT_NE(rejected.find("\"http://x/r150\",\"p\",\"v150'''"), std::string::npos);
        EXPECT_NE(rejected.find("\"too large: this needs a statement of "), std::string::npos)
            << rejected.substr(rejected.size() - 300);
        EXPECT_NE(rejected.find(", and the server's max_allowed_packet is 65536 bytes\"\r\n"),
                  std::string::npos)
            << rejected.substr(rejected.size() - 300);
        EXPECT_EQ(Global(), std::to_string(kPacket)) << "the import changed the server's setting";
    }
    dbFactory->GetConnection().BulkExecutionAllowed = true;
}

// What the server answers to a statement above its limit: an error of its
// own while it still reads, or only a closed connection when the statement is
// much larger. Both are a packet too large for it, not a lost connection.
TEST_F(PacketSize, TheServersAnswersToALargeStatementAreToldFromALostConnection) {
    for (std::size_t size : {std::size_t{100000}, std::size_t{4000000}}) {
        SCOPED_TRACE(size);
        auto logon = std::make_unique<TDBLogon>();
        logon->LogonByCmd({{"mysql_server", server.host},
                           {"mysql_port", std::to_string(server.port)},
                           {"mysql_username", server.user},
                           {"mysql_password", server.password}});
        TMysqlConnection& connection = logon->Connection();
        ASSERT_EQ(connection.MaxAllowedPacket(), static_cast<std::size_t>(kPacket));
        std::string sql = "select '" + std::string(size, 'x') + "'";
        try {
            connection.Execute(sql, false);
            ADD_FAILURE() << "the server took a statement above its limit";
        } catch (const TMysqlError& e) {
            EXPECT_EQ(PacketErrorCode(e.Code, sql.size(), kPacket), kPacketTooLarge) << e.Code;
            EXPECT_TRUE(e.Code == kPacketTooLarge || IsConnectionLost(e.Code)) << e.Code;
        }
    }
}

}  // namespace
}  // namespace velmora
