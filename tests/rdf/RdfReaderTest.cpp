/*
 * Tests TRdfReader over a small Turtle document in its S-P-O and Relational views, covering
 * navigation, column names, multi-value lists and file checks. It also tests TRdfSourceOptions
 * saving and loading those settings in an INI session section and preparing a reader from them.
 * The structure cache is used through static calls, so the fixture clears it around each test, and
 * the options tests inherit that fixture.
 */
#include "rdf/views/URdfReader.h"

#include <gtest/gtest.h>

#include <set>

#include "app/UIniFile.h"
#include "rdf/sources/URdfSourceOptions.h"
#include "rdf/views/URdfFileStruct.h"
#include "rdf/views/URdfFileStructCache.h"
#include "support/TempDir.h"

namespace velmora {
namespace {

using test::TempDir;

// Seven triples over three subjects: two ex:Person subjects with three and two statements, and one
// ex:Org with two.
const char* kPeople =
    "@prefix ex: <http://example.org/> .\n"
    "ex:alice a ex:Person ;\n  ex:name \"Alice\" ;\n  ex:age \"31\" .\n"
    "ex:bob a ex:Person ;\n  ex:name \"Bob\" .\n"
    "ex:acme a ex:Org ;\n  ex:label \"ACME\" .\n";

class RdfReaderTest : public ::testing::Test {
protected:
    void SetUp() override { TRdfFileStructCache::Clear(); }
    void TearDown() override { TRdfFileStructCache::Clear(); }
};

// Reads every row from Open to Close; Open leaves the reader on the first row, so values are taken
// before each Next.
std::vector<std::vector<std::string>> ReadRows(TDataReader& reader) {
    std::vector<std::vector<std::string>> rows;
    reader.Open();
    while (reader.HasNext()) {
        std::vector<std::string> row;
        for (int i = 0; i < reader.GetColumnCount(); ++i) row.emplace_back(reader.GetValue(i));
        rows.push_back(row);
        reader.Next();
    }
    reader.Close();
    return rows;
}

TEST_F(RdfReaderTest, SpoRowsWithRecordNumbersAndTotal) {
    TempDir tmp;
    TRdfReader reader;
    reader.SetFileName(tmp.Write("p.ttl", kPeople));
    reader.SetDataViewMode("S-P-O");
    reader.Open();
    EXPECT_TRUE(reader.HasColumnNames());
    // The total counts all seven triples, one S-P-O row each.
    EXPECT_EQ(reader.GetTotalRows(), 7);
    EXPECT_FALSE(reader.IsStreaming());
    EXPECT_EQ(reader.GetColumnCount(), 3);
    EXPECT_EQ(reader.GetColumnName(2), "object");
    // RecNo is 1-based and GotoIndex uses the same numbering: index 4 is bob's first row and index
    // 1 alice's type row.
    EXPECT_EQ(reader.RecNo(), 1);
    EXPECT_EQ(reader.GetValue(0), "http://example.org/alice");
    reader.GotoIndex(4);
    EXPECT_EQ(reader.RecNo(), 4);
    EXPECT_EQ(reader.GetValue(0), "http://example.org/bob");
    reader.GotoIndex(1);
    EXPECT_EQ(reader.GetValue(2), "http://example.org/Person");
    try {
        // Index 8 is one past the total of 7, so it throws with both numbers in the message.
        reader.GotoIndex(8);
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Index out range. Index: 8, Total: 7");
    }
    reader.Close();
    EXPECT_EQ(ReadRows(reader).size(), 7u) << "a second Open starts at the first row again";
}

TEST_F(RdfReaderTest, RelationalRowsUseDisplayNamesAndFileNameColumn) {
    TempDir tmp;
    TRdfReader reader;
    reader.SetAddFileNameColumn(true);
    reader.SetFileNameWithoutExtension(true);
    reader.SetFileName(tmp.Write("people.ttl", kPeople));
    reader.SetDataViewMode("Relational");
    reader.SetClassType("ex:Person");
    // ReadRows opens the reader itself. Relational mode gives one row per subject of the class, so
    // two for ex:Person.
    auto rows = ReadRows(reader);
    ASSERT_EQ(rows.size(), 2u);
    std::vector<std::string> names;
    for (int i = 0; i < reader.GetColumnCount(); ++i) names.push_back(reader.GetColumnName(i));
    EXPECT_EQ(names.front(), "subject");
    // The file-name column comes last and, with the extension dropped, holds "people".
    EXPECT_EQ(names.back(), "FileName");
    EXPECT_EQ(rows[0].back(), "people");
}

// A Table column's cell is its first value; its values, each whole, come as
// the row's list keyed by the subject. Only Table columns have lists.
TEST_F(RdfReaderTest, TableColumnsBringEveryValueAsTheRowsList) {
    TempDir tmp;
    std::string file = tmp.Write("tags.ttl",
                                 "@prefix ex: <http://example.org/> .\n"
                                 "ex:a a ex:T ; ex:tag \"x, y\", \"z\" ; ex:n \"1\", \"2\" .\n"
                                 "ex:b a ex:T ; ex:n \"3\" .\n");
    TRdfReader reader;
    reader.SetFileName(file);
    reader.SetDataViewMode("Relational");
    reader.SetClassType("ex:T");
    // Join is the policy for every column except ex_tag, which is set to Table.
    reader.SetMultiValues(TMultiValues::Join, {{"ex_tag", TMultiValues::Table}});
    reader.Open();
    ASSERT_EQ(reader.ValueListCount(), 1);
    EXPECT_EQ(reader.ValueListName(0), "ex_tag");
    // The list is keyed by the current row's subject and follows the cursor.
    EXPECT_EQ(reader.ValueListKey(), "http://example.org/a");
    // Table values are kept whole: "x, y" is not split at its comma.
    EXPECT_EQ(reader.ValueList(0), (std::vector<std::string>{"x, y", "z"}));
    EXPECT_EQ(reader.GetValue(2), "x, y");
    // Join puts a bare comma between "1" and "2".
    EXPECT_EQ(reader.GetValue(3), "1,2") << "the other column still joins";
    reader.Next();
    EXPECT_EQ(reader.ValueListKey(), "http://example.org/b");
    // A subject with no ex:tag values gets an empty list at the same index.
    EXPECT_TRUE(reader.ValueList(0).empty());
    reader.Close();

    // With Table as the default and no overrides, every non-subject column gets a list.
    reader.SetMultiValues(TMultiValues::Table, {});
    reader.Open();
    EXPECT_EQ(reader.ValueListCount(), 3) << "every column but the subject";
    reader.Close();
    // The S-P-O view has no lists whatever the policy.
    reader.SetDataViewMode("S-P-O");
    reader.Open();
    EXPECT_EQ(reader.ValueListCount(), 0);
    reader.Close();
}

TEST_F(RdfReaderTest, FileChecksAndNames) {
    TempDir tmp;
    TRdfReader reader;
    try {
        // A missing file is rejected at SetFileName, not at Open, with the path in the message; an
        // empty file is treated alike.
        reader.SetFileName(tmp.File("none.ttl"));
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "Can not find file: " + tmp.File("none.ttl"));
    }
    try {
        reader.SetFileName(tmp.Write("empty.ttl", ""));
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "The file is empty: " + tmp.File("empty.ttl"));
    }
    reader.SetFileName(tmp.Write("data.ttl", kPeople));
    // The bad-row file sits next to the data, named by its base name plus "_bad". A .ttl source
    // gets .txt and a .txt source gets .csv.
    EXPECT_EQ(reader.GetBadFileName(), tmp.File("data_bad.txt"));
    EXPECT_EQ(reader.GetDescription(), "From File: " + tmp.File("data.ttl"));
    reader.SetFileName(tmp.Write("list.txt", "<a> <b> <c> .\n"));
    EXPECT_EQ(reader.GetBadFileName(), tmp.File("list_bad.csv"));
}

TEST_F(RdfReaderTest, UnsupportedKindFailsAtOpen) {
    TempDir tmp;
    TRdfReader reader;
    // SetFileName accepts a .trig file; the failure comes only when Open reads it.
    reader.SetFileName(tmp.Write("g.trig", "x"));
    EXPECT_THROW(reader.Open(), std::runtime_error);
}

class RdfSourceOptionsTest : public RdfReaderTest {};

TEST_F(RdfSourceOptionsTest, KeysRoundTripAndColumnSelection) {
    TempDir tmp;
    std::string data = tmp.Write("people.ttl", kPeople);
    std::string session = tmp.File("s.rif");
    {
        TRdfSourceOptions source;
        source.SetFileName(data);
        source.SetDataViewMode("Relational");
        source.SetClassType("ex:Person");
        // Indexes are 0-based in memory and saved 1-based, so {0, 2} is written as "1|3".
        source.SelectedIndexes = {0, 2};
        source.SelectedNames = {"subject", "EX_NAME"};
        source.MapColumns = true;
        source.SaveToFile(session, "Load");
    }
    TIniFile ini(session);
    EXPECT_EQ(ini.ReadString("Load", "Columns", ""), "1|3");
    EXPECT_EQ(ini.ReadString("Load", "SelectedColumnNames", ""), "subject|EX_NAME");
    EXPECT_EQ(ini.ReadString("Load", "RdfDataMode", ""), "Relational");
    EXPECT_EQ(ini.ReadString("Load", "RdfClassType", ""), "ex:Person");

    TRdfSourceOptions loaded;
    loaded.LoadFromFile(session, "Load");
    EXPECT_EQ(loaded.SelectedIndexes, (std::vector<int>{0, 2}));
    EXPECT_EQ(loaded.SourceFile(), data);
    EXPECT_EQ(loaded.DefaultTableName, "ex_Person") << "the class's local name";
    loaded.Prepare();
    TDataReader* reader = loaded.GetReader();
    ASSERT_NE(reader, nullptr);
    // The prepared reader exposes only the two selected columns, subject and name, so index 1 of
    // each row holds the name.
    EXPECT_EQ(reader->GetColumnCount(), 2);
    auto rows = ReadRows(*reader);
    ASSERT_EQ(rows.size(), 2u);
    // A set compares the names without depending on row order.
    std::set<std::string> names = {rows[0][1], rows[1][1]};
    EXPECT_EQ(names, (std::set<std::string>{"Alice", "Bob"}));
    EXPECT_EQ(loaded.GetSampleRows().size(), 2u);

    TRdfSourceOptions first, second;
    first.LoadFromFile(session, "Load");
    second.LoadFromFile(session, "Load");
    // Equals covers both the class type and the MapColumns flag, as the two changes below show.
    EXPECT_TRUE(first.Equals(second));
    second.SetClassType("ex:Org");
    EXPECT_FALSE(first.Equals(second));
    second.SetClassType("ex:Person");
    second.MapColumns = false;
    EXPECT_FALSE(first.Equals(second));
}

// A session that joins several values everywhere, as all did before the
// keys, gets neither key; another policy is kept and read back.
TEST_F(RdfSourceOptionsTest, MultiValueKeysOnlyWhenNotJoining) {
    TempDir tmp;
    std::string session = tmp.File("s.rif");
    // A fresh options object saved in Relational mode joins everywhere, so neither key is written.
    TRdfSourceOptions source;
    source.SetDataViewMode("Relational");
    source.SaveToFile(session, "Load");
    TIniFile ini(session);
    EXPECT_FALSE(ini.ValueExists("Load", "MultiValues"));
    EXPECT_FALSE(ini.ValueExists("Load", "MultiValueColumns"));

    source.MultiValues = TMultiValues::First;
    source.MultiValueColumns = {{"ex_tag", TMultiValues::Json}, {"ex_note", TMultiValues::Join}};
    // Overrides are written as name=policy pairs joined by ";" and sorted by column name. An
    // override naming Join is written too.
    source.SaveToFile(session, "Load");
    EXPECT_EQ(TIniFile(session).ReadString("Load", "MultiValues", ""), "First");
    EXPECT_EQ(TIniFile(session).ReadString("Load", "MultiValueColumns", ""),
              "ex_note=Join;ex_tag=Json");
    TRdfSourceOptions loaded;
    loaded.LoadFromFile(session, "Load");
    EXPECT_TRUE(loaded.Equals(source));
    EXPECT_EQ(loaded.MultiValueColumns.at("ex_tag"), TMultiValues::Json);

    source.MultiValues = TMultiValues::Join;
    source.MultiValueColumns.clear();
    // Saving the joining policy again to the same file removes the keys written before, rather
    // than just leaving them in place.
    source.SaveToFile(session, "Load");
    EXPECT_FALSE(TIniFile(session).ValueExists("Load", "MultiValues"));
    EXPECT_FALSE(TIniFile(session).ValueExists("Load", "MultiValueColumns"));
}

TEST_F(RdfSourceOptionsTest, DataFileIsTheOlderNameOfSourceFile) {
    TempDir tmp;
    std::string data = tmp.Write("d.nt", "<http://x/s> <http://x/p> \"v\" .\n");
    // The session holds only the older DataFile key.
    std::string session = tmp.Write("s.rif", "[Load]\nDataFile=" + data + "\n");
    TRdfSourceOptions source;
    source.LoadFromFile(session, "Load");
    EXPECT_EQ(source.SourceFile(), data);
    EXPECT_EQ(source.DefaultTableName, "d") << "S-P-O suggests the file's base name";
    source.Prepare();
    // With no Columns key, every column is selected.
    EXPECT_TRUE(source.AllColumnsSelected());
    EXPECT_EQ(source.GetOriginColumnNames(),
              (std::vector<std::string>{"subject", "predicate", "object"}));
    // No data mode is stored, so the text ends with an empty value after "DataMode: ".
    EXPECT_EQ(source.GetSourceText(), data + " DataMode: ");
}

}  // namespace
}  // namespace velmora
