/*
 * Checks TIniFile end to end against real files in a TempDir, and TUserStore under two writers at
 * once. Most tests write through one object and then read through a fresh TIniFile on the same
 * path, so what they check is what reached the disk and not what one object holds in memory.
 * ReadBytes compares the exact bytes of the file, which pins down formatting: section order, key
 * order and the lack of blank lines. The concurrency test forks real processes, so it exercises
 * whatever locking the store does across processes and not only between threads.
 */
#include "app/UIniFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "app/UUserStore.h"
#include "support/TempDir.h"

namespace velmora {
namespace {

using test::ReadBytes;
using test::TempDir;

// A missing file is not an error: reads fall back to their defaults and SectionExists is false.
// The file appears only at the first write, holding just the one section and key.
TEST(IniFile, MissingFileReadsDefaultsAndFirstWriteCreatesIt) {
    TempDir tmp;
    TIniFile ini(tmp.File("s.rif"));
    EXPECT_EQ(ini.ReadString("Load", "Table", "dflt"), "dflt");
    EXPECT_EQ(ini.ReadInteger("Load", "N", 7), 7);
    EXPECT_FALSE(ini.SectionExists("Load"));
    ini.WriteString("Load", "Table", "person");
    EXPECT_EQ(ReadBytes(tmp.File("s.rif")), "[Load]\nTable=person\n");
}

TEST(IniFile, KeyWritesKeepOtherSectionsAndKeys) {
    TempDir tmp;
    std::string path = tmp.Write("s.rif", "[TargetDB]\nServer=db1\n\n[Load]\nA=1\nB=2\n");
    TIniFile ini(path);
    ini.WriteString("Load", "B", "two");
    ini.WriteInteger("Load", "C", -42);
    // A second object rereads the file, so a write that stayed only in `ini` would fail these
    // checks.
    TIniFile again(path);
    EXPECT_EQ(again.ReadString("TargetDB", "Server", ""), "db1");
    EXPECT_EQ(again.ReadString("Load", "A", ""), "1");
    EXPECT_EQ(again.ReadString("Load", "B", ""), "two");
    EXPECT_EQ(again.ReadInteger("Load", "C", 0), -42);
    // Key names come back in file order, with the new key C after the existing A and B.
    EXPECT_EQ(again.ReadSection("Load"), (std::vector<std::string>{"A", "B", "C"}));
}

TEST(IniFile, NamesCompareCaseInsensitively) {
    TempDir tmp;
    TIniFile ini(tmp.Write("s.ini", "[Load]\nTableName=t1\n"));
    EXPECT_EQ(ini.ReadString("LOAD", "tablename", ""), "t1");
    ini.WriteString("load", "TABLENAME", "t2");
    // The write matches case-insensitively and keeps the stored spellings "Load" and "TableName";
    // only the value changes.
    EXPECT_EQ(ReadBytes(ini.FileName()), "[Load]\nTableName=t2\n");
}

TEST(IniFile, IntegersAndBooleans) {
    struct Case {
        const char* stored;
        std::int64_t asInteger;  // default 99
        // Only "0" reads as false. Because the default here is true, the other rows cannot tell a
        // parsed true from the fallback. For integers, surrounding spaces and a leading '+' are
        // accepted; "1.5", "abc", "" and a 20-digit value too big for int64 give the default 99.
        bool asBool;             // default true
    } cases[] = {
        {"12", 12, true},  {"0", 0, false},
        {"-1", -1, true},  {" 5 ", 5, true},
        {"1.5", 99, true}, {"abc", 99, true},
        {"", 99, true},    {"True", 99, true},
        {"+3", 3, true},   {"99999999999999999999", 99, true},
    };
    TempDir tmp;
    TIniFile ini(tmp.File("x.ini"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        // Every case overwrites the same key S/K, so each case's result depends only on its own
        // stored text.
        ini.WriteString("S", "K", c.stored);
        EXPECT_EQ(ini.ReadInteger("S", "K", 99), c.asInteger);
        EXPECT_EQ(ini.ReadBool("S", "K", true), c.asBool);
    }
    ini.WriteBool("S", "B", true);
    EXPECT_EQ(ini.ReadString("S", "B", ""), "1");
    ini.WriteBool("S", "B", false);
    EXPECT_EQ(ini.ReadString("S", "B", ""), "0");
}

TEST(IniFile, LongValuesAreCutAtTheLimitAndLineBreaksFlattened) {
    TempDir tmp;
    TIniFile ini(tmp.File("x.ini"));
    // A value ten characters past the limit reads back, through a fresh object, at exactly
    // kMaxValueLength.
    std::string big(TIniFile::kMaxValueLength + 10, 'v');
    ini.WriteString("S", "Big", big);
    TIniFile again(ini.FileName());
    EXPECT_EQ(again.ReadString("S", "Big", "").size(), TIniFile::kMaxValueLength);
    ini.WriteString("S", "Multi", "a\r\nb");
    // CR and LF each become one space, so "a\r\nb" is stored on one line as "a  b".
    EXPECT_EQ(TIniFile(ini.FileName()).ReadString("S", "Multi", ""), "a  b");
}

TEST(IniFile, EraseSectionAndDeleteKey) {
    TempDir tmp;
    // The file starts with the three UTF-8 byte-order-mark bytes before "[A]"; the rewritten file
    // in the last check starts with "[B]" and has no mark.
    TIniFile ini(tmp.Write("x.ini", "\xEF\xBB\xBF[A]\nk=1\n[B]\nk=2\nj=3\n"));
    EXPECT_EQ(ini.ReadString("A", "k", ""), "1") << "a UTF-8 byte-order mark is skipped";
    // The erase and the delete use a different case from the stored names. The whole of section A
    // goes, and only key k of B goes while j stays.
    ini.EraseSection("a");
    ini.DeleteKey("B", "K");
    EXPECT_EQ(ReadBytes(ini.FileName()), "[B]\nj=3\n");
}

TEST(IniFile, UnwritableFileThrowsNamingIt) {
    // The constructor does not throw for a path whose folder does not exist; only the write does.
    TIniFile ini("/nonexistent-folder/x.ini");
    try {
        ini.WriteString("A", "b", "c");
        FAIL();
    } catch (const std::system_error& e) {
        EXPECT_NE(std::string(e.what()).find("/nonexistent-folder/x.ini"), std::string::npos);
    }
}

// Two runs sharing one settings folder (a window and a cron job): both wrote
// "registry.ini.tmp", one renamed the other's file away and failed with
// "Cannot write .../registry.ini", and a change read before the other's
// write was lost. Every value of both must be there, and the store stays the
// owner's alone.
TEST(UserStore, TwoProcessesWritingAtOnceLoseNothing) {
    TempDir tmp;
    std::string file = tmp.File("registry.ini");
    constexpr int kValues = 150;
    std::vector<pid_t> children;
    // Each child writes kValues values under a key path of its own, so neither process's writes
    // should replace the other's. _exit skips the atexit handlers and stdio flushing that the
    // child inherited from the test process. Any exception gives exit code 1.
    for (const char* who : {"a", "b"}) {
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            int code = 0;
            try {
                TUserStore store(file);
                for (int i = 0; i < kValues; ++i)
                    store.WriteString(std::string("Software\\Keltavo\\Velmora\\") + who,
                                      "v" + std::to_string(i), std::to_string(i));
            } catch (...) {
                code = 1;
            }
            ::_exit(code);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        // Both children must exit normally with 0; a crash or an exception in a writer fails the
        // test here.
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a writer failed";
    }
    TUserStore store(file);
    for (const char* who : {"a", "b"}) {
        SCOPED_TRACE(who);
        EXPECT_EQ(store.ValueNames(std::string("Software\\Keltavo\\Velmora\\") + who).size(),
                  static_cast<std::size_t>(kValues));
    }
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    // The store is created owner-only (0600), whatever the umask.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // Only the store and its lock are left: no temporary file.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(tmp.Path()))
        names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"registry.ini", "registry.ini.lock"}));
}

// A file keeps its permissions through a rewrite; a new one follows the umask.
TEST(IniFile, RewriteKeepsPermissions) {
    TempDir tmp;
    std::string path = tmp.Write("s.rif", "[Load]\nA=1\n");
    // After a chmod to 0640, the rewrite must keep exactly that mode rather than the one a newly
    // created file would get.
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    TIniFile(path).WriteString("Load", "A", "2");
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    // 0666 with umask 027 gives 0640. The old mask is restored at once so that later tests do not
    // run under it.
    mode_t mask = ::umask(027);
    TIniFile(tmp.File("new.rif")).WriteString("Load", "A", "1");
    ::umask(mask);
    ASSERT_EQ(::stat(tmp.File("new.rif").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

}  // namespace
}  // namespace velmora
