/*
 * Implements the row window's constructor, which raises a FirstRow below 1 to 1 and a negative
 * LoadRows to 0, and its total computed from the inner reader's total.
 */
#include "engine/io/UPartRowDataReader.h"

#include <algorithm>

namespace velmora {

TPartRowDataReader::TPartRowDataReader(TDataReader& inner, std::int64_t firstRow,
                                       std::int64_t loadRows)
    : TFilterDataReader(inner),
      FirstRow(std::max<std::int64_t>(firstRow, 1)),
      LoadRows(std::max<std::int64_t>(loadRows, 0)) {}

std::int64_t TPartRowDataReader::GetTotalRows() {
    std::int64_t inner = Inner().GetTotalRows();
    if (inner < 0 || Inner().IsStreaming()) return -1;
    // Example: inner total 100, FirstRow 91, LoadRows 20 gives 10; FirstRow 200 gives -99, clamped
    // to 0.
    return std::clamp<std::int64_t>(inner - FirstRow + 1, 0, LoadRows);
}

}  // namespace velmora
