// Outputers and progress monitors: step sizes, percent, elapsed and remaining
// texts, unknown totals, the summary lines, the per-item outputers.

#include <gtest/gtest.h>

#include <regex>

#include "engine/report/UConvertStatus.h"
#include "engine/report/UGridBatchOutputer.h"
#include "engine/report/ULogConvertOutputer.h"
#include "engine/report/UProgressBatchOutputer.h"
#include "engine/report/UProgressConvertOutputer.h"
#include "support/TempDir.h"

namespace velmora {
namespace {

using Lines = std::vector<std::string>;

// Display double whose Show calls only store their arguments, so checks read the last bar, info,
// percent and error text. Position and Maximum start at -1 so that a bar never shown differs from
// one shown at 0.
struct RecordingDisplay : TProgressDisplay {
    void ShowBar(std::int64_t position, std::int64_t maximum) override {
        Position = position;
        Maximum = maximum;
    }
    void ShowInfo(const std::string& text) override { Info = text; }
    void ShowPercent(const std::string& text) override { Percent = text; }
    void ShowError(const std::string& text) override { Error = text; }
    std::int64_t Position = -1, Maximum = -1;
    std::string Info, Percent, Error;
};

// Keeps every added line in order, and Clear empties the list, so a test sees both what an
// outputer wrote and that it cleared.
struct RecordingArea : TOutputArea {
    void AddLine(const std::string& text) override { Lines.push_back(text); }
    void Clear() override { Lines.clear(); }
    std::vector<std::string> Lines;
};

// ProgressStep gives the rows between display updates. It is 1 for an unknown total or fewer than
// 100 rows, 10 below 1000, and 100 up to 10000. Above that it is a hundredth of the total rounded
// up, so 10001 gives 101, until the second argument caps it: 99999 and 2000000 both stop at 1000.
TEST(ProgressConvertOutputer, StepFollowsTheTotal) {
    struct Case {
        std::int64_t total, step;
    } cases[] = {{-1, 1},      {50, 1},      {99, 1},       {100, 10},
                 {999, 10},    {1000, 100},  {5000, 100},   {9999, 100},
                 {10000, 100}, {10001, 101}, {99999, 1000}, {2000000, 1000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.total);
        EXPECT_EQ(TProgressConvertOutputer::ProgressStep(c.total, 1000), c.step);
    }
}

// The clock is a lambda over a local, so time is set by hand in milliseconds. From StartTick 1000
// to now 3000 is 2 s for 50 of 200 records. The other 150 at that rate take 6 s, hence "Remaining:
// 00:00:06" and "25 %".
TEST(GUIProgressMonitor, KnownTotal) {
    RecordingDisplay display;
    double now = 0;
    TGUIProgressMonitor monitor;
    monitor.Clock = [&] { return now; };
    monitor.Bind(&display);
    monitor.SetMax(200);
    // Set after SetMax, so the elapsed time counts from 1000 whatever start SetMax may have taken.
    monitor.StartTick = 1000;
    now = 3000;
    monitor.Progress(50);
    EXPECT_EQ(display.Info, "50 records / 200 records    Elapsed: 00:00:02    Remaining: 00:00:06");
    EXPECT_EQ(display.Percent, "25 %");
    EXPECT_EQ(display.Position, 50);
    EXPECT_EQ(display.Maximum, 200);

    // With Step 100 Progress redraws only on multiples of the step. So 150 leaves the bar at the
    // last shown 50, and 200 moves it to the end with "100 %".
    monitor.Step = 100;
    monitor.Progress(150);  // not a multiple of the step: nothing changes
    EXPECT_EQ(display.Position, 50);
    monitor.Progress(200);
    EXPECT_EQ(display.Percent, "100 %");
    EXPECT_EQ(display.Position, 200);

    // Reset puts the bar back to 0 and empties the info and percent texts.
    monitor.Reset();
    EXPECT_EQ(display.Position, 0);
    EXPECT_EQ(display.Info, "");
    EXPECT_EQ(display.Percent, "");
}

// A total of -1 makes the monitor indeterminate. The bar's maximum is kept one past the position,
// so 5 shows a maximum of 6 and the bar can keep growing. The info reads "> 5 records", the
// remaining time stays 00:00:00 and no percent is shown. Finish then closes the bar at the real
// count, 7 of 7.
TEST(GUIProgressMonitor, UnknownTotalGrowsTheBarAndEstimatesNothing) {
    RecordingDisplay display;
    TGUIProgressMonitor monitor;
    monitor.Clock = [] { return 2400.0; };
    monitor.Bind(&display);
    monitor.SetMax(-1);
    EXPECT_TRUE(monitor.Indeterminate);
    monitor.Progress(5);
    EXPECT_EQ(display.Info, "5 records / > 5 records    Elapsed: 00:00:02    Remaining: 00:00:00");
    EXPECT_EQ(display.Position, 5);
    EXPECT_EQ(display.Maximum, 6);
    EXPECT_EQ(display.Percent, "");
    monitor.Finish(7);
    EXPECT_EQ(display.Position, 7);
    EXPECT_EQ(display.Maximum, 7);
}

// The end of an item as the converter reports it: an error, the reason it
// stopped early, then its end.
void EndWithErrors(TRunObserver& outputer, TConvertStatus& status, std::int64_t errors,
                   const std::string& error, const std::string& reason, std::int64_t converted,
                   double endTick) {
    // One status object is changed between the calls, so each observer method sees only the fields
    // set so far. The source and destination descriptions and EndTick are filled just before
    // ItemEnded, which builds the summary from them.
    status.ErrorRows = errors;
    status.LastError = error;
    outputer.ItemError(status);
    status.Message = reason;
    outputer.ItemMessage(status);
    status.ConvertedRows = converted;
    status.SourceDesc = "From File: a.ttl";
    status.DestDesc = "To Table: t";
    status.EndTick = endTick;
    outputer.ItemEnded(status);
}

// With 5000 rows the step is 100, so 150 converted leaves the bar at 0 and 200 moves it to "4 %".
// The item starts at tick 0 and ends at 3500, so the summary shows "00:00:03.500", with
// milliseconds, unlike the running Elapsed text. The area gets the error line first and the
// summary line after it.
TEST(ProgressConvertOutputer, FollowsTheStatusAndSumsUp) {
    double now = 0;
    TConvertStatus status;
    RecordingDisplay display;
    RecordingArea area;
    TProgressConvertOutputer outputer;
    outputer.Monitor->Clock = [&] { return now; };
    outputer.Bind(&display, &area);
    outputer.LogFile = "";

    status.TotalRows = 5000;
    status.Start(now);
    outputer.ItemStarted(status);
    EXPECT_EQ(outputer.Monitor->Step, 100);
    EXPECT_EQ(display.Maximum, 5000);
    status.ConvertedRows = 150;
    outputer.ItemProgress(status);
    EXPECT_EQ(display.Position, 0);
    status.ConvertedRows = 200;
    now = 1000;
    outputer.ItemProgress(status);
    EXPECT_EQ(display.Position, 200);
    EXPECT_EQ(display.Percent, "4 %");

    now = 3500;
    EndWithErrors(outputer, status, 10, "Write Data Error, at:  Row 7",
                  "Maxinum error count (3) exceeded. ", 4990, now);
    EXPECT_EQ(display.Info,
              "4990 records,    Elapsed: 00:00:03.500.    From File: a.ttl,    To Table: t.    "
              "10 rows can not convert.");
    // The error text points the user to the log and appends the stop reason passed to ItemMessage.
    EXPECT_EQ(display.Error, "Error, please see log.    Maxinum error count (3) exceeded. ");
    EXPECT_EQ(area.Lines, (Lines{"Write Data Error, at:  Row 7", display.Info}));
    EXPECT_EQ(display.Position, 4990);

    // Clear empties both the output area and the info text.
    outputer.Clear();
    EXPECT_TRUE(area.Lines.empty());
    EXPECT_EQ(display.Info, "");
}

// With 2000000 rows the step would reach the largest value ProgressStep gives, but StepCap holds
// it at 50.
TEST(ProgressConvertOutputer, StepIsCappedByTheApplicationsCap) {
    RecordingDisplay display;
    TProgressConvertOutputer outputer;
    // Bound with no output area, since only the monitor's step is checked.
    outputer.Bind(&display, nullptr);
    outputer.StepCap = 50;
    TConvertStatus status;
    status.TotalRows = 2000000;
    outputer.ItemStarted(status);
    EXPECT_EQ(outputer.Monitor->Step, 50);
}

// The regex removes the millisecond time stamps so the rest of the log compares exactly. Every
// written line ends in CR LF, and an error text that has its own CR LF is kept whole. Unlike the
// display, the log puts the source and destination on lines of their own. Its summary ends with
// two blanks before the error count, and 1250 ms shows as "00:00:01.250".
TEST(LogConvertOutputer, WritesErrorsStopReasonsAndTheSummary) {
    test::TempDir tmp;
    TConvertStatus status;
    TLogConvertOutputer outputer(tmp.File("run.log"));
    status.TotalRows = 5;
    status.Start(0);
    outputer.ItemStarted(status);
    EndWithErrors(outputer, status, 2, "Read Data Error, at:  Row 2\r\ncannot read",
                  "Maxinum error count (1) exceeded. ", 3, 1250);
    outputer.RunMessage("End Convert");

    std::string text = test::ReadBytes(tmp.File("run.log"));
    std::regex stamp(R"(\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d:\d{3}\] )");
    EXPECT_EQ(std::regex_replace(text, stamp, ""),
              "Read Data Error, at:  Row 2\r\ncannot read\r\n"
              "Maxinum error count (1) exceeded. \r\n"
              "From File: a.ttl\r\nTo Table: t\r\n"
              "3 records    Elapsed: 00:00:01.250.  2 rows can not convert.\r\n"
              "End Convert\r\n");
}

// Batch progress counts items, not rows. The bar moves only once SetDestName is called, and the
// Failed b.ttl is not counted, so ItemsDone stays 1. Finish appends the total records to the info
// line. SetItemCount recomputes the step as a hundredth rounded up, so 2501 items give 26.
TEST(ProgressBatchOutputer, CountsDoneItemsAndAddsTheTotal) {
    RecordingDisplay display;
    TProgressBatchOutputer outputer;
    outputer.Monitor->Clock = [] { return 0.0; };
    outputer.Bind(&display, "files");
    outputer.Start();
    outputer.SetItemCount(3);
    outputer.BeginItem("a.ttl");
    outputer.SetItemState(TItemState::Success);
    outputer.SetItemRows(10);
    EXPECT_EQ(display.Position, 0);  // shown once the destination is known
    outputer.SetDestName("t");
    EXPECT_EQ(display.Position, 1);
    EXPECT_EQ(display.Info, "1 files / 3 files    Elapsed: 00:00:00    Remaining: 00:00:00");
    outputer.BeginItem("b.ttl");
    outputer.SetItemState(TItemState::Failed);
    outputer.SetDestName("t");
    EXPECT_EQ(outputer.ItemsDone, 1);
    outputer.Finish(25);
    EXPECT_EQ(display.Info,
              "1 files / 3 files    Elapsed: 00:00:00    Remaining: 00:00:00    Total Records: 25");

    outputer.SetItemCount(2501);
    EXPECT_EQ(outputer.Monitor->Step, 26);
}

// Grid double with one row per name, whose other cells start as "old", "9" and "". Colours are
// kept by row only, and column 3 is the one pick-list column, starting with just "t1".
struct FakeGrid : TBatchGrid {
    explicit FakeGrid(Lines names) {
        for (auto& n : names) cells.push_back({n, "old", "9", ""});
    }
    int RowCount() const override { return static_cast<int>(cells.size()); }
    std::string Cell(int row, int column) const override { return cells[row][column]; }
    void SetCell(int row, int column, const std::string& text) override {
        cells[row][column] = text;
    }
    void SetCellColour(int row, int column, TItemStateColour colour) override {
        colours[row] = colour;
    }
    bool IsPickListColumn(int column) const override { return column == 3; }
    bool PickListContains(int, const std::string& text) const override {
        return std::find(pickList.begin(), pickList.end(), text) != pickList.end();
    }
    void AddPickListItem(int, const std::string& text) override { pickList.push_back(text); }

    std::vector<Lines> cells;
    std::map<int, TItemStateColour> colours;
    Lines pickList{"t1"};
};

// Start empties every cell but the name, as row 0 shows. BeginItem looks for an exact name first,
// so "X.ttl" picks row 1 over "x.ttl", and only then ignores case. A name with no row keeps
// CurrentLine. Partly colours the row purple. A destination not yet in the pick list is appended,
// so "t2" is added and "t1" is not added twice. The last destination set stays in the cell.
TEST(GridBatchOutputer, FillsTheLineOfEachItem) {
    FakeGrid grid({"x.ttl", "X.ttl", "b.TTL"});
    TGridBatchOutputer outputer(grid, 0, 1, 2, 3);
    outputer.Start();
    EXPECT_EQ(grid.cells[0], (Lines{"x.ttl", "", "", ""}));

    outputer.BeginItem("X.ttl");  // exact match first
    EXPECT_EQ(outputer.CurrentLine, 1);
    outputer.BeginItem("B.ttl");  // then without regard to case
    EXPECT_EQ(outputer.CurrentLine, 2);
    outputer.SetItemState(TItemState::Partly);
    outputer.SetItemRows(42);
    outputer.SetDestName("t2");
    outputer.SetDestName("t1");
    EXPECT_EQ(grid.cells[2], (Lines{"b.TTL", "Partly", "42", "t1"}));
    EXPECT_EQ(grid.colours[2], TItemStateColour::Purple);
    EXPECT_EQ(grid.pickList, (Lines{"t1", "t2"}));
    outputer.BeginItem("missing.ttl");  // the current line stays
    EXPECT_EQ(outputer.CurrentLine, 2);

    EXPECT_EQ(ItemStateColour("Failed"), TItemStateColour::Red);
    EXPECT_EQ(ItemStateColour("Success"), TItemStateColour::Green);
    EXPECT_EQ(ItemStateColour("Waiting"), TItemStateColour::Olive);
}

}  // namespace
}  // namespace velmora
