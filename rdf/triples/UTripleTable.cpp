/*
 * Batches appended statements into the SQLite table t_spo. Append copies each row into collected_,
 * and every 32 rows InsertCollected runs one 192-parameter insert; a partial batch goes in row by
 * row. A transaction opens on the first write and stays open until Flush commits it. Count and
 * Clear flush first.
 */
#include "rdf/triples/UTripleTable.h"
#include "text/UStringUtil.h"

#include <strings.h>
#include <algorithm>

namespace velmora {

namespace {

// The single-row insert names t_spo, so the table is created before it is prepared. insert_ is
// declared before insertMany_, so this also runs before the many-row statement is prepared.
TSqliteStatement CreateTable(TSqliteDatabase& db) {
    db.Exec(
        "create table t_spo (subject text, predicate text, object text, graph_name text, "
        "object_datatype text, predicate_iri text)");
    return db.Prepare(
        "insert into t_spo (subject, predicate, object, graph_name, object_datatype, "
        "predicate_iri) values (?, ?, ?, ?, ?, ?)");
}

}  // namespace

namespace {

std::string ManyRowsInsert() {
    std::string sql =
        "insert into t_spo (subject, predicate, object, graph_name, object_datatype, "
        "predicate_iri) values ";
    // Builds 32 groups of six placeholders, 192 parameters in all, bound 1 to 192 in row order.
    for (int i = 0; i < TTripleTable::kRowsPerInsert; ++i)
        sql += i ? ",(?,?,?,?,?,?)" : "(?,?,?,?,?,?)";
    return sql;
}

}  // namespace

TTripleTable::TTripleTable(TSqliteDatabase& db)
    : db_(db),
      insert_(CreateTable(db)),
      insertMany_(db.Prepare(ManyRowsInsert())),
      collected_(static_cast<std::size_t>(kRowsPerInsert) * kColumns) {}

void TTripleTable::Append(std::string_view subject, std::string_view predicate,
                          std::string_view object, std::string_view graphName,
                          std::string_view objectDatatype, std::string_view predicateIri) {
    ++generation_;
    ++rows_;
    // The collected rows are inserted first, so the table keeps the order of Append. generation_
    // and rows_ are already bumped at this point.
    if (subject.size() + predicate.size() + object.size() + graphName.size() +
            objectDatatype.size() + predicateIri.size() >
        kLargeRow) {
        // A huge value goes in at once from the caller's text: a copy kept
        // among the collected rows would stay allocated for the whole load.
        InsertCollected();
        if (!db_.InTransaction()) db_.Exec("begin");
        std::string_view values[] = {subject,   predicate,      object,
                                     graphName, objectDatatype, predicateIri};
        for (int c = 0; c < kColumns; ++c) insert_.Bind(c + 1, values[c]);
        insert_.Execute();
        return;
    }
    // Row r occupies collected_[r*6] through [r*6+5]. assign reuses each string's buffer.
    std::string* row = &collected_[static_cast<std::size_t>(collectedRows_) * kColumns];
    row[0].assign(subject);
    row[1].assign(predicate);
    row[2].assign(object);
    row[3].assign(graphName);
    row[4].assign(objectDatatype);
    row[5].assign(predicateIri);
    if (++collectedRows_ == kRowsPerInsert) InsertCollected();
}

void TTripleTable::InsertCollected() {
    if (collectedRows_ == 0) return;
    if (!db_.InTransaction()) db_.Exec("begin");
    // Only a full batch fits the many-row statement. A partial one, left by Flush or a large row,
    // goes in one row at a time.
    if (collectedRows_ == kRowsPerInsert) {
        for (int i = 0; i < kRowsPerInsert * kColumns; ++i) insertMany_.Bind(i + 1, collected_[i]);
        insertMany_.Execute();
    } else {
        for (int r = 0; r < collectedRows_; ++r) {
            for (int c = 0; c < kColumns; ++c) insert_.Bind(c + 1, collected_[r * kColumns + c]);
            insert_.Execute();
        }
    }
    collectedRows_ = 0;
}

void TTripleTable::Flush() {
    InsertCollected();
    if (db_.InTransaction()) db_.Exec("commit");
}

void TTripleTable::Clear() {
    // Collected rows not yet written are dropped, not inserted, before Flush commits what is
    // pending.
    collectedRows_ = 0;
    Flush();
    db_.Exec("drop index if exists t_spo_subject");
    db_.Exec("delete from t_spo");
    rows_ = 0;
    ++generation_;
}

std::int64_t TTripleTable::Count() {
    // rows_ is a counter, not a query; flushing first makes the table match it.
    Flush();
    return rows_;
}

void TPrefixList::Set(const std::string& name, const std::string& iri) {
    for (auto& e : entries_) {
        // strcasecmp compares names case-insensitively. On a match, the stored spelling of the
        // name is kept and only the IRI is replaced.
        if (strcasecmp(e.first.c_str(), name.c_str()) == 0) {
            e.second = iri;
            return;
        }
    }
    entries_.emplace_back(name, iri);
}

std::optional<std::string> TPrefixList::Find(const std::string& name) const {
    for (const auto& e : entries_)
        if (strcasecmp(e.first.c_str(), name.c_str()) == 0) return e.second;
    return std::nullopt;
}

bool TClassList::Add(std::string_view term) {
    // The lowered text guards against duplicates, and items_ keeps the first spelling met.
    if (!lowered_.insert(LowerText(term)).second) return false;
    items_.emplace_back(term);
    return true;
}

bool TClassList::Contains(std::string_view term) const {
    return lowered_.count(LowerText(term)) != 0;
}

void TClassList::Clear() {
    items_.clear();
    lowered_.clear();
}

}  // namespace velmora
