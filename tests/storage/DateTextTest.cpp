// Date texts in the save: the forms written are the forms read back, and nothing else is.
#include <gtest/gtest.h>

#include "storage/DateText.h"

namespace {

// Milliseconds are fixed at zero because the texts carry whole seconds, so a value read back can
// equal the one written. Nothing is range-checked here: hour 24 reaches the formatter as it
// stands.
ch::DateTime at(int y, int mo, int d, int h, int mi, int s) {
    return {y, mo, d, h, mi, s, 0};
}

// Hours run on a 12-hour clock: 0 is written as 12 AM, 12 as 12 PM and 13 as 1 PM. Month, day and
// hour have no leading zero, minutes and seconds have two digits, and the year has four, so 987
// becomes 0987.
TEST(DateText, GeneralFormAroundTheClock) {
    struct Case {
        ch::DateTime t;
        const char* text;
    };
    const Case cases[] = {
        {at(2026, 12, 23, 13, 5, 9), "12/23/2026 1:05:09 PM"},
        {at(2026, 1, 2, 0, 0, 0), "1/2/2026 12:00:00 AM"},
        {at(2026, 1, 2, 12, 0, 1), "1/2/2026 12:00:01 PM"},
        {at(2026, 1, 2, 11, 59, 59), "1/2/2026 11:59:59 AM"},
        {at(2024, 2, 29, 23, 59, 0), "2/29/2024 11:59:00 PM"},
        {at(987, 7, 4, 9, 30, 0), "7/4/0987 9:30:00 AM"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DateText::general(c.t), c.text);
        auto back = DateText::parseGeneral(c.text);
        ASSERT_TRUE(back) << c.text;
        EXPECT_EQ(*back, c.t) << c.text;
    }
    // Milliseconds are dropped, not rounded: 7.999 seconds is still written as 07.
    ch::DateTime withMs = at(2026, 3, 4, 5, 6, 7);
    withMs.millisecond = 999;
    EXPECT_EQ(DateText::general(withMs), "3/4/2026 5:06:07 AM");
    // Out-of-range fields carry over before formatting.
    EXPECT_EQ(DateText::general(at(2026, 12, 31, 24, 0, 0)), "1/1/2027 12:00:00 AM");
}

TEST(DateText, MalformedGeneralTextsGiveNoValue) {
    // The parser must match the whole text, so one space at either end is enough to refuse it.
    // Hours 0 and 13 do not exist on this clock, and 2/30 has the right form but is no real date.
    for (const char* bad : {"", "0", "12/23/2026", "12/23/2026 13:05:09", "12/23/2026 13:05:09 PM",
                            "12/23/2026 0:05:09 AM", "2/30/2026 1:00:00 PM", "13/1/2026 1:00:00 PM",
                            "12/23/26 1:05:09 PM", "12/23/2026 1:5:09 PM", "12/23/2026 1:05:60 PM",
                            "12/23/2026 1:05:09 pm", "12/23/2026 1:05:09 PM ",
                            " 12/23/2026 1:05:09 PM", "2026-12-23 13:05:09", "20261223 13:05:09"}) {
        EXPECT_FALSE(DateText::parseGeneral(bad)) << '"' << bad << '"';
    }
}

TEST(DateText, CompactPatternBothWays) {
    // Date and hour touch without a separator, so the fixed widths carry the meaning: 20260307
    // then 08:09:05.
    EXPECT_EQ(DateText::compact(at(2026, 3, 7, 8, 9, 5)), "2026030708:09:05");
    EXPECT_EQ(DateText::compact(at(2026, 12, 31, 23, 59, 59)), "2026123123:59:59");
    auto t = DateText::parseCompact("2026030723:09:05");
    ASSERT_TRUE(t);
    EXPECT_EQ(*t, at(2026, 3, 7, 23, 9, 5));
    for (const char* bad : {"0", "", "202603072309:05", "2026030724:00:00", "2026023108:00:00",
                            "2026030708:09:05x", "2026-03-07 08:09"})
        EXPECT_FALSE(DateText::parseCompact(bad)) << bad;
}

TEST(DateText, ShortDateFallsToMidnight) {
    // The time of day is lost in writing, so 22:01:02 comes back as midnight.
    EXPECT_EQ(DateText::shortDate(at(2026, 5, 6, 22, 1, 2)), "5/6/2026");
    auto d = DateText::parseShortDate("5/6/2026");
    ASSERT_TRUE(d);
    EXPECT_EQ(*d, at(2026, 5, 6, 0, 0, 0));
    EXPECT_FALSE(DateText::parseShortDate("5/6/2026 1:00:00 AM"));
}

}  // namespace
