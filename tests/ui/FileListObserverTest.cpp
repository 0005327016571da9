// The files of a folder run in their grid, fed as the run feeds its observers.
#include "ui/wizard/UFileListObserver.h"

#include <gtest/gtest.h>

#include <QTableWidget>

namespace velmora {
namespace {

// Joins each row's cells with "|" and reads a missing item as empty text, so "a.nt|waiting||"
// means two empty cells.
std::vector<std::string> Lines(const QTableWidget& grid) {
    std::vector<std::string> lines;
    for (int row = 0; row < grid.rowCount(); ++row) {
        std::string line;
        for (int column = 0; column < grid.columnCount(); ++column)
            line += (column ? "|" : "") +
                    (grid.item(row, column) ? grid.item(row, column)->text().toStdString() : "");
        lines.push_back(line);
    }
    return lines;
}

TEST(FileListObserver, EachFileWithItsStateRowsAndWhatBecameOfIt) {
    QTableWidget grid;
    // The first callback lists each file's full path and shown name. The second gives the folder
    // that successful files are moved to.
    TFileListObserver list(
        grid,
        [] {
            return std::vector<TFileListObserver::TFile>{
                {"/in/data.nt", "data.nt"}, {"/in/a.nt", "a.nt"}, {"/in/sub/c.nt", "sub/c.nt"}};
        },
        [] { return std::string("/done"); });
    // The run start fills one "waiting" row per listed file.
    list.RunStarted(3);
    EXPECT_EQ(Lines(grid), (std::vector<std::string>{"data.nt|waiting||", "a.nt|waiting||",
                                                     "sub/c.nt|waiting||"}));
    TConvertStatus status;
    status.SourceDesc = "Source:/in/a.nt DataMode: S-P-O";  // "a.nt" is in "data.nt" too
    list.ItemStarted(status);
    status.ConvertedRows = 40;
    list.ItemProgress(status);
    EXPECT_EQ(Lines(grid)[1], "a.nt|converting|40|");
    status.LastError = "Data too long for column 'o' at row 1";
    list.ItemError(status);
    // A file reported as Partly shows "partly", its row count and the last error it hit.
    list.ItemReported({"Source:/in/a.nt", "a.nt", "t", TItemState::Partly, 40, 1, 0});
    status = {};
    status.SourceDesc = "Source:/in/data.nt DataMode: S-P-O";
    list.ItemStarted(status);
    list.ItemReported({"Source:/in/data.nt", "data.nt", "t", TItemState::Success, 7, 0, 0});
    TConvertRunResult result;
    // A stopped run marks any file never started as "not converted: stopped". The successful file
    // shows where it went.
    result.Stopped = true;
    list.RunFinished(result);
    EXPECT_EQ(Lines(grid),
              (std::vector<std::string>{"data.nt|done|7|moved to /done",
                                        "a.nt|partly|40|Data too long for column 'o' at row 1",
                                        "sub/c.nt|not converted: stopped||"}));
}

}  // namespace
}  // namespace velmora
