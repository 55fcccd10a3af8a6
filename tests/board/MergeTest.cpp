// Growth, markers, the top number, the cash collected on the way and the pair check.
#include <gtest/gtest.h>

#include "app/scene/StandInOutlets.h"
#include "economy/GameDataManager.h"
#include "storage/Config.h"
#include "storage/SaveDataManger.h"
#include "tests/harness/Harness.h"

namespace {

// Exercises merging on a board emptied of its dealt cubes and with the countdown stopped, so only
// the cubes a test places take part. Tests place cubes, call checkAllCube() to start the
// resolution, then advance or settle the harness and read the board, the store and the recorded
// calls. Most first call keepPair(), because a board without a pair rises by itself and would
// disturb the result.
struct Merge : ::testing::Test {
    Harness h;
    void SetUp() override {
        h.play(5);
        h.clearBoard();
        h.stopClock();
    }
};

TEST_F(Merge, Making25DissolvesAndRaisesTheCounts) {
    h.keepPair(4, 5);
    h.place(0, 0, 24);
    h.place(0, 1, 24);
    int before = h.board().nowMax;
    h.board().checkAllCube();
    // Long enough for the two 24s to merge, but short of the end of the dissolve, so the 25 is
    // still registered.
    h.advance(h.board().move_time + 0.3);
    EXPECT_EQ(h.board().maxNumberCount, 1);
    EXPECT_EQ(h.board().nowMax, before + 1);
    ASSERT_NE(h.at(0, 0), nullptr);  // dissolving
    EXPECT_FALSE(h.g().isSettled());
    h.board().saveGameData();
    // A save taken during the dissolve must leave the 25 out, or it would come back after a
    // restart.
    for (int n : SaveDataManger(h.store).GetIntArray(Config::Sg_number_list)) EXPECT_NE(n, 25);
    h.advance(2.2);
    EXPECT_EQ(h.at(0, 0), nullptr);
    EXPECT_TRUE(h.calls().has("UIManager.ShowCashRewardPanel 3 1"));  // first top cube
}

TEST_F(Merge, NewMaximumAddsTheTopCubesMade) {
    h.keepPair(4, 5);
    h.board().maxNumberCount = 2;
    h.place(0, 0, 9);
    h.place(0, 1, 9);
    h.board().checkAllCube();
    h.settle();
    // The 9s make a 10, and the 2 top cubes already made are added: 10 + 2 = 12.
    EXPECT_EQ(h.board().nowMax, 12);
    EXPECT_TRUE(h.calls().has("UIManager.ShowCashRewardPanel 2 1"));  // a 10
}

TEST_F(Merge, BothCubesPayTheirMarkersAndCashWaitsForRest) {
    h.keepPair(4, 5);
    CubeItem* a = h.place(0, 0, 3);
    CubeItem* b = h.place(0, 1, 3);
    a->setMarker(a->GoldCubeSprite, true);
    b->setMarker(b->CashCubeSprite, true);
    CubeItem* c = h.place(1, 0, 6);
    CubeItem* d = h.place(1, 1, 6);
    c->setMarker(c->CashCubeSprite, true);
    (void)d;
    h.board().checkAllCube();
    h.settle();
    EXPECT_EQ(h.calls().count("TweenAniController.GoldPointMove 5"), 1);
    // The two cash cubes come from different merges, yet they share one panel call with a count of
    // 2, and the counter then returns to zero.
    EXPECT_EQ(h.calls().count("UIManager.ShowCashRewardPanel 1 2"), 1);
    EXPECT_EQ(h.board().cashCount, 0);
}

TEST_F(Merge, GoldCoinsAreStoredAtTheMergeAndCountedAsTheyLand) {
    h.keepPair(4, 5);
    CubeItem* a = h.place(0, 0, 3);
    h.place(0, 1, 3);
    a->setMarker(a->GoldCubeSprite, true);
    SaveDataManger(h.store).SetInt(Config::Sg_gold, 10);
    h.board().checkAllCube();
    h.settle();
    // The text ends in a space because the last value is empty. The 15 is the new total, 10 + 5.
    EXPECT_EQ(h.calls().count("AttributionManager.PostEvent money_change gold 5 金币方块奖励 15 "),
              1);
    // Stored already, while the coins still fly: a game that ends now keeps them.
    EXPECT_EQ(SaveDataManger(h.store).GetInt(Config::Sg_gold), 15);
    EXPECT_EQ(h.g().gameData().shownGold(), 10);
    EXPECT_EQ(h.calls().count("SoundManager.playGoldSound"), 0);
    h.advance(h.g().standIns().animation.coinSeconds);
    // Landing raises only the shown amount from 10 to 15; adding to the store again would give 20.
    EXPECT_EQ(SaveDataManger(h.store).GetInt(Config::Sg_gold), 15);
    EXPECT_EQ(h.g().gameData().shownGold(), 15);
    EXPECT_EQ(h.calls().count("SoundManager.playGoldSound"), 5);
}

TEST_F(Merge, NoPairLeftMakesTheBoardRise) {
    h.place(0, 0, 3);
    h.place(0, 1, 3);
    h.place(1, 0, 8);
    // The rise needs a waiting row to bring up. After the merge the board holds a 4 and an 8, and
    // the 1s waiting below do not count as a pair.
    for (int x = 0; x < 6; ++x) h.place(x, -1, 1);
    h.board().checkAllCube();
    h.calls().clear();
    h.advance(0.8);
    EXPECT_EQ(h.calls().count("SoundManager.playGameSound Puzzle_Whoosh"), 1);
    // The fixture had stopped the countdown, so the rise has started it again.
    EXPECT_TRUE(h.board().isTimeStart);
}

TEST_F(Merge, FallingMergeTakesTheHeldCubesLayer) {
    h.keepPair(4, 5);
    h.place(2, 0, 6);
    h.place(0, 0, 5);
    h.place(0, 1, 5);
    h.press(h.cell(2, 0));
    ASSERT_NE(h.g().cubeTouch().selectCube, nullptr);
    // Carries the held 6 clear of the column where the 5s merge.
    h.dragTo(h.cell(2, 3));
    h.board().checkAllCube();
    h.advance(h.board().move_time + 0.05);
    ASSERT_NE(h.at(0, 0), nullptr);
    EXPECT_EQ(h.at(0, 0)->number, 6);
    // The merge makes a 6, the same number as the cube in hand, and the new cube has to share that
    // cube's contact layer.
    EXPECT_EQ(h.at(0, 0)->contactLayer, h.g().cubeTouch().selectCube->contactLayer);
}

}  // namespace
