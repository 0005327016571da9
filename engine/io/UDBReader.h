#pragma once
// Base of the readers that take rows from a database table or query. The reader
// that talks to a server derives from it and adds the query, the script runner
// and the connection.

#include <string>
#include <vector>

#include "engine/io/UDataReader.h"

namespace velmora {

class TDBReader : public TDataReader {
public:
    std::int64_t GetTotalRows() override { return TotalRows; }
    int GetColumnCount() const override { return static_cast<int>(ColumnNames.size()); }
    // ColumnNames[index]; empty outside the list.
    std::string GetColumnName(int index) const override;
    // "Table": "From Table: " + schema + "." + table (or just the table when the
    // schema is empty). Otherwise "From Query: " + the SQL, shortened when longer
    // than 256 characters to its first 40, "   ......   " and its last 20.
    std::string GetDescription() const override;
    // The documents folder "Velmora" (created when missing) + the table name in
    // lower case + "_bad.csv".
    std::string GetBadFileName() const override;

    // Operations the server readers add after the contract's.
    // Rows fetched per round trip of the current query.
    virtual void SetFetchRows(int rows) = 0;
    // True while the reader's query is open.
    virtual bool IsQueryActive() const = 0;

    std::string SourceType;                // "Table" or "Query"
    std::string SQL;                       // the statement that produces the rows
    std::string SchemaName;                // of a "Table" source; may be empty
    std::string TableName;                 // of a "Table" source
    std::int64_t TotalRows = 0;            // -1 when it cannot be counted
    std::vector<std::string> ColumnNames;  // of the open result
};

}  // namespace velmora
