#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ctime>

#include "support/TempDir.h"
#include "text/TextTestSupport.h"
#include "text/UFileLineCountCache.h"
#include "text/UTxtFileLineCounter.h"

namespace velmora {
namespace {

using test::TempDir;

TEST(LineCounter, CountsTheLinesTheReaderDelivers) {
    struct Case {
        std::string bytes;
        std::int64_t lines;
    } cases[] = {
        {"", 0},
        {"a\nb", 2},
        {"a\nb\n", 2},
        {"a\n\n", 2},
        {"a\r\nb\r\n", 2},
        {"a\rb\r", 2},
        {"a\rb", 2},
        {"a\r\r\nb", 3},
        {"x", 1},
        {"\n", 1},
        {std::string("\0", 1), 0},
        {std::string("a\n\0", 3), 1},
        {std::string("a\0", 2), 1},
        {"\xEF\xBB\xBF", 0},
        {"\xEF\xBB\xBF"
         "a",
         1},
        {"\xFF\xFE" + test::Utf16LE("a\r\nb"), 2},
        {"\xFF\xFE" + test::Utf16LE("a\nb\n"), 2},
        {"\xFE\xFF" + test::Utf16BE("a\nb\rc"), 3},
        {"\xFE\xFF" + test::Utf16BE("a\r\n"), 1},
        {"\xFF\xFE", 0},
        {test::Utf16LE("ab\ncd\n"), 2},                               // detected by the zeros
        {"\xFF\xFE" + test::Utf16LE("\xE0\xA8\x8A\xE0\xA8\x8A"), 1},  // 0A bytes, no line feed
    };
    TempDir tmp;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        std::string path = tmp.Write("f.txt", c.bytes);
        EXPECT_EQ(CountLines(path), c.lines);
        EXPECT_EQ(TTxtFileLineCounter(path).Count(), c.lines);
    }
    EXPECT_EQ(CountLines(tmp.File("missing.txt")), 0);
}

// The counter reads in chunks: a CR LF pair cut by a chunk end is one break, and
// a file whose size is a multiple of the chunk still counts its last line.
TEST(LineCounter, ChunkBoundaries) {
    constexpr std::size_t kChunk = TTxtFileLineCounter::kChunkSize;
    TempDir tmp;
    std::string bytes(kChunk, 'x');
    for (std::size_t i = 99; i < kChunk; i += 100) bytes[i] = '\n';
    bytes[kChunk - 1] = '\r';
    const std::int64_t lfLines = static_cast<std::int64_t>(kChunk / 100);

    // lfLines, the line ending at the chunk's last byte, and "last".
    std::string path = tmp.Write("crlf.txt", bytes + "\nlast");
    EXPECT_EQ(CountLines(path), lfLines + 2);
    path = tmp.Write("cr.txt", bytes + "last");
    EXPECT_EQ(CountLines(path), lfLines + 2);
    bytes[kChunk - 1] = 'x';
    path = tmp.Write("exact.txt", bytes);  // size of one chunk, last line without a break
    EXPECT_EQ(CountLines(path), lfLines + 1);

    // The same for a UTF-16 CR LF pair: BOM, then x up to the CR in the last unit.
    std::string u16 = "\xFF\xFE" + test::Utf16LE(std::string(kChunk / 2 - 2, 'x') + "\r\nlast");
    path = tmp.Write("u16.txt", u16);
    EXPECT_EQ(CountLines(path), 2);
}

void SetModifiedTime(const std::string& path, std::time_t seconds, long nanoseconds) {
    struct timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

TEST(LineCountCache, RecountsOnlyWhenTheModificationTimeChanges) {
    TempDir tmp;
    std::string path = tmp.Write("f.txt", "1\n2\n");
    SetModifiedTime(path, 1700000000, 0);
    EXPECT_EQ(TFileLineCountCache::GetLineCount(path), 2);

    // New content under the old time: the stored count stands.
    tmp.Write("f.txt", "1\n2\n3\n");
    SetModifiedTime(path, 1700000000, 0);
    EXPECT_EQ(TFileLineCountCache::GetLineCount(path), 2);

    // A later time within the same second is a change.
    SetModifiedTime(path, 1700000000, 500);
    EXPECT_EQ(TFileLineCountCache::GetLineCount(path), 3);

    // Names differing in case are different files here.
    std::string upper = tmp.Write("F.txt", "only\n");
    SetModifiedTime(upper, 1700000000, 500);
    EXPECT_EQ(TFileLineCountCache::GetLineCount(upper), 1);
    EXPECT_EQ(TFileLineCountCache::GetLineCount(path), 3);
}

}  // namespace
}  // namespace velmora
