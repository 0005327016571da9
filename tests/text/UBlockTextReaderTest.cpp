#include "text/UBlockTextReader.h"

#include <gtest/gtest.h>

#include <system_error>

#include "log/UDebugHelper.h"
#include "support/TempDir.h"
#include "text/TextTestSupport.h"
#include "text/UCharsetUtil.h"

namespace velmora {
namespace {

using test::ReadAllLines;
using test::TempDir;
using test::Utf16BE;
using test::Utf16LE;
using Lines = std::vector<std::string>;

constexpr std::size_t kBlock = TBlockTextReader::kBlockSize;
constexpr std::uint64_t kStream = 0;  // memory limit that makes the reader stream

// Reports the first differing line instead of printing megabytes of lines.
void ExpectSameLines(const Lines& actual, const Lines& expected) {
    std::size_t n = std::min(actual.size(), expected.size());
    for (std::size_t i = 0; i < n; ++i) {
        if (actual[i] != expected[i]) {
            ADD_FAILURE() << "line " << i + 1 << " differs: got \"" << actual[i].substr(0, 60)
                          << "\" (" << actual[i].size() << " bytes), want \""
                          << expected[i].substr(0, 60) << "\" (" << expected[i].size() << " bytes)";
            return;
        }
    }
    EXPECT_EQ(actual.size(), expected.size()) << "line counts differ";
}

TEST(BlockTextReader, LineBreakFormsGiveTheSameLines) {
    struct Case {
        std::string bytes;
        Lines lines;
    } cases[] = {
        {"a\r\nb\r\n", {"a", "b"}},   {"a\nb\n", {"a", "b"}},
        {"a\rb\r", {"a", "b"}},       {"a\r\nb", {"a", "b"}},
        {"a\rb", {"a", "b"}},         {"a\r\nb\rc\nd", {"a", "b", "c", "d"}},
        {"a\n\nb\n", {"a", "", "b"}}, {"a\r\rb", {"a", "", "b"}},
        {"a\n\r\nb", {"a", "", "b"}}, {"\n", {""}},
        {"\r\n\r\n", {"", ""}},       {"x", {"x"}},
    };
    TempDir tmp;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        std::string path = tmp.Write("f.txt", c.bytes);
        EXPECT_EQ(ReadAllLines(path).lines, c.lines);
        EXPECT_EQ(ReadAllLines(path, "UTF-8", kStream).lines, c.lines);
    }
}

TEST(BlockTextReader, EmptyAndNulFilesHaveNoLines) {
    struct Case {
        std::string bytes;
        Lines lines;
    } cases[] = {
        {"", {}},
        {std::string("\0", 1), {}},
        {std::string("\0\0\0", 3), {}},
        {std::string("a\n\0", 3), {"a"}},
        {std::string("a\0b\nc", 5), {"a"}},  // the text ends at the NUL
        {"\xEF\xBB\xBF", {}},                // a byte-order mark and nothing else
        {"\xFF\xFE", {}},
    };
    TempDir tmp;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        std::string path = tmp.Write("f.txt", c.bytes);
        TBlockTextReader reader;
        reader.Open(path);
        Lines lines;
        while (reader.HasNext()) {
            reader.ReadLine();
            lines.push_back(reader.CurrentLine());
        }
        EXPECT_EQ(lines, c.lines);
        // Reading past the end yields empty lines and still counts the calls.
        reader.ReadLine();
        EXPECT_EQ(reader.CurrentLine(), "");
        EXPECT_EQ(reader.LineNo(), static_cast<std::int64_t>(c.lines.size()) + 1);
    }
}

TEST(BlockTextReader, EveryEncodingOfTheSameTextGivesTheSameLines) {
    const Lines expected = {"naïve café", "", "€ 日本語 𝄞", "last"};
    struct Case {
        const char* file;
        const char* autoDetected;  // the name taken from the byte-order mark
        const char* detected;      // DetectEncoding
    } cases[] = {
        {"utf8.txt", "Ansi", "UTF-8"},
        {"utf8-bom.txt", "UTF-8", "UTF-8"},
        {"utf16le-bom.txt", "Unicode", "Unicode"},
        {"utf16be-bom.txt", "Unicode Big Endian", "Unicode Big Endian"},
        {"utf16le.txt", "Ansi", "Unicode"},
        {"utf16be.txt", "Ansi", "Unicode Big Endian"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::string path = std::string(VELMORA_TEST_DATA) + "/text/encodings/" + c.file;
        TBlockTextReader reader;
        reader.Open(path);
        EXPECT_EQ(reader.EncodingName(), c.autoDetected);
        EXPECT_EQ(DetectEncoding(path), c.detected);
        EXPECT_EQ(ReadAllLines(path, c.detected).lines, expected);
        EXPECT_EQ(ReadAllLines(path, c.detected, kStream).lines, expected);
    }
    // Without a byte-order mark "Auto Detect" means "Ansi", which here still
    // takes valid UTF-8 as it is.
    std::string utf8 = std::string(VELMORA_TEST_DATA) + "/text/encodings/utf8.txt";
    EXPECT_EQ(ReadAllLines(utf8, "Auto Detect").lines, expected);
}

TEST(BlockTextReader, Utf8ByteOrderMarkIsNotPartOfTheFirstLine) {
    TempDir tmp;
    std::string path = tmp.Write("bom.txt",
                                 "\xEF\xBB\xBF"
                                 "first\nsecond");
    for (const char* encoding : {"UTF-8", "Ansi", ""}) {
        SCOPED_TRACE(encoding);
        EXPECT_EQ(ReadAllLines(path, encoding).lines, (Lines{"first", "second"}));
    }
    // A U+FEFF inside the text is data, not a mark.
    path = tmp.Write("inner.txt",
                     "a\xEF\xBB\xBF"
                     "b\n");
    EXPECT_EQ(ReadAllLines(path, "UTF-8").lines, (Lines{"a\xEF\xBB\xBF"
                                                        "b"}));
}

TEST(BlockTextReader, InvalidUtf8IsReadAsWindows1252) {
    std::string cp1252 = std::string(VELMORA_TEST_DATA) + "/text/encodings/cp1252.txt";
    const Lines expected = {"naïve café", "", "€ “quoted”", "last"};
    EXPECT_EQ(ReadAllLines(cp1252, "UTF-8").lines, expected);
    EXPECT_EQ(ReadAllLines(cp1252).lines, expected);  // "Ansi"
    EXPECT_EQ(DetectEncoding(cp1252), "UTF-8");
}

TEST(BlockTextReader, Utf16WithAndWithoutFinalBreak) {
    struct Case {
        std::string text;
        Lines lines;
    } cases[] = {
        {"one\r\ntwo\r\n", {"one", "two"}},
        {"one\r\ntwo", {"one", "two"}},
        {"a\nb\rc", {"a", "b", "c"}},
        {"\xF0\x9D\x84\x9E clef\n", {"\xF0\x9D\x84\x9E clef"}},
        {"\xE0\xA8\x8A\n", {"\xE0\xA8\x8A"}},  // U+0A0A: a 0A byte that is no line feed
    };
    TempDir tmp;
    for (const Case& c : cases) {
        for (bool bigEndian : {false, true}) {
            SCOPED_TRACE(testing::PrintToString(c.text) + (bigEndian ? " BE" : " LE"));
            std::string bom = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
            std::string body = bigEndian ? Utf16BE(c.text) : Utf16LE(c.text);
            std::string path = tmp.Write("u16.txt", bom + body);
            EXPECT_EQ(ReadAllLines(path).lines, c.lines);
            path = tmp.Write("u16-nobom.txt", body);
            EXPECT_EQ(ReadAllLines(path, bigEndian ? "Unicode Big Endian" : "Unicode").lines,
                      c.lines);
        }
    }
    // An unpaired surrogate and an odd last byte do not stop the reading.
    std::string path = tmp.Write("bad16.txt", std::string("\xFF\xFE\x00\xD8x\x00\n\x00y", 9));
    EXPECT_EQ(ReadAllLines(path).lines, (Lines{"\xEF\xBF\xBDx"}));
}

TEST(BlockTextReader, ResetAndStartPositionRewind) {
    TempDir tmp;
    std::string path = tmp.Write("f.txt", "header\nrow1\nrow2\n");
    TBlockTextReader reader;
    reader.Open(path);
    reader.ReadLine();
    reader.ReadLine();
    EXPECT_EQ(reader.CurrentLine(), "row1");
    EXPECT_EQ(reader.LineNo(), 2);
    reader.Reset();
    EXPECT_EQ(reader.LineNo(), 0);
    ASSERT_TRUE(reader.HasNext());
    reader.ReadLine();
    EXPECT_EQ(reader.CurrentLine(), "header");

    reader.SetStartPosition(7);
    reader.ReadLine();
    EXPECT_EQ(reader.CurrentLine(), "row1");
    reader.Reset();
    reader.ReadLine();
    EXPECT_EQ(reader.CurrentLine(), "row1");
    EXPECT_EQ(reader.LineNo(), 1);
}

TEST(BlockTextReader, OpenFailureNamesThePathAndLeavesNoFile) {
    TempDir tmp;
    std::string missing = tmp.File("missing.ttl");
    TBlockTextReader reader;
    try {
        reader.Open(missing);
        FAIL() << "no exception";
    } catch (const std::system_error& e) {
        EXPECT_NE(std::string(e.what()).find(missing), std::string::npos) << e.what();
    }
    EXPECT_FALSE(reader.HasNext());
    EXPECT_THROW(reader.Open(tmp.Path().string()), std::system_error);  // a folder
}

TEST(BlockTextReader, LogsTheChosenEncoding) {
    TDebugHelper::Initialize();
    TDebugHelper::ClearLog();
    TempDir tmp;
    TBlockTextReader reader;
    reader.Open(tmp.Write("f.txt", "x"));
    reader.SetEncodingName("Unicode");
    std::string log = TDebugHelper::GetLog();
    EXPECT_NE(log.find("BlockTextReader EncodingName Ansi"), std::string::npos);
    EXPECT_NE(log.find("BlockTextReader EncodingName Unicode"), std::string::npos);
}

// UTF-8 decoding names each line where it replaced bytes (file and line),
// the first ten of a file, then says there are more.
TEST(BlockTextReader, InvalidUtf8IsReplacedAndNamedWithFileAndLine) {
    TempDir tmp;
    std::string text = "caf\xC3\xA9\nok\nbad \xFF end\n";
    for (int i = 0; i < 12; ++i) text += "\xC0\xAF\n";  // an overlong "/" on lines 4 to 15
    std::string path = tmp.Write("data.ttl", text);
    for (std::uint64_t limit : {TBlockTextReader::kMemoryLimit, kStream}) {
        SCOPED_TRACE(limit);
        TDebugHelper::Initialize();
        TDebugHelper::ClearLog();
        auto read = ReadAllLines(path, "UTF-8", limit);
        ASSERT_EQ(read.lines.size(), 15u);
        EXPECT_EQ(read.lines[0], "caf\xC3\xA9");
        EXPECT_EQ(read.lines[2], "bad \xEF\xBF\xBD end");
        EXPECT_EQ(read.lines[3], "\xEF\xBF\xBD\xEF\xBF\xBD");
        std::string log = TDebugHelper::GetLog();
        auto named = [&](const std::string& line) {
            return log.find("Invalid UTF-8 in \"" + path + "\" at line " + line +
                            ": replaced by U+FFFD.") != std::string::npos;
        };
        EXPECT_FALSE(named("1"));
        EXPECT_TRUE(named("3"));
        EXPECT_TRUE(named("12"));
        EXPECT_FALSE(named("13"));
        EXPECT_NE(log.find("Invalid UTF-8 in \"" + path +
                           "\" on more lines; only the first 10 are named."),
                  std::string::npos);
    }
}

// A file that is UTF-8 nowhere keeps the platform's reading of other text
// files: Windows-1252, without warnings.
TEST(BlockTextReader, FileThatIsUtf8NowhereIsReadAsWindows1252) {
    TempDir tmp;
    std::string path = tmp.Write("latin.nt", "<a> <b> \"caf\xE9\" .\n<a> <b> \"na\xEFve\" .\n");
    for (std::uint64_t limit : {TBlockTextReader::kMemoryLimit, kStream}) {
        SCOPED_TRACE(limit);
        EXPECT_EQ(ReadAllLines(path, "UTF-8", limit).lines,
                  (Lines{"<a> <b> \"caf\xC3\xA9\" .", "<a> <b> \"na\xC3\xAFve\" ."}));
    }
}

// Files around the 4 MiB block boundary, read from memory and streamed.
class BlockBoundary : public testing::TestWithParam<std::uint64_t> {
protected:
    // Filler lines of 'x' so that the text grows to exactly `offset` bytes.
    void FillTo(std::size_t offset) {
        while (bytes_.size() < offset) {
            std::size_t n = std::min<std::size_t>(99, offset - bytes_.size() - 1);
            lines_.push_back(std::string(n, 'x'));
            bytes_ += lines_.back() + "\n";
        }
        ASSERT_EQ(bytes_.size(), offset);
    }
    void Add(const std::string& bytes, const Lines& lines) {
        bytes_ += bytes;
        lines_.insert(lines_.end(), lines.begin(), lines.end());
    }
    void ExpectLines(const std::string& encoding = "UTF-8") {
        std::string path = tmp_.Write("big.txt", bytes_);
        ExpectSameLines(ReadAllLines(path, encoding, GetParam()).lines, lines_);
    }

    TempDir tmp_;
    std::string bytes_;
    Lines lines_;
};

TEST_P(BlockBoundary, LineStraddlingTheBoundaryIsDeliveredOnceAndWhole) {
    FillTo(kBlock - 50);
    Add(std::string(100, 's') + "\n", {std::string(100, 's')});
    Add("tail", {"tail"});
    ExpectLines();
}

TEST_P(BlockBoundary, BreakAtTheBoundary) {
    struct Case {
        const char* name;
        std::string beforeBoundary, afterBoundary;
        Lines lines;
    } cases[] = {
        {"CR LF split", "abc\r", "\ndef\n", {"abc", "def"}},
        {"lone CR last", "abc\r", "def\n", {"abc", "def"}},
        {"CR LF just before", "abc\r\n", "def\n", {"abc", "def"}},
        {"LF last", "abc\n", "\ndef", {"abc", "", "def"}},
        {"break first", "abc", "\r\ndef", {"abc", "def"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bytes_.clear();
        lines_.clear();
        FillTo(kBlock - c.beforeBoundary.size());
        Add(c.beforeBoundary + c.afterBoundary, c.lines);
        ExpectLines();
    }
}

TEST_P(BlockBoundary, MultiByteCharacterCutByTheBoundaryIsDecoded) {
    // Every cut of a 3-byte and a 4-byte character, each with an invalid-free
    // block so that a wrong split would show as Windows-1252 text.
    for (std::string ch : {"\xE2\x82\xAC", "\xF0\x9D\x84\x9E"}) {
        for (std::size_t cut = 1; cut < ch.size(); ++cut) {
            SCOPED_TRACE(testing::PrintToString(ch) + " cut after byte " + std::to_string(cut));
            bytes_.clear();
            lines_.clear();
            FillTo(kBlock - 3 - cut);  // "a" and the 2-byte e-acute precede it
            Add("a\xC3\xA9" + ch + "b\n", {"a\xC3\xA9" + ch + "b"});
            ExpectLines();
        }
    }
}

TEST_P(BlockBoundary, LineLongerThanTwoBlocks) {
    std::string longLine = std::string(2 * kBlock + 12345, 'L') + "\xE2\x82\xAC";
    Add("first\n", {"first"});
    Add(longLine + "\r\n", {longLine});
    Add("last\n", {"last"});
    ExpectLines();
}

// One invalid byte in a UTF-8 file read the whole block as Windows-1252
// ("caf\xC3\xA9" stored as "caf\xC3\x83\xC2\xA9"): now only that byte is
// lost, as U+FFFD.
TEST_P(BlockBoundary, InvalidUtf8IsReplacedNotTheBlockReinterpreted) {
    Add("caf\xC3\xA9\n", {"caf\xC3\xA9"});
    FillTo(kBlock + 100);
    Add("caf\xE9 \xC3\xA9\n", {"caf\xEF\xBF\xBD \xC3\xA9"});
    ExpectLines();
}

// "Ansi" keeps the rule for other text files: a block that is not valid
// UTF-8 is read as Windows-1252 as a whole.
TEST_P(BlockBoundary, AnsiFallsBackPerBlock) {
    Add("caf\xC3\xA9\n", {"caf\xC3\xA9"});
    FillTo(kBlock + 100);
    Add("caf\xE9 \xC3\xA9\n", {"caf\xC3\xA9 \xC3\x83\xC2\xA9"});
    ExpectLines("Ansi");
}

TEST_P(BlockBoundary, Utf16CharacterAndCrLfCutByTheBoundary) {
    for (bool bigEndian : {false, true}) {
        SCOPED_TRACE(bigEndian ? "BE" : "LE");
        auto encode = [&](const std::string& s) { return bigEndian ? Utf16BE(s) : Utf16LE(s); };
        bytes_ = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
        lines_.clear();
        // 2 + 2 * 99 * k bytes of filler, then pad to the boundary less 2 bytes.
        std::string filler = std::string(98, 'x') + "\n";
        std::size_t units = (kBlock - 2) / 2 - 1;
        while (units > filler.size() + 4) {
            bytes_ += encode(filler);
            lines_.push_back(std::string(98, 'x'));
            units -= filler.size();
        }
        std::string pad(units - 1, 'p');
        bytes_ += encode(pad + "\n");
        lines_.push_back(pad);
        ASSERT_EQ(bytes_.size(), kBlock - 2);
        // The boundary falls between the halves of a surrogate pair...
        bytes_ += encode(
            "\xF0\x9D\x84\x9E"
            "a\r");
        // ...and, one block later, between the CR and the LF of a pair.
        std::size_t tailUnits = (2 * kBlock - 2 - bytes_.size()) / 2;
        std::string longTail(tailUnits, 't');
        bytes_ += encode(longTail + "\r\nend");
        lines_.insert(lines_.end(), {"\xF0\x9D\x84\x9E"
                                     "a",
                                     longTail, "end"});
        ExpectLines(bigEndian ? "Unicode Big Endian" : "Unicode");
    }
}

INSTANTIATE_TEST_SUITE_P(MemoryAndStream, BlockBoundary,
                         testing::Values(TBlockTextReader::kMemoryLimit, kStream),
                         [](const testing::TestParamInfo<std::uint64_t>& info) {
                             return info.param == kStream ? "Streamed" : "InMemory";
                         });

}  // namespace
}  // namespace velmora
