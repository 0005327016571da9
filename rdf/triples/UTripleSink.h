#pragma once
// Where a loader puts the statements it reads: the triple table "t_spo", or a
// spool file when a large document is read whole for the relational view.

#include <string_view>

namespace velmora {

class TTripleSink {
public:
    virtual ~TTripleSink() = default;

    // Appends one row, the values as given. `predicateIri` is what the
    // predicate stands for when `predicate` is a name made from it (a local
    // name, a path of them, a language suffix): two predicates of one name
    // stay apart by it. Empty when `predicate` is the IRI itself.
    virtual void Append(std::string_view subject, std::string_view predicate,
                        std::string_view object, std::string_view graphName,
                        std::string_view objectDatatype, std::string_view predicateIri = {}) = 0;
    // Makes every appended row readable.
    virtual void Flush() = 0;
    // Removes every row.
    virtual void Clear() = 0;
};

}  // namespace velmora
