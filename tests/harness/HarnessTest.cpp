// Rules that span the touch, the physics world, the cells, the resolution and the clock,
// played through the whole game like a player would.
#include <gtest/gtest.h>

#include "backend/NetInfoMgr.h"
#include "board/ContactLayers.h"
#include "board/CubeCreate.h"
#include "board/CubeTouch.h"
#include "economy/GameDataManager.h"
#include "engine/Log.h"
#include "storage/Config.h"
#include "storage/SaveDataManger.h"
#include "tests/harness/Harness.h"

namespace {

struct BoardFixture : ::testing::Test {
    Harness h;
    void SetUp() override {
        h.play(5);
        h.clearBoard();
        h.stopClock();
    }
};

TEST_F(BoardFixture, StackedEqualCubesMergeWithoutTouch) {
    h.keepPair(4, 5);
    h.place(0, 0, 5);
    h.place(0, 1, 5);
    h.place(0, 2, 5);
    h.board().checkAllCube();
    ASSERT_TRUE(h.settle());
    // 5,5,5 becomes 6,5 after one pass: the lower two merge, the third rests on the result.
    EXPECT_EQ(h.column(0), "6,5");
}

TEST_F(BoardFixture, CubeFallsAWholeGapInOneMove) {
    h.place(1, 3, 4);
    h.board().checkAllCube();
    h.frames(1);
    EXPECT_FALSE(h.at(1, 3)->canMove);
    h.advance(h.board().move_time + 0.05);
    EXPECT_EQ(h.column(1), "4");
}

TEST_F(BoardFixture, LinkedPairMergesOnlyWhenBothBottomsFallAlike) {
    // 3-7 side by side over a 3 and a 9: the group holds; over a 3 and a 7 both merge.
    h.keepPair(4, 5);
    h.place(0, 0, 3);
    h.place(1, 0, 9);
    h.place(0, 1, 3);
    h.place(1, 1, 7);
    h.link(0, 1, 1, 1);
    h.board().checkAllCube();
    ASSERT_TRUE(h.settle());
    EXPECT_EQ(h.column(0), "3,3");
    EXPECT_EQ(h.column(1), "9,7");

    h.clearBoard();
    h.keepPair(4, 5);
    h.place(0, 0, 3);
    h.place(1, 0, 7);
    h.place(0, 1, 3);
    h.place(1, 1, 7);
    h.link(0, 1, 1, 1);
    h.board().checkAllCube();
    ASSERT_TRUE(h.settle());
    EXPECT_EQ(h.column(0), "4");
    EXPECT_EQ(h.column(1), "8");
}

TEST_F(BoardFixture, HeldPairLayersRiderFirstAndEveryRestingEqualNumber) {
    h.place(0, 0, 3);
    h.place(1, 0, 7);
    h.link(0, 0, 1, 0);
    CubeItem* resting3 = h.place(3, 0, 3);
    CubeItem* resting7 = h.place(4, 0, 7);
    CubeItem* other = h.place(5, 0, 9);
    h.press(h.cell(1, 0));  // the 7 is picked, the 3 rides along
    ASSERT_NE(h.g().cubeTouch().selectCube, nullptr);
    EXPECT_EQ(h.g().cubeTouch().selectCube->number, 7);
    EXPECT_EQ(resting3->contactLayer, 11);
    EXPECT_EQ(resting7->contactLayer, 12);
    EXPECT_EQ(other->contactLayer, board::layers::kResting);
    EXPECT_EQ(h.g().board().held.size(), 2u);
    h.release();
    h.settle();
    EXPECT_EQ(resting3->contactLayer, board::layers::kResting);
    EXPECT_EQ(resting7->contactLayer, board::layers::kResting);
}

TEST_F(BoardFixture, SingleCubeDropsOntoTheTopOfAColumn) {
    h.place(0, 0, 1);
    h.place(2, 0, 2);
    h.place(2, 1, 3);
    // Released two rows above the column's top cube: it rests on that cube.
    h.move(0, 0, h.cell(2, 4) + ch::Vec2{0, 0.1f});
    EXPECT_EQ(h.column(2), "2,3,1");
    EXPECT_EQ(h.column(0), "");
}

TEST_F(BoardFixture, GroupOverAnEmptyColumnRestsOnTheFloor) {
    h.place(0, 0, 1);
    h.place(0, 1, 2);
    h.link(0, 0, 0, 1);
    h.move(0, 1, h.cell(3, 5));
    EXPECT_EQ(h.column(3), "1,2");
    EXPECT_EQ(h.board().getCubeitemWithLocation("3,0")->connectList.size(), 1u);
}

TEST_F(BoardFixture, GroupLandsOnItsHighestObstacle) {
    // A pair side by side over columns 1 and 2; column 2 is taller, so it decides.
    h.place(4, 0, 5);
    h.place(5, 0, 6);
    h.link(4, 0, 5, 0);
    h.place(1, 0, 1);
    h.place(2, 0, 2);
    h.place(2, 1, 3);
    h.place(2, 2, 4);
    h.move(4, 0, h.cell(1, 6));
    EXPECT_EQ(h.column(2), "2,3,4,6");
    EXPECT_EQ(h.column(1), "1,-,-,5");
}

TEST_F(BoardFixture, HeldCubeMergesIntoATouchedEqualCube) {
    h.keepPair(4, 5);
    h.place(0, 0, 4);
    h.place(2, 0, 4);
    h.press(h.cell(0, 0));
    h.dragTo(h.cell(0, 1));
    h.dragTo(h.cell(2, 1));
    h.dragTo(h.cell(2, 0));
    EXPECT_EQ(h.g().cubeTouch().selectCube, nullptr);  // the merge ended the hold
    h.release();
    ASSERT_TRUE(h.settle());
    EXPECT_EQ(h.column(2), "5");
    EXPECT_EQ(h.column(0), "");
    EXPECT_EQ(h.g().gameData().score, 5);
}

TEST_F(BoardFixture, HeldMergeNeverPutsARiderAboveTheTopRow) {
    h.keepPair(4, 5);
    for (int y = 0; y < 8; ++y) h.place(0, y, y % 2 ? 3 : 4);
    h.place(0, 8, 9);
    h.place(2, 0, 9);
    h.place(2, 1, 7);
    h.link(2, 0, 2, 1);
    h.press(h.cell(2, 0));
    ASSERT_NE(h.g().cubeTouch().selectCube, nullptr);
    const float pitch = h.g().cellPitch();
    const ch::Vec2 high = h.cell(2, 8) + ch::Vec2{0, pitch * 1.3f};
    h.dragTo(high);
    h.dragTo({h.cell(0, 8).x, high.y});
    h.dragTo(h.cell(0, 8) + ch::Vec2{0, pitch * 0.3f});  // the 9 comes down on the top 9
    // The rider would come down above the top row: no merge, the pair stays in the hand.
    ASSERT_NE(h.g().cubeTouch().selectCube, nullptr);
    EXPECT_EQ(h.at(0, 8)->number, 9);
    h.release();
    h.settle();
    int cubes = 0;
    for (auto& [loc, c] : h.board().cubeItemList) {
        ++cubes;
        EXPECT_TRUE(board::isBoardPlace(board::locationX(loc), board::locationY(loc))) << loc;
    }
    EXPECT_EQ(cubes, 13);           // nothing merged, nothing lost
    EXPECT_EQ(h.column(2), "9,7");  // back where it was lifted from
}

TEST_F(BoardFixture, ComboPaidAtRestIsInTheSavedScore) {
    h.keepPair(4, 5);
    for (int x = 0; x < 3; ++x) {
        h.place(x, 0, 3 + x);
        h.place(x, 1, 3 + x);
    }
    h.link(0, 1, 1, 1);
    h.link(1, 1, 2, 1);
    h.press(h.cell(1, 1));
    ASSERT_NE(h.g().cubeTouch().selectCube, nullptr);
    h.dragTo(h.cell(1, 1) - ch::Vec2{0, h.g().cellPitch() * 0.4f});
    h.release();
    ASSERT_TRUE(h.settle());
    EXPECT_EQ(h.column(0) + " " + h.column(1) + " " + h.column(2), "4 5 6");
    // Three merges in one move: the combo is paid after the rest that saved the board.
    EXPECT_EQ(h.g().gameData().score, 4 + 6 + 5 + (4 + 6 + 2 * 5));  // riders first
    EXPECT_EQ(SaveDataManger(h.store).GetInt(Config::Sg_now_score), h.g().gameData().score);
}

TEST_F(BoardFixture, HeldCubeIsStoppedByOtherNumbers) {
    h.place(0, 0, 4);
    h.place(1, 0, 6);
    h.press(h.cell(0, 0));
    h.dragTo(h.cell(1, 0));  // pushes into the 6: no merge, it stays outside
    ASSERT_NE(h.g().cubeTouch().selectCube, nullptr);
    EXPECT_LT(h.g().cubeTouch().selectCube->position().x, h.cell(1, 0).x - 0.3f);
    h.release();
    ASSERT_TRUE(h.settle());
    EXPECT_EQ(h.column(0), "4");
    EXPECT_EQ(h.column(1), "6");
}

TEST_F(BoardFixture, LiftedCubeLetsTheColumnFallWhileHeld) {
    h.place(0, 0, 2);
    h.place(0, 1, 5);
    h.place(0, 2, 7);
    h.press(h.cell(0, 1));
    h.dragTo(h.cell(0, 1) + ch::Vec2{0, 0.05f});
    h.dragTo(h.cell(3, 1));  // moved out: the cell empties, the 7 falls in
    h.advance(0.5);
    EXPECT_EQ(h.column(0), "2,7");
    h.release();
    ASSERT_TRUE(h.settle());
    EXPECT_EQ(h.column(3), "5");
}

TEST_F(BoardFixture, PressWhileTheBoardMovesPicksNothing) {
    h.place(0, 4, 3);
    h.place(2, 0, 6);
    h.board().checkAllCube();
    h.frames(1);
    h.press(h.cell(2, 0));
    EXPECT_EQ(h.g().cubeTouch().selectCube, nullptr);
}

TEST(Clock, CountdownWaitsAtZeroWhileACubeIsHeld) {
    Harness h;
    h.play(5);
    h.press(h.cell(0, 0));
    ASSERT_NE(h.g().cubeTouch().selectCube, nullptr);
    h.advance(10.5);
    EXPECT_EQ(h.board().nowTime, 0);
    EXPECT_EQ(h.calls().count("SoundManager.playGameSound Puzzle_Whoosh"), 0);
    h.release();
    h.settle();
    h.frames(2);
    EXPECT_GE(h.calls().count("SoundManager.playGameSound Puzzle_Whoosh"), 1);
    EXPECT_GT(h.board().nowTime, 9);
}

TEST(Clock, TwoPopUpsResumeOnlyWhenTheLastCloses) {
    Harness h;
    h.play(5);
    h.advance(2);
    h.g().openPopUp();
    h.g().openPopUp();
    float left = h.board().nowTime;
    h.advance(3);
    EXPECT_EQ(h.board().nowTime, left);
    h.g().closePopUp();
    EXPECT_FALSE(h.board().isTimeStart);
    h.advance(1);
    EXPECT_EQ(h.board().nowTime, left);
    h.g().closePopUp();
    EXPECT_TRUE(h.board().isTimeStart);
    h.advance(1);
    EXPECT_NEAR(h.board().nowTime, left - 1, 0.05);
}

TEST(Clock, TimeBarFallsLinearlyAndTheBoardRisesAtZero) {
    Harness h;
    h.play(5);
    h.calls().clear();
    h.advance(5);
    EXPECT_NEAR(h.board().nowTime, 5, 0.05);
    h.advance(5.1);
    EXPECT_EQ(h.calls().count("SoundManager.playGameSound Puzzle_Whoosh"), 1);
    EXPECT_GT(h.board().nowTime, 9.5);
}

TEST(Clock, CubeInTopRowLosesAtExpiry) {
    Harness h;
    h.play(5);
    h.clearBoard();
    for (int y = 0; y <= 8; ++y) h.place(0, y, y % 2 ? 3 : 4);
    for (int x = 0; x < 6; ++x) h.place(x, -1, 1 + x);
    h.advance(10.2);
    EXPECT_TRUE(h.g().board().gameOver);
    EXPECT_FALSE(SaveDataManger(h.store).GetBool(Config::Sg_have_save));
    EXPECT_EQ(h.calls().count("PostEventScript.SendEvent 1102"), 1);
    h.advance(2.6);
    EXPECT_EQ(h.calls().count("UIManager.showRevivePanel"), 1);
}

// Nobody sees the skill guides in a headless game: each closes unused at once, so the
// countdown they paused goes on and the flag stays false until the skill is really used.
TEST(SkillGuides, KnifeGuideClosesAndTheCountdownRunsOn) {
    Harness h;
    SaveDataManger(h.store).SetBool(Config::Sg_knife, false);
    h.play(15);
    h.calls().clear();
    h.g().rise();
    ASSERT_EQ(h.calls().count("UIManager.showKnifeSkillPanel"), 1);
    EXPECT_TRUE(h.board().isTimeStart);
    EXPECT_FALSE(h.board().isPause);
    EXPECT_FALSE(SaveDataManger(h.store).GetBool(Config::Sg_knife));
    EXPECT_FALSE(h.g().board().links.empty());  // the rise's links stay
    h.settle();
    h.advance(10.2);
    EXPECT_EQ(h.calls().count("SoundManager.playGameSound Puzzle_Whoosh"), 2);
}

TEST(SkillGuides, ClockGuideClosesAndTheBoardStillRisesAtZero) {
    Harness h;
    SaveDataManger(h.store).SetBool(Config::Sg_clock, false);
    h.play(15);
    h.calls().clear();
    h.advance(9.5);
    EXPECT_GE(h.calls().count("UIManager.showClockSkillPanel"), 1);
    EXPECT_TRUE(h.board().isTimeStart);
    h.advance(0.7);
    EXPECT_EQ(h.calls().count("SoundManager.playGameSound Puzzle_Whoosh"), 1);
    EXPECT_FALSE(SaveDataManger(h.store).GetBool(Config::Sg_clock));
}

// With another pop-up open, closing the guide leaves the countdown stopped.
TEST(SkillGuides, ClosedGuideLeavesOtherPopUpsPausing) {
    Harness h;
    SaveDataManger(h.store).SetBool(Config::Sg_knife, false);
    h.play(15);
    h.g().openPopUp();
    h.g().rise();
    EXPECT_FALSE(h.board().isTimeStart);
    h.g().closePopUp();
    EXPECT_TRUE(h.board().isTimeStart);
}

TEST(Start, GuideBoardIsScripted) {
    Harness h(7, std::nullopt, false);
    h.g().startLevel(5);
    EXPECT_EQ(h.column(3), "");
    EXPECT_EQ(h.column(5), "3,5");
    EXPECT_EQ(h.at(0, 0)->teach_cube_index, 1);
    EXPECT_TRUE(h.at(5, 1)->cashOn());  // cash cubes are on in the packaged default
    for (int x = 0; x < 6; ++x) EXPECT_NE(h.at(x, -1), nullptr);
    EXPECT_TRUE(h.board().isTimeStart);
}

TEST(Start, GuideAcceptsOnlyTheScriptedCubeAndColumn) {
    Harness h(7, std::nullopt, false);
    h.g().startLevel(5);
    h.frames(1);
    h.press(h.cell(1, 0));  // teach index 2: refused at step 0
    EXPECT_EQ(h.g().cubeTouch().selectCube, nullptr);
    h.release();
    h.press(h.cell(0, 0));
    ASSERT_NE(h.g().cubeTouch().selectCube, nullptr);
    h.dragTo(h.cell(0, 2));
    h.release();
    h.advance(0.35);
    EXPECT_EQ(h.column(0), "1");  // slid back: column 0 is not column 2
    EXPECT_EQ(h.board().teach_touch_step, 0);
    h.press(h.cell(0, 0));
    h.dragTo(h.cell(0, 2));
    h.dragTo(h.cell(2, 2));
    h.release();
    h.settle();
    EXPECT_EQ(h.board().teach_touch_step, 1);
    EXPECT_EQ(h.column(2), "2");  // landed on the 1 of column 2 and merged
}

TEST(Save, RelaunchRestoresTheBoardAndItsLinks) {
    Harness h;
    h.play(5);
    h.clearBoard();
    h.stopClock();
    h.place(2, 0, 4);
    h.place(2, -1, 6);
    h.link(2, 0, 2, -1);
    h.place(3, 0, 9)->setMarker(h.at(3, 0)->GoldCubeSprite, true);
    // A board at rest has its whole incoming row.
    for (int x : {0, 1, 3, 4, 5}) h.place(x, -1, x + 1);
    h.board().saveGameData();
    auto links = SaveDataManger(h.store).GetStringArray(Config::Sg_connect_list);
    ASSERT_EQ(links.size(), 1u);
    h.relaunch();
    h.g().startLevel(5);
    EXPECT_EQ(h.column(2), "4");
    ASSERT_NE(h.at(2, -1), nullptr);
    EXPECT_EQ(h.at(2, -1)->number, 6);
    EXPECT_EQ(h.at(2, 0)->connectList.size(), 1u);
    EXPECT_TRUE(h.at(3, 0)->goldOn());
    EXPECT_EQ(h.calls().count("PostEventScript.SendEvent 1107"), 1);
}

struct BadSave {
    const char* name;
    std::vector<std::string> locations;
    std::vector<int32_t> numbers;
    std::vector<int32_t> golds;
    std::vector<std::string> links;
    bool incomingRow = true;  // a whole incoming row is added, so only the named fault is left
};

TEST(Save, ASnapshotThatDoesNotHoldTogetherStartsAFreshBoard) {
    const BadSave cases[] = {
        {"number list short", {"0,0", "1,0"}, {3}, {0, 0}, {}},
        {"gold list short", {"0,0", "1,0"}, {3, 4}, {0}, {}},
        {"off the board", {"6,0"}, {3}, {0}, {}},
        {"row below the incoming row", {"0,-2"}, {3}, {0}, {}},
        {"not a location", {"a,b"}, {3}, {0}, {}},
        {"two in one cell", {"0,0", "0,0"}, {3, 4}, {0, 0}, {}},
        {"number", {"0,0"}, {26}, {0}, {}},
        {"a cube over a gap", {"0,0", "0,2"}, {3, 4}, {0, 0}, {}},
        {"a group over a gap", {"1,2", "2,2", "1,0"}, {3, 4, 5}, {0, 0, 0}, {"1,2~2,2"}},
        {"incoming row short",
         {"0,0", "0,-1", "1,-1", "2,-1", "3,-1", "4,-1"},
         {3, 1, 2, 3, 4, 5},
         {0, 0, 0, 0, 0, 0},
         {},
         false},
    };
    for (BadSave bad : cases) {
        SCOPED_TRACE(bad.name);
        for (int x = 0; bad.incomingRow && x < 6; ++x) {
            bad.locations.push_back(std::to_string(x) + ",-1");
            bad.numbers.push_back(x + 1);
            bad.golds.push_back(0);
        }
        Harness h;
        {
            SaveDataManger(h.store).SetStringArray(Config::Sg_location_list, bad.locations);
            SaveDataManger(h.store).SetIntArray(Config::Sg_number_list, bad.numbers);
            SaveDataManger(h.store).SetIntArray(Config::Sg_isgold_list, bad.golds);
            SaveDataManger(h.store).SetStringArray(Config::Sg_connect_list, bad.links);
            SaveDataManger(h.store).SetBool(Config::Sg_have_save, true);
        }
        ch::LogCapture log;
        h.g().startLevel(5);
        int dropped = 0;
        for (auto& line : log.lines())
            dropped += line.find("saved board dropped") != std::string::npos;
        EXPECT_EQ(dropped, 1);
        // A fresh board: three generated rows.
        int cubes = 0;
        for (int x = 0; x < 6; ++x)
            for (int y = -1; y <= 1; ++y) cubes += h.at(x, y) != nullptr;
        EXPECT_EQ(cubes, 18);
        EXPECT_FALSE(h.board().restoredBoard);
    }
}

// A damaged count (one slot of the save) is refused before its elements are read: a count in
// the billions would otherwise exhaust memory on the way to the fresh board.
TEST(Save, ACountNoBoardCanHoldStartsAFreshBoard) {
    for (const std::string& key :
         {Config::Sg_location_list + "StringArray", Config::Sg_number_list + "IntArray",
          Config::Sg_isgold_list + "IntArray", Config::Sg_ispuzzle_list + "IntArray",
          Config::cash_iscash_list + "IntArray", Config::case_iscase_list + "IntArray",
          Config::Sg_connect_list + "StringArray"}) {
        SCOPED_TRACE(key);
        Harness h;
        {
            SaveDataManger(h.store).SetStringArray(Config::Sg_location_list, {"0,0"});
            SaveDataManger(h.store).SetIntArray(Config::Sg_number_list, {3});
            SaveDataManger(h.store).SetIntArray(Config::Sg_isgold_list, {0});
            SaveDataManger(h.store).SetInt(key, 2000000000);
            SaveDataManger(h.store).SetBool(Config::Sg_have_save, true);
        }
        ch::LogCapture log;
        h.g().startLevel(5);
        EXPECT_TRUE(log.contains("saved board dropped"));
        EXPECT_FALSE(h.board().restoredBoard);
        EXPECT_NE(h.at(0, 1), nullptr);  // three generated rows
    }
}

// The bubble is made when offered, so the next one waits 30 seconds.
TEST(Skills, BombBubbleOfferedAtMostOnceIn30Seconds) {
    Harness h;
    h.play(5);
    h.clearBoard();
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x) h.place(x, y, 1 + (x + 7 * y) % 20);
    for (int x = 0; x < 6; ++x) h.place(x, -1, 21);
    h.board().boomNoFlyTime = 31;
    h.board().boomNoUseTime = 1000;
    SaveDataManger(h.store).SetFloat(Config::sg_now_haveboom, 2);
    h.g().rise();
    EXPECT_EQ(h.calls().count("UIManager.showBoomBubble"), 1);
    EXPECT_EQ(h.board().boomNoFlyTime, 0);
    h.advance(1);
    h.g().rise();
    EXPECT_EQ(h.calls().count("UIManager.showBoomBubble"), 1);
}

TEST(Skills, KnifeCutsEveryLinkAndTheFormerGroupFalls) {
    Harness h;
    h.play(5);
    h.clearBoard();
    h.stopClock();
    h.keepPair(4, 5);
    h.place(0, 0, 2);
    h.place(1, 0, 8);
    h.place(0, 1, 5);
    h.place(1, 1, 8);
    h.link(0, 1, 1, 1);
    h.link(0, 0, 1, 0);
    h.g().knife();
    ASSERT_TRUE(h.settle());
    EXPECT_EQ(h.column(1), "9");
    EXPECT_EQ(h.column(0), "2,5");
    EXPECT_TRUE(h.g().board().links.empty());
}

TEST(Skills, BombRemovesAFifthLowestFirst) {
    Harness h;
    h.play(5);
    h.clearBoard();
    h.stopClock();
    int n = 1;
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x) h.place(x, y, (n++ % 12) + 1);
    for (int x = 0; x < 6; ++x) h.place(x, -1, 1);
    ASSERT_EQ(h.board().cubeItemList.size(), 36u);
    h.g().bomb();
    h.advance(0.8 + 0.5 + 0.45 + 0.05);
    EXPECT_EQ(h.board().cubeItemList.size(), 35u);  // the first missile has struck
    ASSERT_TRUE(h.settle(20));
    int ones = 0;
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 6; ++x)
            if (h.at(x, y) && h.at(x, y)->number == 1) ++ones;
    EXPECT_EQ(ones, 0);
    EXPECT_TRUE(h.board().isTimeStart);
}

TEST(Skills, ReviveShakesOffAThirdAndRestartsTheCountdown) {
    Harness h;
    h.play(5);
    h.clearBoard();
    h.stopClock();
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x) h.place(x, y, ((x + y) % 2) ? 2 * (y + 1) : 2 * (y + 1) + 1);
    for (int x = 0; x < 6; ++x) h.place(x, -1, 1);
    int before = static_cast<int>(h.board().cubeItemList.size());
    int revives = h.board().getRemainingReviveTime();
    h.g().revive();
    ASSERT_TRUE(h.settle(20));
    EXPECT_EQ(h.board().getRemainingReviveTime(), revives - 1);
    EXPECT_LE(static_cast<int>(h.board().cubeItemList.size()), before - before / 3);
    for (int x = 0; x < 6; ++x) ASSERT_NE(h.at(x, -1), nullptr);  // the incoming row stays
    EXPECT_TRUE(h.board().isTimeStart);
    EXPECT_LT(h.board().boomNoUseTime, 1);
}

}  // namespace

namespace {

TEST(TwoGames, EachSeesOnlyItsOwnManagers) {
    Harness first;
    first.play(5);
    // A second game in the same process (on the same stored values) while the first runs.
    auto second = std::make_unique<Game>(&first.store, 9);
    ASSERT_TRUE(second->ready());
    ch::Engine& a = first.g().engine();
    ch::Engine& b = second->engine();
    EXPECT_EQ(CubeManager::instance(a), &first.board());
    EXPECT_EQ(CubeManager::instance(b), &second->cubeManager());
    EXPECT_EQ(GameDataManager::instance(a), &first.g().gameData());
    EXPECT_NE(NetInfoMgr::instance(a), NetInfoMgr::instance(b));
    EXPECT_NE(NetInfoMgr::instance(b), nullptr);
    second.reset();
    // The first game goes on with its own objects: a merge still scores and saves.
    first.clearBoard();
    first.stopClock();
    first.keepPair(0, 5);
    first.place(2, 0, 3);
    first.place(3, 0, 3);
    first.move(2, 0, first.cell(3, 1));
    EXPECT_EQ(first.column(3), "4");
    EXPECT_EQ(CubeManager::instance(a), &first.board());
    EXPECT_GT(first.g().gameData().score, 0);
}

TEST(TwoGames, EachReadsAndWritesOnlyItsOwnStore) {
    Harness first;
    Harness second(9);  // a second game on a store of its own, while the first runs
    first.store.setInt(Config::Sg_gold, 40);
    second.store.setInt(Config::Sg_gold, 70);
    first.g().gameData().addGold(5);
    second.g().gameData().subGold(10);
    EXPECT_EQ(first.store.getInt(Config::Sg_gold), 45);
    EXPECT_EQ(second.store.getInt(Config::Sg_gold), 60);

    // The first game's board saves a merge into its store, and only there.
    const int secondScore = second.store.getInt(Config::Sg_now_score);
    first.clearBoard();
    first.stopClock();
    first.keepPair(0, 5);
    first.place(2, 0, 3);
    first.place(3, 0, 3);
    first.move(2, 0, first.cell(3, 1));
    EXPECT_EQ(first.column(3), "4");
    EXPECT_GT(first.store.getInt(Config::Sg_now_score), 0);
    EXPECT_EQ(second.store.getInt(Config::Sg_now_score), secondScore);
    EXPECT_EQ(SaveDataManger::of(first.g().engine()).GetInt(Config::Sg_gold), 45);
    EXPECT_EQ(SaveDataManger::of(second.g().engine()).GetInt(Config::Sg_gold), 60);
}

}  // namespace
