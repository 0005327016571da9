/*
 * Runs a query with its parameters, appends each result row, field by field as text, to
 * sampleRows_, and then closes the query; rows already in sampleRows_ are kept.
 */
#include "URdfDataModeStrategy.h"

#include "rdf/USqliteDB.h"

namespace velmora {

void TRdfDataModeStrategy::FillSample(const std::string& sql,
                                      const std::vector<std::string>& params) {
    query_.Open(sql, params);
    int fields = query_.FieldCount();
    while (!query_.Eof()) {
        std::vector<std::string> row;
        row.reserve(fields);
        for (int i = 0; i < fields; ++i) row.emplace_back(query_.FieldText(i));
        sampleRows_.push_back(std::move(row));
        query_.Next();
    }
    query_.Close();
}

}  // namespace velmora
