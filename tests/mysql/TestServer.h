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

    // Nullopt-like: ok is false when the variables are not set.
    bool ok = false;
    static TestServer FromEnvironment();
};

#define VELMORA_REQUIRE_SERVER(server)                                                    \
    auto server = ::velmora::test::TestServer::FromEnvironment();                         \
    if (!server.ok) GTEST_SKIP() << "no test server: run through scripts/test.sh"

}  // namespace velmora::test
