// Score, combo, the score progress towards cash, currencies and their broadcast.
#include <gtest/gtest.h>

#include "economy/GameDataManager.h"
#include "storage/Config.h"
#include "storage/SaveDataManger.h"
#include "tests/harness/Harness.h"

namespace {

// Drives the score, combo and currency manager of a started game and checks what it holds in
// memory, what it stores and what it broadcasts. The listener joins GameDataDelegate after play,
// so `heard` gathers later notices in order, and tests clear it just before the action they look
// at. Stored values go through short-lived SaveDataManger objects over the store the game itself
// uses, so a value written there is what the next call works from.
struct Economy : ::testing::Test {
    Harness h;
    GameDataManager& gd() { return h.g().gameData(); }
    std::vector<std::pair<DataType, std::string>> heard;
    void SetUp() override {
        h.play(5);
        gd().GameDataDelegate.add([this](DataType t, const std::string& s) {
            heard.push_back({t, s});
        });
    }
};

TEST_F(Economy, ComboOfFourMerges) {
    for (int n : {3, 4, 5, 6}) gd().addScore(n);
    // Each merge adds its own number, 3 + 4 + 5 + 6 = 18. The combo's 30 points stay apart until
    // addComboScore pays them, giving 48.
    EXPECT_EQ(gd().score, 18);
    EXPECT_EQ(gd().combo_count, 4);
    EXPECT_EQ(gd().combo_score, 30);
    heard.clear();
    gd().addComboScore();
    EXPECT_EQ(gd().score, 48);
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[1].first, DataType::COMBO);
    EXPECT_EQ(heard[1].second, "Combo 4\n30");
    EXPECT_EQ(gd().locParams["ComboScore"], "30");
}

TEST_F(Economy, TwoMergesGiveNoComboAndPickUpClears) {
    gd().addScore(3);
    // Two merges are too few for a bonus: the score stays at 3 + 4 = 7.
    gd().addScore(4);
    gd().addComboScore();
    EXPECT_EQ(gd().score, 7);
    gd().clearCombo();
    EXPECT_EQ(gd().combo_count, 0);
}

TEST_F(Economy, ScoreProgressTowardsCash) {
    struct Case {
        // Below 850 a gain counts in full; from 850 a gain of 100 moves the progress by 1; at 999
        // a gain of 5 starts it over and leaves 5.
        int start, add, expected;
    } cases[] = {{700, 150, 850}, {850, 100, 851}, {999, 5, 5}};
    for (auto c : cases) {
        SaveDataManger(h.store).SetInt(Config::cash_score, c.start);
        gd().addScore(c.add);
        EXPECT_EQ(SaveDataManger(h.store).GetInt(Config::cash_score), c.expected)
            << c.start << "+" << c.add;
    }
}

TEST_F(Economy, GoldChangesAreStoredAndAnnouncedWithoutAFloor) {
    SaveDataManger(h.store).SetInt(Config::Sg_gold, 10);
    heard.clear();
    gd().subGold(15);
    // 10 - 15 is stored as it is, so a caller that needs a floor must check the balance first.
    EXPECT_EQ(SaveDataManger(h.store).GetInt(Config::Sg_gold), -5);
    EXPECT_EQ(heard.front().first, DataType::GOLD);
    EXPECT_EQ(heard.front().second, "-5");
    gd().addFrag(3);
    EXPECT_EQ(SaveDataManger(h.store).GetInt(Config::Sg_frag), 3);
}

TEST_F(Economy, TopCubeRewardOnlyOnTheFirstAndEveryFifth) {
    struct Case {
        int made;
        bool reward;
    } cases[] = {{1, true}, {3, false}, {5, true}, {10, true}};
    for (auto c : cases) {
        h.board().maxNumberCount = c.made;
        // Without this the call recorded for the first cube would still be found in the case of
        // the third.
        h.calls().clear();
        // The reward is expected to set this flag, so a true left by an earlier case would hide
        // the result.
        SaveDataManger(h.store).SetBool(Config::Sg_have_save, false);
        gd().mergeNumberGoldReward(25);
        EXPECT_EQ(h.calls().has("UIManager.ShowCashRewardPanel 3 1"), c.reward) << c.made;
        EXPECT_EQ(SaveDataManger(h.store).GetBool(Config::Sg_have_save), c.reward) << c.made;
    }
}

TEST_F(Economy, InitAnnouncesScoreGoldAndCountInOrder) {
    SaveDataManger(h.store).SetBool(Config::Sg_have_save, true);
    SaveDataManger(h.store).SetInt(Config::Sg_now_score, 77);
    // Cleared after the store is prepared, so the four notices counted below come from init alone.
    heard.clear();
    gd().init();
    ASSERT_EQ(heard.size(), 4u);
    EXPECT_EQ(heard[0].first, DataType::TIME);
    EXPECT_EQ(heard[1], (std::pair<DataType, std::string>{DataType::SCORE, "77"}));
    EXPECT_EQ(heard[2].first, DataType::GOLD);
    EXPECT_EQ(heard[3].first, DataType::MAXCOUNT);
}

TEST(EconomyStart, FreshInstallDefaults) {
    Harness h(1, std::nullopt, false);
    EXPECT_EQ(SaveDataManger(h.store).GetInt(Config::Sg_gold), 150);
    EXPECT_TRUE(SaveDataManger(h.store).GetBool(Config::pz_unlock + "theme_1"));
    EXPECT_EQ(SaveDataManger(h.store).GetString(Config::pz_use), "base");
    EXPECT_EQ(SaveDataManger(h.store).GetIntArray(Config::pz_have + "theme_1"),
              (std::vector<int32_t>{0, 3}));
}

}  // namespace
