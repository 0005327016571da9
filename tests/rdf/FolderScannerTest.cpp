/*
 * Tests TFolderScanner, which lists the files in a folder whose extension matches the filter
 * exactly, sorted by name. With recursion on, subfolder files come after the top-level ones.
 * Setters come first, then Scan rebuilds the list, so each change of folder, recursion or
 * empty-file rule needs a new Scan.
 */
#include "rdf/files/UFolderScanner.h"

#include <gtest/gtest.h>

#include "support/TempDir.h"

namespace velmora {
namespace {

using test::TempDir;

TEST(FolderScanner, ExactExtensionFilesBeforeSubfolders) {
    TempDir tmp;
    tmp.Write("data/b.ttl", "x");
    tmp.Write("data/a.ttl", "x");
    tmp.Write("data/c.TTL", "x");
    tmp.Write("data/notes.txt", "x");
    tmp.Write("data/.hidden.ttl", "x");
    tmp.Write("data/x.DS_Store.ttl", "x");
    tmp.Write("data/sub/c.ttl", "x");
    tmp.Write("data/.git/d.ttl", "x");
    TFolderScanner scanner;
    scanner.SetFolder(tmp.File("data"));
    scanner.SetFilter("*.ttl");
    scanner.Scan();
    // c.TTL, notes.txt, .hidden.ttl and x.DS_Store.ttl are all left out. a.ttl is listed before
    // b.ttl even though b.ttl was written first.
    EXPECT_EQ(scanner.FileCount(), 2);
    EXPECT_EQ(scanner.Files(),
              (std::vector<std::string>{tmp.File("data/a.ttl"), tmp.File("data/b.ttl")}));
    scanner.SetRecursive(true);
    scanner.Scan();
    // Recursion adds sub/c.ttl after the top-level files, but d.ttl inside .git is still skipped.
    EXPECT_EQ(scanner.Files(),
              (std::vector<std::string>{tmp.File("data/a.ttl"), tmp.File("data/b.ttl"),
                                        tmp.File("data/sub/c.ttl")}));
    EXPECT_EQ(scanner.FirstFile(), tmp.File("data/a.ttl"));
}

TEST(FolderScanner, EmptyFirstFileIsPassedOver) {
    TempDir tmp;
    tmp.Write("d/a.nt", "");
    tmp.Write("d/b.nt", "<a> <b> <c> .\n");
    TFolderScanner scanner;
    // A trailing slash on the folder still gives paths without a doubled separator, as the
    // expected FirstFile shows.
    scanner.SetFolder(tmp.File("d") + "/");
    scanner.SetFilter("*.nt");
    scanner.Scan();
    EXPECT_EQ(scanner.FileCount(), 2);
    // The empty a.nt is still counted, but FirstFile skips it unless empty first files are
    // accepted.
    EXPECT_EQ(scanner.FirstFile(), tmp.File("d/b.nt"));
    scanner.SetAcceptEmptyFirstFile(true);
    scanner.Scan();
    EXPECT_EQ(scanner.FirstFile(), tmp.File("d/a.nt"));
}

TEST(FolderScanner, AllFilesAndMissingFolder) {
    TempDir tmp;
    tmp.Write("d/a.nt", "x");
    tmp.Write("d/README", "x");
    TFolderScanner scanner;
    scanner.SetFolder(tmp.File("d"));
    scanner.SetFilter("*.*");
    scanner.Scan();
    // *.* also matches README, which has no extension at all.
    EXPECT_EQ(scanner.FileCount(), 2);
    scanner.SetFolder(tmp.File("missing"));
    scanner.Scan();
    // A missing folder gives an empty list and an empty FirstFile rather than an error.
    EXPECT_EQ(scanner.FileCount(), 0);
    EXPECT_EQ(scanner.FirstFile(), "");
}

TEST(FolderScanner, FilterExtensions) {
    // The extension is the part of the filter from its dot on, so "data*.nt" gives ".nt". A filter
    // with no dot, "*", means any extension, ".*".
    EXPECT_EQ(TFolderScanner::FilterExtension("*.ttl"), ".ttl");
    EXPECT_EQ(TFolderScanner::FilterExtension("*.*"), ".*");
    EXPECT_EQ(TFolderScanner::FilterExtension("*"), ".*");
    EXPECT_EQ(TFolderScanner::FilterExtension("data*.nt"), ".nt");
}

}  // namespace
}  // namespace velmora
