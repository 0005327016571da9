#pragma once
// velmora create_table=FILE table=NAME [mode=S-P-O|Relational] [class=CLASS]
//        mysql_server=... mysql_port=... mysql_username=... mysql_password=...
//        mysql_database=...
//
// Creates the destination table for an RDF file without the dialog: the
// column types are detected from the view's first 10 rows, the column names
// are cleaned and made unique as the create-table dialog fills them, and the
// table is created in mysql_database (utf8mb4). The statements go to standard
// output; problems to standard error.

#include <iosfwd>

namespace velmora {

class TCmdParams;

// Exit code: 0 when the table was created; 2 for bad arguments (missing file,
// table or logon arguments, an unknown mode, a table name the server would
// refuse); 1 when the file cannot be read, the logon fails or the server
// refuses the statement.
int RunCreateTable(const TCmdParams& params, std::ostream& out, std::ostream& err);

}  // namespace velmora
