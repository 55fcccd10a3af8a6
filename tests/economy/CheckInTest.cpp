// The check-in's rules over the stored keys: when the pop-up opens at a start, the week, the
// missed day, and the coins a day's gold flies as.
#include <gtest/gtest.h>

#include "economy/CheckIn.h"
#include "storage/Config.h"
#include "storage/DateText.h"
#include "storage/MemoryStore.h"
#include "storage/SaveDataManger.h"

namespace {

const ch::DateTime kNoon{2024, 5, 10, 12, 0, 0};

TEST(CheckIn, OpensOnANewDayAndAMissedDayRestartsTheWeek) {
    struct Case {
        const char* what;
        bool guide;
        const char* last;  // stored last check-in ("" none)
        int count;
        bool opens;
        int countAfter;
        bool stamped;  // last check-in is now afterwards
    };
    const Case cases[] = {
        {"guide not finished", false, "5/9/2024 9:00:00 AM", 3, false, 3, true},
        {"nothing stored yet", true, "", 0, false, 0, true},
        {"a stamp that does not read", true, "yesterday", 2, false, 2, true},
        {"already today", true, "5/10/2024 12:00:01 AM", 2, false, 2, false},
        {"claimed yesterday late", true, "5/9/2024 11:59:59 PM", 2, true, 2, false},
        {"two days ago", true, "5/8/2024 11:00:00 PM", 4, true, 0, true},
        {"a month away", true, "4/10/2024 12:00:00 PM", 6, true, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ch::MemoryStore store;
        SaveDataManger save{store};
        if (*c.last) save.SetString(Config::Sg_last_checkin, c.last);
        save.SetInt(Config::Sg_checkin_count, c.count);
        EXPECT_EQ(checkin::openAtStart(save, kNoon, c.guide), c.opens);
        EXPECT_EQ(save.GetInt(Config::Sg_checkin_count), c.countAfter);
        EXPECT_EQ(save.GetString(Config::Sg_last_checkin) == DateText::general(kNoon), c.stamped);
    }
}

TEST(CheckIn, AFullWeekStartsAgainAtDayOneAndAClaimMovesOnADay) {
    ch::MemoryStore store;
    SaveDataManger save{store};
    EXPECT_EQ(checkin::today(save, kNoon), 0);
    for (int day = 0; day < checkin::kDays; ++day) {
        ASSERT_EQ(checkin::today(save, kNoon), day);
        checkin::storeClaim(save, day, kNoon);
    }
    EXPECT_EQ(save.GetInt(Config::Sg_checkin_count), 7);
    EXPECT_EQ(checkin::today(save, kNoon.addSeconds(86400)), 0);
    EXPECT_EQ(save.GetInt(Config::Sg_checkin_count), 0);
    // A count the store should never hold still names a day of the week.
    save.SetInt(Config::Sg_checkin_count, -3);
    EXPECT_EQ(checkin::today(save, kNoon), 0);
}

TEST(CheckIn, ADaysGoldFliesAsAtMostFiveCoinsThatAddUpToIt) {
    struct Case {
        int r;
        std::vector<int> coins;
    };
    for (const Case& c :
         {Case{3, {1, 1, 1}}, Case{6, {1, 1, 1, 1, 2}}, Case{100, {20, 20, 20, 20, 20}},
          Case{1, {1}}, Case{0, {}}, Case{149, {29, 29, 29, 29, 33}}}) {
        EXPECT_EQ(checkin::coins(c.r), c.coins) << c.r;
    }
}

}  // namespace
