#pragma once
// velmora preview=FILE [mode=S-P-O|Relational] [class=CLASS] [rows=N]
//
// Prints the view of an RDF file as CSV: a header of the column names as the
// import shows them, then the rows, every value quoted as in the rejected-row
// file. rows defaults to 100; rows=0 prints every row. Large files stream
// chunk by chunk, so memory stays bounded whatever the file's size.

#include <iosfwd>

namespace velmora {

class TCmdParams;

// Returns the exit code: 0 on success; 2 for bad arguments, 1 when the file
// cannot be read (the message names the file and goes to err). Reading stops
// once `out` has gone bad; what became of the output is the caller's to tell.
int RunPreview(const TCmdParams& params, std::ostream& out, std::ostream& err);

}  // namespace velmora
