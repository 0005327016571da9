/*
 * Shows table t_spo with one row per statement; ColumnText feeds the column list and both queries,
 * so all three agree on graph_name.
 */
#include "rdf/views/USPOStrategy.h"

#include "rdf/files/USqliteDB.h"

namespace velmora {

std::string TSPOStrategy::ColumnText() const {
    std::string text = "subject,predicate,object";
    if (rdfKind_ == "nquads") text += ",graph_name";
    return text;
}

void TSPOStrategy::PrepareColumns() {
    columns_.clear();
    std::string text = ColumnText();
    std::size_t start = 0;
    while (true) {
        std::size_t comma = text.find(',', start);
        // On the last name comma is npos, so substr takes the rest: "subject,predicate,object"
        // yields three columns.
        columns_.push_back(text.substr(start, comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
}

std::int64_t TSPOStrategy::GetRecordCount() {
    // The count runs on the view's own query object, so any open view is closed first.
    query_.Close();
    return query_.ScalarInteger("select count(1) from t_spo");
}

void TSPOStrategy::LoadSample(int n) {
    sampleRows_.clear();
    FillSample("select " + ColumnText() + " from t_spo limit " + std::to_string(n), {});
}

void TSPOStrategy::OpenQuery() {
    query_.Close();
    query_.Open("select " + ColumnText() + " from t_spo");
}

void TSPOStrategy::CloseQuery() {
    query_.Close();
}

}  // namespace velmora
