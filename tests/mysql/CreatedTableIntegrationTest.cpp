// A table made by create_table= from a file takes every row of that file back,
// each value as the file wrote it: the column types come from the datatypes
// and forms of every value, not from a sample.
#include <cstdio>
#include <fstream>
#include <sstream>

#include "ImportFixture.h"
#include "automation/UCmdParams.h"
#include "automation/UCreateTableArgument.h"

namespace velmora::test {
namespace {

const std::string kTypes = std::string(VELMORA_TEST_DATA) + "/mysql/types/";
const std::string kExamples = std::string(VELMORA_TEST_DATA) + "/../../examples/";

class CreatedTable : public Import {
protected:
    // create_table= as a user runs it; its output (the statement) or its errors.
    void CreateFrom(const std::string& file, const std::string& table,
                    const std::string& classType) {
        Admin().Execute("drop table if exists velmora_import." + table);
        TCmdParams params({"create_table=" + file, "table=" + table, "mode=Relational",
                           "class=" + classType, "mysql_server=" + server.host,
                           "mysql_port=" + std::to_string(server.port),
                           "mysql_username=" + server.user, "mysql_password=" + server.password,
                           "mysql_database=velmora_import"});
        std::ostringstream out, err;
        ASSERT_EQ(RunCreateTable(params, out, err), 0) << err.str();
    }

    // The same file into the table just made: every row converted, none refused.
    void ImportAll(const std::string& file, const std::string& table, const std::string& classType,
                   std::int64_t rows) {
        RunResult run = Run(OneFile(file, "RdfDataMode=Relational\nRdfClassType=" + classType +
                                              "\nMapColumns=1\nDestTable=" + table +
                                              "\nLoadType=1\nErrorsToAllow=0\n"));
        ASSERT_TRUE(run.executed) << run.log;
        ASSERT_TRUE(run.result.Succeeded(1)) << run.log;
        EXPECT_EQ(run.result.Items.at(0).ErrorRows, 0) << run.log;
        EXPECT_EQ(Rows("select count(*) from velmora_import." + table),
                  std::vector<std::string>{std::to_string(rows)});
    }

    std::string ColumnType(const std::string& table, const std::string& column) {
        auto rows = Rows(
            "select COLUMN_TYPE from information_schema.COLUMNS where "
            "TABLE_SCHEMA='velmora_import' and TABLE_NAME='" +
            table + "' and COLUMN_NAME='" + column + "'");
        return rows.empty() ? "(no column)" : rows[0];
    }
};

TEST_F(CreatedTable, ShopItemsComeBackAsTheFileWroteThem) {
    const std::string file = kTypes + "shop.ttl";
    CreateFrom(file, "shop", "http://shop.example/ns#Item");
    ImportAll(file, "shop", "http://shop.example/ns#Item", 2);
    struct Case {
        const char* column;
        const char* type;    // as the server reports it
        const char* values;  // item1|item2
    };
    const Case cases[] = {
        // Digit strings that are codes: one length of 13 digits, a leading zero.
        {"ex_isbn", "varchar(255)", "9780140000001|9780140000002"},
        {"ex_zip", "varchar(255)", "01234|90210"},
        // Past 32 bits, up to 2^63-1: exact, never a float.
        {"ex_stock", "bigint(20)", "9223372036854775807|0"},
        {"ex_sold", "bigint(20)", "2147483648|-5"},
        {"ex_count", "bigint(20)", "2147483648|17"},
        // Decimals typed and untyped: exact, with their places.
        {"ex_price", "decimal(9,2)", "1234567.50|0.05"},
        {"ex_plainPrice", "decimal(4,2)", "7.99|12.00"},
        {"ex_typedPrice", "decimal(4,2)", "7.99|12.50"},
        {"ex_released", "date", "1813-01-28|2024-02-29"},
        {"ex_seen", "datetime(2)", "2020-01-31 10:00:00.25|2021-12-31 23:59:59.00"},
        {"ex_stamp", "datetime", "2020-01-31 10:00:00|1999-01-01 00:00:00"},
        // An offset is kept as written, never shifted.
        {"ex_zoned", "varchar(255)", "2020-01-31T10:00:00+02:00|2020-01-31T10:00:00Z"},
        {"ex_at", "time(2)", "05:06:07.25|23:00:00.00"},
        {"ex_active", "tinyint(1)", "1|0"},
        // Absent is NULL; an empty literal stays empty.
        {"ex_label_fr", "varchar(255)", "Caf\xC3\xA9 cr\xC3\xA8me|NULL"},
        {"ex_note", "varchar(255)", "|NULL"},
        {"ex_maker", "varchar(255)", "http://shop.example/maker/1|http://shop.example/maker/2"},
        {"ex_shelf", "tinyint(4)", "12|-3"},
        // An integer and a text: the column is text.
        {"ex_code", "varchar(255)", "12|A-12"},
        {"ex_year", "year(4)", "1999|2155"},
        {"ex_ratio", "double", "1500|-0.25"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        EXPECT_EQ(ColumnType("shop", c.column), c.type);
        std::vector<std::string> values =
            Rows(std::string("select ") + c.column + " from velmora_import.shop order by subject");
        ASSERT_EQ(values.size(), 2u);
        EXPECT_EQ(values[0] + "|" + values[1], c.values);
    }
}

TEST_F(CreatedTable, TheExampleBooksAndAGeneratedCatalogueTakeEveryRow) {
    CreateFrom(kExamples + "books.ttl", "bk", "http://library.example.org/ns#Book");
    ImportAll(kExamples + "books.ttl", "bk", "http://library.example.org/ns#Book", 5);
    EXPECT_EQ(Rows("select ex_isbn, ex_published, ex_pages, ex_price from velmora_import.bk "
                   "order by ex_isbn"),
              (std::vector<std::string>{
                  "9780140449136|1866-12-01|671|12.00", "9780141439518|1813-01-28|432|7.99",
                  "9780307474278|1967-05-30|417|15.50", "9780451524935|1949-06-08|328|9.49",
                  "9784101010014|1905-01-01|610|11.20"}));

    // The shapes of the benchmark's books, each subject's statements spread
    // over the file (the view sorts them), prices from 0.00 to 99.96.
    const int books = 3000;
    const std::string file = tmp.File("catalogue.nt");
    std::ofstream nt(file);
    std::vector<std::string> want;
    for (int round = 0; round < 5; ++round)
        for (int i = 0; i < books; ++i) {
            std::string s = "<http://example.org/book/" + std::to_string(i) + "> ";
            char price[16], isbn[16];
            std::snprintf(price, sizeof price, "%d.%02d", i % 100, i % 97);
            std::snprintf(isbn, sizeof isbn, "978-%010d", i);
            if (round == 0)
                nt << s
                   << "<http://www.w3.org/1999/02/22-rdf-syntax-ns#type> <http://example.org/Book> "
                      ".\n";
            if (round == 1)
                nt << s << "<http://example.org/vocab#year> \"" << 1800 + i % 220
                   << "\"^^<http://www.w3.org/2001/XMLSchema#integer> .\n";
            if (round == 2) nt << s << "<http://example.org/vocab#isbn> \"" << isbn << "\" .\n";
            if (round == 3)
                nt << s << "<http://example.org/vocab#pages> \"" << 50 + i % 900 << "\" .\n";
            if (round == 4) nt << s << "<http://example.org/vocab#price> \"" << price << "\" .\n";
            if (round == 0)
                want.push_back("http://example.org/book/" + std::to_string(i) + "|" +
                               std::to_string(1800 + i % 220) + "|" + isbn + "|" +
                               std::to_string(50 + i % 900) + "|" + price);
        }
    nt.close();
    CreateFrom(file, "catalogue", "http://example.org/Book");
    EXPECT_EQ(ColumnType("catalogue", "year"), "smallint(6)");
    EXPECT_EQ(ColumnType("catalogue", "pages"), "smallint(6)");
    EXPECT_EQ(ColumnType("catalogue", "price"), "decimal(4,2)");
    ImportAll(file, "catalogue", "http://example.org/Book", books);
    EXPECT_EQ(
        Rows("select subject, year, isbn, pages, price from velmora_import.catalogue order by "
             "cast(substring_index(subject, '/', -1) as unsigned)"),
        want);
}

}  // namespace
}  // namespace velmora::test
