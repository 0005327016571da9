#include "mysql/write/UWriteExecutorDetail.h"

#include <gtest/gtest.h>

namespace velmora::write_detail {
namespace {

// A statement above the server's limit is said so whatever the server or the
// client answered; a lost connection after a statement within the limit (or
// with the limit unknown) stays a lost connection.
TEST(PacketErrorCode, TellsAStatementTooLargeFromALostConnection) {
    struct Case {
        unsigned code;
        std::size_t bytes;
        std::size_t limit;
        unsigned expected;
    } cases[] = {
        {1153, 100, 65536, kPacketTooLarge},    // the server's own error
        {2020, 100, 0, kPacketTooLarge},        // the client's
        {2006, 70000, 65536, kPacketTooLarge},  // the server closed the connection
        {2013, 70000, 65536, kPacketTooLarge},
        {2006, 60000, 65536, 2006},  // within the limit: lost
        {2013, 70000, 0, 2013},      // the limit is not known
        {1062, 70000, 65536, 1062},  // any other error
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.code << " " << c.bytes << " " << c.limit);
        EXPECT_EQ(PacketErrorCode(c.code, c.bytes, c.limit), c.expected);
    }
    EXPECT_TRUE(RolledBackWhole(kPacketTooLarge)) << "the server closed the connection";
}

TEST(EscapedLength, CountsWhatTheConnectionsEscapingAdds) {
    struct Case {
        std::string text;
        std::size_t backslashes;
        std::size_t noBackslashes;
    } cases[] = {
        {"plain", 5, 5},
        {"it's", 5, 5},
        {std::string("a\0b", 3), 4, 3},
        {"\"\\\n\r\x1a", 10, 5},
        {"caf\xc3\xa9 ''", 10, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(EscapedLength(c.text, true), c.backslashes);
        EXPECT_EQ(EscapedLength(c.text, false), c.noBackslashes);
    }
}

TEST(LengthBytes, AsTheBinaryProtocolSendsALength) {
    for (auto [n, bytes] : std::initializer_list<std::pair<std::size_t, std::size_t>>{
             {0, 1}, {250, 1}, {251, 3}, {65535, 3}, {65536, 4}, {16777216, 9}})
        EXPECT_EQ(LengthBytes(n), bytes) << n;
}

}  // namespace
}  // namespace velmora::write_detail
