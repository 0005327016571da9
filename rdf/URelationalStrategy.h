#pragma once
// One row per subject (optionally only subjects of one class), one column per
// predicate; several values of a predicate are joined with "," in one cell.
//
// The pivot joins one table "t_p<i>" per predicate column; here each is a view
// of the grouped table "t_group", which carries an index on (subject,
// predicate) so that every join is a lookup.

#include "rdf/URdfDataModeStrategy.h"

namespace velmora {

class TSqliteDatabase;
class TTripleTable;

class TRelationalStrategy : public TRdfDataModeStrategy {
public:
    // Tables SQLite joins in one statement at most.
    static constexpr std::size_t kMaxJoinedTables = 64;

    // Creates "t_group" (empty) in the query's database.
    TRelationalStrategy(TClassList& classes, TColumnList& columns, TSampleRows& sampleRows,
                        TSqliteQuery& query);
    ~TRelationalStrategy() override;

    void PrepareColumns() override;
    std::int64_t GetRecordCount() override;
    void LoadSample(int n) override;
    void OpenQuery() override;
    void CloseQuery() override;

    void SetClassType(const std::string& classType) { classType_ = classType; }
    // The triple table the view reads (not owned); with it, the grouped rows
    // are rebuilt only when the table changed.
    void SetTripleTable(const TTripleTable* table) { table_ = table; }
    const std::string& ClassType() const { return classType_; }

    // SQL alias of a predicate: LocalName, "-" and "." turned into "_", and
    // "group"/"index"/"from" (any case) renamed "as_group"/"as_index"/"as_from".
    static std::string ColumnNameOf(const std::string& predicate);

    // The pivot statement and its bound values (class type, then predicates).
    // Predicate views are created as a side effect. limit < 0: no limit.
    std::string BuildPivot(int limit, std::vector<std::string>& params);
    // Number of predicate views currently defined.
    std::size_t PredicateTableCount() const { return predicateTables_.size(); }

private:
    void BuildGroupTable();
    void DropPredicateTables();

    std::string classType_;
    std::vector<std::string> predicateTables_;  // names of the "t_p<i>" views
    const TTripleTable* table_ = nullptr;       // not owned; may be null
    std::uint64_t groupGeneration_ = ~0ull;     // table generation t_group was built from
};

}  // namespace velmora
