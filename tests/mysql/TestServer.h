#pragma once
// Address of the real MariaDB started by scripts/test-services.sh, read from
// the environment it exports. Tests skip with a clear message when it is absent.

#include <string>

namespace velmora::test {

struct TestServer {
    std::string host;
    unsigned port = 0;
    std::string user;
    std::string password;

    std::string pidFile;      // the server process's id (fault server only)
    std::string startScript;  // starts it again on the same data and waits (fault server only)

    // Nullopt-like: ok is false when the variables are not set.
    bool ok = false;
    // The server whose variables start with prefix: VELMORA_TEST_MYSQL, or
    // VELMORA_TEST_FAULT_MYSQL for the one fault tests may kill.
    static TestServer FromEnvironment(const std::string& prefix = "VELMORA_TEST_MYSQL");

    // SIGKILL to the server process; true once it is gone.
    bool KillHard() const;
    // Starts it again (after KillHard) and waits until it answers.
    bool Start() const;
};

// The test sshd of scripts/test-services.sh (started only as root).
struct SshServer {
    std::string host, user, password;
    int port = 0;
    bool ok = false;  // false when the variables are not set
    static SshServer FromEnvironment();
};

#define VELMORA_REQUIRE_SERVER(server)                            \
    auto server = ::velmora::test::TestServer::FromEnvironment(); \
    if (!server.ok) GTEST_SKIP() << "no test server: run through scripts/test.sh"

}  // namespace velmora::test
