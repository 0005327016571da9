#pragma once
// A per-item outputer that fills a grid already listing the run's items, one
// line per item: state (coloured), rows and destination of each.

#include <string>

#include "engine/report/UBatchOutputer.h"

namespace velmora {

enum class TItemStateColour { Red, Purple, Green, Olive };

// "Failed" red, "Partly" purple, "Success" green, any other text olive.
TItemStateColour ItemStateColour(const std::string& state);

// The grid the outputer writes into; the window layer implements it.
class TBatchGrid {
public:
    virtual ~TBatchGrid() = default;
    virtual int RowCount() const = 0;
    virtual std::string Cell(int row, int column) const = 0;
    virtual void SetCell(int row, int column, const std::string& text) = 0;
    virtual void SetCellColour(int row, int column, TItemStateColour colour) = 0;
    virtual bool IsPickListColumn(int column) const = 0;
    virtual bool PickListContains(int column, const std::string& text) const = 0;
    virtual void AddPickListItem(int column, const std::string& text) = 0;
};

class TGridBatchOutputer : public TBatchOutputer {
public:
    // `grid` is not owned and must outlive the outputer.
    TGridBatchOutputer(TBatchGrid& grid, int nameColumn, int stateColumn, int rowsColumn,
                       int destColumn);

    // The current line becomes the first whose name cell equals the name exactly,
    // else the first that equals it ignoring case; else it stays.
    void BeginItem(const std::string& sourceItemName) override;
    // The state's text, coloured.
    void SetItemState(TItemState state) override;
    void SetItemRows(std::int64_t count) override;
    // Writes the destination cell; a pick-list column gets the name added to its
    // list when missing.
    void SetDestName(const std::string& destItemName) override;
    // Empties the state and rows cells of every line.
    void Start() override;
    void SetItemCount(int count) override {}
    void Finish(std::int64_t totalRows) override {}
    void ShowError(const std::string& text) override {}

    int CurrentLine = 0;

private:
    TBatchGrid& grid_;
    int nameColumn_;
    int stateColumn_;
    int rowsColumn_;
    int destColumn_;
};

}  // namespace velmora
