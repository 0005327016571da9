#pragma once
// profile=FILE [class=CLASS] [out=REPORT.csv|REPORT.html]: reads the whole
// file with the import's loaders and Relational view rules and reports each
// class (or the one asked for): see UProfileReport.h for the report. Without
// out= a table goes to standard output. Exit 0 on success, 2 for wrong
// arguments, 1 when the file cannot be read or the report written.

#include <iosfwd>

namespace velmora {

class TCmdParams;

int RunProfile(const TCmdParams& params, std::ostream& out, std::ostream& err);

}  // namespace velmora
