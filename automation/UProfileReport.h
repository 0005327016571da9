#pragma once
// The profile of an RDF file's classes as a report: a table for a terminal,
// CSV (one row per column) and one self-contained HTML page (a bar per column
// for its fill rate and the spread of values per subject; no script, no
// network). The window shows the same HTML.

#include <string>
#include <vector>

#include "rdf/views/URdfProfile.h"

namespace velmora {

inline constexpr const char* kProfileCsvHeader =
    "class,column,predicate,subjects,filled,filled_pct,max_values,multi_subjects,datatypes,"
    "languages,longest,sql_type,flags,type_reason";

// "IRI=n; IRI=n" in the order of the names.
std::string CountsText(const std::map<std::string, std::int64_t>& counts);
std::string ProfileCsv(const std::vector<TClassProfile>& classes);
std::string ProfileText(const std::vector<TClassProfile>& classes);
std::string ProfileHtml(const std::vector<TClassProfile>& classes, const std::string& fileName);

}  // namespace velmora
