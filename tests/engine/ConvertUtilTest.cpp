/*
 * Tests small value helpers: elapsed time as text, the estimate of remaining time, date
 * placeholders in file names, and counting and cutting UTF-8 text by character. Each test compares
 * the results for fixed inputs.
 */
#include "engine/values/UConvertUtil.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

TEST(ConvertUtil, FormatElapsed) {
    struct Case {
        double ms;
        bool withMs;
        const char* text;
    } cases[] = {
        {0, true, "00:00:00.000"},
        {1234.9, true, "00:00:01.234"},
        {61001, true, "00:01:01.001"},
        {3600000 + 120000 + 3004, true, "01:02:03.004"},
        {100.0 * 3600000, false, "100:00:00"},
        {1499, false, "00:00:01"},
        {1500, false, "00:00:02"},
        // Rounding carries into the minutes instead of showing 60 seconds.
        {59600, false, "00:01:00"},
        {3599500, false, "01:00:00"},
        {-5, false, "00:00:00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ms);
        // Without milliseconds the time is rounded to whole seconds (1500 ms gives 2 s); with them
        // the milliseconds are cut (1234.9 gives .234); negative times show as zero.
        EXPECT_EQ(FormatElapsed(c.ms, c.withMs), c.text);
    }
}

TEST(ConvertUtil, EstimateRemaining) {
    // 25 of 100 done in 1000 ms is 40 ms each, so 75 left take 3000 ms; nothing done yet, or a
    // total of 0, gives 0.
    EXPECT_DOUBLE_EQ(EstimateRemaining(25, 100, 1000), 3000);
    EXPECT_DOUBLE_EQ(EstimateRemaining(100, 100, 1000), 0);
    EXPECT_DOUBLE_EQ(EstimateRemaining(0, 100, 1000), 0);
    EXPECT_DOUBLE_EQ(EstimateRemaining(5, 0, 1000), 0);
}

TEST(ConvertUtil, ExpandDateMacrosFillsEveryPlaceholderIgnoringCase) {
    std::tm when{};
    when.tm_year = 2024 - 1900;
    // std::tm counts months from 0 and years from 1900.
    when.tm_mon = 2;
    when.tm_mday = 5;
    when.tm_hour = 7;
    when.tm_min = 8;
    when.tm_sec = 9;
    EXPECT_EQ(ExpandDateMacros("out_#yyyy##mm##dd#.sql", when), "out_20240305.sql");
    EXPECT_EQ(ExpandDateMacros("#HH#-#Mi#-#SS#_#YYYY#", when), "07-08-09_2024");
    // Unknown or broken placeholders stay as written.
    EXPECT_EQ(ExpandDateMacros("a#b#c#yyyy", when), "a#b#c#yyyy");
    EXPECT_EQ(ExpandDateMacros("plain.sql", when), "plain.sql");
}

TEST(ConvertUtil, CharacterCutsKeepUtf8SequencesWhole) {
    std::string text = "\xC3\xA9t\xC3\xA9";  // "été"
    // Counts code points, so each two-byte sequence counts once.
    EXPECT_EQ(CharCount(text), 3u);
    EXPECT_EQ(FirstChars(text, 1), "\xC3\xA9");
    EXPECT_EQ(LastChars(text, 2), "t\xC3\xA9");
    EXPECT_EQ(Trim(" \t x y\r\n"), "x y");
}

}  // namespace
}  // namespace velmora
