/*
 * Loads N-Triples lines through TNtLineParser and adds one row per statement. It uses a cache of
 * predicate local names and an SQLite table, created on first need, that maps blank-node labels to
 * the subject and predicate that referred to them. When a non-blank subject points at a blank
 * node, RememberBlankNode records the link instead of adding a row. A later statement whose
 * subject is that label is moved by FindBlankNode onto the referring subject and predicate. Lines
 * that fail to parse are skipped with the parser's error.
 */
#include "UNtLoader.h"

#include "rdf/URdfUtil.h"

namespace velmora {

namespace {

TSqliteStatement CreateBlankNodeTable(TSqliteDatabase& db) {
    // The index on create_id serves the lookup by label that `find` runs for every blank subject.
    db.Exec("create table t_create_id (subject text, property text, create_id text)");
    db.Exec("create index t_create_id_create_id on t_create_id (create_id)");
    return db.Prepare("insert into t_create_id (subject, property, create_id) values (?, ?, ?)");
}

}  // namespace

struct TNtLoader::TBlankNodeTable {
    TSqliteDatabase db;
    // Member order matters: db is constructed first, and `insert` creates the table before `find`,
    // which reads that table, is prepared.
    TSqliteStatement insert{CreateBlankNodeTable(db)};
    TSqliteStatement find{db.Prepare("select subject,property from t_create_id where create_id=?")};
};

TNtLoader::TNtLoader(std::string fileName) : TLineRdfLoader(std::move(fileName)) {}

TNtLoader::~TNtLoader() = default;

void TNtLoader::ProcessNtLine(std::string_view line) {
    if (!parser_.Parse(line)) {
        SkipStatement(LineNo(), parser_.Error());
        return;
    }
    const TNtTerm& subject = parser_.Subject();
    const TNtTerm& object = parser_.Object();
    subject_.assign(subject.value);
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
    bool isType = known->second.isType;
    bool blankSubject = subject.kind == TNtTerm::Blank;
    if (blankSubject) {
        std::string referringSubject, referringProperty;
        // If the label was never remembered, the blank label stays the subject and blankSubject
        // stays true.
        if (FindBlankNode(subject_, referringSubject, referringProperty)) {
            subject_ = std::move(referringSubject);
            predicate_ = std::move(referringProperty);
            // The type check is redone because the statement's own predicate has just been
            // replaced by the referring one.
            isType = LocalName(predicate_) == "type";
            blankSubject = false;
        }
    }

    std::string_view datatype;
    if (object.kind == TNtTerm::Literal && !object.datatype.empty()) {
        datatype = object.datatype;
    } else if (object.kind == TNtTerm::Literal && !object.lang.empty()) {
        // A language tag goes to the datatype and also extends the predicate, so "label" with tag
        // "en" is stored as "label_en".
        datatype = object.lang;
        predicate_ += '_';
        predicate_ += object.lang;
    } else if (isType) {
        classes_->Add(object.value);
    }

    // A blank object under a non-blank subject becomes a mapping rather than a row; under a blank
    // subject that was never folded, it is stored as a row holding the label.
    if (object.kind == TNtTerm::Blank && !blankSubject) {
        RememberBlankNode(subject_, predicate_, object.value);
        return;
    }
    AddRow(subject_, predicate_, object.value, "", datatype);
}

void TNtLoader::RememberBlankNode(std::string_view subject, std::string_view property,
                                  std::string_view label) {
    if (!blankNodes_) blankNodes_ = std::make_unique<TBlankNodeTable>();
    TSqliteStatement& insert = blankNodes_->insert;
    // The subject is stored without angle brackets, so a later fold moves statements onto the
    // bracket-free form.
    insert.Bind(1, StripAngleBrackets(subject));
    insert.Bind(2, property);
    insert.Bind(3, label);
    insert.Execute();
}

bool TNtLoader::FindBlankNode(std::string_view label, std::string& subject, std::string& property) {
    if (!blankNodes_) return false;
    TSqliteStatement& find = blankNodes_->find;
    find.Bind(1, label);
    bool found = find.Step();
    if (found) {
        subject = std::string(find.ColumnText(0));
        property = std::string(find.ColumnText(1));
    }
    // The statement is reset so it can be bound again on the next call; only the first matching
    // row is used.
    find.Reset();
    return found;
}

}  // namespace velmora
