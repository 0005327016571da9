// Reader wrappers (column projection, row window) and the database reader base.

#include <gtest/gtest.h>

#include "EngineFakes.h"
#include "engine/io/UPartColumnDataReader.h"
#include "engine/io/UPartRowDataReader.h"
#include "support/TempDir.h"

namespace velmora {
namespace {

using test::TTable;
using test::TTableReader;

// Builds a one-column table "n" whose rows hold their own numbers, 1 to rows, so each value read
// tells which inner row is current.
std::unique_ptr<TTableReader> Numbered(int rows) {
    TTable table;
    for (int r = 1; r <= rows; ++r) table.push_back({std::to_string(r)});
    return std::make_unique<TTableReader>(std::vector<std::string>{"n"}, table);
}

// The window's total is the rows left after the skip, capped at the load count. From 100 rows,
// skip 10 with load 50 gives 50, skip 95 gives 5, and skip 100 or load 0 gives 0. The window never
// reports streaming, even over a streaming inner reader.
TEST(PartRowDataReader, WindowTotalsAndPositions) {
    struct Case {
        std::int64_t innerTotal;  // -1: unknown
        bool streaming;
        std::int64_t skip, load;
        std::int64_t total;
    } cases[] = {
        {100, false, 10, 50, 50},
        {100, false, 95, 50, 5},
        {100, false, 100, 50, 0},
        {100, false, 0, 0, 0},
        // An unknown or estimated inner total gives an unknown window total, not 0:
        // the window then ends by itself after LoadRows rows.
        {-1, false, 10, 50, -1},
        {100, true, 10, 50, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.innerTotal << (c.streaming ? " streaming" : "")
                                          << " skip " << c.skip << " load " << c.load);
        auto inner = Numbered(100);
        if (c.innerTotal < 0) inner->ReportedTotal = -1;
        inner->Streaming = c.streaming;
        // The start is a 1-based row index, so skip + 1 is passed: skip 10 starts at inner row 11.
        TPartRowDataReader window(*inner, c.skip + 1, c.load);
        EXPECT_EQ(window.GetTotalRows(), c.total);
        EXPECT_FALSE(window.IsStreaming());
    }
}

// GotoIndex(1) sends the inner reader to row 11, the window's first. RecNo then runs 1 to 50 while
// the values run "11" to "60". After the last row the current-row text names inner row 51. The
// result is the same with or without a known inner total.
TEST(PartRowDataReader, WalksItsRowsRenumberedFromOne) {
    for (bool unknownTotal : {false, true}) {
        SCOPED_TRACE(unknownTotal);
        auto inner = Numbered(100);
        if (unknownTotal) inner->ReportedTotal = -1;
        TPartRowDataReader window(*inner, 11, 50);
        window.Open();
        window.GotoIndex(1);
        EXPECT_EQ(inner->GotoCalls, std::vector<std::int64_t>{11});
        std::vector<std::int64_t> recNos;
        std::vector<std::string> values;
        while (window.HasNext()) {
            recNos.push_back(window.RecNo());
            values.emplace_back(window.GetValue(0));
            window.Next();
        }
        ASSERT_EQ(values.size(), 50u);
        EXPECT_EQ(recNos.front(), 1);
        EXPECT_EQ(recNos.back(), 50);
        EXPECT_EQ(values.front(), "11");
        EXPECT_EQ(values.back(), "60");
        EXPECT_EQ(window.GetCurrentRowText(), " Row 51");
    }
}

// Without a GotoIndex call, HasNext is false even though the inner table has rows.
TEST(PartRowDataReader, UnpositionedWindowYieldsNothing) {
    auto inner = Numbered(10);
    TPartRowDataReader window(*inner, 5, 3);
    window.Open();  // inner stands on row 1, before the window
    EXPECT_FALSE(window.HasNext());
}

// Each map entry is an inner column index written as text. "2" and "0" project columns c and a.
// "-1", the out-of-range "7" and the non-number "x" each give a column with an empty name and
// value, so the column count stays that of the map.
TEST(PartColumnDataReader, ProjectsMappedColumnsAndEmptiesMissingOnes) {
    TTableReader inner({"a", "b", "c"}, {{"1", "2", "3"}});
    TPartColumnDataReaderAdapter adapter;
    TPartColumnDataReader* reader = adapter.Wrap(inner, {"2", "-1", "0", "7", "x"});
    reader->Open();
    ASSERT_EQ(reader->GetColumnCount(), 5);
    std::vector<std::string> names, values;
    for (int i = 0; i < reader->GetColumnCount(); ++i) {
        names.push_back(reader->GetColumnName(i));
        values.emplace_back(reader->FilteredValue(i));
    }
    EXPECT_EQ(names, (std::vector<std::string>{"c", "", "a", "", ""}));
    EXPECT_EQ(values, (std::vector<std::string>{"3", "", "1", "", ""}));

    // A second Wrap replaces the first wrapper.
    TPartColumnDataReader* again = adapter.Wrap(inner, {"1"});
    EXPECT_EQ(adapter.Current(), again);
    EXPECT_EQ(again->GetColumnCount(), 1);
}

// The description lists the filter's own class, then the inner reader's class and description on
// the following lines. OpenFirst(10) opens the inner reader exactly once.
TEST(FilterDataReader, ForwardsStreamingAndDescribesItsInnerReader) {
    TTableReader inner({"a"}, {{"1"}});
    inner.Streaming = true;
    TPartColumnDataReader reader(inner, {"0"});
    // Hiding the inner reader's streaming would make the converter stop at an
    // estimated total.
    EXPECT_TRUE(reader.IsStreaming());
    EXPECT_EQ(reader.GetClassDescription(),
              "FilterDataReader class TPartColumnDataReader\r\n "
              "DataReader class TTableReader\r\n Desc: From Table: t");
    reader.OpenFirst(10);
    EXPECT_EQ(inner.OpenCount, 1);
}

}  // namespace
}  // namespace velmora
