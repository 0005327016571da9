#include "TestServer.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace velmora::test {

TestServer TestServer::FromEnvironment() {
    TestServer s;
    const char* host = std::getenv("VELMORA_TEST_MYSQL_HOST");
    const char* port = std::getenv("VELMORA_TEST_MYSQL_PORT");
    const char* user = std::getenv("VELMORA_TEST_MYSQL_USER");
    const char* password = std::getenv("VELMORA_TEST_MYSQL_PASSWORD");
    if (!host || !port || !user || !password) return s;
    s.host = host;
    s.port = static_cast<unsigned>(std::atoi(port));
    s.user = user;
    s.password = password;
    s.ok = true;
    return s;
}

}  // namespace velmora::test
