// The SQL-file writer: sampled dates and numbers, the delete statement of
// "Replace", one filled-in statement per row.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/values/UConvertError.h"
#include "mysql/write/USqlWriter.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

// Tests drive a TSqlWriter over a MySQL-typed table struct for `db`.`t` with the columns id, name
// and born, writing into a per-process temp directory that the destructor removes. Each test lets
// the writer read a sample first, then runs BeforeWork, BeginRow, SetValue and Write per row, and
// AfterWork through WriteRows. It then compares the whole file text byte for byte, CRLF endings
// included. The fixture sets a dot as the decimal separator on both the table's date parser and
// the writer's number parser before any sample is read.
class SqlWriterTest : public ::testing::Test {
protected:
    SqlWriterTest() {
        // The process id in the directory name keeps test processes that run in parallel from
        // writing or removing each other's output.
        dir = fs::temp_directory_path() / ("velmora-sqlwriter-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        table.SetDBType("Mysql");
        table.DateParser->DecimalSeparator = ".";
        table.SchemaName = "db";
        table.TableName = "t";
        table.SetFieldNames({"id", "name", "born"});
        writer.SetTableStruct(&table);
        writer.Creator().NumberParser().DecimalSeparator = ".";
        writer.SetFileNameTemplate((dir / "out.sql").string());
    }
    ~SqlWriterTest() override {
        std::error_code ec;
        // This uses the error_code overload, so a failed removal is ignored instead of throwing
        // out of a destructor.
        fs::remove_all(dir, ec);
    }
    // The calls follow the order of a run: BeforeWork once, then BeginRow, SetValue by column
    // position and Write for each row, and AfterWork at the end.
    void WriteRows(const TSampleRows& rows) {
        writer.BeforeWork();
        for (const auto& row : rows) {
            writer.BeginRow();
            for (std::size_t i = 0; i < row.size(); ++i)
                writer.SetValue(static_cast<int>(i), row[i]);
            writer.Write();
        }
        writer.AfterWork();
    }
    std::string FileText() const {
        // The file is read in binary mode, so the CRLF endings are compared exactly as they were
        // written.
        std::ifstream in(dir / "out.sql", std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    fs::path dir;
    TDBTableStruct table;
    TSqlWriter writer;
};

TEST_F(SqlWriterTest, ReplaceWritesTheDeleteThenOneStatementPerRow) {
    TTableStruct source;
    source.SetFieldNames({"id", "name", "born"});
    source.FieldTypes = {{"id", TFieldType::Integer}};
    writer.InitBySourceTableStruct(source);
    // In the second row, "null" and "N/A" are both expected to come out as SQL null, and the
    // apostrophe in O'Brien is expected to be escaped with a backslash.
    TSampleRows rows = {{"1", "O'Brien", "2020-01-31"}, {"2", "null", "N/A"}};
    // Only the first row is sampled, so the format for born is found from "2020-01-31" alone.
    writer.ReadSourceSample({rows[0]});
    EXPECT_EQ(writer.GetColumns(), (std::vector<std::string>{"id", "name", "born"}));
    EXPECT_EQ(table.DateFormats.Value("born"), "%Y-%m-%d");
    table.LoadType = "Replace";
    WriteRows(rows);
    EXPECT_EQ(FileText(),
              "delete from `db`.`t`;\r\n"
              "insert into `db`.`t` (`id`,`name`,`born`) \r\n"
              "  values (1,'O\\'Brien',str_to_date('2020-01-31','%Y-%m-%d')) ;\r\n"
              "insert into `db`.`t` (`id`,`name`,`born`) \r\n"
              "  values (2,null,null) ;\r\n");
}

TEST_F(SqlWriterTest, AppendWritesNoDeleteAndNumbersFromTheSample) {
    TSampleRows rows = {{"1.5", "x", "a"}};
    // Sampling "1.5" is what lets id be written unquoted as a number; "a" in born is not a date,
    // so it stays a quoted string.
    writer.ReadSourceSample(rows);
    table.LoadType = "Append";
    WriteRows(rows);
    EXPECT_EQ(FileText(),
              "insert into `db`.`t` (`id`,`name`,`born`) \r\n  values (1.5,'x','a') ;\r\n");
}

TEST_F(SqlWriterTest, UpdateWithoutItsKeyStopsBeforeTheFileIsTouched) {
    // The earlier content shows that a failing BeforeWork neither truncates the file nor leaves a
    // .bak copy of it.
    std::ofstream(dir / "out.sql") << "earlier output";
    table.LoadType = "Update";
    table.UpdateKey = "missing";
    try {
        writer.BeforeWork();
        FAIL() << "no error";
    } catch (const TConvertError& e) {
        EXPECT_STREQ(e.what(), "Please check Update Key: missing");
    }
    EXPECT_EQ(FileText(), "earlier output");
    EXPECT_FALSE(fs::exists(dir / "out.sql.bak"));
}

}  // namespace
}  // namespace velmora
