/*
 * Pins the small text rules the RDF loaders share: the format name picked from a file's extension,
 * the local name cut from a term, reference resolution against a base IRI, and angle-bracket
 * stripping. A do-nothing subclass of TRdfLoader then exercises the base loader's own prefix
 * expansion and AddTriple against a TTripleTable in a TSqliteDatabase. The last tests cover how
 * that database hands out a prepared statement again for the same SQL text, and how TClassList
 * drops repeats. Every table-driven loop streams its input into the failure message, so a failing
 * case names itself.
 */
#include "rdf/triples/URdfUtil.h"

#include <gtest/gtest.h>

#include "rdf/loaders/URdfLoader.h"

namespace velmora {
namespace {

// The extension is taken after the last dot of the last path part and compared ignoring case. So
// "a.TTL" and "a.RDFS" match, "a.tar.nt" counts only "nt", and a dot in a directory name
// ("dir.ttl/file") counts for nothing. An unknown or missing extension falls back to "xml".
TEST(RdfKind, FromExtension) {
    struct {
        const char* file;
        const char* kind;
    } cases[] = {
        {"a.TTL", "turtle"},     {"a.ttl", "turtle"},      {"x/y.n3", "n3"},
        {"a.owl", "xml"},        {"a.rdf", "xml"},         {"a.RDFS", "xml"},
        {"a.json", "jsonld"},    {"a.jsonld", "jsonld"},   {"a.txt", "xml"},
        {"noext", "xml"},        {"a.nt", "ntriples"},     {"a.ntriples", "ntriples"},
        {"a.nq", "nquads"},      {"a.trig", "trig"},       {"a.trix", "trix"},
        {"a.html", "rdfa"},      {"a.svg", "rdfa"},        {"a.xml", "xml"},
        {"dir.ttl/file", "xml"}, {"a.tar.nt", "ntriples"},
    };
    for (const auto& c : cases) EXPECT_EQ(RdfKindOfFile(c.file), c.kind) << c.file;
}

// Bracketed IRIs give the text after the last '/' or '#', and an IRI ending in '#' gives an empty
// name. A prefixed name turns its first ':' into '_' ("ex:a:b" gives "ex_a:b"), while a leading
// ':' or '@' is just dropped.
TEST(LocalNameRule, IrisPrefixedNamesAndPlainWords) {
    struct {
        const char* term;
        const char* local;
    } cases[] = {
        {"<http://example.org/people/name>", "name"},
        {"<http://www.w3.org/1999/02/22-rdf-syntax-ns#type>", "type"},
        {"rdf:type", "rdf_type"},
        {":name", "name"},
        {"@en", "en"},
        {"a", "a"},
        {"http://example.org:8080/name", "example.org_8080/name"},
        {"https://example.org/x/y", "y"},
        {"ex:a:b", "ex_a:b"},
        {"http://example.org/x#", ""},
        {"urn:isbn:123", "urn_isbn:123"},
    };
    for (const auto& c : cases) EXPECT_EQ(LocalName(c.term), c.local) << c.term;
}

TEST(IriResolution, Rfc3986Examples) {
    // The normal and abnormal examples of RFC 3986, section 5.4.
    const std::string base = "http://a/b/c/d;p?q";
    struct {
        const char* reference;
        const char* resolved;
    } cases[] = {
        {"g:h", "g:h"},
        {"g", "http://a/b/c/g"},
        {"./g", "http://a/b/c/g"},
        {"g/", "http://a/b/c/g/"},
        {"/g", "http://a/g"},
        {"//g", "http://g"},
        {"?y", "http://a/b/c/d;p?y"},
        {"g?y", "http://a/b/c/g?y"},
        {"#s", "http://a/b/c/d;p?q#s"},
        {"g#s", "http://a/b/c/g#s"},
        {";x", "http://a/b/c/;x"},
        {"", "http://a/b/c/d;p?q"},
        {".", "http://a/b/c/"},
        {"..", "http://a/b/"},
        {"../g", "http://a/b/g"},
        {"../..", "http://a/"},
        {"../../g", "http://a/g"},
        {"../../../g", "http://a/g"},
        {"/./g", "http://a/g"},
        {"/../g", "http://a/g"},
        {"g.", "http://a/b/c/g."},
        {"..g", "http://a/b/c/..g"},
        {"./../g", "http://a/b/g"},
        {"g/./h", "http://a/b/c/g/h"},
        {"g/../h", "http://a/b/c/h"},
        {"g;x=1/../y", "http://a/b/c/y"},
        {"g?y/./x", "http://a/b/c/g?y/./x"},
        {"g#s/../x", "http://a/b/c/g#s/../x"},
        {"http:g", "http:g"},
    };
    for (const auto& c : cases) EXPECT_EQ(ResolveIri(base, c.reference), c.resolved) << c.reference;
    // Beyond the table: an empty base leaves the reference as it is, a base with no path gets a
    // '/' before the reference, and a fragment reference replaces the base's own fragment.
    EXPECT_EQ(ResolveIri("", "rel/x"), "rel/x") << "no base, no change";
    EXPECT_EQ(ResolveIri("http://ex.org", "a"), "http://ex.org/a") << "empty base path";
    EXPECT_EQ(ResolveIri("http://ex.org/doc#frag", "#x"), "http://ex.org/doc#x");
}

TEST(AngleBrackets, RemovedOnlyWhenBothPresent) {
    EXPECT_EQ(StripAngleBrackets("<http://a/b>"), "http://a/b");
    EXPECT_EQ(StripAngleBrackets("<http://a/b"), "<http://a/b");
    EXPECT_EQ(StripAngleBrackets("http://a/b>"), "http://a/b>");
    // The kept text ends at the first '>', so of "<a> <b>" only "a" remains.
    EXPECT_EQ(StripAngleBrackets("<a> <b>"), "a");
    EXPECT_EQ(StripAngleBrackets("<>"), "");
    EXPECT_EQ(StripAngleBrackets("plain"), "plain");
}

// The base's own operations, without any format's reading.
struct BareLoader : TRdfLoader {
    using TRdfLoader::TRdfLoader;
    // All four format hooks do nothing, so only members of TRdfLoader itself run in the tests
    // below.
    void LoadStructure() override {}
    bool HasMore() override { return false; }
    void LoadNextChunk() override {}
    void Restart() override {}
};

TEST(ExpandPrefix, FirstDeclaredPrefixFoundAnywhereIsReplacedOnce) {
    TPrefixList prefixes;
    prefixes.Set("ex", "http://example.org/");
    BareLoader loader("x.ttl");
    // The loader is given the list's address, so an entry changed later through prefixes is the
    // one the last expansion uses.
    loader.SetPrefixList(&prefixes);
    EXPECT_EQ(loader.ExpandPrefix("ex:a"), "http://example.org/a");
    // The declared name plus ':' is searched anywhere in the text, so "index:a" holds "ex:" after
    // "ind" and is expanded there.
    EXPECT_EQ(loader.ExpandPrefix("index:a"), "indhttp://example.org/a");
    EXPECT_EQ(loader.ExpandPrefix("foo:a"), "foo:a");
    // Only the first match is replaced; the second "ex:b" stays prefixed.
    EXPECT_EQ(loader.ExpandPrefix("ex:a ex:b"), "http://example.org/a ex:b");
    prefixes.Set("EX", "http://other/");
    EXPECT_EQ(prefixes.Size(), 1u) << "names compare case-insensitively";
    EXPECT_EQ(loader.ExpandPrefix("ex:a"), "http://other/a");
}

TEST(TripleTableRows, AddTripleStripsBracketsAndKeepsDuplicates) {
    TSqliteDatabase db;
    TTripleTable table(db);
    BareLoader loader("x.nt");
    loader.SetTable(&table);
    // The same triple twice stays two rows: AddTriple strips the angle brackets but does not merge
    // repeats.
    loader.AddTriple("<http://s>", "<http://p>", "<http://o>", "", "<http://dt>");
    loader.AddTriple("<http://s>", "<http://p>", "<http://o>", "", "<http://dt>");
    EXPECT_EQ(table.Count(), 2);
    TSqliteStatement q = db.Prepare("select * from t_spo");
    ASSERT_TRUE(q.Step());
    EXPECT_EQ(q.ColumnText(0), "http://s");
    EXPECT_EQ(q.ColumnText(1), "http://p");
    EXPECT_EQ(q.ColumnText(2), "http://o");
    EXPECT_EQ(q.ColumnText(3), "");
    EXPECT_EQ(q.ColumnText(4), "http://dt");
    table.Clear();
    EXPECT_EQ(table.Count(), 0);
}

// Statements are handed out again for the same text once given back: a reused
// one must hold nothing of its last use, and the schema may change meanwhile.
TEST(SqliteStatementReuse, AReusedStatementStartsFreshAndFollowsTheSchema) {
    // Held by unique_ptr so the database can be destroyed while a statement prepared from it is
    // still alive.
    auto db = std::make_unique<TSqliteDatabase>();
    db->Exec("create table t (a text); insert into t values ('1'), ('2')");
    {
        TSqliteStatement q = db->Prepare("select a from t where a >= ?1 or ?1 is null");
        q.Bind(1, "2");
        ASSERT_TRUE(q.Step());
        EXPECT_EQ(q.ColumnText(0), "2");
    }  // given back while positioned on a row, with a binding
    {
        // This is the same SQL text as above, so the statement given back is handed out again.
        // With no binding ?1 is NULL, "?1 is null" holds, and the first row "1" comes back.
        TSqliteStatement q = db->Prepare("select a from t where a >= ?1 or ?1 is null");
        ASSERT_TRUE(q.Step()) << "unbound: every row";
        EXPECT_EQ(q.ColumnText(0), "1");
    }
    db->Exec("delete from t");  // a kept single statement runs again, emptying the table
    db->Exec("insert into t values ('3')");
    db->Exec("delete from t");
    // After the table is rebuilt with two columns, "select *" must see both of them.
    db->Exec("drop table t; create table t (a text, b text); insert into t values ('x', 'y')");
    {
        TSqliteStatement q = db->Prepare("select * from t");
        ASSERT_TRUE(q.Step());
        EXPECT_EQ(q.ColumnCount(), 2);
        EXPECT_EQ(q.ColumnText(1), "y");
    }
    // A statement may outlive its database.
    TSqliteStatement late = db->Prepare("select 1");
    db.reset();
}

TEST(SqliteStatementReuse, ErrorsStillNameTheStatement) {
    TSqliteDatabase db;
    db.Exec("create table t (a text not null)");
    // Runs twice, so the second pass gets the statement given back by the first, and its error
    // must still carry the SQL text.
    for (int i = 0; i < 2; ++i) {
        TSqliteStatement insert = db.Prepare("insert into t values (?1)");
        try {
            // Nothing is bound, so ?1 inserts NULL into the NOT NULL column and Execute throws
            // TSqlError.
            insert.Execute();
            ADD_FAILURE() << "a NULL went in";
        } catch (const TSqlError& e) {
            EXPECT_NE(std::string(e.what()).find("insert into t values (?1)"), std::string::npos)
                << e.what();
        }
    }
    EXPECT_THROW(db.Exec("insert into t values (null)"), TSqlError);
    EXPECT_THROW(db.Exec("insert into t values (null)"), TSqlError) << "the kept statement again";
}

// Add reports whether the IRI was new, comparing the whole text ignoring case. Items keeps the
// first spelling, in the order added.
TEST(ClassListRule, DistinctCaseInsensitiveInOrder) {
    TClassList classes;
    EXPECT_TRUE(classes.Add("http://x/Person"));
    EXPECT_FALSE(classes.Add("HTTP://X/PERSON"));
    EXPECT_TRUE(classes.Add("http://x/Org"));
    EXPECT_EQ(classes.Items(), (std::vector<std::string>{"http://x/Person", "http://x/Org"}));
}

}  // namespace
}  // namespace velmora
