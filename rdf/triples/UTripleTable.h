#pragma once
// The in-memory triple table "t_spo" (subject, predicate, object, graph_name,
// object_datatype, predicate_iri) and the two lists a loader fills beside it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "rdf/files/USqliteDB.h"
#include "rdf/triples/UTripleSink.h"

namespace velmora {

// Rows are appended through prepared inserts inside a transaction that stays
// open until Flush, so a chunk of statements costs one commit. Appended rows are
// collected and inserted kRowsPerInsert at a time (one statement for many rows
// costs the engine far less than a statement per row); Flush writes what is
// collected, so readers of the table call it first. Values are stored whole:
// the declared sizes (255, 60) are not enforced.
class TTripleTable : public TTripleSink {
public:
    // Creates "t_spo" in db; db must outlive the table.
    explicit TTripleTable(TSqliteDatabase& db);
    TTripleTable(const TTripleTable&) = delete;
    TTripleTable& operator=(const TTripleTable&) = delete;

    static constexpr int kRowsPerInsert = 32;
    static constexpr int kColumns = 6;
    // Rows whose texts together pass this many bytes are inserted at once,
    // not collected.
    static constexpr std::size_t kLargeRow = 1048576;

    // Appends one row as given (callers strip angle brackets).
    void Append(std::string_view subject, std::string_view predicate, std::string_view object,
                std::string_view graphName, std::string_view objectDatatype,
                std::string_view predicateIri = {}) override;
    // Writes the collected rows and commits the rows appended since the last Flush.
    void Flush() override;
    // Removes every row (flushing first).
    void Clear() override;
    std::int64_t Count();
    TSqliteDatabase& Database() { return db_; }
    // Changes whenever rows are added or removed, so that what is derived from
    // the table (the grouped rows of the relational view) can tell it is current.
    std::uint64_t Generation() const { return generation_; }

private:
    void InsertCollected();

    TSqliteDatabase& db_;
    TSqliteStatement insert_;             // one row
    TSqliteStatement insertMany_;         // kRowsPerInsert rows
    std::vector<std::string> collected_;  // kColumns values per collected row; strings reused
    int collectedRows_ = 0;
    std::uint64_t generation_ = 0;
    // Rows appended since the last Clear: every row appended is in the table
    // (a load whose insert fails is given up whole), and counting them there
    // cost a pass over the table.
    std::int64_t rows_ = 0;
};

// Namespace prefixes, name=IRI in declaration order; names compare
// case-insensitively and setting a known name replaces its IRI.
class TPrefixList {
public:
    void Set(const std::string& name, const std::string& iri);
    // IRI of name, or nullopt.
    std::optional<std::string> Find(const std::string& name) const;
    void Clear() { entries_.clear(); }
    bool Empty() const { return entries_.empty(); }
    std::size_t Size() const { return entries_.size(); }
    const std::vector<std::pair<std::string, std::string>>& Entries() const { return entries_; }

private:
    std::vector<std::pair<std::string, std::string>> entries_;
};

// Distinct class terms in order of first appearance, compared case-insensitively.
class TClassList {
public:
    // Adds term unless present; returns true when added.
    bool Add(std::string_view term);
    bool Contains(std::string_view term) const;
    void Clear();
    std::size_t Size() const { return items_.size(); }
    const std::vector<std::string>& Items() const { return items_; }

private:
    std::vector<std::string> items_;
    std::unordered_set<std::string> lowered_;
};

}  // namespace velmora
