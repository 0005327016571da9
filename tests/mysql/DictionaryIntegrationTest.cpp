// The dictionary against the real MariaDB: what it reads must be what the
// server holds, for plain names and for names with quotes and backquotes.
#include <gtest/gtest.h>

#include "MysqlTestLogon.h"
#include "mysql/connect/UDBHelper.h"
#include "mysql/connect/UMysqlConnection.h"
#include "mysql/read/UDBDictionary.h"
#include "mysql/read/UTableInfo.h"
#include "mysql/write/UDBFacade.h"
#include "mysql/write/UDBObjectFactory.h"

namespace velmora {
namespace {

using Names = std::vector<std::string>;

// The single quote and backquote in these names mean every statement the dictionary builds must
// quote or escape them for the server to find the table.
const char* const kOddTable = "ta'ble`x";
const char* const kOddColumn = "co'l`1";

// SetUp drops and recreates both schemas through an admin connection before each test. It then
// gives the dictionary a logon whose default schema is db.
class Dictionary : public ::testing::Test {
protected:
    void SetUp() override {
        server = test::TestServer::FromEnvironment();
        // Without a configured server, every test in this fixture is skipped rather than failed.
        if (!server.ok) GTEST_SKIP() << "no test server: run through scripts/test.sh";
        db = test::TestDatabase("vdict");
        odd = test::TestDatabase("we'ird`");
        // "we'ird`" is 7 characters long, so substr(7) is the rest of the name TestDatabase
        // returned. Doubling the backquote inside backquotes names that same schema in SQL.
        const std::string quotedOdd = "`we'ird``" + odd.substr(7) + "`";  // `we'ird``...`
        auto admin = test::ConnectTo(server);
        // Each drop comes before its create, so schemas left by an earlier run do not make create
        // database fail.
        for (const std::string& sql : {
                 "drop database if exists " + db,
                 "drop database if exists " + quotedOdd,
                 "create database " + db,
                 "create database " + quotedOdd,
                 "create table " + db +
                     ".plain (id int not null auto_increment primary key, "
                     "code varchar(20) not null default 'd', price decimal(10,3), kind "
                     "enum('x','yy'), "
                     "flag char(3), raw varbinary(16), a int, b int, c int, "
                     "unique key uq_code (code), unique key uq_ab (a,b), key ix_c (c))",
                 "create view " + db + ".v_plain as select id, code from " + db + ".plain",
                 "create table " + quotedOdd +
                     ".`ta'ble``x` (`co'l``1` int primary key, name varchar(5))",
             })
            admin->Connection().Execute(sql);
        logon = test::ConnectTo(server, db);
        // The dictionary holds only a pointer to this connection. logon is declared before
        // dictionary, so it is destroyed after it.
        dictionary.SetConnection(&logon->Connection());
    }

    test::TestServer server;
    std::string db;   // plain names
    std::string odd;  // a schema with a quote and a backquote
    std::unique_ptr<TDBLogon> logon;
    TMysqlDBDictionary dictionary;
};

bool Has(const Names& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

TEST_F(Dictionary, SchemasTablesViewsAndColumns) {
    Names schemas = dictionary.GetSchemas();
    EXPECT_TRUE(Has(schemas, db));
    EXPECT_TRUE(Has(schemas, odd));
    EXPECT_TRUE(Has(schemas, "information_schema"));
    // The default schema is the one given at logon. That is why the empty schema in GetTables and
    // GetFieldNames resolves to db.
    EXPECT_EQ(dictionary.GetDefaultSchema(), db);

    EXPECT_EQ(dictionary.GetTables(db), Names{"plain"});
    EXPECT_EQ(dictionary.GetTables(""), Names{"plain"});  // the default schema
    EXPECT_EQ(dictionary.GetViews(db), Names{"v_plain"});
    // Odd names come back exactly as created, with no escaping left in them.
    EXPECT_EQ(dictionary.GetTables(odd), Names{kOddTable});
    EXPECT_TRUE(dictionary.GetViews(odd).empty());

    EXPECT_EQ(dictionary.GetFieldNames("", "v_plain"), (Names{"id", "code"}));
    EXPECT_EQ(dictionary.GetFieldNames(odd, kOddTable), (Names{kOddColumn, "name"}));
    // A table that does not exist yields an empty list, not an error.
    EXPECT_TRUE(dictionary.GetFieldNames(db, "missing").empty());
    // The statements built from odd names run as they are.
    logon->Connection().Execute("insert into " +
                                dictionary.Dialect().GetQualifiedName(odd, kOddTable) +
                                " values (1, 'a'), (2, 'b')");
    // The count and select-all statements are built from the odd names, and the server runs them
    // unchanged.
    EXPECT_EQ(logon->Connection().QueryValue(dictionary.GetCountSql(odd, kOddTable)), "2");
    EXPECT_EQ(logon->Connection().Query(dictionary.GetSelectAllSql(odd, kOddTable))->RowCount(),
              2u);

    // Columns keep table order, and each type is the server's full column type with its display
    // width, such as int(11).
    TNameValueList types = dictionary.GetDBFieldTypes(db, "plain");
    std::vector<std::string> texts;
    for (const auto& [name, type] : types) texts.push_back(name + "=" + type);
    EXPECT_EQ(texts,
              (Names{"id=int(11)", "code=varchar(20)", "price=decimal(10,3)", "kind=enum('x','yy')",
                     "flag=char(3)", "raw=varbinary(16)", "a=int(11)", "b=int(11)", "c=int(11)"}));
    EXPECT_EQ(dictionary.GetDBFieldTypes(odd, kOddTable).Value(kOddColumn), "int(11)");
}

TEST_F(Dictionary, TableInfoIndexesAndUniqueKeys) {
    auto info = dictionary.GetTableInfo(db, "plain");
    // TypeText is not the full server type: int loses its width and enum keeps only a length, as
    // the cases below show.
    EXPECT_EQ(info->ColumnNames.Items(),
              (Names{"id", "code", "price", "kind", "flag", "raw", "a", "b", "c"}));
    struct Column {
        const char* name;
        const char* type;
        bool notNull, key, autoInc;
    } columns[] = {
        {"id", "int", true, true, true},
        {"code", "varchar(20)", true, false, false},
        {"price", "decimal(10,3)", false, false, false},
        {"kind", "enum(2)", false, false, false},  // the longest member's length, no members
        {"flag", "char(3)", false, false, false},
        {"raw", "varbinary(16)", false, false, false},
    };
    for (const auto& c : columns) {
        SCOPED_TRACE(c.name);
        TFieldInfo field = info->Field(c.name);
        EXPECT_EQ(field.TypeText, c.type);
        EXPECT_EQ(field.NotNull, c.notNull);
        EXPECT_EQ(field.PrimaryKey, c.key);
        EXPECT_EQ(field.AutoIncrement, c.autoInc);
    }
    // The default keeps its quotes, as the server's catalogue gives it.
    EXPECT_EQ(info->Field("code").DefaultValue, "'d'");  // as MariaDB reports it
    EXPECT_EQ(info->IndexColumns.Value("uq_code"), "code");
    EXPECT_EQ(info->IndexColumns.Value("uq_ab"), "a,b");
    EXPECT_EQ(info->IndexColumns.Value("ix_c"), "c");
    // The primary key is not among the named indexes. It shows only through each field's
    // PrimaryKey flag.
    EXPECT_FALSE(info->IndexColumns.HasName("PRIMARY"));
    EXPECT_EQ(info->IndexKinds.Value("uq_ab"), "UNIQUE");
    EXPECT_EQ(info->IndexKinds.Value("ix_c"), "NON_UNIQUE");

    // Single-column unique indexes only: the two-column one gives nothing.
    EXPECT_EQ(dictionary.GetUniqueKeyColumns(db, "plain"), (Names{"id", "code"}));
    // id comes first for plain, from its primary key, then code from uq_code. The odd table's key
    // column is found despite its quote and backquote.
    EXPECT_EQ(dictionary.GetUniqueKeyColumns(odd, kOddTable), Names{kOddColumn});
    EXPECT_TRUE(dictionary.GetUniqueKeyColumns(db, "missing").empty());

    auto oddInfo = dictionary.GetTableInfo(odd, kOddTable);
    EXPECT_TRUE(oddInfo->Field(kOddColumn).PrimaryKey);
    EXPECT_EQ(oddInfo->Field("name").TypeText, "varchar(5)");
}

TEST_F(Dictionary, ConnectionFactsAndErrors) {
    EXPECT_EQ(dictionary.GetConnectionTitle(),
              server.user + "@" + server.host + ":" + std::to_string(server.port) + ":" + db);
    EXPECT_TRUE(dictionary.SupportsSchemas());
    EXPECT_TRUE(dictionary.CanCountRecords("select * from plain"));
    EXPECT_FALSE(dictionary.CanCountRecords("select * from (select id from plain) x"));
    EXPECT_EQ(dictionary.GetDropTableSql(odd, kOddTable),
              "drop table `we'ird``" + odd.substr(7) + "`.`ta'ble``x`");

    // After logoff, GetTables and GetTableInfo throw TMysqlError. GetFieldNames turns the same
    // failure into an empty list.
    logon->Logoff();
    EXPECT_THROW(dictionary.GetTables(db), TMysqlError);
    EXPECT_THROW(dictionary.GetTableInfo(db, "plain"), TMysqlError);
    EXPECT_TRUE(dictionary.GetFieldNames(db, "plain").empty());
}

TEST_F(Dictionary, FacadeConnectsThroughTheDialogAndDisconnects) {
    TDBObjectFactory factory("Mysql");
    TDBFacade facade(factory);
    // Connect returns false when no LogonByDialog callback is set.
    EXPECT_FALSE(facade.Connect());  // no dialog: stays closed
    int asked = 0;
    // The callback logs on with command-line style parameters and returns whether that succeeded.
    facade.LogonByDialog = [&](TDBLogon& l) {
        ++asked;
        EXPECT_FALSE(l.IsConnected());  // logged off before the dialog
        return l.LogonByCmd({{"mysql_server", server.host},
                             {"mysql_port", std::to_string(server.port)},
                             {"mysql_username", server.user},
                             {"mysql_password", server.password},
                             {"mysql_database", db}});
    };
    // Connect calls the dialog each time, even when already connected, and logs off first. So the
    // second call reconnects, and asked reaches 2.
    EXPECT_TRUE(facade.Connect());
    EXPECT_TRUE(facade.Connect());
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(facade.IsConnected());
    EXPECT_TRUE(facade.Disconnect());
    EXPECT_FALSE(facade.IsConnected());
}

}  // namespace
}  // namespace velmora
