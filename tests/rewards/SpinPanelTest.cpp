// The lucky wheel from the home screen: what each sector pays, plain and doubled, stored the
// moment the player collects; the gold stop's price; the events.
#include "economy/GameDataManager.h"
#include "rewards/SpinPanel.h"
#include "screens/ScreenKit.h"
#include "screens/TweenAniController.h"
#include "tests/rewards/RewardsFixture.h"

namespace {

class SpinTest : public RewardsTest {
  protected:
    // Every sector the same, so whatever the draw the win is known.
    void wheelOf(const std::string& type, const std::string& num, int gold = 500) {
        stored([&] { save.SetInt(Config::Sg_gold, gold); });
        home([type, num](nlohmann::json& init, nlohmann::json&) {
            nlohmann::json spin = nlohmann::json::array();
            for (int i = 0; i < 8; ++i)
                spin.push_back({{"num", num}, {"type", type}, {"img", type == "cash" ? "9" : "1"}});
            init["spin"] = spin;
        });
        tap("HomePanel/SpinButton");
        untilShown("SpinPanel/Window/stopGroup/adStopButton");
    }
    SpinPanel& wheel() { return *UIManager::instance(game->engine())->popUp<SpinPanel>(); }
    // A stop bought with gold, up to the collect buttons.
    void goldStopToWin() {
        tap("SpinPanel/Window/stopGroup/goldStopButton");
        untilShown("SpinPanel/Window/buttonGroup/normalGetButton");
        untilStill();
    }
    void collect(bool doubled) {
        if (!doubled) {
            tap("SpinPanel/Window/buttonGroup/normalGetButton");
            return;
        }
        tap("SpinPanel/Window/buttonGroup/adGetButton");
        EXPECT_EQ(placement().rfind("13", 0), 0u) << placement();
        watchVideo();
    }
    int cash() { return save.GetInt(Config::cash_number); }
};

TEST_F(SpinTest, FiftyGoldBuysAStopAndFortyNineDoesNot) {
    wheelOf("coin", "50", 49);
    tap("SpinPanel/Window/stopGroup/goldStopButton");
    seconds(3);
    EXPECT_EQ(gold(), 49);
    EXPECT_TRUE(wheel().idle());
    EXPECT_FALSE(shown("SpinPanel/Window/buttonGroup"));

    game->gameData().addGold(1);
    tap("SpinPanel/Window/stopGroup/goldStopButton");
    EXPECT_EQ(gold(), 0);
    EXPECT_FALSE(wheel().idle());
    EXPECT_FALSE(shown("SpinPanel/Window/CloseButton"));  // a bought stop is never thrown away
    untilShown("SpinPanel/Window/buttonGroup/normalGetButton");
    EXPECT_EQ(calls("PostEventScript.SendEvent 1201"), 1);
}

TEST_F(SpinTest, TheWheelStopsWithTheWonSectorUnderThePointer) {
    wheelOf("coin", "50");
    goldStopToWin();
    const float r = wheel().turntable->localRotation;
    const float expected = static_cast<float>(wheel().rwIndex) * 45.0f;
    EXPECT_NEAR(std::fmod(std::fmod(r - expected, 360.0f) + 360.0f, 360.0f), 0.0f, 0.01f) << r;
}

TEST_F(SpinTest, EachSectorPaysWholeWhenCollected) {
    struct Case {
        const char* type;
        const char* num;
        bool doubled;
        int gold, cash, knives, clocks;  // added
        int flying;                      // coins or notes on their way
    };
    const Case cases[] = {
        {"coin", "50", false, 50, 0, 0, 0, 10},  {"coin", "50", true, 100, 0, 0, 0, 20},
        {"cash", "100", true, 0, 200, 0, 0, 1},  {"cash", "700", true, 0, 1400, 0, 0, 7},
        {"cash", "450", false, 0, 450, 0, 0, 3}, {"knife", "1", true, 0, 0, 2, 0, 0},
        {"clock", "1", false, 0, 0, 0, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.num + (c.doubled ? " doubled" : ""));
        game.reset();
        store.deleteAll();
        recorder.calls.clear();
        wheelOf(c.type, c.num);
        goldStopToWin();
        const int gold0 = gold();
        collect(c.doubled);
        // Stored at once, before anything lands.
        EXPECT_EQ(gold() - gold0, c.gold);
        EXPECT_EQ(cash(), c.cash);
        EXPECT_EQ(save.GetInt(Config::Sg_knife_free), c.knives);
        EXPECT_EQ(save.GetInt(Config::Sg_clock_free), c.clocks);
        EXPECT_EQ(count("coin") + count("cashIcon"), c.flying);
        EXPECT_EQ(calls("PostEventScript.SendEvent 1202"), 1);
        const bool money = c.gold + c.cash > 0;
        EXPECT_EQ(calls("AttributionManager.PostEvent money_change"), money ? 1 : 0);
        untilStill();
        EXPECT_EQ(count("coin") + count("cashIcon"), 0);
        EXPECT_EQ(gold() - gold0, c.gold);  // the landing adds nothing more
        untilShown("SpinPanel/Window/stopGroup/goldStopButton");
        EXPECT_TRUE(wheel().idle());
    }
}

// The home screen's counters under the wheel do not jump at the tap: they count up as each
// coin or note lands, from the old balance to the stored one.
TEST_F(SpinTest, HomesCountersCountUpAsTheWinLands) {
    struct Case {
        const char* type;
        const char* num;
        const char* counter;
        int atLeastSteps;  // the values shown, the first and last included
    };
    const Case cases[] = {
        {"coin", "50", "HomePanel/goldObj/GoldText", 3},   // ten coins, landing over 0.3 s
        {"cash", "450", "HomePanel/cashObj/CashText", 4},  // three notes of 150
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        game.reset();
        store.deleteAll();
        recorder.calls.clear();
        wheelOf(c.type, c.num);
        goldStopToWin();
        const bool coins = std::string(c.type) == "coin";
        auto shownFor = [&](int balance) {
            return coins ? std::to_string(balance) : screens::cashText(game->engine(), balance);
        };
        const std::string before = text(c.counter);
        const int stored0 = coins ? gold() : cash();
        collect(false);
        EXPECT_EQ((coins ? gold() : cash()) - stored0, coins ? 50 : 450);
        EXPECT_EQ(text(c.counter), before);
        std::vector<std::string> seen{before};
        for (int i = 0; i < 600; ++i) {
            frames(1);
            if (text(c.counter) != seen.back()) seen.push_back(text(c.counter));
        }
        EXPECT_GE(static_cast<int>(seen.size()), c.atLeastSteps) << ::testing::PrintToString(seen);
        EXPECT_EQ(seen.back(), shownFor(coins ? gold() : cash()));
    }
}

TEST_F(SpinTest, TheMoneyChangeSaysWhatWasPaidAndTheBalanceAfter) {
    wheelOf("coin", "100", 50);
    goldStopToWin();
    collect(false);
    EXPECT_TRUE(recorder.has("AttributionManager.PostEvent money_change gold 100 大转盘奖励 100 0"))
        << ::testing::PrintToString(recorder.calls);
}

TEST_F(SpinTest, AVideoStopsTheWheelWithoutGold) {
    wheelOf("coin", "50", 0);
    tap("SpinPanel/Window/stopGroup/adStopButton");
    EXPECT_EQ(placement().rfind("15", 0), 0u) << placement();
    watchVideo();
    untilShown("SpinPanel/Window/buttonGroup/normalGetButton");
    EXPECT_EQ(gold(), 0);
}

}  // namespace

namespace {

// The stop waits for the idle spin's lap to end, then slows down onto the angle asked.
TEST_F(SpinTest, AStopAsksAtMidLapAndTheWheelSlowsOnlyOnceTheLapIsOver) {
    wheelOf("coin", "50");
    auto* tac = TweenAniController::instance(game->engine());
    ASSERT_NE(tac, nullptr);
    ch::Node* table = wheel().turntable;
    // Half a lap from its end.
    for (int i = 0; i < 600; ++i) {
        const float lap = std::fmod(table->localRotation - tac->spinStart_angle, 360.0f);
        if (lap > 150 && lap < 210) break;
        frames(1);
    }
    bool stopped = false;
    tac->StopSpin(table, 90, 360, [&] { stopped = true; });
    // Still at the idle speed until the lap ends: 360° in spinMid_t.
    const float before = table->localRotation;
    frames(6);
    const float perFrame = 360.0f / tac->spinMid_t / 60.0f;
    EXPECT_NEAR(table->localRotation - before, 6 * perFrame, perFrame * 0.1f);
    seconds(tac->spinMid_t / 2 + tac->spinStart_t - 0.2);
    EXPECT_FALSE(stopped);
    seconds(0.4);
    EXPECT_TRUE(stopped);
    EXPECT_FLOAT_EQ(table->localRotation, tac->spinStart_angle + 90 + 360);
}

}  // namespace
