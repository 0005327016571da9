/*
 * Tests TFolderChoiceOptions, which reads a folder, a filter and move settings from a section of a
 * session file, scans the folder, and maps each file's folder-relative name to an index, an
 * absolute path and a table name. It also tests source sets. These wrap a TRdfSourceOptions either
 * with a folder choice, for one item per scanned file, or with a single file. Each test builds its
 * files and session in its own TempDir. The set tests clear TRdfFileStructCache before and after
 * each run, so file structure cached by one test cannot reach the next.
 */
#include "rdf/sources/UFolderChoiceOptions.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "app/UIniFile.h"
#include "rdf/sources/URdfSourceOptions.h"
#include "rdf/sources/USourceSets.h"
#include "rdf/views/URdfFileStructCache.h"
#include "support/TempDir.h"

namespace velmora {
namespace {

using test::TempDir;

// One N-Triples statement with a subject, a predicate and a literal object, so any file holding it
// gives one sample row.
const char* kTriple = "<http://x/s> <http://x/p> \"v\" .\n";

TEST(FolderChoice, RelativeNamesTableNamesAndExactExtensions) {
    TempDir tmp;
    tmp.Write("data/a.ttl", kTriple);
    tmp.Write("data/b.TTL", kTriple);
    tmp.Write("data/sub/c.ttl", kTriple);
    std::string session = tmp.Write(
        "s.rin", "[Load]\nDataFolder=" + tmp.File("data") + "\nFilter=*.ttl\nRecursive=1\n");
    TFolderChoiceOptions choice;
    choice.LoadFromFile(session, "Load");
    // b.TTL is left out because the extension must match the filter exactly, case included.
    // Recursive=1 adds sub/c.ttl, so the count is 2.
    EXPECT_EQ(choice.FileCount(), 2);
    EXPECT_EQ(choice.FileNames(), (std::vector<std::string>{"a.ttl", "sub/c.ttl"}));
    // The table name is the relative name without its extension, and it keeps the subfolder part
    // with a forward slash.
    EXPECT_EQ(choice.TableNameOf("sub/c.ttl"), "sub/c");
    EXPECT_EQ(choice.AbsolutePath("sub/c.ttl"), tmp.File("data/sub/c.ttl"));
    // A leading slash is still read relative to the data folder, not to the file system root.
    EXPECT_EQ(choice.AbsolutePath("/a.ttl"), tmp.File("data/a.ttl"));
    EXPECT_EQ(choice.IndexOfFile("sub/c.ttl"), 1);
    // A name that is not in the scanned list gives -1 rather than an error.
    EXPECT_EQ(choice.IndexOfFile("zzz.ttl"), -1);
    EXPECT_EQ(choice.RelativeName(tmp.File("data/sub/c.ttl")), "sub/c.ttl");
}

// Sessions with only the older Ext key still get a filter: "ttl" gives *.ttl, and "all" or no key
// gives *.*. When Filter is present, it wins over Ext.
TEST(FolderChoice, OlderExtKeyGivesTheFilter) {
    struct {
        const char* keys;
        const char* filter;
    } cases[] = {{"Ext=ttl\n", "*.ttl"},
                 {"Ext=all\n", "*.*"},
                 {"", "*.*"},
                 {"Filter=*.nt\nExt=ttl\n", "*.nt"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        TempDir tmp;
        std::string session = tmp.Write("s.rin", std::string("[Load]\n") + c.keys);
        TFolderChoiceOptions choice;
        choice.LoadFromFile(session, "Load");
        EXPECT_EQ(choice.Filter, c.filter);
    }
}

TEST(FolderChoice, KeysRoundTripAndEquality) {
    TempDir tmp;
    TFolderChoiceOptions a;
    a.Folder = tmp.File("in");
    a.Filter = "*.nt";
    a.Recursive = true;
    a.MoveFiles = true;
    a.MoveToFolder = tmp.File("done");
    a.AddFileNameColumn = true;
    a.SaveToFile(tmp.File("s.rin"), "Load");
    TFolderChoiceOptions b;
    b.LoadFromFile(tmp.File("s.rin"), "Load");
    // The whole option set written by SaveToFile comes back through LoadFromFile, including the
    // move settings and the file-name column flag.
    EXPECT_TRUE(a.Equals(b));
    EXPECT_TRUE(b.MoveFiles);
    EXPECT_EQ(b.MoveToFolder, tmp.File("done"));
    EXPECT_TRUE(b.AddFileNameColumn);
    // Changing only Filter breaks equality, so Equals compares the filter.
    b.Filter = "*.ttl";
    EXPECT_FALSE(a.Equals(b));
}

TEST(FolderChoice, OnlySucceededFilesAreMoved) {
    TempDir tmp;
    tmp.Write("in/ok.nt", kTriple);
    tmp.Write("in/bad.nt", kTriple);
    TFolderChoiceOptions choice;
    choice.Folder = tmp.File("in");
    choice.Filter = "*.nt";
    choice.MoveFiles = true;
    choice.MoveToFolder = tmp.File("done");
    choice.Scan();
    // AfterConvert receives the relative names that converted. Only those move to MoveToFolder,
    // and bad.nt stays in the input folder.
    choice.AfterConvert({"ok.nt"});
    EXPECT_TRUE(std::filesystem::exists(tmp.File("done/ok.nt")));
    EXPECT_FALSE(std::filesystem::exists(tmp.File("in/ok.nt")));
    EXPECT_TRUE(std::filesystem::exists(tmp.File("in/bad.nt")));
}

class SourceSetTest : public ::testing::Test {
protected:
    void SetUp() override { TRdfFileStructCache::Clear(); }
    void TearDown() override { TRdfFileStructCache::Clear(); }

    // "SetTypeNTo1" selects the N-to-1 set type. The set takes ownership of both the source
    // options and the folder choice.
    TNItemSourceSetOptions NewFolderSet() {
        return TNItemSourceSetOptions("SetTypeNTo1", std::make_unique<TRdfSourceOptions>(),
                                      std::make_unique<TFolderChoiceOptions>());
    }
};

TEST_F(SourceSetTest, NTo1WithoutMapColumnsKeepsColumnDefaults) {
    TempDir tmp;
    tmp.Write("in/a.nt", kTriple);
    tmp.Write("in/b.nt", "<http://x/t> <http://x/p> \"w\" .\n<http://x/t> <http://x/q> \"z\" .\n");
    std::string session = tmp.Write("s.rin", "[Load]\nDataFolder=" + tmp.File("in") +
                                                 "\nFilter=*.nt\nColumns=2\nRdfDataMode=S-P-O\n");
    auto set = NewFolderSet();
    set.LoadFromFile(session, "Load");
    // Without MapColumns=1, Columns=2 is ignored and all three S-P-O columns stay selected. The
    // source starts on a.nt, the first file by name.
    EXPECT_EQ(set.GetItemCount(), 2);
    EXPECT_EQ(set.Source().SourceFile(), tmp.File("in/a.nt"));
    EXPECT_EQ(set.Source().GetSelectedColumnCount(), 3) << "\"Columns\" ignored: all selected";
    // Selecting item 1 points the source at b.nt, whose two triples give two sample rows.
    set.SelectItem(1);
    EXPECT_EQ(set.GetItemName(), "b.nt");
    EXPECT_EQ(set.Source().GetSampleRows().size(), 2u);
}

TEST_F(SourceSetTest, NTo1WithMapColumnsLoadsTheSelection) {
    TempDir tmp;
    tmp.Write("in/a.nt", kTriple);
    std::string session =
        tmp.Write("s.rin", "[Load]\nDataFolder=" + tmp.File("in") +
                               "\nFilter=*.nt\nColumns=1|3\nSelectedColumnNames=subject|object\n"
                               "MapColumns=1\n");
    auto set = NewFolderSet();
    set.LoadFromFile(session, "Load");
    // With MapColumns=1, the columns 1|3 named subject|object are selected, and the reader then
    // reports those 2 columns.
    EXPECT_EQ(set.Source().GetSelectedColumnCount(), 2);
    EXPECT_EQ(set.Source().GetReader()->GetColumnCount(), 2);
}

TEST_F(SourceSetTest, EmptyFolderHasNoItems) {
    TempDir tmp;
    std::filesystem::create_directories(tmp.File("in"));
    std::string session =
        tmp.Write("s.rin", "[Load]\nDataFolder=" + tmp.File("in") + "\nFilter=*.nt\n");
    auto set = NewFolderSet();
    // An empty folder loads without throwing and yields zero items.
    EXPECT_NO_THROW(set.LoadFromFile(session, "Load"));
    EXPECT_EQ(set.GetItemCount(), 0);
}

TEST_F(SourceSetTest, OneItemSetDelegatesAndPrepares) {
    TempDir tmp;
    std::string data = tmp.Write("one.nt", kTriple);
    std::string session = tmp.Write("s.rif", "[Load]\nSourceFile=" + data + "\n");
    // The single-item set reads SourceFile from the section and always reports one item. Two sets
    // loaded from the same section compare equal.
    T1ItemSourceSetOptions set(std::make_unique<TRdfSourceOptions>());
    set.LoadFromFile(session, "Load");
    EXPECT_EQ(set.GetItemCount(), 1);
    EXPECT_EQ(set.Source().GetSampleRows().size(), 1u);
    T1ItemSourceSetOptions other(std::make_unique<TRdfSourceOptions>());
    other.LoadFromFile(session, "Load");
    EXPECT_TRUE(set.Equals(other));
}

}  // namespace
}  // namespace velmora
