#pragma once
// The first rows of a run as they would be written, without writing them:
// the session's first item is prepared as a run prepares it (its source, the
// column map, the destination table and its field types), its source opened,
// and each value converted as the writer converts it (null markers and
// NULLIF, numbers, truth values, dates). A value that would fail keeps its
// text and carries the reason.

#include <string>
#include <vector>

namespace velmora {

class TConvertSession;

struct TWritePreviewCell {
    std::string Text;   // as it would be sent; the source's text when it fails
    bool Null = false;  // it would be NULL
    std::string Error;  // why it would fail; empty when it would not
};

struct TWritePreview {
    std::vector<std::string> Fields;  // the table's fields, in the order they are written
    std::vector<std::vector<TWritePreviewCell>> Rows;
};

// Up to `rows` rows of the session's first item; throws when the item cannot
// be prepared (no destination table, a source that cannot be read).
TWritePreview PreviewWrite(TConvertSession& session, int rows);

}  // namespace velmora
