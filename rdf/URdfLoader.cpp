/*
 * Feeds parsed statements into the loader's triple table with angle brackets removed from every
 * term, and expands prefixed names against the loader's prefix list when one is set.
 */
#include "URdfLoader.h"

#include "rdf/URdfUtil.h"

namespace velmora {

void TRdfLoader::AddTriple(std::string_view subject, std::string_view predicate,
                           std::string_view object, std::string_view graphName,
                           std::string_view objectDatatype) {
    table_->Append(StripAngleBrackets(subject), StripAngleBrackets(predicate),
                   StripAngleBrackets(object), StripAngleBrackets(graphName),
                   StripAngleBrackets(objectDatatype));
}

std::string TRdfLoader::ExpandPrefix(std::string_view term) const {
    if (!prefixes_) return std::string(term);
    for (const auto& [name, iri] : prefixes_->Entries()) {
        std::string key = name + ":";
        std::size_t pos = term.find(key);
        if (pos == std::string_view::npos) continue;
        std::string out;
        out.reserve(term.size() + iri.size());
        out.append(term.substr(0, pos));
        out.append(iri);
        out.append(term.substr(pos + key.size()));
        return out;
    }
    return std::string(term);
}

}  // namespace velmora
