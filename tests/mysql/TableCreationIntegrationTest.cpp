// Tables created on the real MariaDB from the types detected in fixture files
// (tests/data/mysql/create/), read back through the dictionary, and filled by
// an import of the file they were made from.
#include <gtest/gtest.h>

#include "MysqlTestLogon.h"
#include "app/UApp.h"
#include "automation/UConvertSessionObjectFactory.h"
#include "engine/report/ULogConvertOutputer.h"
#include "engine/run/UConvertSessionExecutor.h"
#include "engine/session/UConvertSession.h"
#include "engine/session/USourceOptions.h"
#include "mysql/connect/UMysqlConnection.h"
#include "mysql/create_table/UCreateTableForm.h"
#include "mysql/create_table/UDestTableCreator.h"
#include "mysql/read/UDBDictionary.h"
#include "mysql/write/UDBObjectFactory.h"
#include "rdf/sources/URdfSourceOptions.h"
#include "rdf/views/URdfFileStructCache.h"
#include "support/TempDir.h"

namespace velmora {
namespace {

using Names = std::vector<std::string>;
using test::ScopedConfigHome;
using test::TempDir;

// Each test creates a fresh latin1 database on the server named by the environment, or skips when
// there is none, and logs a MySQL object factory on to it with unicode on. Create plays the user:
// it runs TDestTableCreator with a dialog callback that names the table and lets the test inspect
// or change the detected columns. The callback then presses OK, and Create checks that
// CreateTable's return agrees with the dialog's result. Tests read the table back through the
// dictionary and INFORMATION_SCHEMA, and Import fills it by running a written session file through
// the session executor.
const std::string kData = std::string(VELMORA_TEST_DATA) + "/mysql/create/";

// A source of given columns and sample rows, as the destination page sees one.
class TSampleSource : public TSourceOptions {
public:
    TSampleSource(Names columns, TSampleRows rows)
        : columns_(std::move(columns)), rows_(std::move(rows)) {}
    void SaveToFile(const std::string&, const std::string&) const override {}
    void LoadFromFile(const std::string&, const std::string&) override {}
    void Prepare() override {}
    // With no reader, this source can only serve table creation, which reads nothing from it but
    // column names, the selected count and the sample rows.
    TDataReader* GetReader() override { return nullptr; }
    void SelectAllColumns() override {}
    Names GetOriginColumnNames() const override { return columns_; }
    int GetSelectedColumnCount() const override { return static_cast<int>(columns_.size()); }
    const TSampleRows& GetSampleRows() const override { return rows_; }

private:
    Names columns_;
    TSampleRows rows_;
};

class TableCreation : public ::testing::Test {
protected:
    void SetUp() override {
        server = test::TestServer::FromEnvironment();
        // A missing server skips the test instead of failing it, so a plain test run passes
        // without a database.
        if (!server.ok) GTEST_SKIP() << "no test server: run through scripts/test.sh";
        db_ = test::TestDatabase("vcreate");
        auto admin = test::ConnectTo(server);
        // Dropping first clears what an earlier run left behind, which would otherwise make create
        // database fail.
        admin->Connection().Execute("drop database if exists " + db_);
        // A latin1 database: the created tables must still keep every character.
        admin->Connection().Execute("create database " + db_ + " character set latin1");
        dbFactory = std::make_unique<TDBObjectFactory>("Mysql");
        // With mysql_unicode set, the tables are expected to be utf8mb4 even though the database
        // is latin1, which the emoji in the import checks.
        dbFactory->GetLogon().LogonByCmd({{"mysql_server", server.host},
                                          {"mysql_port", std::to_string(server.port)},
                                          {"mysql_username", server.user},
                                          {"mysql_password", server.password},
                                          {"mysql_database", db_},
                                          {"mysql_unicode", "true"}});
        // The dictionary reads through the same connection the creator writes with, so it sees
        // each new table at once.
        dictionary.SetConnection(&Connection());
    }

    // The static cache of RDF file structures is cleared after each test so that no structure
    // carries over into the next one.
    void TearDown() override { TRdfFileStructCache::Clear(); }

    TMysqlConnection& Connection() { return dbFactory->GetConnection(); }

    // Creates a table from a source; `answer` plays the user in the dialog
    // (the detected columns are there), then OK is pressed.
    TCreateTableForm::TOkResult Create(TSourceOptions& source, const std::string& table,
                                       std::function<void(TCreateTableForm&)> answer = {}) {
        TCreateTableForm::TOkResult result;
        TDestTableCreator creator(Connection(), &dictionary);
        // CreateTable calls ShowDialog from inside itself, so `result` is filled before
        // CreateTable returns and can be compared with its return value.
        creator.ShowDialog = [&](TCreateTableForm& form) {
            form.TableName = table;
            if (answer) answer(form);
            // The whole OK result is kept so tests can check Sql, Message, Error, Problem and
            // IndexErrors.
            result = form.Ok();
        };
        EXPECT_EQ(creator.CreateTable(source, "suggested"), result.Created);
        return result;
    }

    static std::unique_ptr<TRdfSourceOptions> Rdf(const std::string& file,
                                                  const std::string& classType = "") {
        auto source = std::make_unique<TRdfSourceOptions>();
        source->SetFileName(kData + file);
        source->SetDataViewMode("Relational");
        source->SetClassType(classType);
        // Prepare runs last, after the file, the view mode and the class type have been set.
        source->Prepare();
        return source;
    }

    // Imports an RDF file into a table (every column, by position) through
    // the session executor; returns the run's log.
    std::string Import(const std::string& file, const std::string& classType,
                       const std::string& table) {
        TDBConvertObjectFactory convertFactory;
        convertFactory.SetDBFactory(dbFactory.get());
        TAppContext context;
        context.TargetDBFactory = dbFactory.get();
        context.TargetConvertFactory = &convertFactory;
        // The session is written as a [Load] section naming the source file, the RDF view and
        // class, and the destination table; an empty class type is passed through as it is.
        std::string session = tmp.Write(
            "s.rif", "[Load]\nConvertType=RdfToTable\nSourceType=Rdf\nDestType=Table\nSourceFile=" +
                         kData + file + "\nRdfDataMode=Relational\nRdfClassType=" + classType +
                         "\nDestTable=" + table + "\nLoadType=0\n");
        TTessadineSessionObjectFactory sessions;
        sessions.SetContext(&context);
        auto loaded = sessions.NewSession(session);
        TLogConvertOutputer outputer(tmp.File("run.log"));
        TConvertSessionExecutor executor;
        executor.SetSession(loaded.get());
        executor.SetOutputer(&outputer);
        EXPECT_TRUE(executor.Execute());
        // On failure the run's log is printed with the message.
        EXPECT_TRUE(executor.Result().Succeeded(1)) << test::ReadBytes(tmp.File("run.log"));
        return test::ReadBytes(tmp.File("run.log"));
    }

    // Column returns the first column of every result row as text, in the order the server sends
    // them.
    Names Column(const std::string& sql) {
        Names values;
        auto result = Connection().Query(sql);
        while (result->Next()) values.emplace_back(result->Text(0));
        return values;
    }

    test::TestServer server;
    std::string db_;  // this test's database
    TempDir tmp;
    // The config home points into the temp directory, so no settings from the machine's own config
    // affect the run.
    ScopedConfigHome home{tmp.Path().string()};
    std::unique_ptr<TDBObjectFactory> dbFactory;
    TMysqlDBDictionary dictionary;
};

TEST_F(TableCreation, PersonWithPrimaryKeyAndUniqueNameTakesItsFile) {
    auto source = Rdf("person.nt", "http://example.org/Person");
    auto result = Create(*source, "person", [](TCreateTableForm& form) {
        // The five detected columns are subject, type, id, name and born, in the order the
        // expected statement below lists them.
        ASSERT_EQ(form.Columns.size(), 5u);
        EXPECT_EQ(form.Columns[2].Name, "id");
        EXPECT_EQ(form.Columns[2].Type, "tinyint");  // detected: 1 and 2
        EXPECT_EQ(form.Columns[2].Reason, "whole numbers, 1 to 2");
        EXPECT_EQ(form.Columns[4].Type, "date");
        // The subject comes as the key; the user takes the id instead.
        EXPECT_TRUE(form.Columns[0].PrimaryKey);
        EXPECT_TRUE(form.Columns[0].NotNull);
        // The key moves from subject to id: clearing both flags here leaves subject as a plain
        // varchar in the statement.
        form.Columns[0].PrimaryKey = false;
        form.Columns[0].NotNull = false;
        form.Columns[2].Type = "int";
        form.Columns[2].PrimaryKey = true;
        // Typed in the dialog, a blank in an index name is refused; Build would drop it.
        form.Indexes.push_back({"ixname", "name", "UNIQUE"});
    });
    ASSERT_TRUE(result.Created) << result.Error << result.Problem.Message;
    EXPECT_EQ(result.Message, "Table created.");
    // name comes out not null because of its single-column unique index, and the table is utf8mb4
    // although the database was created latin1.
    EXPECT_EQ(result.Sql,
              "create table `" + db_ +
                  "`.`person` (\r\n"
                  "`subject` varchar(255),\r\n"
                  "`type` varchar(255),\r\n"
                  "`id` int not null ,\r\n"
                  "`name` varchar(255) not null ,\r\n"
                  "`born` date,\r\n"
                  "CONSTRAINT pk_person PRIMARY KEY(`id`)\r\n"
                  ") ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci\r\n"
                  "create unique index ixname on `" +
                  db_ + "`.`person` (`name`)\r\n");
    EXPECT_TRUE(result.IndexErrors.empty());

    auto info = dictionary.GetTableInfo(db_, "person");
    EXPECT_TRUE(info->Field("id").PrimaryKey);
    EXPECT_TRUE(info->Field("name").NotNull);
    EXPECT_FALSE(info->Field("born").NotNull);
    EXPECT_EQ(info->IndexColumns.Value("ixname"), "name");
    EXPECT_EQ(info->IndexKinds.Value("ixname"), "UNIQUE");
    // The unique key columns come from the primary key (id) and from the unique index (name).
    EXPECT_EQ(dictionary.GetUniqueKeyColumns(db_, "person"), (Names{"id", "name"}));
    EXPECT_EQ(Column("select TABLE_COLLATION from INFORMATION_SCHEMA.TABLES where "
                     "TABLE_SCHEMA='" +
                     db_ + "' and TABLE_NAME='person'"),
              Names{"utf8mb4_general_ci"});

    Import("person.nt", "http://example.org/Person", "person");
    // Bob's four-byte emoji is read back whole, which needs the utf8mb4 table inside the latin1
    // database.
    EXPECT_EQ(Column("select concat(id, '|', name, '|', born) from person order by id"),
              (Names{"1|Alice|1990-01-31", "2|Bob \xF0\x9F\x98\x80|1985-12-01"}));

    // The same table again: the server's refusal is the outcome.
    auto again = Create(*source, "person");
    EXPECT_FALSE(again.Created);
    EXPECT_EQ(again.Message, "Table create failed.");
    EXPECT_NE(again.Error.find("Table 'person' already exists"), std::string::npos) << again.Error;
}

TEST_F(TableCreation, ReservedWordsAndNamesThatCleanAlike) {
    auto source = Rdf("names.nt");
    // Without a callback the detected columns are created unchanged, so the names checked are
    // those the creator chose itself.
    auto result = Create(*source, "names");
    ASSERT_TRUE(result.Created) << result.Error << result.Problem.Message;
    const std::string a60(60, 'a');
    // Reserved words such as order, select and key stay as column names, and names that clean to
    // the same text get an _001 suffix; both long names are expected to stay within the
    // 64-character limit.
    EXPECT_EQ(dictionary.GetFieldNames(db_, "names"),
              (Names{"subject", "order", "select", "key", "desc", "table", "price", "price_001",
                     "amountusd", "amountusd_001", a60 + "_tai", a60 + "_001"}));
    EXPECT_EQ(dictionary.GetDBFieldTypes(db_, "names").Value("price_001"), "decimal(2,1)");

    Import("names.nt", "", "names");
    // Both rows are expected to give "3xk2.5", read through the quoted reserved-word columns and
    // the renamed price_001.
    EXPECT_EQ(Column("select concat(`order`, `select`, `key`, price_001) from names"),
              (Names{"3xk2.5", "3xk2.5"}));
}

TEST_F(TableCreation, SeventyNineStringColumnsBecomeText) {
    Names columns;
    TSampleRows rows(2);
    // This builds 79 columns named "Col 0" to "Col 78", each holding the string "v<i>" in both
    // sample rows.
    for (int i = 0; i < 79; ++i) {
        columns.push_back("Col " + std::to_string(i));
        for (auto& row : rows) row.push_back("v" + std::to_string(i));
    }
    TSampleSource source(columns, rows);
    auto result = Create(source, "wide");
    ASSERT_TRUE(result.Created) << result.Error << result.Problem.Message;
    TNameValueList types = dictionary.GetDBFieldTypes(db_, "wide");
    ASSERT_EQ(types.Count(), 79);
    // Each column, without exception, is expected to be text.
    for (const auto& [name, type] : types) EXPECT_EQ(type, "text") << name;
    // "Col 78" is expected to be stored lowercased, with its blank turned into an underscore.
    EXPECT_EQ(types.Name(78), "col_78");
}

TEST_F(TableCreation, RefusedNamesRunNothing) {
    TSampleSource source({"a"}, {{"1"}});
    // A 65-character name is one past the limit; Executed being false means no statement reached
    // the server.
    auto result = Create(source, std::string(65, 't'));
    EXPECT_EQ(result.Problem.Message, "Table Name length can not > 64.");
    EXPECT_FALSE(result.Executed);
    result = Create(source, "ok", [](TCreateTableForm& form) { form.Columns[0].Name = "a-b"; });
    // "Row: 1" points at the first column row of the dialog.
    EXPECT_EQ(result.Problem.Message, "Field Name can not contain char \" - \". Row: 1");
    // Neither refused attempt may leave a table behind.
    EXPECT_TRUE(dictionary.GetTables(db_).empty());
}

}  // namespace
}  // namespace velmora

namespace velmora {
namespace {

// A table made from a Relational view is keyed on the subject: the subject
// itself while every one fits a key, its hash in a generated column under a
// unique index past that (MariaDB takes no primary key on such a column);
// a column whose several values are kept as JSON gets a JSON column.
TEST_F(TableCreation, SubjectKeyAndJsonColumnsOfAView) {
    // Every Person subject fits a key, so the subject column itself is expected as the primary key
    // and not null.
    auto person = Rdf("person.nt", "http://example.org/Person");
    ASSERT_TRUE(Create(*person, "keyed").Created);
    auto keyed = dictionary.GetTableInfo(db_, "keyed");
    EXPECT_TRUE(keyed->Field("subject").PrimaryKey);
    EXPECT_TRUE(keyed->Field("subject").NotNull);

    auto books = Rdf("../../profile.nt", "http://example.org/Book");
    // The several values of tag are kept as JSON, which gives tag its own JSON column.
    books->MultiValueColumns = {{"tag", TMultiValues::Json}};
    auto result = Create(*books, "long_subjects");
    ASSERT_TRUE(result.Created) << result.Error;
    EXPECT_TRUE(result.IndexErrors.empty());
    // For the long subjects, the dictionary is expected to report subject, and not subject_hash,
    // as the unique key.
    EXPECT_EQ(dictionary.GetUniqueKeyColumns(db_, "long_subjects"), Names{"subject"})
        << "the hash's key is reached through the column it is computed from";
    EXPECT_EQ(dictionary.GetUniqueKeyColumns(db_, "keyed"), Names{"subject"});
    // The results are ordered by COLUMN_NAME, so subject comes first: subject is expected as text
    // and the JSON tag column as longtext.
    EXPECT_EQ(Column("select DATA_TYPE from INFORMATION_SCHEMA.COLUMNS where TABLE_SCHEMA='" + db_ +
                     "' and TABLE_NAME='long_subjects' and COLUMN_NAME in ('tag', "
                     "'subject') order by COLUMN_NAME"),
              (Names{"text", "longtext"}));
    // The hash column is expected to be generated as sha2 of subject with a 256-bit length.
    EXPECT_EQ(Column("select GENERATION_EXPRESSION from INFORMATION_SCHEMA.COLUMNS where "
                     "TABLE_SCHEMA='" +
                     db_ + "' and TABLE_NAME='long_subjects' and COLUMN_NAME='subject_hash'"),
              Names{"sha2(`subject`,256)"});
}

}  // namespace
}  // namespace velmora
