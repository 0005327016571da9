#pragma once
// A window of rows over a reader: rows FirstRow .. FirstRow + LoadRows - 1 of the
// inner reader, renumbered from 1.
//
// The window limits itself: HasNext is false once LoadRows rows have been passed,
// whatever the inner reader's total says. When the inner total is not known (-1)
// or only an estimate (a streaming reader), the window's total is -1 too instead
// of a number computed from it, so that no caller stops the window early. The
// window itself never reports streaming, so the converter always positions it
// with GotoIndex(1), which moves the inner reader to FirstRow.

#include "engine/io/UFilterDataReader.h"

namespace velmora {

class TPartRowDataReader : public TFilterDataReader {
public:
    // `firstRow` = skipped rows + 1 (values below 1 count as 1); `loadRows` = rows
    // to load (negative counts as 0).
    TPartRowDataReader(TDataReader& inner, std::int64_t firstRow, std::int64_t loadRows);

    std::int64_t RecNo() const override { return Inner().RecNo() - FirstRow + 1; }
    std::string GetCurrentRowText() const override { return TDataReader::GetCurrentRowText(); }
    void GotoIndex(std::int64_t index) override { Inner().GotoIndex(index + FirstRow - 1); }
    // A window that was never positioned (RecNo below 1) yields nothing rather
    // than the rows before FirstRow.
    bool HasNext() override {
        std::int64_t n = RecNo();
        return n >= 1 && n <= LoadRows && Inner().HasNext();
    }
    // Inner total - FirstRow + 1, capped at LoadRows, never below 0; -1 when the
    // inner total is unknown or an estimate.
    std::int64_t GetTotalRows() override;
    bool IsStreaming() const override { return false; }

    const std::int64_t FirstRow;
    const std::int64_t LoadRows;
};

}  // namespace velmora
