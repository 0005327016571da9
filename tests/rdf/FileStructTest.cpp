#include "rdf/views/URdfFileStruct.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "rdf/loaders/URdfLoader.h"
#include "rdf/views/URdfFileStructCache.h"
#include "support/TempDir.h"

namespace velmora {
namespace {

using test::TempDir;

std::string NTriples(int count, int firstIndex = 0) {
    std::string doc;
    for (int i = firstIndex; i < firstIndex + count; ++i)
        doc += "<http://x/s" + std::to_string(i) + "> <http://x/p> \"value " + std::to_string(i) +
               "\" .\n";
    return doc;
}

// Reads every row through MoveTo/HasMore/Next as a reader does.
std::vector<std::vector<std::string>> ReadAll(TRdfFileStruct& fs) {
    std::vector<std::vector<std::string>> rows;
    fs.OpenQuery();
    fs.MoveTo(0);
    std::vector<std::string> row;
    while (fs.HasMore()) {
        fs.ReadCurrentRow(row);
        rows.push_back(row);
        fs.Next();
    }
    fs.CloseQuery();
    return rows;
}

TEST(FileStruct, SmallFileIsLoadedWholeAndCountedExactly) {
    TempDir tmp;
    TRdfFileStruct fs;
    fs.Build(tmp.Write("a.nt", NTriples(1500)));
    EXPECT_TRUE(fs.LoadAll());
    EXPECT_TRUE(fs.ModeChoice());
    fs.SetDataViewMode("S-P-O");
    EXPECT_FALSE(fs.IsPartial());
    EXPECT_EQ(fs.GetRecordCount(), 1500);
    EXPECT_EQ(fs.Columns(), (TColumnList{"subject", "predicate", "object"}));
    EXPECT_EQ(ReadAll(fs).size(), 1500u);
}

TEST(FileStruct, LargeFileStreamsEveryRowOnceAcrossChunks) {
    TempDir tmp;
    // Just above the whole-load limit, with comment lines that do not count
    // toward a chunk.
    std::string doc;
    int n = 0;
    while (doc.size() <= TRdfFileStruct::kWholeLoadLimit) {
        doc += NTriples(1000, n);
        doc += "# block " + std::to_string(n) + "\n";
        n += 1000;
    }
    TRdfFileStruct fs;
    fs.Build(tmp.Write("big.nt", doc));
    EXPECT_FALSE(fs.LoadAll());
    EXPECT_FALSE(fs.ModeChoice());
    fs.SetDataViewMode("S-P-O");
    EXPECT_TRUE(fs.IsPartial());
    EXPECT_EQ(fs.GetRecordCount(), n + n / 1000) << "the estimate is the file's line count";
    auto rows = ReadAll(fs);
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(n));
    std::set<std::string> subjects;
    for (const auto& r : rows) subjects.insert(r[0]);
    EXPECT_EQ(subjects.size(), static_cast<std::size_t>(n)) << "no row repeated";
    EXPECT_EQ(rows.front()[0], "http://x/s0");
    EXPECT_EQ(rows.back()[0], "http://x/s" + std::to_string(n - 1));
    // A second pass starts over.
    EXPECT_EQ(ReadAll(fs).size(), static_cast<std::size_t>(n));
}

TEST(FileStruct, ChunksWithoutRowsAreSkipped) {
    TempDir tmp;
    // Lines that are no statement store no row; 2000 of them fill two chunks.
    std::string doc;
    for (int i = 0; i < 2000; ++i) doc += "no statement " + std::to_string(i) + "\n";
    doc += NTriples(3);
    while (doc.size() <= TRdfFileStruct::kWholeLoadLimit) doc += "# padding padding padding\n";
    TRdfFileStruct fs;
    fs.Build(tmp.Write("sparse.nt", doc));
    fs.SetDataViewMode("S-P-O");
    auto rows = ReadAll(fs);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0][0], "http://x/s0");
}

// Bytes without a statement fail, so that a Replace from such a file fails
// instead of reporting "0 records": a small file when it is loaded, a large
// one (loaded a chunk at a time) once its last chunk is read.
TEST(FileStruct, FileWithBytesButNoStatementFails) {
    TempDir tmp;
    std::string small = tmp.Write("noise.nt", "# a comment\n\n# and another\n");
    TRdfFileStruct fs;
    try {
        fs.Build(small);
        ADD_FAILURE() << "built";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()),
                  "The RDF file \"" + small + "\" holds 27 bytes but no statement could be read.");
    }
    std::string doc;
    while (doc.size() <= TRdfFileStruct::kWholeLoadLimit) doc += "# nothing but comments here\n";
    std::string big = tmp.Write("big.nt", doc);
    TRdfFileStruct large;
    large.Build(big);
    large.SetDataViewMode("S-P-O");
    try {
        large.MoveTo(0);
        ADD_FAILURE() << "read";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "The RDF file \"" + big + "\" holds " +
                                             std::to_string(doc.size()) +
                                             " bytes but no statement could be read.");
    }
}

TEST(FileStruct, ModeAndClassSwitchesGiveTheSameColumnsEachTime) {
    TempDir tmp;
    TRdfFileStruct fs;
    fs.Build(tmp.Write("p.ttl",
                       "@prefix ex: <http://example.org/> .\n"
                       "ex:alice a ex:Person ;\n  ex:name \"Alice\" .\n"
                       "ex:acme a ex:Org ;\n  ex:label \"ACME\" .\n"));
    fs.SetDataViewMode("Relational");
    fs.SetClassType("ex:Person");
    TColumnList relational = fs.Columns();
    TColumnList display = fs.DisplayColumns();
    fs.SetDataViewMode("S-P-O");
    EXPECT_EQ(fs.Columns(), (TColumnList{"subject", "predicate", "object"}));
    fs.SetDataViewMode("Relational");
    fs.SetClassType("ex:Person");
    EXPECT_EQ(fs.Columns(), relational);
    EXPECT_EQ(fs.DisplayColumns(), display);
    EXPECT_EQ(std::set<std::string>(relational.begin(), relational.end()),
              (std::set<std::string>{"subject", "a", "ex_name"}));
    EXPECT_EQ(fs.GetRecordCount(), 1);
    // Class objects are stored whole; the prefixed name still picks the class.
    EXPECT_EQ(fs.Classes().Items(),
              (std::vector<std::string>{"http://example.org/Person", "http://example.org/Org"}));
}

TEST(FileStruct, ClassNamedThroughPrefixedRdfTypeGivesItsSubjects) {
    TempDir tmp;
    TRdfFileStruct fs;
    fs.Build(tmp.Write(
        "t.ttl",
        "@prefix ex: <http://example.org/> .\n"
        "@prefix rdf: <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
        "ex:b1 rdf:type ex:Book ; ex:title \"One\" . ex:b2 rdf:type ex:Book ; ex:title \"Two\" .\n"
        "ex:p1 rdf:type ex:Person ; ex:name \"Ann\" .\n"));
    EXPECT_EQ(fs.Classes().Items(),
              (std::vector<std::string>{"http://example.org/Book", "http://example.org/Person"}));
    fs.SetDataViewMode("Relational");
    // The class as the file abbreviates it, or whole.
    for (const char* name : {"ex:Book", "http://example.org/Book"}) {
        SCOPED_TRACE(name);
        fs.SetClassType(name);
        EXPECT_EQ(fs.ClassType(), "http://example.org/Book");
        EXPECT_EQ(fs.GetRecordCount(), 2);
        auto rows = ReadAll(fs);
        ASSERT_EQ(rows.size(), 2u);
        std::set<std::string> titles;
        for (const auto& r : rows) titles.insert(r.back());
        EXPECT_EQ(titles, (std::set<std::string>{"One", "Two"}));
    }
}

TEST(FileStruct, LargeDocumentInTheRelationalViewIsReadWhole) {
    // Issue 15: a subject cut by a chunk boundary lost its values, and only
    // the first chunk was pivoted. Three statements a subject, grouped, so
    // that chunks of 1000 lines cut subjects; past the whole-load size.
    TempDir tmp;
    std::string doc;
    int subjects = 0;
    while (doc.size() <= TRdfFileStruct::kWholeLoadLimit) {
        std::string s = "<http://x/s" + std::to_string(subjects) + "> ";
        doc += s + "<http://x/a> \"a" + std::to_string(subjects) + "\" .\n" + s +
               "<http://x/b> \"b\" .\n" + s + "<http://x/c> \"c\" .\n";
        ++subjects;
    }
    TRdfFileStruct fs;
    fs.Build(tmp.Write("big.nt", doc));
    ASSERT_FALSE(fs.LoadAll());
    EXPECT_TRUE(fs.InTemporaryFile());
    fs.SetDataViewMode("Relational");
    fs.SetClassType("");
    EXPECT_EQ(fs.Columns(), (TColumnList{"subject", "a", "b", "c"}));
    EXPECT_EQ(fs.GetRecordCount(), subjects);
    auto rows = ReadAll(fs);
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(subjects));
    for (std::size_t i = 0; i < rows.size(); i += 997)
        EXPECT_EQ(rows[i], (std::vector<std::string>{"http://x/s" + std::to_string(i),
                                                     "a" + std::to_string(i), "b", "c"}));

    // Back to the statements, a chunk at a time.
    fs.SetDataViewMode("S-P-O");
    EXPECT_TRUE(fs.IsPartial());
    EXPECT_EQ(ReadAll(fs).size(), static_cast<std::size_t>(subjects) * 3);
}

TEST(FileStruct, DisplayNamesOfLineFormatsDisambiguateLocalNames) {
    TempDir tmp;
    TRdfFileStruct fs;
    fs.Build(tmp.Write("n.nq",
                       "<http://x/s> <http://a.org/v#name> \"A\" <http://g> .\n"
                       "<http://x/s> <http://b.org/v#name> \"B\" <http://g> .\n"));
    fs.SetDataViewMode("Relational");
    fs.SetClassType("");
    std::multiset<std::string> names(fs.DisplayColumns().begin(), fs.DisplayColumns().end());
    EXPECT_EQ(names, (std::multiset<std::string>{"subject", "name", "name_1"}));
}

TEST(FileStruct, TurtleDisplayNamesUsePrefixes) {
    TempDir tmp;
    TRdfFileStruct fs;
    fs.Build(tmp.Write("d.ttl",
                       "@prefix ex: <http://example.org/> .\n"
                       "<http://s/1> <http://example.org/name> \"A\" .\n"));
    fs.SetDataViewMode("Relational");
    fs.SetClassType("");
    EXPECT_EQ(fs.DisplayColumns(), (TColumnList{"subject", "name"}));
}

TEST(FileStruct, UnsupportedKindFails) {
    TempDir tmp;
    TRdfFileStruct fs;
    try {
        fs.Build(tmp.Write("x.trig", "<a> <b> <c> .\n"));
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Not supported RDF format");
    }
}

class FileStructCacheTest : public ::testing::Test {
protected:
    void SetUp() override { TRdfFileStructCache::Clear(); }
    void TearDown() override { TRdfFileStructCache::Clear(); }
};

TEST_F(FileStructCacheTest, RebuildsWhenTheFileChangesAndNotOtherwise) {
    TempDir tmp;
    std::string path = tmp.Write("c.nt", NTriples(2));
    auto first = TRdfFileStructCache::GetFileStruct(path);
    EXPECT_EQ(TRdfFileStructCache::GetFileStruct(path), first);
    tmp.Write("c.nt", NTriples(5));
    std::filesystem::last_write_time(
        path, std::filesystem::last_write_time(path) + std::chrono::seconds(2));
    auto second = TRdfFileStructCache::GetFileStruct(path);
    EXPECT_NE(second, first);
    second->SetDataViewMode("S-P-O");
    EXPECT_EQ(second->GetRecordCount(), 5);
    EXPECT_EQ(first->FileName(), path) << "a holder keeps the old structure alive";
}

TEST_F(FileStructCacheTest, The22ndFileEvictsTheFirst) {
    TempDir tmp;
    std::vector<std::string> paths;
    for (int i = 0; i < 22; ++i)
        paths.push_back(tmp.Write("f" + std::to_string(i) + ".nt", NTriples(1)));
    for (int i = 0; i < 21; ++i) TRdfFileStructCache::GetFileStruct(paths[i]);
    EXPECT_EQ(TRdfFileStructCache::Size(), 21u);
    EXPECT_TRUE(TRdfFileStructCache::Contains(paths[0]));
    TRdfFileStructCache::GetFileStruct(paths[21]);
    EXPECT_EQ(TRdfFileStructCache::Size(), 21u);
    EXPECT_FALSE(TRdfFileStructCache::Contains(paths[0]));
    EXPECT_TRUE(TRdfFileStructCache::Contains(paths[1]));
}

TEST_F(FileStructCacheTest, FailedBuildIsNotCached) {
    TempDir tmp;
    std::string path = tmp.Write("bad.trig", "x");
    EXPECT_THROW(TRdfFileStructCache::GetFileStruct(path), std::runtime_error);
    EXPECT_FALSE(TRdfFileStructCache::Contains(path));
    EXPECT_THROW(TRdfFileStructCache::GetFileStruct(tmp.File("missing.nt")), std::exception);
    EXPECT_EQ(TRdfFileStructCache::Size(), 0u);
}

// A file read ahead is what GetFileStruct gives, built once; one that changed
// after it was read is read again; a read-ahead that failed fails the
// GetFileStruct of its file with its error, and is not cached.
TEST_F(FileStructCacheTest, ReadAheadIsTakenWhenTheFileIsAskedFor) {
    TempDir tmp;
    std::string ahead = tmp.Write("ahead.nt", NTriples(3));
    TRdfFileStructCache::ReadAhead(ahead);
    auto taken = TRdfFileStructCache::GetFileStruct(ahead);
    taken->SetDataViewMode("S-P-O");
    EXPECT_EQ(taken->GetRecordCount(), 3);
    EXPECT_EQ(TRdfFileStructCache::GetFileStruct(ahead), taken);

    std::string changed = tmp.Write("changed.nt", NTriples(2));
    TRdfFileStructCache::ReadAhead(changed);
    tmp.Write("changed.nt", NTriples(4));
    std::filesystem::last_write_time(
        changed, std::filesystem::last_write_time(changed) + std::chrono::seconds(2));
    auto rebuilt = TRdfFileStructCache::GetFileStruct(changed);
    rebuilt->SetDataViewMode("S-P-O");
    EXPECT_EQ(rebuilt->GetRecordCount(), 4);

    std::string bad = tmp.Write("bad.ttl", "not Turtle at all");
    TRdfFileStructCache::ReadAhead(bad);
    EXPECT_THROW(TRdfFileStructCache::GetFileStruct(bad), std::runtime_error);
    EXPECT_FALSE(TRdfFileStructCache::Contains(bad));

    // A read-ahead is an entry of the cache like any other, within its bound.
    std::string later = tmp.Write("later.nt", NTriples(1));
    TRdfFileStructCache::ReadAhead(later);
    auto kept = TRdfFileStructCache::GetFileStruct(later);
    EXPECT_TRUE(TRdfFileStructCache::Contains(later));
    EXPECT_LE(TRdfFileStructCache::Size(), TRdfFileStructCache::kMaxEntries);
}

// The Relational rows of a document: per subject, its cells' values, each
// cell's values sorted (column names and orders left aside).
std::map<std::string, std::multiset<std::string>> CellsBySubject(const std::string& file) {
    TRdfFileStruct fs;
    fs.Build(file);
    fs.SetDataViewMode("Relational");
    fs.SetClassType("");
    std::map<std::string, std::multiset<std::string>> out;
    for (const auto& row : ReadAll(fs)) {
        for (std::size_t i = 1; i < row.size(); ++i) {
            if (row[i].empty()) continue;
            std::vector<std::string> values;
            std::stringstream cell(row[i]);
            for (std::string v; std::getline(cell, v, ',');) values.push_back(v);
            std::sort(values.begin(), values.end());
            std::string joined;
            for (const auto& v : values) joined += v + "|";
            out[row[0]].insert(joined);
        }
    }
    return out;
}

// Every value of a document's Relational rows but blank-node labels, whose
// form each syntax chooses.
std::multiset<std::string> Values(const std::string& file) {
    std::multiset<std::string> out;
    for (const auto& [subject, cells] : CellsBySubject(file))
        for (const auto& cell : cells) {
            std::stringstream values(cell);
            for (std::string v; std::getline(values, v, '|');)
                if (v.rfind("_:", 0) != 0) out.insert(v);
        }
    return out;
}

// One small graph in three syntaxes: two vocabularies' "name", a value of
// two languages' rule, a multi-valued property, a blank node referred to once,
// a reference to a blank node without statements, IRI objects and classes.
TEST(RelationalRows, OneGraphGivesTheSameValuesInEverySyntax) {
    const std::string data = std::string(VELMORA_TEST_DATA) + "/graph.";
    const std::multiset<std::string> expected = {"http://ex.org/Person",
                                                 "Kim",
                                                 "Kim Lee",
                                                 "red",
                                                 "blue",
                                                 "hi",
                                                 "Main St",
                                                 "5",
                                                 "http://ex.org/m",
                                                 "http://ex.org/Person",
                                                 "plain"};
    for (const char* syntax : {"nt", "ttl", "rdf"}) {
        SCOPED_TRACE(syntax);
        EXPECT_EQ(Values(data + syntax), expected);
        TRdfFileStruct fs;
        fs.Build(data + syntax);
        fs.SetDataViewMode("Relational");
        fs.SetClassType("http://ex.org/Person");
        auto rows = ReadAll(fs);
        ASSERT_EQ(rows.size(), 2u);
        // foaf:name and schema:name are columns of their own, told apart by name.
        const auto& names = fs.DisplayColumns();
        auto column = [&](const std::string& value) {
            auto at = std::find(rows[0].begin(), rows[0].end(), value);
            return at == rows[0].end() ? std::string() : names.at(at - rows[0].begin());
        };
        EXPECT_NE(column("Kim"), "");
        EXPECT_NE(column("Kim Lee"), "");
        EXPECT_NE(column("Kim"), column("Kim Lee"));
        EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size());
    }
    // N-Triples and Turtle both fold the blank node into its subject; the
    // dangling reference keeps its label.
    auto nt = CellsBySubject(data + "nt");
    auto ttl = CellsBySubject(data + "ttl");
    EXPECT_EQ(nt, ttl);
    EXPECT_EQ(nt.size(), 2u);
    EXPECT_EQ(nt["http://ex.org/k"].count("_:b|http://ex.org/m|"), 1u);
}

// "PrefixedNames=Keep": Turtle values stay as written; the class is found in
// either form. Switching reads the document again.
TEST(RelationalRows, PrefixedNamesKeptWhenAsked) {
    TRdfFileStruct fs;
    fs.Build(std::string(VELMORA_TEST_DATA) + "/graph.ttl");
    fs.SetKeepPrefixedNames(true);
    fs.SetDataViewMode("Relational");
    fs.SetClassType("http://ex.org/Person");
    EXPECT_EQ(fs.ClassType(), "ex:Person");
    auto rows = ReadAll(fs);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_NE(std::find(rows[0].begin(), rows[0].end(), "_:b,ex:m"), rows[0].end());
    fs.SetKeepPrefixedNames(false);
    fs.SetDataViewMode("Relational");
    fs.SetClassType("ex:Person");
    EXPECT_EQ(fs.ClassType(), "http://ex.org/Person");
    rows = ReadAll(fs);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_NE(std::find(rows[0].begin(), rows[0].end(), "_:b,http://ex.org/m"), rows[0].end());
}

// The table of a file does not depend on the order of its lines.
TEST(RelationalRows, ShuffledNTriplesGiveTheSameRows) {
    TempDir tmp;
    std::ifstream in(std::string(VELMORA_TEST_DATA) + "/graph.nt");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    auto reference = CellsBySubject(std::string(VELMORA_TEST_DATA) + "/graph.nt");
    std::mt19937 random(7);
    for (int i = 0; i < 5; ++i) {
        std::shuffle(lines.begin(), lines.end(), random);
        std::string doc;
        for (const auto& line : lines) doc += line + "\n";
        SCOPED_TRACE(doc);
        EXPECT_EQ(CellsBySubject(tmp.Write("s" + std::to_string(i) + ".nt", doc)), reference);
    }
}

}  // namespace
}  // namespace velmora
