#pragma once
// A session's run described in its user's words, for the summary page: where
// the rows come from (file, URL or folder with its filter; syntax, size, view,
// class, how several values are kept, which rows) and where they go (server
// and user, schema.table, load type and key, the columns mapped, the rejected-
// row file; the summary page edits the log file itself). The log keeps the
// models' own descriptions.

#include <string>

namespace velmora {

class TConvertSession;
class TMysqlConnection;

// connection: the destination's (its server and user); null when unknown.
std::string RunSummary(const TConvertSession& session, const TMysqlConnection* connection);

// The session in a few words, for a title or a question: its file when it was
// saved, else "books.ttl into library.book" ("the files *.ttl of /data into
// ..."), never the program's own names.
std::string SessionCaption(const TConvertSession& session);

}  // namespace velmora
