/*
 * Default row cursor of the views, passing straight through to the shared query. At Eof,
 * FieldCount is 0 and FieldText returns an empty view.
 */
#include "rdf/views/URdfDataModeStrategy.h"

#include "rdf/files/USqliteDB.h"

namespace velmora {

void TRdfDataModeStrategy::FillSample(const std::string& sql,
                                      const std::vector<std::string>& params) {
    // Appends without clearing sampleRows_. Each field is copied, since its text is only valid
    // until Next.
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

bool TRdfDataModeStrategy::Eof() const {
    return query_.Eof();
}

void TRdfDataModeStrategy::Next() {
    query_.Next();
}

void TRdfDataModeStrategy::First() {
    query_.First();
}

int TRdfDataModeStrategy::FieldCount() const {
    return query_.Eof() ? 0 : query_.FieldCount();
}

std::string_view TRdfDataModeStrategy::FieldText(int index) const {
    if (query_.Eof() || index < 0 || index >= query_.FieldCount()) return {};
    return query_.FieldText(index);
}

}  // namespace velmora
