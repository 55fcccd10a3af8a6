// The shop's follow-up tasks as ordinary play advances them: merges, finished games (a
// revived game once) and nothing for a reward not waiting for its task.
#include <gtest/gtest.h>

#include "board/CubeManager.h"
#include "collections/RobloxShopDataManager.h"
#include "collections/RobloxShopTasks.h"
#include "storage/Config.h"
#include "storage/SaveDataManger.h"
#include "tests/harness/Harness.h"

namespace {

// The packaged catalogue: 1002 and 1004 ask for merges, 1003 and 1006 for games, 1005 for
// videos; 1001 has no task.
struct ShopTasks : ::testing::Test {
    Harness h;
    SaveDataManger save{h.store};
    void SetUp() override {
        for (int id : {1002, 1003, 1005})
            save.SetString("RobloxRewardState" + std::to_string(id), "Withdraw");
        save.SetString("RobloxRewardState1004", "Complete");
        h.play(5);
        h.clearBoard();
        h.stopClock();
    }
    int progress(int id) { return save.GetInt("RobloxTask_" + std::to_string(id)); }
    void gameOver() {
        h.place(2, board::kTopRow, 7);
        ASSERT_TRUE(h.board().checkGameOver());
        h.frames(1);
    }
};

TEST_F(ShopTasks, AMergeAdvancesOnlyTheWaitingMergeTasks) {
    h.keepPair(4, 5);
    h.place(0, 0, 3);
    h.place(0, 1, 3);
    h.board().checkAllCube();
    h.settle();
    ASSERT_EQ(h.at(0, 0)->number, 4);
    EXPECT_EQ(progress(1002), 1);
    EXPECT_EQ(progress(1004), 0);  // complete: done with
    EXPECT_EQ(progress(1006), 0);  // never redeemed
    EXPECT_EQ(progress(1003), 0);  // a game task
    EXPECT_EQ(progress(1005), 0);  // a video task
}

TEST_F(ShopTasks, AGameCountsOnceWhenItEndsEvenAfterARevive) {
    gameOver();
    EXPECT_EQ(progress(1003), 1);
    EXPECT_EQ(progress(1002), 0);
    // Revived, it ends again: still the same game.
    h.clearBoard();
    gameOver();
    EXPECT_EQ(progress(1003), 1);
    // The next game counts.
    h.play(5);
    h.clearBoard();
    h.stopClock();
    gameOver();
    EXPECT_EQ(progress(1003), 2);
}

TEST_F(ShopTasks, ATaskAtItsTargetFillsTheRewardsBar) {
    const auto task = RobloxShopDataManager::instance(h.g().engine())->GetRobloxTask(1003);
    ASSERT_TRUE(task);
    ASSERT_EQ(task->Type, RobloxShopTasks::Games);
    save.SetInt("RobloxTask_1003", task->Value - 1);
    gameOver();
    EXPECT_FLOAT_EQ(RobloxShopDataManager::instance(h.g().engine())->GetTaskShowFillAmount(1003),
                    1);
}

}  // namespace
