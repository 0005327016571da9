// Logon, the script runner and the tunnel against the real MariaDB and sshd
// that scripts/test-services.sh starts.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>

#include "TestServer.h"
#include "log/UDebugHelper.h"
#include "mysql/connect/UDBLogon.h"
#include "mysql/read/USqlExecutor.h"
#include "support/TempDir.h"

namespace velmora {
namespace {

using test::ScopedConfigHome;
using test::TempDir;

// Builds the values LogonByCmd reads in a fixed order that tests rely on: index 0 is mysql_server
// and index 1 is mysql_port, so tests overwrite them by position. An empty password argument falls
// back to the server's own password, so passing "wrong" is the way to force a bad one.
TCmdValues CmdValues(const test::TestServer& s, const std::string& database = "",
                     const std::string& password = "") {
    return {
        {"mysql_server", s.host},     {"mysql_port", std::to_string(s.port)},
        {"mysql_username", s.user},   {"mysql_password", password.empty() ? s.password : password},
        {"mysql_database", database}, {"mysql_unicode", "True"}};
}

// Runs a command-line logon and returns the exception text, or "no error" when it succeeds, so a
// test can match parts of the message and not just the exception type.
std::string LogonError(TDBLogon& logon, const TCmdValues& values) {
    try {
        logon.LogonByCmd(values);
    } catch (const std::exception& e) {
        return e.what();
    }
    return "no error";
}

class LogonIntegration : public ::testing::Test {
protected:
    // Every test needs the database velmora_logon; the admin logon connects without a database so
    // the create works on a fresh server, and "if not exists" lets each test repeat it.
    void SetUp() override {
        server = test::TestServer::FromEnvironment();
        // Only the base SetUp returns here; a derived SetUp keeps running after a skip unless it
        // checks IsSkipped itself, as TunnelIntegration does.
        if (!server.ok) GTEST_SKIP() << "no test server: run through scripts/test.sh";
        TDBLogon admin;
        admin.LogonByCmd(CmdValues(server));
        admin.Connection().Execute("create database if not exists velmora_logon");
    }
    // Logon settings of the test server's database "velmora_logon".
    TMysqlDBLogonOption ServerLogon() const {
        TMysqlDBLogonOption option;
        option.Server = server.host;
        option.Port = std::to_string(server.port);
        option.Username = server.user;
        option.Password = server.password;
        option.SavePassword = true;  // a session file gets a password only then
        option.Database = "velmora_logon";
        option.UseUnicode = "True";
        return option;
    }

    test::TestServer server;
    TempDir tmp;
    // Points the configuration home at the temporary directory for the fixture's lifetime, so
    // known_hosts, config.ini and user-store writes from logons land there; declared after tmp, it
    // is built after it and destroyed before it.
    ScopedConfigHome home{tmp.Path().string()};
};

// A port nothing listens on: bound and closed again at once.
unsigned ClosedPort() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0, left by the value-initialisation of addr, lets the kernel pick a free loopback port;
    // getsockname reads back which one, and closing the socket leaves that port with no listener.
    bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t length = sizeof addr;
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &length);
    close(fd);
    return ntohs(addr.sin_port);
}

// A list of servers: the first that answers is taken, on a reconnect too;
// none answering names each server's failure.
TEST_F(LogonIntegration, ServerListTakesTheFirstThatAnswers) {
    std::string dead = "127.0.0.1:" + std::to_string(ClosedPort());
    std::string live = server.host + ":" + std::to_string(server.port);
    TCmdValues values = CmdValues(server, "velmora_logon");
    values[0].second = dead + ", " + live;
    // With the port value empty each entry carries its own port, so the list alone decides where
    // to connect.
    values[1].second = "";
    TDBLogon logon;
    ASSERT_TRUE(logon.LogonByCmd(values));
    EXPECT_EQ(logon.Connection().ConnectedServer(), live);
    EXPECT_EQ(logon.Connection().QueryValue("select database()"), "velmora_logon");
    // A second Connect walks the list again from the start, so the dead entry is skipped once more
    // before the live one answers.
    logon.Connection().Connect();
    EXPECT_EQ(logon.Connection().ConnectedServer(), live);

    // With only dead entries every attempt fails; the message names each server followed by ": "
    // and its own error, so the test looks for the dead address in that form.
    values[0].second = dead + "," + dead;
    std::string error = LogonError(logon, values);
    EXPECT_NE(error.find("No server of the list can be used: " + dead + ": "), std::string::npos)
        << error;
}

TEST_F(LogonIntegration, CommandLineLogonAndItsFailures) {
    TDBLogon logon;
    EXPECT_TRUE(logon.LogonByCmd(CmdValues(server, "velmora_logon")));
    EXPECT_EQ(logon.Connection().QueryValue("select database()").value_or(""), "velmora_logon");
    EXPECT_EQ(logon.Connection().QueryValue("select @@character_set_client").value_or(""),
              "utf8mb4");
    EXPECT_EQ(logon.GetConnectionTitle(), server.user + "@" + server.host + ":" +
                                              std::to_string(server.port) + ":velmora_logon");
    logon.Logoff();
    EXPECT_FALSE(logon.IsConnected());

    TDBLogon bad;
    std::string wrongPassword = LogonError(bad, CmdValues(server, "velmora_logon", "wrong"));
    // rfind at position 0 only matches at the start, so this checks the message begins with the
    // prefix and the server's "Access denied" text follows directly.
    EXPECT_EQ(wrongPassword.rfind("Can not via cmd login database velmora_logon. Access denied", 0),
              0u)
        << wrongPassword;
    // The error text must not carry the real password, even though only a wrong one was sent.
    EXPECT_EQ(wrongPassword.find(server.password), std::string::npos);
    std::string unknownDb = LogonError(bad, CmdValues(server, "no_such_db"));
    EXPECT_NE(unknownDb.find("Unknown database 'no_such_db'"), std::string::npos) << unknownDb;
    auto values = CmdValues(server, "velmora_logon");
    values[1].second = "1";  // nothing listens on port 1
    std::string wrongPort = LogonError(bad, values);
    // Any connect failure gets the same prefix; the rest is the client library's text, of which
    // only the word "connect" is checked.
    EXPECT_EQ(wrongPort.rfind("Can not via cmd login database velmora_logon. ", 0), 0u)
        << wrongPort;
    EXPECT_NE(wrongPort.find("connect"), std::string::npos) << wrongPort;
}

// A logon changes no setting of the server unless asked to: before, every
// logon of a user who could raised the global max_allowed_packet to 500 MB.
// Asked to, it raises it once and reconnects so that the session takes it.
TEST_F(LogonIntegration, SessionFileLogonRaisesPacketSizeOnlyWhenAsked) {
    TMysqlDBLogonOption option = ServerLogon();
    std::string session = tmp.File("s.rif");
    option.SaveToIni(session, "TargetDB");

    TDBLogon admin;
    admin.LogonByCmd(CmdValues(server));
    const std::string before =
        admin.Connection().QueryValue("select @@global.max_allowed_packet").value_or("");
    // A known global value of 16777216 bytes makes the checks independent of the server's start
    // setting; before keeps the original for restoring.
    admin.Connection().Execute("set global max_allowed_packet = 16777216");
    // Reads the global value through the admin connection on each call, so it sees changes the
    // other logons make.
    auto global = [&] {
        return admin.Connection().QueryValue("select @@global.max_allowed_packet").value_or("");
    };

    // The debug log is cleared before each logon, so a find on it sees only statements from that
    // logon.
    TDebugHelper::Initialize();
    TDebugHelper::ClearLog();
    TDBLogon plain;
    ASSERT_TRUE(plain.LogonByIni(session, "TargetDB"));
    EXPECT_EQ(global(), "16777216");
    EXPECT_EQ(plain.Connection().QueryValue("select @@session.max_allowed_packet").value_or(""),
              "16777216");
    EXPECT_EQ(TDebugHelper::GetLog().find("set global"), std::string::npos)
        << TDebugHelper::GetLog();

    TDebugHelper::ClearLog();
    TDBLogon logon;
    // The flag belongs to the MySQL option type, so the generic LogonOption reference is cast; a
    // reference dynamic_cast throws std::bad_cast for any other type.
    dynamic_cast<TMysqlDBLogonOption&>(logon.LogonOption()).RaiseGlobalMaxAllowedPacket = true;
    ASSERT_TRUE(logon.LogonByIni(session, "TargetDB"));
    EXPECT_NE(TDebugHelper::GetLog().find("set max_allowed_packet to 524288000"),
              std::string::npos);
    // 524288000 is 500 × 1024 × 1024; a session copies the global value only when it starts, so
    // seeing it in @@session shows the logon reconnected after the set.
    EXPECT_EQ(logon.Connection().QueryValue("select @@session.max_allowed_packet").value_or(""),
              "524288000")
        << "the session sees the new global value after the reconnect";

    TDebugHelper::ClearLog();
    TDBLogon again;
    dynamic_cast<TMysqlDBLogonOption&>(again.LogonOption()).RaiseGlobalMaxAllowedPacket = true;
    ASSERT_TRUE(again.LogonByIni(session, "TargetDB"));
    // The global value is already 524288000 from the previous logon, so the raise is skipped.
    EXPECT_EQ(TDebugHelper::GetLog().find("set global max_allowed_packet"), std::string::npos)
        << "no set statement when the value is already large enough";
    // Restores the server's own value; it runs only if the asserts above passed.
    admin.Connection().Execute("set global max_allowed_packet = " + before);

    // A hand-written section that claims an encrypted password whose text is not hex, so
    // decrypting it fails and LogonByIni must throw std::runtime_error.
    tmp.Write("bad.rif", "[TargetDB]\nServer=" + server.host +
                             "\nPort=" + std::to_string(server.port) + "\nUsername=" + server.user +
                             "\nPassword=nothex!\nPasswordEncrypted=1\n"
                             "Database=velmora_logon\n");
    TDBLogon bad;
    EXPECT_THROW(bad.LogonByIni(tmp.File("bad.rif"), "TargetDB"), std::runtime_error);
}

TEST_F(LogonIntegration, EnsureConnectedReopensAKilledConnection) {
    TDBLogon logon;
    ASSERT_TRUE(logon.LogonByCmd(CmdValues(server, "velmora_logon")));
    // The id of the server thread behind this connection; killing it from a second session leaves
    // the client holding a dead link.
    std::string id = logon.Connection().QueryValue("select connection_id()").value();
    TDBLogon admin;
    admin.LogonByCmd(CmdValues(server));
    admin.Connection().Execute("kill " + id);
    // EnsureConnected must notice the dead link and open a new one, which the server gives a new
    // connection id.
    EXPECT_TRUE(logon.EnsureConnected());
    EXPECT_NE(logon.Connection().QueryValue("select connection_id()").value(), id);
}

TEST_F(LogonIntegration, ScriptRunnerStopsAtTheFirstFailure) {
    TDBLogon logon;
    ASSERT_TRUE(logon.LogonByCmd(CmdValues(server, "velmora_logon")));
    TUniSqlExecutor executor(&logon.Connection());
    // The script mixes what the splitter must handle: two statements on a line, a DELIMITER switch
    // that keeps the procedure body's semicolon inside one statement, a semicolon in a string
    // literal, and a "-- " comment holding a semicolon.
    EXPECT_TRUE(
        executor.ExecuteSql("drop table if exists script_t; drop procedure if exists script_p;\n"
                            "create table script_t (v varchar(20));\n"
                            "DELIMITER //\ncreate procedure script_p() begin insert into script_t "
                            "values ('p;1'); end//\n"
                            "DELIMITER ;\ncall script_p(); -- a comment; with a semicolon\n"));
    // 'p;1' only appears if the procedure was created whole and then called.
    EXPECT_EQ(logon.Connection().QueryValue("select v from script_t").value_or(""), "p;1");
    try {
        // The first insert runs, the second fails, and the third must never be sent.
        executor.ExecuteSql(
            "insert into script_t values ('a'); insert into no_such_table values (1); "
            "insert into script_t values ('never');");
        FAIL();
    } catch (const TMysqlError& e) {
        // The error carries the failing statement followed by a newline, then the server's
        // message.
        EXPECT_NE(std::string(e.what()).find("insert into no_such_table values (1)\n"),
                  std::string::npos)
            << e.what();
        EXPECT_NE(std::string(e.what()).find("doesn't exist"), std::string::npos) << e.what();
    }
    // Two rows: 'p;1' from the procedure and 'a' from the first insert; 'never' was not run.
    EXPECT_EQ(logon.Connection().QueryValue("select count(*) from script_t").value_or(""), "2");
}

TEST_F(LogonIntegration, EscapingFollowsTheServersSqlModeAndKeeps4ByteCharacters) {
    TDBLogon logon;
    ASSERT_TRUE(logon.LogonByCmd(CmdValues(server, "velmora_logon")));
    TMysqlConnection& c = logon.Connection();
    c.Execute("drop table if exists esc_t");
    c.Execute("create table esc_t (v text) character set utf8mb4 collate utf8mb4_general_ci");
    // Holds a single quote, a backslash, a double quote, a four-byte and a three-byte UTF-8
    // sequence; the utf8mb4 column is what lets the four-byte one be stored.
    const std::string value = "it's a \\ back\"slash \xF0\x9F\x98\x80 and \xE4\xB8\xAD";
    // Under the default mode a backslash escapes the next character; under NO_BACKSLASH_ESCAPES it
    // is literal and quotes must be doubled, so EscapeString has to follow the session's current
    // mode for both round trips to return the same bytes.
    for (const char* mode : {"", "NO_BACKSLASH_ESCAPES"}) {
        SCOPED_TRACE(mode);
        c.Execute(std::string("set session sql_mode='") + mode + "'");
        c.Execute("delete from esc_t");
        c.Execute("insert into esc_t values ('" + c.EscapeString(value) + "')");
        EXPECT_EQ(c.QueryValue("select v from esc_t").value_or(""), value);
    }
}

// --- the tunnel ---

class TunnelIntegration : public LogonIntegration {
protected:
    void SetUp() override {
        LogonIntegration::SetUp();
        // GTEST_SKIP in the base SetUp only returned from that function, so this one must check
        // IsSkipped before asking for the sshd.
        if (IsSkipped()) return;
        ssh = test::SshServer::FromEnvironment();
        if (!ssh.ok) GTEST_SKIP() << "no test sshd (needs root): run through scripts/test.sh";
    }

    // Writes a session file for the test database behind an SSH tunnel, saving both passwords, and
    // returns its path; each call rewrites the same file.
    std::string Session() {
        TMysqlDBLogonOption option = ServerLogon();
        option.UseSSH = true;
        option.SSH.SSHHost = ssh.host;
        option.SSH.SSHPort = ssh.port;
        option.SSH.SSHUserName = ssh.user;
        option.SSH.SSHPassword = ssh.password;
        option.SSH.SSHSavePassword = true;
        std::string file = tmp.File("ssh.rif");
        option.SaveToIni(file, "TargetDB");
        return file;
    }
    test::SshServer ssh;
};

TEST_F(TunnelIntegration, UnknownKeyIsAskedOnceThenKnown) {
    std::string session = Session();
    std::string question;
    {
        TDBLogon logon;
        // Records the host-key question and accepts it; the logon later in this test sets no
        // callback and relies on the key stored here.
        logon.Tunnel().ConfirmUnknownKey = [&](const std::string& q) {
            question = q;
            return true;
        };
        ASSERT_TRUE(logon.LogonByIni(session, "TargetDB"));
        // Through the tunnel MySQL is reached on the loopback address at a forwarded local port,
        // not on the database host.
        EXPECT_EQ(logon.Connection().Server, "127.0.0.1");
        EXPECT_GE(logon.Tunnel().LocalPort, TSSHConnection::kFirstLocalPort);
        EXPECT_EQ(logon.Connection().QueryValue("select 40 + 2").value_or(""), "42");
        // With SSH the title shows the SSH host but still the database port.
        EXPECT_EQ(logon.GetConnectionTitle(), "SSH " + server.user + "@" + ssh.host + ":" +
                                                  std::to_string(server.port) + ":velmora_logon");
    }
    // The block has closed, ending the first logon and its tunnel; the question must start with
    // this fixed text and later give the key length.
    EXPECT_EQ(
        question.rfind("The authenticity of server can not be verified.\r\nFingerprint for the "
                       "key received from server: ",
                       0),
        0u)
        << question;
    EXPECT_NE(question.find(
                  ".\r\nKey length: 256 bits.\r\nAre you sure you want to continue connecting?"),
              std::string::npos)
        << question;

    TDBLogon headless;  // no one to ask: the stored key is enough now
    EXPECT_TRUE(headless.LogonByIni(session, "TargetDB"));
}

TEST_F(TunnelIntegration, HeadlessRunRefusesAnUnknownKey) {
    TDBLogon logon;
    try {
        // No ConfirmUnknownKey callback is set, so the unknown host key cannot be accepted and the
        // logon throws before any MySQL connection.
        logon.LogonByIni(Session(), "TargetDB");
        FAIL();
    } catch (const std::runtime_error& e) {
        std::string m = e.what();
        EXPECT_EQ(
            m.rfind(
                "Can not via ini login database velmora_logon. At SSH connect: The host key of " +
                    ssh.host,
                0),
            0u)
            << m;
        EXPECT_NE(m.find("is not known"), std::string::npos) << m;
    }
    // A failed tunnel leaves the logon disconnected.
    EXPECT_FALSE(logon.IsConnected());
}

TEST_F(TunnelIntegration, ChangedHostKeyIsRefused) {
    std::string session = Session();
    // Stores, under the "[host]:port" form that known_hosts uses for a non-default port, a fixed
    // ed25519 key that the test expects not to match the sshd's; the file sits in the temporary
    // config home.
    std::ofstream(tmp.File("Velmora/known_hosts"))
        << "[" << ssh.host << "]:" << ssh.port
        << " ssh-ed25519 AAAAC3NzaC1lZDI1NTE5AAAAIOMqqnkVzrm0SdG6UOoqKLsabgH5C9okWi0dh2l9GKJl\n";
    TDBLogon logon;
    // Accepting unknown keys does not help here: a known host whose key changed is refused, not
    // asked about.
    logon.Tunnel().ConfirmUnknownKey = [](const std::string&) { return true; };
    try {
        logon.LogonByIni(session, "TargetDB");
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("differs from the one stored"), std::string::npos)
            << e.what();
    }
}

TEST_F(TunnelIntegration, BusyLocalPortsFailWithThePortMessage) {
    // Hold a listening socket on each of 20 ports, the tunnel's whole range.
    std::vector<int> sockets;
    // Searches 30000 to 59999 in blocks of 20 for one where every port can be bound and listened
    // on; a failed block is closed and the next tried, so on success sockets holds the whole block
    // starting at base.
    int base = 0;
    for (int start = 30000; start < 60000 && sockets.size() < 20; start += 20) {
        for (int fd : sockets) ::close(fd);
        sockets.clear();
        for (int p = start; p < start + 20; ++p) {
            int fd = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_port = htons(static_cast<uint16_t>(p));
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
                ::listen(fd, 1) != 0) {
                ::close(fd);
                // Leaving early keeps sockets below 20, so the outer loop moves on to the next
                // block.
                break;
            }
            sockets.push_back(fd);
        }
        base = start;
    }
    // Fails when no block of 20 free ports was found below 60000.
    ASSERT_EQ(sockets.size(), 20u);
    TSSHConnection tunnel;
    tunnel.Host = ssh.host;
    tunnel.Port = ssh.port;
    tunnel.UserName = ssh.user;
    tunnel.Password = ssh.password;
    tunnel.DestPort = static_cast<int>(server.port);
    // Starting the tunnel's port search at base means every port it may try is held, so its
    // listener cannot bind.
    tunnel.LocalPort = base;
    tunnel.ConfirmUnknownKey = [](const std::string&) { return true; };
    try {
        tunnel.Connect();
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Can not use SSH tunneling: bing listen port error.");
    }
    for (int fd : sockets) ::close(fd);
}

TEST_F(TunnelIntegration, WrongSshPasswordFails) {
    TSSHConnection tunnel;
    tunnel.Host = ssh.host;
    tunnel.Port = ssh.port;
    tunnel.UserName = ssh.user;
    tunnel.Password = "wrong";
    // Accepting the key lets the connection reach password authentication, which then fails.
    tunnel.ConfirmUnknownKey = [](const std::string&) { return true; };
    EXPECT_THROW(tunnel.Connect(), std::runtime_error);
    // A failed Connect leaves the tunnel closed.
    EXPECT_FALSE(tunnel.IsOpen());
}

}  // namespace
}  // namespace velmora
