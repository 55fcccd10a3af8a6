// Locations and the two registries.
#include <gtest/gtest.h>

#include "board/InsertionMap.h"
#include "tests/harness/Harness.h"

namespace {

TEST(Location, ReadsAndMoves) {
    EXPECT_EQ(CubeManager::getLocationX("3,-1"), 3);
    EXPECT_EQ(CubeManager::getLocationY("3,-1"), -1);
    // The offsets are added to the column and row read from the text: 3 + 0 gives 3, and -1 + 1
    // gives 0.
    EXPECT_EQ(CubeManager::getLocation(0, 1, "3,-1"), "3,0");
    // A location is exactly two integers. One part, a part that is not a number, or a third part
    // makes the whole parse fail instead of giving a partial result.
    EXPECT_FALSE(board::parseLocation("3"));
    EXPECT_FALSE(board::parseLocation("3,x"));
    EXPECT_FALSE(board::parseLocation("3,1,2"));
}

TEST(InsertionMap, ReplacingKeepsPlaceReAddingMovesToTheEnd) {
    InsertionMap<int> m;
    m.set("a", 1);
    m.set("b", 2);
    m.set("a", 3);
    EXPECT_EQ(m.begin()->first, "a");
    EXPECT_EQ(m.begin()->second, 3);
    // Erasing gives up the key's place, so the next set of "a" appends it behind "b". The earlier
    // overwrite left it in front.
    m.erase("a");
    m.set("a", 4);
    EXPECT_EQ(m.begin()->first, "b");
    m.set("c", 2);
    // The match is by value, so both "b" and "c" go and only "a", holding 4, is left.
    EXPECT_EQ(m.eraseValue(2), 2);
    EXPECT_EQ(m.size(), 1u);
}

struct Registry : ::testing::Test {
    Harness h;
    void SetUp() override {
        h.play(5);
        h.clearBoard();
        h.stopClock();
    }
};

TEST_F(Registry, UpCubeLooksOnlyAboveAndNeverFromTheTopRow) {
    CubeItem* c = h.place(2, 5, 3);
    // The search from row 1 passes the empty cells between and finds the cube at row 5.
    EXPECT_EQ(h.board().getUpCubeItem("2,1"), c);
    // A cube is not its own upper neighbour, and row 5 is checked before the next cube goes in
    // higher up the same column.
    EXPECT_EQ(h.board().getUpCubeItem("2,5"), nullptr);
    h.place(2, 8, 4);
    EXPECT_EQ(h.board().getUpCubeItem("2,8"), nullptr);
}

TEST_F(Registry, AddReplacesRemoveTakesEveryKey) {
    CubeItem* a = h.place(0, 0, 3);
    CubeItem* b = h.place(1, 0, 4);
    // From here b is registered under both "0,0" and "1,0", while a is under no key.
    h.board().addCubeItem("0,0", b);
    EXPECT_EQ(h.at(0, 0), b);
    EXPECT_EQ(a->location, "0,0");  // the replaced cube keeps its own text
    // Removal goes by the cube and not by its location text, so both of b's keys are cleared in
    // one call.
    h.board().removeCubeItem(b);
    EXPECT_EQ(h.at(0, 0), nullptr);
    EXPECT_EQ(h.at(1, 0), nullptr);
    EXPECT_TRUE(h.board().cubeItemList.empty());
}

TEST(Layout, CellsAreBuiltOnceAndTheGridIsCentred) {
    Harness h;
    h.play(5);
    // This is a copy, so the points of the first game can be compared after the second play.
    auto spawn = h.g().cubeCreate().initPointList;
    size_t nodes = h.g().cubeManager().cubeItemBGList.size();
    EXPECT_EQ(nodes, 54u);
    h.play(10);
    EXPECT_EQ(h.g().cubeManager().cubeItemBGList.size(), 54u);
    EXPECT_EQ(h.g().cubeCreate().initPointList.size(), 6u);
    EXPECT_EQ(h.g().cubeCreate().initPointList[0], spawn[0]);
    // Columns 0 and 5 are the outermost, so x values that cancel out put the grid's middle at
    // zero.
    EXPECT_NEAR(h.cell(0, 0).x + h.cell(5, 0).x, 0, 1e-5);
    EXPECT_NEAR(h.cell(0, 1).y - h.cell(0, 0).y, h.g().cellPitch(), 1e-5);
    // Row -1 sits apart from the grid: its distance to row 0 is a cube plus its own gap, not the
    // regular cell pitch.
    EXPECT_NEAR(h.cell(0, 0).y - h.cell(0, -1).y,
                h.g().cubeCreate().cube_x + h.g().cubeCreate().space2, 1e-5);
}

}  // namespace
