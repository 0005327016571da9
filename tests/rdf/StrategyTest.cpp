/*
 * Tests the two views over the SQLite triple table. The SPO strategy lists stored statements as
 * rows. The relational strategy pivots them into one row per subject, with one column per
 * predicate. Each test fills the table through StrategyFixture and builds a strategy over the
 * fixture's shared class list, column list, sample rows and query. It calls PrepareColumns first,
 * then GetRecordCount, LoadSample or an OpenQuery, Eof/Next and CloseQuery pass. Relational
 * results are checked by column name through ByColumn, or against PivotOf, because the engine
 * chooses the column order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <random>
#include <set>

#include "rdf/files/USqliteDB.h"
#include "rdf/triples/UTripleTable.h"
#include "rdf/views/URelationalStrategy.h"
#include "rdf/views/USPOStrategy.h"

namespace velmora {
namespace {

struct Triple {
    const char* s;
    const char* p;
    const char* o;
    const char* g;
    const char* dt;
    // Defaults to empty, so five-value initializers such as {"s1", "p", "o1", "g1", ""} leave no
    // IRI.
    const char* iri = "";  // the predicate's IRI when p is a name made from it
};

// A database with t_spo filled from rows, and the lists the strategies share.
class StrategyFixture : public ::testing::Test {
protected:
    // table and query both take db. They are declared after db, so db is constructed before either
    // is built on it.
    StrategyFixture() : table(db), query(db) {}

    void Fill(std::initializer_list<Triple> rows) {
        for (const auto& t : rows) table.Append(t.s, t.p, t.o, t.g, t.dt, t.iri);
        // Rows are flushed once, after the whole list, before any strategy reads the table.
        table.Flush();
    }

    TSqliteDatabase db;
    TTripleTable table;
    TSqliteQuery query;
    TClassList classes;
    TColumnList columns;
    TSampleRows sample;
};

// rdf:type as a stored predicate. It gives SetClassType something to select subjects by.
const char* kType = "http://www.w3.org/1999/02/22-rdf-syntax-ns#type";

class SpoView : public StrategyFixture {};

TEST_F(SpoView, ColumnsDependOnKind) {
    TSPOStrategy spo(classes, columns, sample, query);
    // The column list depends on the kind set last: nquads adds graph_name after the three
    // ntriples columns.
    spo.SetRdfKind("ntriples");
    spo.PrepareColumns();
    EXPECT_EQ(columns, (TColumnList{"subject", "predicate", "object"}));
    spo.SetRdfKind("nquads");
    spo.PrepareColumns();
    EXPECT_EQ(columns, (TColumnList{"subject", "predicate", "object", "graph_name"}));
}

TEST_F(SpoView, CountSampleAndFullQuery) {
    Fill({{"s1", "p", "o1", "g1", ""}, {"s1", "p", "o2", "g1", ""}, {"s2", "q", "o3", "g2", ""}});
    TSPOStrategy spo(classes, columns, sample, query);
    spo.SetRdfKind("nquads");
    spo.PrepareColumns();
    EXPECT_EQ(spo.GetRecordCount(), 3);
    // The sample keeps the first two rows in insertion order, and it leaves the fixture's query
    // inactive.
    spo.LoadSample(2);
    EXPECT_EQ(sample, (TSampleRows{{"s1", "p", "o1", "g1"}, {"s1", "p", "o2", "g1"}}));
    EXPECT_FALSE(query.Active());
    spo.OpenQuery();
    int rows = 0;
    for (; !query.Eof(); query.Next()) ++rows;
    EXPECT_EQ(rows, 3);
    spo.CloseQuery();
}

class RelationalView : public StrategyFixture {
protected:
    void FillPeople() {
        Fill({
            {"http://x/alice", kType, "http://x/Person", "", ""},
            {"http://x/alice", "name", "Alice", "", ""},
            {"http://x/alice", "knows", "http://x/bob", "", ""},
            {"http://x/alice", "knows", "http://x/carol", "", ""},
            {"http://x/bob", kType, "http://x/Person", "", ""},
            {"http://x/bob", "name", "Bob", "", ""},
            {"http://x/acme", kType, "http://x/Org", "", ""},
            {"http://x/acme", "label", "ACME", "", ""},
        });
    }
};

// Cell of a sample row by column name (the engine decides the column order).
std::map<std::string, std::string> ByColumn(const TColumnList& columns,
                                            const std::vector<std::string>& row) {
    std::map<std::string, std::string> cells;
    for (std::size_t i = 0; i < columns.size() && i < row.size(); ++i) cells[columns[i]] = row[i];
    return cells;
}

std::set<std::string> AsSet(const TColumnList& columns) {
    return {columns.begin(), columns.end()};
}

TEST_F(RelationalView, PivotsOneRowPerSubjectJoiningRepeatedValues) {
    // alice and bob are Persons, so there are 2 records. acme is an Org, so its label gets no
    // column. alice's two knows values join into one comma-separated cell, and bob, with none,
    // gets an empty cell.
    FillPeople();
    TRelationalStrategy rel(classes, columns, sample, query);
    rel.SetClassType("http://x/Person");
    rel.PrepareColumns();
    ASSERT_EQ(columns.front(), "subject");
    EXPECT_EQ(AsSet(columns), (std::set<std::string>{"subject", kType, "name", "knows"}));
    EXPECT_EQ(rel.GetRecordCount(), 2);
    rel.LoadSample(20);
    ASSERT_EQ(sample.size(), 2u);
    std::map<std::string, std::map<std::string, std::string>> bySubject;
    for (const auto& row : sample) bySubject[row[0]] = ByColumn(columns, row);
    EXPECT_EQ(bySubject["http://x/alice"]["knows"], "http://x/bob,http://x/carol");
    EXPECT_EQ(bySubject["http://x/alice"]["name"], "Alice");
    EXPECT_EQ(bySubject["http://x/bob"]["name"], "Bob");
    EXPECT_EQ(bySubject["http://x/bob"]["knows"], "");
    EXPECT_EQ(bySubject["http://x/bob"][kType], "http://x/Person");
    EXPECT_TRUE(rel.Eof()) << "a sample leaves no view open";
}

TEST_F(RelationalView, WithoutClassEverySubjectAndPredicate) {
    FillPeople();
    TRelationalStrategy rel(classes, columns, sample, query);
    // Without a class, all 3 subjects are rows and the columns are subject plus the 4 predicates.
    // That is why each row has 5 fields.
    rel.PrepareColumns();
    EXPECT_EQ(AsSet(columns), (std::set<std::string>{"subject", kType, "name", "knows", "label"}));
    EXPECT_EQ(rel.GetRecordCount(), 3);
    rel.OpenQuery();
    int rows = 0;
    for (; !rel.Eof(); rel.Next()) {
        ++rows;
        EXPECT_EQ(rel.FieldCount(), 5);
    }
    EXPECT_EQ(rows, 3);
    rel.CloseQuery();
    EXPECT_TRUE(rel.Eof());
}

TEST_F(RelationalView, SampleLimitsRows) {
    // 30 subjects, one row each; the sample size of 20 caps them.
    for (int i = 0; i < 30; ++i) {
        std::string s = "s" + std::to_string(i);
        table.Append(s, "p", "v", "", "");
    }
    table.Flush();
    TRelationalStrategy rel(classes, columns, sample, query);
    rel.PrepareColumns();
    rel.LoadSample(20);
    EXPECT_EQ(sample.size(), 20u);
}

TEST_F(RelationalView, QuotesInClassAndPredicateNeitherBreakNorChangeTheStatement) {
    Fill({
        {"s1", kType, "http://x/O'Brien", "", ""},
        {"s1", "it's", "v1", "", ""},
        {"s2", kType, "http://x/Other", "", ""},
        {"s2", "it's", "v2", "", ""},
        {"s3", "x' or '1'='1", "v3", "", ""},
    });
    // The class IRI with a quote still selects only s1, whose predicate it's becomes a column.
    // s3's predicate is not a column because s3 is not of that class.
    TRelationalStrategy rel(classes, columns, sample, query);
    rel.SetClassType("http://x/O'Brien");
    rel.PrepareColumns();
    EXPECT_EQ(AsSet(columns), (std::set<std::string>{"subject", kType, "it's"}));
    EXPECT_EQ(rel.GetRecordCount(), 1);
    rel.LoadSample(10);
    ASSERT_EQ(sample.size(), 1u);
    EXPECT_EQ(ByColumn(columns, sample[0])["it's"], "v1");

    // This string is matched as plain text; no subject has it as a type, so only the subject
    // column remains and the count is 0.
    rel.SetClassType("x' or '1'='1");
    rel.PrepareColumns();
    EXPECT_EQ(columns, (TColumnList{"subject"}));
    EXPECT_EQ(rel.GetRecordCount(), 0);
}

TEST_F(RelationalView, KeywordAndOddColumnNamesStillRun) {
    Fill({{"s1", "http://x/group", "g", "", ""},
          {"s1", "http://x/first-name", "F", "", ""},
          {"s1", "http://x/select", "S", "", ""},
          {"s1", "subject", "stored as a plain predicate", "", ""}});
    TRelationalStrategy rel(classes, columns, sample, query);
    rel.PrepareColumns();
    // subject plus group, first-name and select makes 4. The predicate literally named subject
    // adds no second subject column.
    EXPECT_EQ(columns.size(), 4u) << "a predicate stored as subject is not pivoted";
    rel.OpenQuery();
    ASSERT_FALSE(rel.Eof());
    EXPECT_EQ(rel.FieldCount(), 4) << "columns and fields stay aligned";
    rel.CloseQuery();
}

// The local name after the last slash is kept. Keywords, matched without regard to case, are
// lowercased and given as_. Hyphens, dots and the colon become underscores. Groups is no keyword
// and keeps its case.
TEST(RelationalColumnName, RenamesKeywordsAndSeparators) {
    struct {
        const char* predicate;
        const char* name;
    } cases[] = {{"http://x/group", "as_group"}, {"http://x/Index", "as_index"},
                 {"http://x/FROM", "as_from"},   {"http://x/first-name", "first_name"},
                 {"http://x/rev1.2", "rev1_2"},  {"ex:name", "ex_name"},
                 {"http://x/Groups", "Groups"}};
    for (const auto& c : cases)
        EXPECT_EQ(TRelationalStrategy::ColumnNameOf(c.predicate), c.name) << c.predicate;
}

TEST_F(RelationalView, ClassesWiderThanTheEnginesJoinLimitStillPivot) {
    // 3 subjects with 80 predicates each gives 81 columns with subject. The extra s1 p7 value must
    // still join into "v1.7,again".
    for (int s = 0; s < 3; ++s)
        for (int p = 0; p < 80; ++p)
            table.Append("s" + std::to_string(s), "p" + std::to_string(p),
                         "v" + std::to_string(s) + "." + std::to_string(p), "", "");
    table.Append("s1", "p7", "again", "", "");
    table.Flush();
    TRelationalStrategy rel(classes, columns, sample, query);
    rel.PrepareColumns();
    ASSERT_EQ(columns.size(), 81u);
    rel.LoadSample(10);
    ASSERT_EQ(sample.size(), 3u);
    for (const auto& row : sample) {
        auto cells = ByColumn(columns, row);
        // Strips the leading s, so s1 gives "1" for building the expected values.
        std::string s = cells["subject"].substr(1);
        EXPECT_EQ(cells["p79"], "v" + s + ".79");
        EXPECT_EQ(cells["p7"], s == "1" ? "v1.7,again" : "v" + s + ".7") << "values still joined";
    }
}

TEST_F(RelationalView, OnePredicateIsOneColumnAndTwoPredicatesOfOneNameAreTwo) {
    // Values of several datatypes (and graphs) of one predicate share its
    // column; two vocabularies' "name" are two columns.
    Fill({{"s1", "p", "1", "", "int"},
          {"s1", "p", "x", "", "string"},
          {"s1", "p", "2", "g2", "int"},
          {"s1", "name", "Kim", "", "", "http://a/name"},
          {"s1", "name", "Kim Lee", "", "", "http://b/name"},
          {"s2", "name", "Lee", "", "", "http://b/name"}});
    TRelationalStrategy rel(classes, columns, sample, query);
    rel.PrepareColumns();
    EXPECT_EQ(columns, (TColumnList{"subject", "p", "name", "name"}));
    rel.LoadSample(10);
    EXPECT_EQ(sample, (TSampleRows{{"s1", "1,x,2", "Kim", "Kim Lee"}, {"s2", "", "", "Lee"}}));
}

// A pivot computed here from the statements, independently of the view.
std::map<std::string, std::map<std::string, std::string>> PivotOf(
    const std::vector<std::array<std::string, 3>>& statements) {
    // Joins each subject's values per predicate with commas, in the order the statements are
    // given.
    std::map<std::string, std::map<std::string, std::string>> out;
    for (const auto& [s, p, o] : statements) {
        std::string& cell = out[s][p];
        cell += (cell.empty() ? "" : ",") + o;
    }
    return out;
}

TEST_F(RelationalView, SubjectsSpreadOverTheDocumentAreGatheredWhole) {
    // Statements in a shuffled order, so that every subject's are spread.
    std::vector<std::array<std::string, 3>> statements;
    // 300 subjects with 4 predicates each, so no cell is empty, which PivotOf would not hold.
    // Every seventh subject from 0 to 294 (43 subjects) gets a second p1 value.
    for (int s = 0; s < 300; ++s)
        for (int p = 0; p < 4; ++p)
            statements.push_back({"s" + std::to_string(s), "p" + std::to_string(p),
                                  "v" + std::to_string(s) + "." + std::to_string(p)});
    for (int s = 0; s < 300; s += 7) statements.push_back({"s" + std::to_string(s), "p1", "extra"});
    // A fixed seed makes the shuffled order, and so the expected joins, the same on every run.
    std::mt19937 rng(15);
    std::shuffle(statements.begin(), statements.end(), rng);
    for (const auto& [s, p, o] : statements) table.Append(s, p, o, "", "");
    table.Flush();
    auto expected = PivotOf(statements);

    TRelationalStrategy rel(classes, columns, sample, query);
    // Giving the strategy the table lets it tell whether each subject's statements lie together.
    // Here they do not, after the shuffle.
    rel.SetTripleTable(&table);
    EXPECT_FALSE(rel.SubjectsGrouped());
    rel.PrepareColumns();
    rel.OpenQuery();
    std::map<std::string, std::map<std::string, std::string>> seen;
    // A subject seen twice would mean its statements were split across rows instead of gathered.
    for (; !rel.Eof(); rel.Next()) {
        std::string subject(rel.FieldText(0));
        EXPECT_EQ(seen.count(subject), 0u) << subject << " came twice";
        for (int i = 1; i < rel.FieldCount(); ++i) seen[subject][columns[i]] = rel.FieldText(i);
    }
    // Values of one cell are joined in document order, as the pivot here does.
    EXPECT_EQ(seen, expected);
}

TEST_F(RelationalView, GroupedDocumentsAreReadInDocumentOrder) {
    // b's statements lie together before a's, so the subjects count as grouped. The sample keeps
    // document order, b then a, with a's missing q as an empty cell.
    Fill({{"b", "p", "1", "", ""}, {"b", "q", "2", "", ""}, {"a", "p", "3", "", ""}});
    TRelationalStrategy rel(classes, columns, sample, query);
    rel.SetTripleTable(&table);
    EXPECT_TRUE(rel.SubjectsGrouped());
    rel.PrepareColumns();
    rel.LoadSample(10);
    EXPECT_EQ(sample, (TSampleRows{{"b", "1", "2"}, {"a", "3", ""}}));
}

}  // namespace
}  // namespace velmora
