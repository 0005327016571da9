/*
 * Fills the item grid's state, row-count and destination cells for the item the run last
 * announced. BeginItem must come first for each item, because the other setters write to
 * CurrentLine and BeginItem is what moves it. Start blanks only the state and rows columns before
 * a run, so names and destinations stay. The grid is reached only through the TBatchGrid
 * interface.
 */
#include "engine/report/UGridBatchOutputer.h"

#include <strings.h>

namespace velmora {

// The comparisons are case-sensitive, so a case variant such as "failed" falls through to olive.
TItemStateColour ItemStateColour(const std::string& state) {
    if (state == "Failed") return TItemStateColour::Red;
    if (state == "Partly") return TItemStateColour::Purple;
    if (state == "Success") return TItemStateColour::Green;
    return TItemStateColour::Olive;
}

TGridBatchOutputer::TGridBatchOutputer(TBatchGrid& grid, int nameColumn, int stateColumn,
                                       int rowsColumn, int destColumn)
    : grid_(grid),
      nameColumn_(nameColumn),
      stateColumn_(stateColumn),
      rowsColumn_(rowsColumn),
      destColumn_(destColumn) {}

void TGridBatchOutputer::BeginItem(const std::string& sourceItemName) {
    int rows = grid_.RowCount();
    for (int r = 0; r < rows; ++r) {
        if (grid_.Cell(r, nameColumn_) == sourceItemName) {
            CurrentLine = r;
            return;
        }
    }
    for (int r = 0; r < rows; ++r) {
        std::string name = grid_.Cell(r, nameColumn_);
        // Names of different lengths cannot match, so strcasecmp is called only for names of the
        // same length.
        if (name.size() == sourceItemName.size() &&
            strcasecmp(name.c_str(), sourceItemName.c_str()) == 0) {
            CurrentLine = r;
            return;
        }
    }
}

void TGridBatchOutputer::SetItemState(TItemState state) {
    // The colour is chosen from the same text that is written to the cell, so the cell's word and
    // its colour always agree.
    std::string text(ItemStateText(state));
    grid_.SetCell(CurrentLine, stateColumn_, text);
    grid_.SetCellColour(CurrentLine, stateColumn_, ItemStateColour(text));
}

void TGridBatchOutputer::SetItemRows(std::int64_t count) {
    grid_.SetCell(CurrentLine, rowsColumn_, std::to_string(count));
}

void TGridBatchOutputer::SetDestName(const std::string& destItemName) {
    // Only a pick-list column gets the name added, and only when it is absent, so repeated
    // destinations add no duplicate entries; the cell is written either way.
    if (grid_.IsPickListColumn(destColumn_) && !grid_.PickListContains(destColumn_, destItemName))
        grid_.AddPickListItem(destColumn_, destItemName);
    grid_.SetCell(CurrentLine, destColumn_, destItemName);
}

void TGridBatchOutputer::Start() {
    int rows = grid_.RowCount();
    for (int r = 0; r < rows; ++r) {
        grid_.SetCell(r, stateColumn_, "");
        grid_.SetCell(r, rowsColumn_, "");
    }
}

}  // namespace velmora
