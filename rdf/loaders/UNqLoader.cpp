#include "rdf/loaders/UNqLoader.h"

#include "rdf/triples/URdfUtil.h"

namespace velmora {

// When the line parses, a literal's language tag, if present, takes the datatype slot, and a
// non-literal object of a predicate whose local name is "type" is also recorded as a class.
void TNqLoader::ProcessNqLine(std::string_view line) {
    if (!parser_.Parse(line)) {
        SkipStatement(LineNo(), parser_.Error());
        return;
    }
    const TNtTerm& predicate = parser_.Predicate();
    const TNtTerm& object = parser_.Object();
    std::string_view datatype;
    if (object.kind == TNtTerm::Literal) {
        datatype = object.lang.empty() ? object.datatype : object.lang;
    } else if (LocalName(predicate.value) == "type") {
        classes_->Add(object.value);
    }
    AddRow(parser_.Subject().value, predicate.value, object.value, parser_.Graph().value, datatype);
}

}  // namespace velmora
