/*
 * Provides Row, a comparable and printable t_spo row, and LoaderHarness. The harness owns the
 * database, triple table, prefix list and class list a loader writes into, wires each loaded
 * loader to them, and returns the stored rows in insertion order.
 */
#pragma once
// Loads a document written by the test through one loader and reads t_spo back.

#include <memory>
#include <string>
#include <vector>

#include "rdf/files/USqliteDB.h"
#include "rdf/loaders/URdfLoader.h"
#include "rdf/triples/UTripleTable.h"
#include "support/TempDir.h"

namespace velmora::test {

struct Row {
    std::string s, p, o, g, dt;
    // Defaulted equality and the stream operator below let EXPECT_EQ compare whole rows and print
    // them on failure.
    bool operator==(const Row&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Row& r) {
    return os << "{" << r.s << " | " << r.p << " | " << r.o << " | " << r.g << " | " << r.dt << "}";
}

// Owns what a loader is wired with, as the file structure does.
class LoaderHarness {
public:
    // table is built on db, which is declared before it, so db is always constructed first.
    LoaderHarness() : table(db) {}

    template <class Loader>
    Loader& Load(const std::string& path, bool loadAll = true) {
        // The reference is taken before the move, which leaves the unique_ptr empty. Keeping the
        // loader in loader_ keeps the reference valid until the next Load replaces it.
        auto loader = std::make_unique<Loader>(path);
        Loader& ref = *loader;
        loader->SetPrefixList(&prefixes);
        loader->SetClassList(&classes);
        loader->SetTable(&table);
        loader->SetLoadAll(loadAll);
        // All wiring has to precede LoadStructure, which does the loading: all of it, or only the
        // first chunk when loadAll is false.
        loader->LoadStructure();
        loader_ = std::move(loader);
        return ref;
    }

    std::vector<Row> Rows() {
        // Flush first so rows still buffered in the table reach t_spo before the query.
        table.Flush();
        std::vector<Row> rows;
        TSqliteStatement q = db.Prepare(
            "select subject,predicate,object,graph_name,object_datatype from t_spo order by rowid");
        while (q.Step())
            rows.push_back({std::string(q.ColumnText(0)), std::string(q.ColumnText(1)),
                            std::string(q.ColumnText(2)), std::string(q.ColumnText(3)),
                            std::string(q.ColumnText(4))});
        return rows;
    }

    TSqliteDatabase db;
    TTripleTable table;
    TPrefixList prefixes;
    TClassList classes;

private:
    // Declared last, so it is destroyed before the lists and table it was given pointers to.
    std::unique_ptr<TRdfLoader> loader_;
};

}  // namespace velmora::test
