// The check-in as a player meets it across app starts on different days: the week, a missed
// day, the doubled claim, a full week starting again.
#include "economy/CheckIn.h"
#include "rewards/DailyReward.h"
#include "storage/DateText.h"
#include "tests/rewards/RewardsFixture.h"

namespace {

class CheckInTest : public RewardsTest {
  protected:
    // A player whose guide ended on an earlier day: the first start stamps the day.
    void firstStart() {
        home([](nlohmann::json& init, nlohmann::json&) {
            init["checkin"] = {"10", "20", "30", "40", "50", "60", "150"};
        });
        EXPECT_FALSE(shown("DailyReward"));
    }
    // The pop-up is up on `day` (1..7), the days before it claimed.
    void expectOpenOn(int day) {
        untilShown("DailyReward/Window/normalButton");
        untilStill();
        for (int d = 1; d <= 7; ++d) {
            SCOPED_TRACE(d);
            const std::string cell = "DailyReward/Window/" +
                                     std::string(d <= 3   ? "Day1_3"
                                                 : d <= 6 ? "Day4_6"
                                                          : "Day7") +
                                     "/Day" + std::to_string(d);
            EXPECT_EQ(shown(cell + "/day_light"), d == day);
            EXPECT_EQ(shown(cell + "/claimed"), d < day);
        }
    }
    void claim(bool doubled) {
        if (doubled) {
            tap("DailyReward/Window/adButton");
            EXPECT_EQ(placement().rfind("14", 0), 0u) << placement();
            watchVideo();
        } else {
            tap("DailyReward/Window/normalButton");
        }
    }
};

TEST_F(CheckInTest, AWeekDayByDayThenAMissedDayStartsAgainAtDayOne) {
    firstStart();
    nextStart();  // the same day again would not open: see the economy's tests
    const int rewards[] = {10, 20, 30, 40, 50, 60, 150};
    for (int day = 1; day <= 3; ++day) {
        SCOPED_TRACE(day);
        expectOpenOn(day);
        const int before = gold();
        claim(false);
        EXPECT_EQ(gold(), before + rewards[day - 1]);  // stored at the tap
        untilHidden("DailyReward");
        untilStill();
        EXPECT_EQ(gold(), before + rewards[day - 1]);
        build();  // a second start the same day: nothing
        EXPECT_FALSE(shown("DailyReward"));
        nextStart();
    }
    expectOpenOn(4);
    nextStart(2);  // day 4 not claimed, and a day missed
    expectOpenOn(1);
    EXPECT_EQ(save.GetInt(Config::Sg_checkin_count), 0);
}

TEST_F(CheckInTest, DaySixDoubledPaysTwiceItsGoldInFiveCoins) {
    firstStart();
    save.SetInt(Config::Sg_checkin_count, 5);
    nextStart();
    expectOpenOn(6);
    EXPECT_EQ(text("DailyReward/Window/adButton/adButtonText"), "120");
    const int before = gold();
    claim(true);
    EXPECT_EQ(gold(), before + 120);
    EXPECT_EQ(save.GetInt(Config::Sg_checkin_count), 6);
    EXPECT_EQ(calls("PostEventScript.SendEvent 1211"), 1);
    EXPECT_TRUE(recorder.has("AttributionManager.PostEvent money_change gold 120 签到奖励 " +
                             std::to_string(before + 120) + " 0"))
        << ::testing::PrintToString(recorder.calls);
    // The home counter does not jump: it counts up as each coin lands with its share.
    const std::string counter = "HomePanel/goldObj/GoldText";
    EXPECT_EQ(text(counter), std::to_string(before));
    untilHidden("DailyReward");
    frames(2);
    EXPECT_EQ(count("coin"), 5);
    EXPECT_EQ(text(counter), std::to_string(before));
    std::vector<std::string> seen{text(counter)};
    for (int i = 0; i < 600; ++i) {
        frames(1);
        if (text(counter) != seen.back()) seen.push_back(text(counter));
    }
    EXPECT_GE(seen.size(), 3u) << ::testing::PrintToString(seen);
    EXPECT_EQ(seen.back(), std::to_string(before + 120));
    EXPECT_EQ(gold(), before + 120);
}

TEST_F(CheckInTest, AfterTheSeventhDayTheNextStartOpensOnDayOne) {
    firstStart();
    save.SetInt(Config::Sg_checkin_count, 6);
    nextStart();
    expectOpenOn(7);
    claim(false);
    untilHidden("DailyReward");
    EXPECT_EQ(save.GetInt(Config::Sg_checkin_count), 7);
    nextStart();
    expectOpenOn(1);
}

}  // namespace
