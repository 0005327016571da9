// The test services start a real MariaDB that the client library reaches.
#include <gtest/gtest.h>
#include <mysql.h>

#include <memory>

#include "TestServer.h"

namespace velmora {
namespace {

// Connects through the client library itself and expects "select 1" to come back as a row whose
// first column is the text "1".
TEST(TestServices, MariaDbAnswersSelectOne) {
    VELMORA_REQUIRE_SERVER(server);
    // With mysql_close as the deleter, the handle is closed on every way out of the test,
    // including an ASSERT that returns early.
    std::unique_ptr<MYSQL, decltype(&mysql_close)> conn(mysql_init(nullptr), &mysql_close);
    ASSERT_TRUE(conn);
    ASSERT_TRUE(mysql_real_connect(conn.get(), server.host.c_str(), server.user.c_str(),
                                   server.password.c_str(), nullptr, server.port, nullptr, 0))
        << mysql_error(conn.get());
    ASSERT_EQ(mysql_query(conn.get(), "select 1"), 0) << mysql_error(conn.get());
    // Declared after conn, so the result set is freed before the connection is closed when both
    // leave scope.
    std::unique_ptr<MYSQL_RES, decltype(&mysql_free_result)> res(mysql_store_result(conn.get()),
                                                                 &mysql_free_result);
    ASSERT_TRUE(res);
    MYSQL_ROW row = mysql_fetch_row(res.get());
    ASSERT_TRUE(row);
    EXPECT_STREQ(row[0], "1");
}

TEST(TestServices, WrongPasswordIsRefused) {
    VELMORA_REQUIRE_SERVER(server);
    std::unique_ptr<MYSQL, decltype(&mysql_close)> conn(mysql_init(nullptr), &mysql_close);
    EXPECT_FALSE(mysql_real_connect(conn.get(), server.host.c_str(), server.user.c_str(),
                                    "not-the-password", nullptr, server.port, nullptr, 0));
    // 1045 is the server's access-denied error, read from the same handle the failed connect used.
    EXPECT_EQ(mysql_errno(conn.get()), 1045u) << mysql_error(conn.get());
}

}  // namespace
}  // namespace velmora
