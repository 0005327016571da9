/*
 * Tests the file and folder helpers against real files in a temporary folder: folder lookup under
 * a substituted config home, byte-size text, previews that decode UTF-8 and UTF-16 and cut long
 * files into a head and a tail, whole-file reading, text writing, moving without overwriting, name
 * claims and a port probe. Each test makes its own TempDir, so no test sees another's files. The
 * DescribeFileInLog test also depends on the process-wide debug log, which it initializes and
 * clears before use.
 */
#include "text/UFileUtil.h"

#include <arpa/inet.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "log/UDebugHelper.h"
#include "log/ULog.h"
#include "support/TempDir.h"
#include "text/TextTestSupport.h"
#include "text/UStringUtil.h"

namespace velmora {
namespace {

using test::ReadBytes;
using test::ScopedConfigHome;
using test::TempDir;
using testing::HasSubstr;

TEST(Folders, AppDataFolderIsCreatedUnderConfigHome) {
    TempDir tmp;
    ScopedConfigHome home(tmp.Path().string());
    // AppDataFolder both returns the folder with a trailing slash and creates it. ExceptionLogPath
    // below is given a lower-case name, so its path points into a different folder from this one.
    std::string folder = AppDataFolder("Velmora");
    EXPECT_EQ(folder, tmp.File("Velmora") + "/");
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    EXPECT_EQ(ExceptionLogPath("velmora"), tmp.File("velmora") + "/exception.log");
}

TEST(Folders, DocumentsFolderFromUserDirs) {
    TempDir tmp;
    ScopedConfigHome home(tmp.Path().string());
    // The variable is saved and unset so that the user-dirs.dirs file written next is the only
    // source. It is restored at the end, which still runs after a failed EXPECT, so later tests
    // see the environment unchanged.
    const char* old = std::getenv("XDG_DOCUMENTS_DIR");
    std::string saved = old ? old : "";
    unsetenv("XDG_DOCUMENTS_DIR");
    // The file lies in the substituted config home, and its comment line must be skipped.
    tmp.Write("user-dirs.dirs", "# comment\nXDG_DOCUMENTS_DIR=\"/srv/docs\"\n");
    EXPECT_EQ(DocumentsFolder(), "/srv/docs/");
    // Once set, the environment value wins over the file. Both answers end in a slash.
    setenv("XDG_DOCUMENTS_DIR", "/data/mine", 1);
    EXPECT_EQ(DocumentsFolder(), "/data/mine/");
    if (old)
        setenv("XDG_DOCUMENTS_DIR", saved.c_str(), 1);
    else
        unsetenv("XDG_DOCUMENTS_DIR");
}

TEST(Folders, ForceFoldersCreatesEveryLevel) {
    TempDir tmp;
    EXPECT_TRUE(ForceFolders(tmp.File("a/b/c")));
    EXPECT_TRUE(std::filesystem::is_directory(tmp.File("a/b/c")));
    tmp.Write("f", "x");
    // A path whose middle part is an existing regular file cannot become a folder, and
    // ForceFolders reports this with false.
    EXPECT_FALSE(ForceFolders(tmp.File("f/g")));
}

TEST(Locale, DecimalSeparatorIsNotEmpty) {
    EXPECT_FALSE(LocaleDecimalSeparator().empty());
    EXPECT_FALSE(SystemLanguageName().empty());
}

// Below 1024 the size is whole bytes, and from there it is KB, MB or GB with three decimals. The
// unit comes from the exact size, not the rounded number, so 1073741823 shows as 1024.000 MB
// rather than 1.000 GB. GB numbers are padded to eight characters, and nothing lies above GB, so 1
// TiB gives 1024.000 GB.
TEST(FileSizeText, UnitSwitchesAtKibMibAndGib) {
    struct Case {
        std::uint64_t size;
        const char* text;
    } cases[] = {
        {0, "0 Bytes"},
        {1023, "1023 Bytes"},
        {1024, "1.000 KB"},
        {1536, "1.500 KB"},
        {1048575, "1023.999 KB"},
        {1048576, "1.000 MB"},
        {1073741823, "1024.000 MB"},
        {1073741824, "   1.000 GB"},
        {5905580032, "   5.500 GB"},
        {1099511627776, "1024.000 GB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        EXPECT_EQ(ByteSizeText(c.size), c.text);
    }
    // The second argument replaces the decimal point.
    EXPECT_EQ(ByteSizeText(1536, ","), "1,500 KB");

    // Sparse files of the three boundary sizes take no disk space.
    TempDir tmp;
    for (auto [size, text] :
         {std::pair{1023u, "1023 Bytes"}, {1024u, "1.000 KB"}, {1048576u, "1.000 MB"}}) {
        // Writing the same name on each pass empties the previous file, and resize_file then
        // extends it to the wanted size.
        std::string path = tmp.Write("f", "");
        std::filesystem::resize_file(path, size);
        EXPECT_EQ(GetFileSize(path), size);
        EXPECT_EQ(FileSizeText(path), text);
    }
    // A missing file is shown as zero bytes rather than raising an error.
    EXPECT_EQ(FileSizeText(tmp.File("missing")), "0 Bytes");
}

TEST(FilePreviewText, ShortFileGivesItsLinesRightTrimmedWithCrLf) {
    TempDir tmp;
    std::string path = tmp.Write("f.ttl",
                                 "\xEF\xBB\xBF"
                                 "one  \n\ttwo\t\r\n\nthree");
    // The UTF-8 mark is dropped and trailing spaces and tabs are removed, while the leading tab
    // stays. The empty line is kept, and every line ends in CR LF, including the last one, which
    // had no break.
    EXPECT_EQ(FilePreviewText(path, 4), "one\r\n\ttwo\r\n\r\nthree\r\n");
}

TEST(FilePreviewText, LongFileGivesHeadElisionAndTail) {
    std::string bytes, head, tail;
    for (int i = 1; i <= 150; ++i) {
        std::string line = "line " + std::to_string(i);
        bytes += line + " \n";
        if (i <= 80) head += line + "\r\n";
        if (i > 130) tail += line + " \r\n";  // the tail is not trimmed
    }
    const std::string expected = head + "\r\n\r\n...\r\n\r\n\r\n" + tail;
    TempDir tmp;
    EXPECT_EQ(FilePreviewText(tmp.Write("utf8.nt", bytes), 150), expected);
    // UTF-16 files give the same text, the tail included.
    EXPECT_EQ(FilePreviewText(tmp.Write("u16.nt", "\xFF\xFE" + test::Utf16LE(bytes)), 150),
              expected);
    EXPECT_EQ(FilePreviewText(tmp.Write("u16be.nt", test::Utf16BE(bytes)), 150), expected);
    // Exactly 100 lines are shown whole.
    EXPECT_EQ(FilePreviewText(tmp.Write("utf8.nt", bytes), 100).find("..."), std::string::npos);
}

TEST(FilePreviewText, TailStartsOnAWholeCharacter) {
    // The last MiB starts inside a 3-byte character; the tail must still be UTF-8.
    std::string line = std::string(96, 'e') + "\xE2\x82\xAC\n";  // 100 bytes
    std::string bytes;
    while (bytes.size() < 2 * 1048576) bytes += line;
    bytes = std::string(bytes.size() % 100 == 0 ? 2 : 0, 'x') + bytes;  // shift the cut
    TempDir tmp;
    std::string preview = FilePreviewText(tmp.Write("f.txt", bytes), 20000);
    std::string expectedTail;
    // The expected tail is the last 20 lines, each without its line feed and ended by CR LF, so
    // the three-byte character must come through intact.
    for (int i = 0; i < 20; ++i) expectedTail += line.substr(0, 99) + "\r\n";
    EXPECT_TRUE(EndsWith(preview, "\r\n\r\n...\r\n\r\n\r\n" + expectedTail));
}

TEST(FilePreviewText, FewLongLinesGiveTheFirstCharacters) {
    // 150000 two-byte characters on one line: the sample is 100000 characters.
    std::string text;
    // 150000 two-byte characters make 300000 bytes on a single line.
    for (int i = 0; i < 150000; ++i) text += "\xC3\xA9";
    TempDir tmp;
    std::string path = tmp.Write("one-line.txt", text);
    // Although the count passed is 1, the file is over 100000 bytes, so only the first 100000
    // characters (200000 bytes) are given. Then comes the separator, with no tail after it.
    EXPECT_EQ(FilePreviewText(path, 1), text.substr(0, 200000) + "\r\n\r\n...\r\n\r\n\r\n");
    // The same as UTF-16, with a mark and without one.
    path = tmp.Write("one-line16.txt", "\xFE\xFF" + test::Utf16BE(text));
    EXPECT_EQ(FilePreviewText(path, 1), text.substr(0, 200000) + "\r\n\r\n...\r\n\r\n\r\n");
    path = tmp.Write("one-line16-nobom.txt", test::Utf16LE("ab" + text));
    // The sample is 100000 characters: "ab" plus 99998 two-byte characters, which is 2 + 199996
    // bytes.
    EXPECT_EQ(FilePreviewText(path, 1), "ab" + text.substr(0, 199996) + "\r\n\r\n...\r\n\r\n\r\n");
    // Below 100001 bytes the lines are shown.
    path = tmp.Write("small.txt", std::string(100000, 'a'));
    EXPECT_EQ(FilePreviewText(path, 1), std::string(100000, 'a') + "\r\n");
    // Unlike FileSizeText, a missing file here throws instead of giving a default.
    EXPECT_THROW(FilePreviewText(tmp.File("missing"), 0), std::system_error);
}

TEST(ReadWholeText, DecodesByTheByteOrderMarkAndDropsIt) {
    TempDir tmp;
    // The UTF-16 text is turned into UTF-8 with its CR LF kept as it is.
    EXPECT_EQ(ReadWholeText(tmp.Write("a", "\xFF\xFE" + test::Utf16LE("h\xC3\xA9\r\n"))),
              "h\xC3\xA9\r\n");
    EXPECT_EQ(ReadWholeText(tmp.Write("b",
                                      "\xEF\xBB\xBF"
                                      "x")),
              "x");
    // Bytes that are not valid UTF-8 are read as single-byte text, and E9 becomes the two-byte é.
    EXPECT_EQ(ReadWholeText(tmp.Write("c", "caf\xE9")), "caf\xC3\xA9");
    EXPECT_EQ(ReadWholeText(tmp.Write("d", "")), "");
    EXPECT_THROW(ReadWholeText(tmp.File("missing")), std::system_error);
}

// Only the folder and the last extension go. A dot in a folder name is not an extension, a
// trailing dot is removed, and a name that is only an extension gives empty text.
TEST(FileBaseName, DropsFolderAndLastExtension) {
    struct Case {
        const char* path;
        const char* base;
    } cases[] = {
        {"/data/in/people.ttl", "people"},
        {"archive.tar.gz", "archive.tar"},
        {"/data/no_extension", "no_extension"},
        {"/data.d/file", "file"},
        {"sub/c.ttl", "c"},
        {"trailing.", "trailing"},
        {".hidden", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(FileBaseName(c.path), c.base);
    }
}

TEST(TextFiles, WriteReplacesAppendExtendsTryReportsTheError) {
    TempDir tmp;
    std::string path = tmp.File("out.txt");
    AppendTextLine("first", path);  // created when missing
    AppendTextLine("second", path);
    EXPECT_EQ(ReadBytes(path), "first\nsecond\n");
    // WriteTextFile replaces the content and adds a line feed, just as each AppendTextLine does.
    WriteTextFile("only", path);
    EXPECT_EQ(ReadBytes(path), "only\n");

    // An empty string means success and leaves an empty file. On failure TryWriteTextFile returns
    // a message naming the path, while the other two writers throw.
    EXPECT_EQ(TryWriteTextFile(path), "");
    EXPECT_EQ(ReadBytes(path), "");
    std::string bad = tmp.File("no/such/folder/x.txt");
    EXPECT_THAT(TryWriteTextFile(bad), HasSubstr(bad));
    EXPECT_THROW(WriteTextFile("x", bad), std::system_error);
    EXPECT_THROW(AppendTextLine("x", bad), std::system_error);
}

TEST(FileModifiedTime, ZeroWhenTheFileCannotBeRead) {
    TempDir tmp;
    // A missing file gives the epoch, a count of zero.
    EXPECT_EQ(FileModifiedTime(tmp.File("missing")).time_since_epoch().count(), 0);
    auto before = std::chrono::system_clock::now() - std::chrono::minutes(1);
    EXPECT_GT(FileModifiedTime(tmp.Write("f", "x")), before);
}

TEST(FileVersionText, ProgramVersionOrTheSystemError) {
    TempDir tmp;
    // Any readable file gives a version of the form vX.Y.Z build N. A missing file gives errno 2
    // with its system text.
    EXPECT_THAT(FileVersionText(tmp.Write("app", "x")),
                testing::MatchesRegex("v[0-9]+\\.[0-9]+\\.[0-9]+ build [0-9]+"));
    EXPECT_EQ(FileVersionText(tmp.File("missing")),
              "GetFileVersionInfo failed: (2) No such file or directory");
}

TEST(IsPortListening, SeesAListeningSocketAndItsClosing) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    // The port is left at zero, so bind picks a free one, which getsockname then reads back.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    socklen_t length = sizeof address;
    ASSERT_EQ(::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length), 0);
    const int port = ntohs(address.sin_port);
    // A port that is taken but has no listener is not reported, so the probe needs a listening
    // socket.
    EXPECT_FALSE(IsPortListening(port));  // bound, not yet listening
    ASSERT_EQ(::listen(fd, 1), 0);
    EXPECT_TRUE(IsPortListening(port));
    ::close(fd);
    EXPECT_FALSE(IsPortListening(port));
}

TEST(DescribeFileInLog, DescribesEachFileOnce) {
    // The log is initialized and then cleared, so only this test's lines are in memory.
    TDebugHelper::Initialize();
    TDebugHelper::ClearLog();
    TempDir tmp;
    std::string path = tmp.Write("people.nt", "<a> <b> <c> .\n<d> <e> <f> .\n");
    EXPECT_TRUE(DescribeFileInLog(path));
    // The description, in order; the preview's reader logs its encoding in between.
    const std::vector<std::string> expected = {"[debug]\t" + path, "[debug]\t28 Bytes",
                                               "[debug]\t2 lines",
                                               "[debug]\t<a> <b> <c> .\r\n<d> <e> <f> .\r\n"};
    const auto& lines = TDebugHelper::MemoryLog().Lines();
    std::size_t next = 0;
    // The expected lines must appear as an ordered subsequence, with other lines allowed in
    // between. The failure message names the first one not found.
    for (const std::string& line : lines)
        if (next < expected.size() && EndsWith(line, expected[next])) ++next;
    EXPECT_EQ(next, expected.size())
        << "missing: " << expected[std::min(next, expected.size() - 1)];
    const std::size_t logged = lines.size();
    EXPECT_TRUE(TDebugHelper::IsReported(path));

    // The second call returns false and logs nothing, because the path was recorded as reported.
    EXPECT_FALSE(DescribeFileInLog(path));
    EXPECT_EQ(TDebugHelper::MemoryLog().Lines().size(), logged);
}

// Moving never replaces a file: the second and third file of one name get
// numbered names; a file moved from another file system (tmpfs here) is
// copied and its original removed; a missing file says why.
TEST(MoveFileInto, NeverOverwritesAndCrossesFileSystems) {
    TempDir tmp;
    std::string folder = tmp.File("done");
    std::filesystem::create_directories(folder);
    for (const char* expected : {"a.ttl", "a.1.ttl", "a.2.ttl"}) {
        // Each pass writes a.ttl into its own in/ subfolder, named by the third character of the
        // expected name ('t', '1', '2'). The content is the expected name, so each target can be
        // told apart.
        std::string path = tmp.Write(std::string("in/") + expected[2] + "/a.ttl", expected);
        TMovedFile moved = MoveFileInto(path, folder);
        EXPECT_EQ(moved.error, "");
        EXPECT_EQ(moved.target, folder + "/" + expected);
        // Only the numbered names count as renamed.
        EXPECT_EQ(moved.renamed, std::string(expected) != "a.ttl");
        EXPECT_EQ(ReadBytes(moved.target), expected);
        EXPECT_FALSE(std::filesystem::exists(path));
    }
    // The error is the system's text for a missing source.
    EXPECT_EQ(MoveFileInto(tmp.File("missing.ttl"), folder).error, "No such file or directory");

    // Without /dev/shm the rest is skipped, and the checks above still count.
    if (!std::filesystem::is_directory("/dev/shm")) GTEST_SKIP() << "no tmpfs to move from";
    // The process id keeps concurrent runs from sharing a source file.
    std::string other = "/dev/shm/velmora-move-" + std::to_string(getpid()) + ".nt";
    std::ofstream(other, std::ios::binary) << "across\n";
    TMovedFile moved = MoveFileInto(other, folder);
    EXPECT_EQ(moved.error, "");
    // The file keeps its own name, since the folder holds no file of that name.
    EXPECT_EQ(ReadBytes(folder + "/" + std::filesystem::path(other).filename().string()),
              "across\n");
    EXPECT_FALSE(std::filesystem::exists(other));
}

// A released claim leaves no file in the runtime folder (before, every
// rejected-row file ever written left its claim behind), while a file left by
// a process that ended without releasing is taken over.
TEST(FileNameClaim, HeldOnceAndRemovedWhenReleased) {
    TempDir tmp;
    const std::string name = tmp.File("in_bad.txt");
    std::string file;
    {
        TFileNameClaim first;
        ASSERT_TRUE(first.TryClaim(name));
        // LockFile names the file that holds the claim. It is empty whenever no claim is held, as
        // for the refused second claimer and after Release.
        file = first.LockFile();
        ASSERT_FALSE(file.empty());
        EXPECT_TRUE(std::filesystem::exists(file));
        TFileNameClaim second;
        EXPECT_FALSE(second.TryClaim(name)) << "held by the first";
        EXPECT_TRUE(second.LockFile().empty());
        EXPECT_TRUE(second.TryClaim(tmp.File("other_bad.txt")));
        // A different name gets a different lock file, and releasing either one removes only its
        // own file.
        EXPECT_NE(second.LockFile(), file);
        std::string other = second.LockFile();
        second.Release();
        EXPECT_FALSE(std::filesystem::exists(other));
        first.Release();
        EXPECT_FALSE(std::filesystem::exists(file));
        EXPECT_TRUE(first.LockFile().empty());
    }
    // The lock file is recreated with nothing holding it.
    std::ofstream(file) << "";  // as a process that died holding the name leaves it
    {
        TFileNameClaim again;
        ASSERT_TRUE(again.TryClaim(name));
        // The new claim takes over the same lock file path, so that path follows from the claimed
        // name alone. A rival in the same process is still refused while it is held.
        EXPECT_EQ(again.LockFile(), file);
        TFileNameClaim rival;
        EXPECT_FALSE(rival.TryClaim(name));
    }
    EXPECT_FALSE(std::filesystem::exists(file)) << "the object's end releases the claim";
}

}  // namespace
}  // namespace velmora
