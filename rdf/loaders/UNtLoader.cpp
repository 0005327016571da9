#include "rdf/loaders/UNtLoader.h"

#include "rdf/triples/URdfUtil.h"

namespace velmora {

namespace {

TSqliteStatement CreateBlankNodeTable(TSqliteDatabase& db) {
    db.Exec(
        "create table t_blank (subject text, predicate text, object text, datatype text, "
        "iri text, subject_blank integer, object_blank integer)");
    // The statements go in as one transaction, committed once the document is read.
    db.Exec("begin");
    return db.Prepare("insert into t_blank values (?, ?, ?, ?, ?, ?, ?)");
}

// How many times a chain of folded blank nodes (a node inside a node) is
// followed up; a longer chain, or a cycle, keeps its labels.
constexpr int kFoldDepth = 64;

}  // namespace

struct TNtLoader::TBlankNodeTable {
    TSqliteDatabase db{TSqliteDatabase::kTemporaryFile};
    TSqliteStatement insert{CreateBlankNodeTable(db)};
};

TNtLoader::TNtLoader(std::string fileName) : TLineRdfLoader(std::move(fileName)) {}

TNtLoader::~TNtLoader() = default;

void TNtLoader::LoadStructure() {
    blankNodes_.reset();
    TLineRdfLoader::LoadStructure();
    if (loadAll_ && blankNodes_) AddBlankNodeStatements();
    blankNodes_.reset();
    table_->Flush();
}

void TNtLoader::ProcessNtLine(std::string_view line) {
    if (!parser_.Parse(line)) {
        SkipStatement(LineNo(), parser_.Error());
        return;
    }
    const TNtTerm& subject = parser_.Subject();
    const TNtTerm& object = parser_.Object();
    std::string_view iri = parser_.Predicate().value;
    auto known = predicateNames_.find(iri);
    if (known == predicateNames_.end()) {
        // Bounded, for documents that coin a predicate per line.
        if (predicateNames_.size() >= 4096) predicateNames_.clear();
        std::string name = LocalName(iri);
        bool isType = LocalName(name) == "type";
        known = predicateNames_.emplace(std::string(iri), TPredicateName{std::move(name), isType})
                    .first;
    }
    predicate_.assign(known->second.name);

    std::string_view datatype;
    if (object.kind == TNtTerm::Literal && !object.datatype.empty()) {
        datatype = object.datatype;
    } else if (object.kind == TNtTerm::Literal && !object.lang.empty()) {
        datatype = object.lang;
        predicate_ += '_';
        predicate_ += object.lang;
    } else if (known->second.isType) {
        classes_->Add(object.value);
    }

    const bool blankSubject = subject.kind == TNtTerm::Blank;
    const bool blankObject = object.kind == TNtTerm::Blank;
    if (loadAll_ && (blankSubject || blankObject)) {
        if (!blankNodes_) blankNodes_ = std::make_unique<TBlankNodeTable>();
        TSqliteStatement& insert = blankNodes_->insert;
        insert.Bind(1, subject.value);
        insert.Bind(2, predicate_);
        insert.Bind(3, object.value);
        insert.Bind(4, datatype);
        insert.Bind(5, iri);
        insert.Bind(6, blankSubject ? "1" : "0");
        insert.Bind(7, blankObject ? "1" : "0");
        insert.Execute();
        return;
    }
    AddRow(subject.value, predicate_, object.value, "", datatype, iri);
}

void TNtLoader::AddBlankNodeStatements() {
    TSqliteDatabase& db = blankNodes_->db;
    db.Exec("commit");
    db.Exec("create index t_blank_object on t_blank (object) where object_blank = 1");
    // The nodes to fold: referred to once, and described. Each starts at the
    // statement that refers to it; a chain of nodes inside nodes is followed
    // up to the first subject that is not folded.
    db.Exec(
        "create table t_fold as select object as label, subject as subject, predicate as "
        "predicate, iri as iri, subject_blank as subject_blank from t_blank where "
        "object_blank = 1 and object in (select object from t_blank where object_blank = 1 "
        "group by object having count(*) = 1) and object in (select subject from t_blank "
        "where subject_blank = 1)");
    db.Exec("create unique index t_fold_label on t_fold (label)");
    // Each round takes the nodes whose referring node is settled already (its
    // own subject is no folded node), so a cycle is never taken.
    const std::string settled =
        " from t_fold o where o.label = t_fold.subject and (o.subject_blank = 0 or o.subject "
        "not in (select label from t_fold))";
    const std::string inner = " where subject_blank = 1 and exists (select 1" + settled + ")";
    for (int depth = 0; depth < kFoldDepth; ++depth) {
        TSqliteStatement count = db.Prepare("select count(*) from t_fold" + inner);
        count.Step();
        if (count.ColumnInt(0) == 0) break;
        db.Exec(
            "update t_fold set (subject, predicate, iri, subject_blank) = (select o.subject, "
            "o.predicate || '_' || t_fold.predicate, o.iri || ' ' || t_fold.iri, "
            "o.subject_blank" +
            settled + ")" + inner);
    }
    // A cycle, or a chain deeper than followed, stays as written.
    db.Exec(
        "create table t_unfold as select label from t_fold where subject_blank = 1 and subject "
        "in (select label from t_fold)");
    db.Exec("delete from t_fold where label in (select label from t_unfold)");
    TSqliteStatement rows = db.Prepare(
        "select b.subject, b.predicate, b.object, b.datatype, b.iri, f.subject, f.predicate, "
        "f.iri, g.label is not null from t_blank b left join t_fold f on b.subject_blank = 1 "
        "and f.label = b.subject left join t_fold g on b.object_blank = 1 and g.label = "
        "b.object order by b.rowid");
    std::string predicate, iri;
    while (rows.Step()) {
        // A reference to a folded node: its values are on the subject now.
        if (rows.ColumnInt(8)) continue;
        std::string_view folded = rows.ColumnText(5);
        if (folded.empty()) {
            AddRow(rows.ColumnText(0), rows.ColumnText(1), rows.ColumnText(2), "",
                   rows.ColumnText(3), rows.ColumnText(4));
            continue;
        }
        predicate.assign(rows.ColumnText(6));
        predicate += '_';
        predicate += rows.ColumnText(1);
        iri.assign(rows.ColumnText(7));
        iri += ' ';
        iri += rows.ColumnText(4);
        AddRow(folded, predicate, rows.ColumnText(2), "", rows.ColumnText(3), iri);
    }
}

}  // namespace velmora
