#pragma once
// Logon of the integration tests to the real MariaDB of scripts/test-services.sh.

#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <string>

#include "TestServer.h"
#include "mysql/connect/UDBLogon.h"

namespace velmora::test {

// A connected logon (utf8mb4) to `database`; throws when the logon fails.
inline std::unique_ptr<TDBLogon> ConnectTo(const TestServer& server,
                                           const std::string& database = "") {
    auto logon = std::make_unique<TDBLogon>();
    logon->LogonByCmd({{"mysql_server", server.host},
                       {"mysql_port", std::to_string(server.port)},
                       {"mysql_username", server.user},
                       {"mysql_password", server.password},
                       {"mysql_database", database},
                       {"mysql_unicode", "true"}});
    return logon;
}

// A database name of its own for the running test (CTest runs tests in
// parallel): prefix + "_" + the test's name in lower case.
inline std::string TestDatabase(const std::string& prefix) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = prefix + "_" + (info ? info->name() : "x");
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name.substr(0, 64);
}

}  // namespace velmora::test
