/*
 * Holds a document's statements in the SQLite table t_spo. Inserts go through one prepared
 * statement inside a transaction that the first insert opens and Flush commits. A generation
 * counter rises on every insert and clear, so users can tell whether what they derived from the
 * table is still current. Also holds the case-insensitive prefix and class lists filled while
 * loading.
 */
#include "UTripleTable.h"

#include <algorithm>
#include <strings.h>

namespace velmora {

namespace {

TSqliteStatement CreateTable(TSqliteDatabase& db) {
    db.Exec(
        "create table t_spo (subject text, predicate text, object text, graph_name text, "
        "object_datatype text)");
    return db.Prepare(
        "insert into t_spo (subject, predicate, object, graph_name, object_datatype) "
        "values (?, ?, ?, ?, ?)");
}

std::string Lowered(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

}  // namespace

TTripleTable::TTripleTable(TSqliteDatabase& db) : db_(db), insert_(CreateTable(db)) {}

void TTripleTable::Append(std::string_view subject, std::string_view predicate,
                          std::string_view object, std::string_view graphName,
                          std::string_view objectDatatype) {
    // Many inserts share one transaction, which Flush, Clear and Count commit.
    if (!db_.InTransaction()) db_.Exec("begin");
    // Bumped per row, so any change since a saved generation shows as a different value.
    ++generation_;
    insert_.Bind(1, subject);
    insert_.Bind(2, predicate);
    insert_.Bind(3, object);
    insert_.Bind(4, graphName);
    insert_.Bind(5, objectDatatype);
    insert_.Execute();
}

void TTripleTable::Flush() {
    if (db_.InTransaction()) db_.Exec("commit");
}

void TTripleTable::Clear() {
    Flush();
    // The subject index made for pivots is dropped so the next load inserts without keeping it up
    // to date.
    db_.Exec("drop index if exists t_spo_subject");
    db_.Exec("delete from t_spo");
    ++generation_;
}

std::int64_t TTripleTable::Count() {
    Flush();
    TSqliteStatement count = db_.Prepare("select count(1) from t_spo");
    return count.Step() ? count.ColumnInt(0) : 0;
}

void TPrefixList::Set(const std::string& name, const std::string& iri) {
    for (auto& e : entries_) {
        // Names compare case-insensitively: setting "EX" after "ex" replaces the IRI and keeps the
        // first spelling and position.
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
    // The set of lowered terms rejects case variants, while items_ keeps the first spelling in the
    // order classes were first added.
    if (!lowered_.insert(Lowered(term)).second) return false;
    items_.emplace_back(term);
    return true;
}

bool TClassList::Contains(std::string_view term) const {
    return lowered_.count(Lowered(term)) != 0;
}

void TClassList::Clear() {
    items_.clear();
    lowered_.clear();
}

}  // namespace velmora
