/*
 * Builds a pivot of the triple table t_spo in SQL. There is one row per distinct subject,
 * optionally only subjects that have the class as some object, and one column per predicate found.
 * t_spo is first condensed into t_group, one row per subject, predicate, graph and datatype with
 * its objects concatenated. Each pivoted column is then left-joined from t_group or, for wide
 * classes, looked up per row. PrepareColumns must run first so columns_ is filled, and the
 * temporary join views live only until the sample is read or the query is closed.
 */
#include "URelationalStrategy.h"

#include <algorithm>

#include "log/ULog.h"
#include "rdf/URdfUtil.h"
#include "rdf/USqliteDB.h"
#include "rdf/UTripleTable.h"

namespace velmora {

TRelationalStrategy::TRelationalStrategy(TClassList& classes, TColumnList& columns,
                                         TSampleRows& sampleRows, TSqliteQuery& query)
    : TRdfDataModeStrategy(classes, columns, sampleRows, query) {
    // t_group is created once per database. The (subject, predicate) index serves both the joins
    // and the correlated look-ups of the pivot.
    query_.Database().Exec(
        "create table if not exists t_group (subject text, predicate text, object text, "
        "graph_name text, object_datatype text)");
    query_.Database().Exec(
        "create index if not exists t_group_subject_predicate on t_group (subject, predicate)");
}

TRelationalStrategy::~TRelationalStrategy() {
    try {
        query_.Close();
        DropPredicateTables();
    } catch (...) {
        // The database goes away with its owner; nothing to report at teardown.
    }
}

std::string TRelationalStrategy::ColumnNameOf(const std::string& predicate) {
    std::string name = LocalName(predicate);
    std::replace(name.begin(), name.end(), '-', '_');
    std::replace(name.begin(), name.end(), '.', '_');
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (lower == "group") return "as_group";
    if (lower == "index") return "as_index";
    if (lower == "from") return "as_from";
    return name;
}

void TRelationalStrategy::PrepareColumns() {
    columns_.clear();
    columns_.push_back("subject");
    query_.Close();
    // The class restriction joins t_spo with itself on subject; an index for
    // the pivot's lifetime is far cheaper than the join without it. Loading
    // drops it again (TTripleTable::Clear) so that inserts stay index-free.
    query_.Database().Exec("create index if not exists t_spo_subject on t_spo (subject)");
    if (classType_.empty()) {
        // Only the predicate text is kept, so a predicate seen with two datatypes yields two
        // columns of the same text.
        query_.Open("select distinct predicate, object_datatype from t_spo");
    } else {
        query_.Open(
            "select distinct t1.predicate, t1.object_datatype from t_spo t1, t_spo t2 where "
            "t1.subject=t2.subject and t2.object=?",
            {classType_});
    }
    while (!query_.Eof()) {
        columns_.emplace_back(query_.FieldText(0));
        query_.Next();
    }
    query_.Close();
}

std::int64_t TRelationalStrategy::GetRecordCount() {
    query_.Close();
    // Uses the same class filter as the subject list that BuildPivot builds.
    if (classType_.empty()) return query_.ScalarInteger("select count(distinct subject) from t_spo");
    return query_.ScalarInteger("select count(distinct subject) from t_spo where object=?",
                                {classType_});
}

void TRelationalStrategy::BuildGroupTable() {
    TSqliteDatabase& db = query_.Database();
    query_.Close();
    // t_group is rebuilt only when the triple table's generation moved since the last build. With
    // no table set, it is rebuilt every time.
    if (table_ && table_->Generation() == groupGeneration_) return;  // still current
    db.Exec("delete from t_group");
    // group_concat joins the objects of one subject, predicate, graph and datatype with SQLite's
    // default "," separator.
    db.Exec(
        "insert into t_group select subject,predicate,group_concat(object),graph_name,"
        "object_datatype from t_spo group by subject,predicate,graph_name,object_datatype");
    if (table_) groupGeneration_ = table_->Generation();
}

void TRelationalStrategy::DropPredicateTables() {
    // Views are dropped by name so a later pivot can reuse the same t_pN names.
    for (const auto& name : predicateTables_) query_.Database().Exec("drop view if exists " + name);
    predicateTables_.clear();
}

std::string TRelationalStrategy::BuildPivot(int limit, std::vector<std::string>& params) {
    query_.Close();
    // Views from an earlier pivot go first, because "create temp view" fails on a name that
    // already exists.
    DropPredicateTables();
    BuildGroupTable();
    params.clear();
    std::vector<std::string> subjectParams, joinParams;
    std::string subjects = "select distinct subject from t_spo";
    if (!classType_.empty()) {
        subjects += " where object=?";
        subjectParams.push_back(classType_);
    }
    std::string select = "ts.subject";
    std::string joins;
    std::size_t pivoted = 0;
    for (const auto& c : columns_)
        if (c != "subject") ++pivoted;
    // The engine joins at most 64 tables in one statement. Wider classes take
    // each value from a correlated look-up instead, which reads the same
    // grouped rows through the same index.
    const bool wide = pivoted + 1 > kMaxJoinedTables;
    // Example: with columns_ = subject, name, age and a class set, the select list becomes
    // ts.subject, t_p1.object, t_p2.object under their aliases. Each t_pN is joined on ts.subject
    // and predicate=?, and params ends as [class, name predicate, age predicate].
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        const std::string& predicate = columns_[i];
        if (predicate == "subject") continue;
        // The index within columns_ keeps view names unique; "subject" entries are skipped, so
        // t_p0 never appears.
        std::string table = "t_p" + std::to_string(i);
        if (wide) {
            select += ",(select object from t_group g where g.subject=ts.subject and g.predicate=? limit 1) as " +
                      SqlQuoteIdentifier(ColumnNameOf(predicate));
            params.push_back(predicate);
            continue;
        }
        query_.Database().Exec("create temp view " + table + " as select * from t_group");
        predicateTables_.push_back(table);
        select += "," + table + ".object as " + SqlQuoteIdentifier(ColumnNameOf(predicate));
        joins += " left outer join " + table + " on ts.subject=" + table + ".subject and " +
                 table + ".predicate=? ";
        joinParams.push_back(predicate);
    }
    // Parameters in the order their markers stand: select list, subjects, joins.
    params.insert(params.end(), subjectParams.begin(), subjectParams.end());
    params.insert(params.end(), joinParams.begin(), joinParams.end());
    std::string sql = "select " + select + " from (" + subjects + ") ts " + joins;
    // A negative limit reads every subject.
    if (limit >= 0) sql += " limit " + std::to_string(limit);
    TLog::Global().Debug(sql);
    return sql;
}

void TRelationalStrategy::LoadSample(int n) {
    sampleRows_.clear();
    std::vector<std::string> params;
    // The views exist only while FillSample reads, and they are dropped on success and on failure
    // alike.
    std::string sql = BuildPivot(n, params);
    try {
        FillSample(sql, params);
    } catch (...) {
        DropPredicateTables();
        throw;
    }
    DropPredicateTables();
}

void TRelationalStrategy::OpenQuery() {
    std::vector<std::string> params;
    std::string sql = BuildPivot(-1, params);
    try {
        // On success the views stay, since the open query reads through them until CloseQuery.
        query_.Open(sql, params);
    } catch (...) {
        DropPredicateTables();
        throw;
    }
}

void TRelationalStrategy::CloseQuery() {
    query_.Close();
    DropPredicateTables();
}

}  // namespace velmora
