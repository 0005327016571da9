#pragma once
// One row per subject (optionally only the subjects of one class), one column
// per predicate (its stored name and the IRI behind it: values of several
// datatypes share the column, two IRIs of one name do not); several values of
// one column are joined with "," in one cell, in document order. A subject belongs to the class
// when any of its statements has the class as object.
//
// PrepareColumns reads the triple table once, subject by subject: in document
// order when every subject's statements stand together (most documents), else
// sorted by subject. On the way it learns the columns, counts the subjects and
// writes each subject's row to a spool (a temporary file), which the view then
// reads back: a subject is whole however its statements are ordered, and the
// memory used is one row's (the engine's sort spills to files too, for a table
// that lives in a file).

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "rdf/views/URdfDataModeStrategy.h"

namespace velmora {

class TRelationalProfiler;
class TSqliteStatement;
class TTripleSpool;
class TTripleTable;

// How a cell holds several values of its column ("MultiValues"): joined with
// "," (as always), the first in document order, a JSON array of them all
// (every cell of the column, one value or more), or the first with every value
// kept apart for a table of its own (one row per value).
enum class TMultiValues { Join, First, Json, Table };

// The policy a word names ("Join", "First", "Json", "Table"; any case); none
// for another word.
std::optional<TMultiValues> MultiValuesOf(std::string_view word);
const char* MultiValuesWord(TMultiValues policy);

class TRelationalStrategy : public TRdfDataModeStrategy {
public:
    TRelationalStrategy(TClassList& classes, TColumnList& columns, TSampleRows& sampleRows,
                        TSqliteQuery& query);
    ~TRelationalStrategy() override;

    // "subject", then every predicate (once per IRI behind its name) of the
    // class's subjects, in order of first appearance. A predicate whose
    // text is "subject" is not pivoted.
    void PrepareColumns() override;
    // Distinct subjects (of the class).
    std::int64_t GetRecordCount() override;
    void LoadSample(int n) override;
    void OpenQuery() override;
    void CloseQuery() override;

    bool Eof() const override { return eof_; }
    void Next() override;
    void First() override { OpenQuery(); }
    int FieldCount() const override { return eof_ ? 0 : static_cast<int>(cells_.size()); }
    std::string_view FieldText(int index) const override;
    bool FieldIsNull(int index) const override;

    void SetClassType(const std::string& classType) { classType_ = classType; }
    // The triple table the view reads (not owned), whose generation tells
    // whether what PrepareColumns learnt still holds.
    void SetTripleTable(const TTripleTable* table) { table_ = table; }
    // Statements to read instead of the table (not owned; null for the
    // table): a large document kept whole in a spool whose subjects stand
    // together.
    void SetTripleSpool(TTripleSpool* spool);
    const std::string& ClassType() const { return classType_; }
    // Whether cells keep every value apart (spooled as a list) for a policy
    // other than Join somewhere; set before PrepareColumns, part of what it
    // learnt.
    void SetKeepValuesApart(bool apart) { keepApart_ = apart; }
    // The policy of each column (by view column; Join past the end), applied
    // as rows are read: with values kept apart.
    void SetColumnPolicies(std::vector<TMultiValues> policies) { policies_ = std::move(policies); }
    // Told of every subject and value the next PrepareColumns reads (not
    // owned; null for none). A profile needs a fresh read: setting one makes
    // the spool stale.
    void SetProfiler(TRelationalProfiler* profiler);

    // SQL alias of a predicate: LocalName, "-" and "." turned into "_", and
    // "group"/"index"/"from" (any case) renamed "as_group"/"as_index"/"as_from".
    static std::string ColumnNameOf(const std::string& predicate);

    // What column i (as prepared last) stands for: its predicate's IRI (the
    // name itself when the name is the IRI).
    std::string ColumnIri(std::size_t column) const;
    // Cells of column i that join several values of which one holds the
    // separator "," itself: such a cell cannot be split into its values again.
    std::int64_t AmbiguousCells(std::size_t column) const;
    // The values of column i in the current row, in document order, for a
    // column whose policy is Table; empty for another column.
    const std::vector<std::string>& ColumnValues(std::size_t column) const;

    // Characters of the longest subject of the class (as prepared last).
    std::int64_t LongestSubject() const { return longestSubject_; }

    // Whether every subject's statements stand together in document order (a
    // subject met again after another one makes it false; a rare false
    // negative only costs a sort).
    bool SubjectsGrouped();

private:
    class TSpool;
    class TPivot;
    // Reads the statements subject by subject (in document order, or sorted
    // by subject), collects the columns of the class's subjects in discovery
    // order, counts the subjects and spools their rows. In document order,
    // false as soon as a subject is met again after another one.
    template <class Rows>
    bool ReadSubjects(Rows& rows, bool checkOrder);
    // The columns of the subjects read, in the order of their first row.
    void TakeColumns(const TPivot& pivot);
    bool ReadTable(bool sorted);
    // Whether the spool holds the rows of the current class and table.
    bool SpoolCurrent() const;
    // Moves to the next row of the view; Eof past the last.
    void ReadNextRow();

    std::string classType_;
    const TTripleTable* table_ = nullptr;      // not owned; may be null
    TTripleSpool* tripleSpool_ = nullptr;      // not owned; null: the table
    std::uint64_t sourceVersion_ = 0;          // changes with the statements' source
    std::string key_;                          // reused key and cell text
    TRelationalProfiler* profiler_ = nullptr;  // not owned
    bool keepApart_ = false;
    std::int64_t longestSubject_ = 0;
    bool spooledApart_ = false;
    std::vector<TMultiValues> policies_;
    std::unique_ptr<TSpool> spool_;             // the rows of the view, written by PrepareColumns
    std::vector<int> spoolColumn_;              // column of each spooled cell's discovery number
    std::vector<std::string> columnIris_;       // per column: the IRI behind its name, if other
    std::vector<std::int64_t> ambiguousCells_;  // per column: see AmbiguousCells
    std::string spooledClass_;                  // class, table generation and source of the spool
    std::uint64_t spooledGeneration_ = ~0ull;
    std::uint64_t spooledSource_ = ~0ull;
    TColumnList spooledColumns_;  // the columns the spool was read with
    bool replaying_ = false;      // a view is open
    bool eof_ = true;
    std::vector<std::string> cells_;  // the current row: subject, then one cell per column
    std::vector<char> filled_;        // whether the subject has a value of each cell's column
    std::vector<std::vector<std::string>> values_;  // the current row's values of Table columns
    std::size_t rowWidth_ = 1;                      // columns of the last PrepareColumns
    std::int64_t recordCount_ = 0;             // subjects of the class, counted by PrepareColumns
    std::uint64_t groupedGeneration_ = ~0ull;  // table generation SubjectsGrouped answered for
    bool grouped_ = false;
};

}  // namespace velmora
