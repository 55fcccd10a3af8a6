// The board while moves overlap: a group waiting on another's fall, a release while a column
// falls, the knife while a group is held, skills that end during a rise or meet each other,
// and saves taken in the middle of a move.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>

#include "engine/Log.h"
#include "storage/Config.h"
#include "storage/SaveDataManger.h"
#include "tests/harness/Harness.h"

namespace {

struct Overlap : ::testing::Test {
    Harness h;
    void SetUp() override {
        h.play(5);
        h.clearBoard();
        h.stopClock();
    }
    // A whole incoming row, so the board can be saved and restored.
    void incomingRow(int first = 1) {
        for (int x = 0; x < 6; ++x) h.place(x, -1, first + x);
    }
    // Every link joins neighbours.
    void expectLinksBetweenNeighbours() {
        for (const std::string& link : h.g().board().links) {
            auto ends = board::parseLink(link);
            ASSERT_TRUE(ends);
            int dx = board::locationX(ends->first) - board::locationX(ends->second);
            int dy = board::locationY(ends->first) - board::locationY(ends->second);
            EXPECT_EQ(std::abs(dx) + std::abs(dy), 1) << link;
        }
    }
    // Registered cells with their numbers, in "x,y=n" form.
    std::set<std::string> cells() {
        std::set<std::string> out;
        for (auto& [loc, c] : h.board().cubeItemList)
            out.insert(loc + "=" + std::to_string(c->number));
        return out;
    }
    // Sum of 2^n over the living cubes: kept by every merge.
    long long weight() {
        long long w = 0;
        for (CubeItem* c : h.board().livingCubes)
            if (!c->gone) w += 1LL << c->number;
        return w;
    }
};

// A group whose overhanging member waits keeps it when a group standing under that member
// is handled later: the member does not fall alone, and the board saved at rest comes back.
TEST_F(Overlap, AGroupWaitingOnItsOtherBottomIsNotTornByAGroupBelow) {
    h.board().nowMax = 22;
    for (auto [x, y, n] : {std::tuple{0, 0, 4},
                           {0, 1, 11},
                           {0, 2, 9},
                           {1, 2, 8},
                           {1, 3, 7},
                           {1, 0, 10},
                           {2, 0, 5},
                           {5, 0, 14},
                           {5, 1, 13},
                           {4, 0, 13}})
        h.place(x, y, n);
    h.link(0, 0, 0, 1);
    h.link(0, 1, 0, 2);
    h.link(0, 2, 1, 2);
    h.link(1, 0, 2, 0);
    incomingRow(15);
    h.move(5, 1, h.cell(5, 1));
    ASSERT_TRUE(h.settle());
    expectLinksBetweenNeighbours();
    ASSERT_NE(h.at(1, 2), nullptr);
    EXPECT_EQ(h.at(1, 2)->number, 8);
    EXPECT_EQ(h.g().board().links.size(), 4u);
    const auto before = cells();
    h.relaunch();
    h.g().startLevel(5);
    EXPECT_TRUE(h.board().restoredBoard);
    EXPECT_EQ(cells(), before);
}

// Released over a full column while the column it was lifted from still falls into its
// cell: the cube goes elsewhere, never into the cell a falling cube is bound for.
TEST_F(Overlap, AReleaseOverAFullColumnNeverTakesACellAFallingCubeIsBoundFor) {
    h.board().move_time = 1.0f;  // the fall lasts while the cube is carried away
    h.place(2, 0, 20);
    h.place(2, 1, 5);
    h.place(2, 2, 6);
    for (int y = 0; y < 9; ++y) h.place(0, y, 10 + y);
    incomingRow(1);
    const size_t cubes = h.board().livingCubes.size();
    const long long before = weight();
    h.press(h.cell(2, 1));
    h.dragTo(h.cell(1, 1), 0.5f);
    h.frames(2);  // the lifted cube's cell is free: the column above falls into it
    ASSERT_FALSE(h.at(2, 2)->canMove);
    ch::Vec2 top = h.cell(1, 8);
    h.dragTo({top.x, top.y + h.g().cellPitch()}, 1.0f);
    h.dragTo({h.cell(0, 8).x, top.y + h.g().cellPitch()}, 1.0f);
    h.release();
    ASSERT_TRUE(h.settle());
    EXPECT_EQ(h.board().cubeItemList.size(), cubes);
    EXPECT_EQ(weight(), before);
    EXPECT_EQ(h.column(2), "20,6");
    for (CubeItem* c : h.board().livingCubes)
        EXPECT_EQ(h.board().getCubeitemWithLocation(c->location), c);
}

// A board of 30 cubes, lowest numbers spread out, and its incoming row.
void fullBoard(Overlap& t) {
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x) t.h.place(x, y, 1 + (x * 5 + y * 7) % 23);
    t.incomingRow(2);
}

std::vector<std::string> hanging(Harness& h) {
    std::vector<std::string> out;
    for (auto& [loc, c] : h.board().cubeItemList) {
        int x = board::locationX(loc), y = board::locationY(loc);
        if (y >= 1 && !h.at(x, y - 1)) out.push_back(loc);
    }
    return out;
}

// The bomb's last explosion ends while the board rises: the resolution it asks for waits
// until the rise is done instead of being lost, and nothing is left hanging.
TEST_F(Overlap, ABombEndingDuringARiseStillResolvesTheBoard) {
    fullBoard(*this);
    const int n = static_cast<int>(h.board().cubeItemList.size()) / 5;
    h.g().bomb();
    // The last explosion ends 0.8 + (n - 1) * 0.3 + 0.5 + 0.45 s after the bomb; the rise
    // takes 0.3 s.
    h.advance(0.8 + (n - 1) * 0.3 + 0.5 + 0.45 - 0.1);
    h.g().rise();
    ASSERT_TRUE(h.settle());
    EXPECT_TRUE(hanging(h).empty()) << hanging(h).front();
    EXPECT_EQ(h.board().pendingEffects, 0);
}

// A revive while the bomb's missiles fly: both pick the lowest cubes. A cube is removed once,
// by whichever comes first, no missile reads a cube the revive destroyed, and both effects
// finish (the countdown restarts, the board resolves).
TEST_F(Overlap, AReviveWhileMissilesFlyRemovesEachCubeOnceAndBothFinish) {
    fullBoard(*this);
    const size_t cubes = h.board().cubeItemList.size();
    h.g().bomb();
    h.frames(1);
    h.g().revive();
    ASSERT_TRUE(h.settle());
    EXPECT_EQ(h.board().pendingEffects, 0);
    EXPECT_TRUE(h.board().isTimeStart);
    // The revive's third covers the bomb's fifth: only the revive's count is gone (before
    // merges, which only lower the count further).
    EXPECT_LE(h.board().cubeItemList.size(), cubes - cubes / 3);
    EXPECT_TRUE(hanging(h).empty());
    for (CubeItem* c : h.board().livingCubes)
        EXPECT_EQ(h.board().getCubeitemWithLocation(c->location), c);
}

// The knife lands while a pair is held: the cut reaches the hand, and the release still puts
// both cubes down, registered and saved.
TEST_F(Overlap, TheKnifeWhileAPairIsHeldLosesNoRider) {
    h.keepPair(4, 5);
    h.place(2, 0, 3);
    h.place(3, 0, 7);
    h.link(2, 0, 3, 0);
    incomingRow(10);
    const size_t cubes = h.board().livingCubes.size();
    h.press(h.cell(2, 0));
    h.dragTo(h.cell(1, 2));
    h.g().knife();
    h.release();
    ASSERT_TRUE(h.settle());
    EXPECT_EQ(h.board().cubeItemList.size(), cubes);
    EXPECT_EQ(h.column(1), "3");
    EXPECT_EQ(h.column(2), "7");
    EXPECT_TRUE(h.g().board().links.empty());
    EXPECT_EQ(SaveDataManger(h.store).GetStringArray(Config::Sg_location_list).size(), cubes);
}

// The knife right after a release, while the pair drops: the rider is given back to the
// board, so it stays when the picked cube then merges away.
TEST_F(Overlap, TheKnifeDuringADropLeavesNoRiderOnThePickedCube) {
    h.keepPair(4, 5);
    h.place(0, 0, 3);
    h.place(2, 0, 3);
    h.place(3, 0, 7);
    h.link(2, 0, 3, 0);
    incomingRow(10);
    h.press(h.cell(2, 0));
    h.dragTo(h.cell(0, 2));
    h.release();
    h.g().knife();
    ASSERT_TRUE(h.settle());
    EXPECT_EQ(h.column(0), "4");
    EXPECT_EQ(h.column(1), "7");
    ASSERT_NE(h.at(1, 0), nullptr);
    EXPECT_EQ(h.at(1, 0)->node()->parent(), h.board().builderNode());
}

// A save taken while a group is held keeps it: at its lift-off cells, or, once the column
// has fallen into them, on top of what fell in. A kill at that moment loses nothing.
TEST_F(Overlap, ASaveWhileAGroupIsHeldKeepsTheHand) {
    h.keepPair(4, 5);
    h.place(0, 0, 5);
    h.place(0, 1, 8);
    h.place(1, 1, 9);
    h.place(1, 0, 2);
    h.place(0, 2, 6);
    h.link(0, 1, 1, 1);
    incomingRow(10);
    const long long before = weight();
    h.press(h.cell(0, 1));
    h.dragTo(h.cell(2, 4));
    ASSERT_TRUE(h.g().cubeTouch().selectCube);
    h.advance(1);  // the 6 falls into the lifted cell and the board rests: a save
    ASSERT_EQ(h.column(0), "5,6");
    h.relaunch();
    h.g().startLevel(5);
    ASSERT_TRUE(h.board().restoredBoard);
    EXPECT_EQ(weight(), before);
    EXPECT_EQ(h.column(0), "5,6,8");
    EXPECT_EQ(h.column(1), "2,-,9");
    EXPECT_EQ(h.g().board().links.size(), 1u);
}

// A held pair whose picked cube touches its equal while the rider would come down on a cube
// of another number makes no merge (one of the two would be lost); with the rider's cell free
// it merges.
TEST_F(Overlap, AHeldMergeNeverPutsARiderOnACubeOfAnotherNumber) {
    h.keepPair(4, 5);
    h.place(0, 0, 3);
    h.place(1, 0, 9);
    h.place(2, 0, 3);
    h.place(3, 0, 7);
    h.link(2, 0, 3, 0);
    incomingRow(10);
    const long long before = weight();
    h.press(h.cell(2, 0));
    h.dragTo(h.cell(2, 2));
    h.dragTo(h.cell(0, 2));
    h.dragTo(h.cell(0, 0), 0.05f);
    EXPECT_EQ(h.at(0, 0)->number, 3);  // no merge while the 7 would land on the 9
    h.release();
    ASSERT_TRUE(h.settle());
    EXPECT_EQ(weight(), before);
    for (CubeItem* c : h.board().livingCubes)
        EXPECT_EQ(h.board().getCubeitemWithLocation(c->location), c);
}

// One bad link costs that link only: the board and every other link come back.
TEST(SaveLinks, ABadLinkIsDroppedAloneAndLogged) {
    struct Case {
        const char* name;
        std::vector<std::string> locations;
        std::vector<int32_t> numbers;
        std::vector<std::string> links;
        size_t kept;
    };
    const Case cases[] = {
        {"not neighbours", {"0,0", "2,0", "1,0"}, {3, 4, 5}, {"0,0~2,0", "1,0~2,0"}, 1},
        {"equal numbers", {"0,0", "1,0", "2,0"}, {3, 3, 5}, {"0,0~1,0", "1,0~2,0"}, 1},
        {"equal numbers across groups",
         {"0,0", "1,0", "2,0", "3,0"},
         {3, 4, 5, 3},
         {"0,0~1,0", "2,0~3,0", "1,0~2,0"},
         2},
        {"malformed", {"0,0", "1,0"}, {3, 4}, {"0,0", "0,0~1,0"}, 1},
        {"no cube", {"0,0", "1,0"}, {3, 4}, {"0,0~0,1", "0,0~1,0"}, 1},
        {"group over four",
         {"0,0", "1,0", "2,0", "3,0", "4,0"},
         {1, 2, 3, 4, 5},
         {"0,0~1,0", "1,0~2,0", "2,0~3,0", "3,0~4,0"},
         3},
        {"twice", {"0,0", "1,0"}, {3, 4}, {"0,0~1,0", "1,0~0,0"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> locations = c.locations;
        std::vector<int32_t> numbers = c.numbers;
        for (int x = 0; x < 6; ++x) {
            locations.push_back(std::to_string(x) + ",-1");
            numbers.push_back(10 + x);
        }
        Harness h;
        {
            SaveDataManger(h.store).SetStringArray(Config::Sg_location_list, locations);
            SaveDataManger(h.store).SetIntArray(Config::Sg_number_list, numbers);
            SaveDataManger(h.store).SetIntArray(Config::Sg_isgold_list,
                                                std::vector<int32_t>(locations.size(), 0));
            SaveDataManger(h.store).SetStringArray(Config::Sg_connect_list, c.links);
            SaveDataManger(h.store).SetBool(Config::Sg_have_save, true);
        }
        ch::LogCapture log;
        h.g().startLevel(5);
        EXPECT_TRUE(h.board().restoredBoard);
        EXPECT_FALSE(log.contains("saved board dropped"));
        EXPECT_TRUE(log.contains("dropped"));
        EXPECT_EQ(h.g().board().links.size(), c.kept);
        EXPECT_EQ(h.board().cubeItemList.size(), locations.size());
    }
}

// The number, gold and marker lists need only be at least as long as the locations.
TEST(SaveLinks, ListsLongerThanTheLocationsAreRead) {
    Harness h;
    std::vector<std::string> locations{"0,0", "1,0"};
    for (int x = 0; x < 6; ++x) locations.push_back(std::to_string(x) + ",-1");
    {
        SaveDataManger(h.store).SetStringArray(Config::Sg_location_list, locations);
        SaveDataManger(h.store).SetIntArray(Config::Sg_number_list,
                                            {3, 4, 10, 11, 12, 13, 14, 15, 7, 7});
        SaveDataManger(h.store).SetIntArray(Config::Sg_isgold_list, {1, 0, 0, 0, 0, 0, 0, 0, 1});
        SaveDataManger(h.store).SetIntArray(Config::Sg_ispuzzle_list, {0, 1, 0, 0, 0, 0, 0, 0});
        SaveDataManger(h.store).SetBool(Config::Sg_have_save, true);
    }
    h.g().startLevel(5);
    ASSERT_TRUE(h.board().restoredBoard);
    ASSERT_NE(h.at(1, 0), nullptr);
    EXPECT_EQ(h.at(0, 0)->number, 3);
    EXPECT_TRUE(h.at(0, 0)->goldOn());
    EXPECT_TRUE(h.at(1, 0)->puzzleOn());
    EXPECT_EQ(h.board().cubeItemList.size(), locations.size());
}

}  // namespace

namespace {

// Found by the soak after a bomb: a group that can fall is handled first, then a group under
// one of its members is told to wait; the first group waits too, in one piece, even though
// a group handled earlier still stands under the second.
TEST_F(Overlap, AGroupStoppedByAGroupHandledAfterItStaysWhole) {
    const char* rows[] = {
        ". 7 . 5 7 .",   "5 6 5 . 4 9",  ". 4 8 9 8 7",
        "5 7 5 6 10 10", ". 9 . 8 . 11", ". . . 12 . 8",
    };
    for (int y = 0; y < 6; ++y) {
        std::istringstream in(rows[y]);
        for (int x = 0; x < 6; ++x) {
            std::string t;
            in >> t;
            if (t != ".") h.place(x, y, std::stoi(t));
        }
    }
    incomingRow(1);
    h.link(3, 3, 2, 3);
    h.link(2, 2, 2, 3);
    h.link(4, 0, 3, 0);
    h.link(1, 2, 1, 1);
    h.link(4, 2, 3, 2);
    h.link(1, 3, 0, 3);
    h.board().checkAllCube();
    ASSERT_TRUE(h.settle());
    expectLinksBetweenNeighbours();
}
}  // namespace
