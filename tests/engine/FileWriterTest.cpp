// The rejected-row file and the flat-file writers: exact bytes, encodings, the
// ".bak" copy, the fallback folder.

#include <gtest/gtest.h>

#include <filesystem>

#include "EngineFakes.h"
#include "engine/io/UBadFileCreator.h"
#include "engine/io/UTxtWriter.h"
#include "support/TempDir.h"

namespace velmora {
namespace {

using test::ReadBytes;
using test::TempDir;
using test::TTableReader;
namespace fs = std::filesystem;

// Rows come out in call order. WriteRow takes the reader's current row, so Open must come before
// it and Next moves to the second row. WriteRejected brings its own values, so {"9", "from \"a\"
// batch"} becomes "9","from ""a"" batch","too long". The one-value row {"8"} is padded with an
// empty field to the two header columns. An empty reason is still written as "".
TEST(BadFileCreator, ExactBytesOfARejectedRowFile) {
    TempDir tmp;
    TTableReader reader({"id", "na\"me"}, {{"1", "say \"hi\"\r\nnext\nline"}, {"2", ""}});
    reader.BadFileName = tmp.File("data_bad.txt");
    TBadFileCreator bad;
    bad.Init(reader);
    bad.StartCreate();
    reader.Open();
    bad.WriteRow("duplicate");
    bad.WriteRejected({{"9", "from \"a\" batch"}, "too long"});
    bad.WriteRejected({{"8"}, "short row"});
    reader.Next();
    bad.WriteRow("");
    bad.EndCreate();
    // RFC 4180: BOM, header and values quoted with inner quotation marks
    // doubled, line breaks kept inside the quotes, CR LF line ends, the reason
    // last.
    EXPECT_EQ(ReadBytes(reader.BadFileName),
              "\xEF\xBB\xBF\"id\",\"na\"\"me\",\"Reject Reason\"\r\n"
              "\"1\",\"say \"\"hi\"\"\r\nnext\nline\",\"duplicate\"\r\n"
              "\"9\",\"from \"\"a\"\" batch\",\"too long\"\r\n"
              "\"8\",\"\",\"short row\"\r\n"
              "\"2\",\"\",\"\"\r\n");
}

// Only the NoNames subclass is handed to Init, so its HasColumnNames override decides the header.
// The first reader serves just to build the file name that plain then reuses.
TEST(BadFileCreator, SourceWithoutNamesHasNoHeader) {
    TempDir tmp;
    TTableReader reader({"a"}, {{"1"}});
    reader.BadFileName = tmp.File("x_bad.txt");
    // Overriding HasColumnNames to false makes the file start with the BOM and go straight to data
    // rows, with no "Reject Reason" header line.
    struct NoNames : TTableReader {
        using TTableReader::TTableReader;
        bool HasColumnNames() const override { return false; }
    } plain({"a"}, {{"1"}});
    plain.BadFileName = reader.BadFileName;
    TBadFileCreator bad;
    bad.Init(plain);
    bad.StartCreate();
    plain.Open();
    bad.WriteRow("r");
    bad.EndCreate();
    EXPECT_EQ(ReadBytes(plain.BadFileName), "\xEF\xBB\xBF\"1\",\"r\"\r\n");
}

// StartCreate followed by EndCreate with no row written leaves no file at all. The earlier
// content, "old rows", is deleted rather than kept.
TEST(BadFileCreator, RunWithoutRejectedRowsRemovesAnEarlierFile) {
    TempDir tmp;
    TTableReader reader({"a"}, {{"1"}});
    reader.BadFileName = tmp.Write("a_bad.txt", "old rows");
    TBadFileCreator bad;
    bad.Init(reader);
    bad.StartCreate();
    bad.EndCreate();
    EXPECT_FALSE(fs::exists(reader.BadFileName));
}

// An existing .bak is overwritten: the "older" copy is lost, and the previous run's file takes its
// place.
TEST(BadFileCreator, EarlierFileIsKeptAsBakWhenNewRowsAreRejected) {
    TempDir tmp;
    TTableReader reader({"a"}, {{"new"}});
    reader.BadFileName = tmp.Write("a_bad.txt", "rows of the last run");
    tmp.Write("a_bad.txt.bak", "older");
    TBadFileCreator bad;
    bad.Init(reader);
    bad.StartCreate();
    reader.Open();
    bad.WriteRow("r");
    bad.EndCreate();
    EXPECT_EQ(ReadBytes(reader.BadFileName),
              "\xEF\xBB\xBF\"a\",\"Reject Reason\"\r\n\"new\",\"r\"\r\n");
    EXPECT_EQ(ReadBytes(reader.BadFileName + ".bak"), "rows of the last run");
}

// "blocker" is a plain file, so the folder blocker/ cannot be made. The creator then writes to
// <XDG_DOCUMENTS_DIR>/Velmora/ under the same base name, and FileName() reports that new path.
TEST(BadFileCreator, UnwritableFolderFallsBackToTheDocumentsFolder) {
    TempDir tmp;
    std::string documents = std::getenv("XDG_DOCUMENTS_DIR");
    setenv("XDG_DOCUMENTS_DIR", tmp.File("docs").c_str(), 1);
    tmp.Write("blocker", "a file where a folder should be");
    TTableReader reader({"a"}, {{"1"}});
    reader.BadFileName = tmp.File("blocker/a_bad.txt");
    TBadFileCreator bad;
    bad.Init(reader);
    bad.StartCreate();
    reader.Open();
    bad.WriteRow("r");
    bad.EndCreate();
    // Putting the variable back right after the run keeps the temporary docs folder from leaking
    // into other tests in the same process.
    setenv("XDG_DOCUMENTS_DIR", documents.c_str(), 1);
    EXPECT_EQ(bad.FileName(), tmp.File("docs/Velmora/a_bad.txt"));
    EXPECT_EQ(ReadBytes(bad.FileName()), "\xEF\xBB\xBF\"a\",\"Reject Reason\"\r\n\"1\",\"r\"\r\n");
}

// Writes a single one-column row "v" in the given encoding and returns the raw bytes. It then
// deletes the file, so the next call never finds an earlier out.txt to move aside.
std::string WriteOneRow(TempDir& tmp, const std::string& encoding, const std::string& value) {
    TTxtWriter writer;
    writer.Encoding = encoding;
    writer.FileName = tmp.File("out.txt");
    writer.Columns = {"v"};
    writer.BeforeWork();
    writer.BeginRow();
    writer.SetValue(0, value);
    writer.Write();
    writer.AfterWork();
    std::string bytes = ReadBytes(writer.FileName);
    fs::remove(writer.FileName);
    return bytes;
}

// AppendQuoted appends to out and leaves what is already there. The "head," prefix proves it does
// not overwrite.
TEST(TxtWriter, AppendQuotedDoublesQuotesAndDropsLineBreaksWhenAsked) {
    struct TCase {
        std::string_view value, quote;
        bool removeLineBreaks;
        std::string expected;
    };
    // With removeLineBreaks, CR LF turns into one space and a lone LF is dropped, so "a\r\nb\"\nc"
    // becomes a b""c. An empty quote string means the value is not wrapped at all.
    for (const TCase& c : std::vector<TCase>{
             {"plain", "\"", false, "\"plain\""},
             {"", "\"", false, "\"\""},
             {"say \"hi\"\"", "\"", false, "\"say \"\"hi\"\"\"\"\""},
             {"a\r\nb\nc", "\"", false, "\"a\r\nb\nc\""},
             {"a\r\nb\"\nc", "\"", true, "\"a b\"\"c\""},
             {"it's \"x\"", "'", false, "'it's \"x\"'"},
             {"l1\r\nl2", "", true, "l1 l2"},
         }) {
        SCOPED_TRACE(c.value);
        std::string out = "head,";
        AppendQuoted(out, c.value, c.quote, c.removeLineBreaks);
        EXPECT_EQ(out, "head," + c.expected);
    }
}

// An empty encoding behaves like "UTF-8": there is no BOM. Only "UTF-8 + BOM" adds the three-byte
// mark.
TEST(TxtWriter, EncodingsAndByteOrderMarks) {
    TempDir tmp;
    const std::string value = "\xC3\xA9\xE2\x82\xAC\xE4\xB8\xAD";  // é € 中
    struct Case {
        const char* encoding;
        std::string bytes;
    } cases[] = {
        {"UTF-8", "\"" + value + "\"\r\n"},
        {"", "\"" + value + "\"\r\n"},
        {"UTF-8 + BOM", "\xEF\xBB\xBF\"" + value + "\"\r\n"},
        {"Unicode", std::string("\xFF\xFE\"\0\xE9\0\xAC\x20\x2D\x4E\"\0\r\0\n\0", 16)},
        {"Unicode Big Endian", std::string("\xFE\xFF\0\"\0\xE9\x20\xAC\x4E\x2D\0\"\0\r\0\n", 16)},
        // Windows-1252 has é and €, not 中.
        {"Ansi", "\"\xE9\x80?\"\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.encoding);
        EXPECT_EQ(WriteOneRow(tmp, c.encoding, value), c.bytes);
    }
}

// With QuoteAll off, the Integer column is written bare as 12, while the String column stays
// quoted. Header names are quoted either way. TrailingDelimiter adds one ";" before each CR LF.
TEST(TxtWriter, NumericColumnsUnquotedWhenNotQuotingAll) {
    TempDir tmp;
    TTxtWriter writer;
    writer.FileName = tmp.File("o.csv");
    writer.Columns = {"n", "s"};
    writer.FieldTypes = {{"n", TFieldType::Integer}, {"s", TFieldType::String}};
    writer.QuoteAll = false;
    writer.WriteHeader = true;
    writer.TrailingDelimiter = true;
    writer.Delimiter = ";";
    writer.BeforeWork();
    writer.BeginRow();
    writer.SetValue(0, "12");
    writer.SetValue(1, "a;b");
    writer.Write();
    writer.AfterWork();
    EXPECT_EQ(ReadBytes(writer.FileName), "\"n\";\"s\";\r\n12;\"a;b\";\r\n");
}

// Open creates the missing deep/er folders. The second Open moves the first file's bytes to name +
// ".bak" before writing "second".
TEST(FlatFileWriter, ExistingFileMovesToBakAndMissingFoldersAreCreated) {
    TempDir tmp;
    std::string name = tmp.File("deep/er/out_20240305.sql");
    TTxtWriter writer;
    writer.FileName = name;
    writer.Open();
    writer.WriteText("first");
    writer.Close();
    writer.Open();
    writer.WriteText("second");
    writer.Close();
    EXPECT_EQ(ReadBytes(name), "second");
    EXPECT_EQ(ReadBytes(name + ".bak"), "first");
    EXPECT_EQ(writer.GetDescription(), "To File: " + name);

    // SetFileNameTemplate keeps the template text in FileNameTemplate and stores a FileName with
    // every #...# token resolved. The test checks only that no '#' is left.
    writer.SetFileNameTemplate(tmp.File("log_#YYYY#.txt"));
    EXPECT_EQ(writer.FileName.find('#'), std::string::npos);
    EXPECT_EQ(writer.FileNameTemplate, tmp.File("log_#YYYY#.txt"));
}

}  // namespace
}  // namespace velmora
