#include "rdf/text/UFileUtil.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/TempDir.h"

namespace velmora {
namespace {

using test::ScopedConfigHome;
using test::TempDir;

TEST(Folders, AppDataFolderIsCreatedUnderConfigHome) {
    TempDir tmp;
    ScopedConfigHome home(tmp.Path().string());
    std::string folder = AppDataFolder("Velmora");
    EXPECT_EQ(folder, tmp.File("Velmora") + "/");
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    EXPECT_EQ(ExceptionLogPath("velmora"), tmp.File("velmora") + "/exception.log");
}

TEST(Folders, DocumentsFolderFromUserDirs) {
    TempDir tmp;
    ScopedConfigHome home(tmp.Path().string());
    const char* old = std::getenv("XDG_DOCUMENTS_DIR");
    std::string saved = old ? old : "";
    unsetenv("XDG_DOCUMENTS_DIR");
    tmp.Write("user-dirs.dirs", "# comment\nXDG_DOCUMENTS_DIR=\"/srv/docs\"\n");
    EXPECT_EQ(DocumentsFolder(), "/srv/docs/");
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
    EXPECT_FALSE(ForceFolders(tmp.File("f/g")));
}

TEST(Locale, DecimalSeparatorIsNotEmpty) {
    EXPECT_FALSE(LocaleDecimalSeparator().empty());
    EXPECT_FALSE(SystemLanguageName().empty());
}

}  // namespace
}  // namespace velmora
