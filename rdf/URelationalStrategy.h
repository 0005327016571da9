#pragma once
// One row per subject (optionally only the subjects of one class), one column
// per predicate and datatype; several values of one column are joined with ","
// in one cell, in document order. A subject belongs to the class when any of
// its statements has the class as object.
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
#include <string>
#include <unordered_map>
#include <vector>

#include "rdf/URdfDataModeStrategy.h"

namespace velmora {

class TSqliteStatement;
class TTripleTable;

class TRelationalStrategy : public TRdfDataModeStrategy {
public:
    TRelationalStrategy(TClassList& classes, TColumnList& columns, TSampleRows& sampleRows,
                        TSqliteQuery& query);
    ~TRelationalStrategy() override;

    // "subject", then every predicate (once per datatype it occurs with) of
    // the class's subjects, in order of first appearance. A predicate whose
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

    void SetClassType(const std::string& classType) { classType_ = classType; }
    // The triple table the view reads (not owned), whose generation tells
    // whether what PrepareColumns learnt still holds.
    void SetTripleTable(const TTripleTable* table) { table_ = table; }
    const std::string& ClassType() const { return classType_; }

    // SQL alias of a predicate: LocalName, "-" and "." turned into "_", and
    // "group"/"index"/"from" (any case) renamed "as_group"/"as_index"/"as_from".
    static std::string ColumnNameOf(const std::string& predicate);

    // Whether every subject's statements stand together in document order (a
    // subject met again after another one makes it false; a rare false
    // negative only costs a sort).
    bool SubjectsGrouped();

private:
    class TSpool;
    // Reads the table subject by subject (in document order, or sorted by
    // subject), collects the columns of the class's subjects in discovery
    // order, counts the subjects and spools their rows. In document order,
    // false as soon as a subject is met again after another one.
    bool ReadSubjects(bool sorted);
    // Whether the spool holds the rows of the current class and table.
    bool SpoolCurrent() const;
    // Moves to the next row of the view; Eof past the last.
    void ReadNextRow();
    // The next subject of the class gathered straight from the scan.
    void GatherNextSubject();
    // Column of a predicate and datatype, or -1 when it is not pivoted.
    int ColumnOf(std::string_view predicate, std::string_view datatype);

    std::string classType_;
    const TTripleTable* table_ = nullptr;  // not owned; may be null
    // Column index by predicate + '\0' + datatype, for every pivoted column.
    std::unordered_map<std::string, int> columnIndex_;
    std::string key_;  // reused lookup key
    std::unique_ptr<TSpool> spool_;
    std::vector<int> spoolColumn_;  // column of each spooled cell's discovery number
    std::string spooledClass_;      // class and table generation of the spool
    std::uint64_t spooledGeneration_ = ~0ull;
    bool replaying_ = false;                  // the open view reads the spool
    std::unique_ptr<TSqliteStatement> scan_;  // or this scan
    bool scanHasRow_ = false;
    bool eof_ = true;
    std::vector<std::string> cells_;           // the current row: subject, then one cell per column
    std::vector<bool> filled_;                 // whether a cell holds a value yet
    std::size_t rowWidth_ = 1;                 // columns of the last PrepareColumns
    std::int64_t recordCount_ = 0;             // subjects of the class, counted by PrepareColumns
    std::uint64_t groupedGeneration_ = ~0ull;  // table generation SubjectsGrouped answered for
    bool grouped_ = false;
};

}  // namespace velmora
