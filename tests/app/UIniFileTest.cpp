#include "app/UIniFile.h"

#include <gtest/gtest.h>

#include "support/TempDir.h"

namespace velmora {
namespace {

using test::ReadBytes;
using test::TempDir;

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
    TIniFile again(path);
    EXPECT_EQ(again.ReadString("TargetDB", "Server", ""), "db1");
    EXPECT_EQ(again.ReadString("Load", "A", ""), "1");
    EXPECT_EQ(again.ReadString("Load", "B", ""), "two");
    EXPECT_EQ(again.ReadInteger("Load", "C", 0), -42);
    EXPECT_EQ(again.ReadSection("Load"), (std::vector<std::string>{"A", "B", "C"}));
}

TEST(IniFile, NamesCompareCaseInsensitively) {
    TempDir tmp;
    TIniFile ini(tmp.Write("s.ini", "[Load]\nTableName=t1\n"));
    EXPECT_EQ(ini.ReadString("LOAD", "tablename", ""), "t1");
    ini.WriteString("load", "TABLENAME", "t2");
    EXPECT_EQ(ReadBytes(ini.FileName()), "[Load]\nTableName=t2\n");
}

TEST(IniFile, IntegersAndBooleans) {
    struct Case {
        const char* stored;
        std::int64_t asInteger;  // default 99
        bool asBool;             // default true
    } cases[] = {
        {"12", 12, true},    {"0", 0, false},  {"-1", -1, true}, {" 5 ", 5, true},
        {"1.5", 99, true},   {"abc", 99, true}, {"", 99, true},  {"True", 99, true},
        {"+3", 3, true},     {"99999999999999999999", 99, true},
    };
    TempDir tmp;
    TIniFile ini(tmp.File("x.ini"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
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
    std::string big(TIniFile::kMaxValueLength + 10, 'v');
    ini.WriteString("S", "Big", big);
    TIniFile again(ini.FileName());
    EXPECT_EQ(again.ReadString("S", "Big", "").size(), TIniFile::kMaxValueLength);
    ini.WriteString("S", "Multi", "a\r\nb");
    EXPECT_EQ(TIniFile(ini.FileName()).ReadString("S", "Multi", ""), "a  b");
}

TEST(IniFile, EraseSectionAndDeleteKey) {
    TempDir tmp;
    TIniFile ini(tmp.Write("x.ini", "\xEF\xBB\xBF[A]\nk=1\n[B]\nk=2\nj=3\n"));
    EXPECT_EQ(ini.ReadString("A", "k", ""), "1") << "a UTF-8 byte-order mark is skipped";
    ini.EraseSection("a");
    ini.DeleteKey("B", "K");
    EXPECT_EQ(ReadBytes(ini.FileName()), "[B]\nj=3\n");
}

TEST(IniFile, UnwritableFileThrowsNamingIt) {
    TIniFile ini("/nonexistent-folder/x.ini");
    try {
        ini.WriteString("A", "b", "c");
        FAIL();
    } catch (const std::system_error& e) {
        EXPECT_NE(std::string(e.what()).find("/nonexistent-folder/x.ini"), std::string::npos);
    }
}

}  // namespace
}  // namespace velmora
