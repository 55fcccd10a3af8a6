// The simulator's board checks: each rule caught on a small board that breaks it, and a
// sound board passing them all, the stored snapshot included.
#include <gtest/gtest.h>

#include "app/sim/Invariants.h"
#include "storage/Config.h"
#include "storage/MemoryStore.h"
#include "storage/SaveDataManger.h"
#include "tests/harness/Harness.h"

namespace {

// Sets only the cell, written "x,y", and the number; the other fields keep their defaults.
CubeView cube(const char* loc, int n) {
    CubeView c;
    c.loc = loc;
    c.n = n;
    return c;
}

// Six waiting cubes, a floor row, a 7 on the 2 and a linked pair 4-9 resting in row 0.
BoardView soundBoard() {
    // The order matters, as tests pick cubes by index: 0 to 5 are the waiting row, 6 is 0,0, 7 is
    // 0,1, 8 is 1,0, 9 is 2,0 and the last, 10, is 2,1. Append new cubes at the end, and mind the
    // tests that drop the last one.
    BoardView b;
    for (int x = 0; x < 6; ++x) b.cubes.push_back(cube((std::to_string(x) + ",-1").c_str(), x + 1));
    b.cubes.push_back(cube("0,0", 2));
    b.cubes.push_back(cube("0,1", 7));
    b.cubes.push_back(cube("1,0", 4));
    b.cubes.push_back(cube("2,0", 9));
    b.cubes.push_back(cube("2,1", 3));  // the 3 rests on the 9
    b.links = {"1,0~2,0"};
    b.nowMax = 9;
    b.score = 40;
    return b;
}

// Looks for a part of a message, so a board that breaks several rules at once still passes as long
// as the expected one is named.
bool mentions(const std::vector<std::string>& v, const std::string& text) {
    for (const std::string& s : v)
        if (s.find(text) != std::string::npos) return true;
    return false;
}

TEST(Invariants, ASoundBoardPasses) {
    EXPECT_TRUE(checkRestingBoard(soundBoard(), nullptr).empty());
    // A linked pair may hang over a gap as long as one member stands on something.
    BoardView b = soundBoard();
    // 4,1 has nothing under it at 4,0, but its partner 3,1 stands on 3,0, and that holds up the
    // pair.
    b.cubes.push_back(cube("3,0", 5));
    b.cubes.push_back(cube("3,1", 6));
    b.cubes.push_back(cube("4,1", 8));
    b.links.push_back("3,1~4,1");
    EXPECT_TRUE(checkRestingBoard(b, nullptr).empty());
}

TEST(Invariants, EachBrokenRuleIsNamed) {
    struct Case {
        const char* what;
        std::function<void(BoardView&)> breakIt;
        const char* says;
    };
    const Case cases[] = {
        {"two cubes in a cell", [](BoardView& b) { b.cubes.push_back(cube("0,1", 5)); },
         "two cubes in cell 0,1"},
        {"a hanging cube", [](BoardView& b) { b.cubes.push_back(cube("4,2", 5)); },
         "cube 4,2 hangs over an empty cell"},
        {"a floating group",
         [](BoardView& b) {
             // Neither 4,2 nor 5,2 holds a cube, so no member has support. Being linked, the two
             // are reported as one group.
             b.cubes.push_back(cube("4,3", 5));
             b.cubes.push_back(cube("5,3", 6));
             b.links.push_back("4,3~5,3");
         },
         "group 4,3 5,3 rests on nothing"},
        {"five waiting", [](BoardView& b) { b.cubes.erase(b.cubes.begin() + 2); },
         "5 cubes wait in row -1"},
        {"a link across a gap", [](BoardView& b) { b.links.push_back("0,0~2,1"); },
         "not neighbours"},
        {"a link to nothing", [](BoardView& b) { b.links.push_back("0,1~0,2"); }, "without a cube"},
        {"a link twice", [](BoardView& b) { b.links.push_back("2,0~1,0"); }, "listed twice"},
        {"two equal numbers in a group",
         [](BoardView& b) {
             // The chain 0,1 - 0,0 - 1,0 - 2,0 then holds 9, 2, 4 and 9. The equal numbers are not
             // linked directly, so the rule has to follow the whole group, and at four cubes it
             // stays below the size the next case breaks.
             b.cubes[7].n = 9;  // 0,1 becomes a 9 ...
             b.links.push_back("0,1~0,0");
             b.links.push_back("0,0~1,0");  // ... linked through 0,0 to the 4-9 pair
         },
         "holds two 9s"},
        {"a group of five",
         [](BoardView& b) {
             // Numbers not yet in the row, so the group 2, 4, 9, 11, 12 is too large without also
             // holding two equal numbers. All five cubes lie in row 0, so none hangs.
             b.cubes.push_back(cube("3,0", 11));
             b.cubes.push_back(cube("4,0", 12));
             b.links = {"0,0~1,0", "1,0~2,0", "2,0~3,0", "3,0~4,0"};
         },
         "group of 5"},
        {"a number out of range", [](BoardView& b) { b.cubes[6].n = 26; }, "has number 26"},
        {"a cube off the board", [](BoardView& b) { b.cubes.push_back(cube("6,0", 1)); },
         "outside the board"},
        {"a held group at rest", [](BoardView& b) { b.held = {"0,1"}; }, "still held"},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case, so one broken rule does not carry over into the next.
        BoardView b = soundBoard();
        c.breakIt(b);
        const auto found = checkRestingBoard(b, nullptr);
        EXPECT_TRUE(mentions(found, c.says)) << c.what << ": " << ::testing::PrintToString(found);
    }
}

// Writes the board under the save's keys and reads it back with readSnapshot, so the reading is
// exercised too. The lists run in parallel: entry i of each describes the same cube.
StoredSnapshot snapshotOf(const BoardView& b) {
    ch::MemoryStore store;
    SaveDataManger save{store};
    std::vector<std::string> locs;
    std::vector<int32_t> numbers, zeros;
    for (const CubeView& c : b.cubes) {
        // A 25 is left out of every list alike, which keeps them the same length. With none on the
        // board, entry numbers equal cube indices.
        if (c.n == 25) continue;
        locs.push_back(c.loc);
        numbers.push_back(c.n);
        zeros.push_back(0);
    }
    save.SetStringArray("location_list", locs);
    save.SetIntArray("number_list", numbers);
    for (const char* k : {"isgold_list", "ispuzzle_list", "iscash_list", "iscase_list"})
        save.SetIntArray(k, zeros);
    save.SetStringArray("connect_list", b.links);
    save.SetInt("now_max", b.nowMax);
    save.SetInt("now_max_count", b.maxNumberCount);
    save.SetInt("now_score", b.score);
    save.SetBool("have_save", true);
    return readSnapshot(store);
}

TEST(Invariants, TheSnapshotMustMatchTheBoard) {
    const BoardView b = soundBoard();
    StoredSnapshot s = snapshotOf(b);
    EXPECT_TRUE(checkRestingBoard(b, &s).empty());

    // A dissolving 25 is neither on the snapshot nor missed.
    BoardView with25 = b;
    // Placed on the floor row, so that it cannot be reported as hanging.
    with25.cubes.push_back(cube("5,0", 25));
    EXPECT_TRUE(checkRestingBoard(with25, &s).empty());

    // A link stored the other way round is the same link.
    StoredSnapshot reversed = s;
    reversed.links = {"2,0~1,0"};
    EXPECT_TRUE(checkRestingBoard(b, &reversed).empty());

    StoredSnapshot stale = s;
    // Entry 7 is the cube at 0,1, which holds a 7 on the board; the message quotes the stored 8.
    stale.numbers[7] = 8;
    EXPECT_TRUE(mentions(checkRestingBoard(b, &stale), "snapshot entry 7 is 0,1=8"));
    StoredSnapshot gold = s;
    // Entry 0 is the waiting cube 0,-1 with number 1; the trailing g in the message marks the gold
    // flag the board's cube lacks.
    gold.gold[0] = 1;
    EXPECT_TRUE(mentions(checkRestingBoard(b, &gold), "0,-1=1 g"));
    StoredSnapshot noLinks = s;
    noLinks.links.clear();
    EXPECT_TRUE(mentions(checkRestingBoard(b, &noLinks), "snapshot links"));
    StoredSnapshot score = s;
    score.score = 39;
    EXPECT_TRUE(mentions(checkRestingBoard(b, &score), "now_score 39"));
    StoredSnapshot shorter = s;
    // Leaves 10 locations against 11 numbers, so the entries no longer pair up.
    shorter.locations.pop_back();
    EXPECT_TRUE(mentions(checkRestingBoard(b, &shorter), "differ in length"));
    StoredSnapshot none = s;
    none.haveSave = false;
    EXPECT_TRUE(mentions(checkRestingBoard(b, &none), "no saved game"));
}

TEST(Invariants, ARebuiltBoardMustEqualTheOneSaved) {
    const BoardView b = soundBoard();
    EXPECT_TRUE(compareRebuilt(b, b).empty());
    BoardView lost = b;
    // Drops the cube added last, the 3 at 2,1.
    lost.cubes.pop_back();
    EXPECT_TRUE(mentions(compareRebuilt(b, lost), "2,1 3 - lost"));
    BoardView grown = b;
    // Cube 6 is the 2 at 0,0. The cell is still filled, so it is reported as changed and not as
    // lost.
    grown.cubes[6].n = 3;
    EXPECT_TRUE(mentions(compareRebuilt(b, grown), "0,0 2 - became 3 -"));
    BoardView unlinked = b;
    unlinked.links.clear();
    EXPECT_TRUE(mentions(compareRebuilt(b, unlinked), "rebuilt links"));
    BoardView max = b;
    max.nowMax = 10;
    EXPECT_TRUE(mentions(compareRebuilt(b, max), "rebuilt nowMax 10"));
}

}  // namespace

namespace {

// The live game's rules: a sound board at rest passes; a cube lost from the registry, a cube
// drawn away from its cell and a save that does not read back are each named.
TEST(LiveInvariants, EachBrokenRuleOfTheLiveBoardIsNamed) {
    Harness h;
    h.play(5);
    // The rules are for a board at rest, so the cubes must have stopped before anything is
    // checked.
    ASSERT_TRUE(h.settle());
    // The live check also reads the save back, so the store has to hold this very board first.
    h.board().saveGameData();
    EXPECT_TRUE(checkLiveBoard(h.g(), h.g().board()).empty());

    CubeItem* lost = h.at(2, 0);
    ASSERT_NE(lost, nullptr);
    // Takes the cube out of the registry only; it is still drawn, and the pointer is used again
    // below to register it at its old location.
    h.board().removeCubeItem(lost);
    auto v = checkLiveBoard(h.g(), h.g().board());
    EXPECT_TRUE(mentions(v, "weighs"));
    EXPECT_TRUE(mentions(v, "drawn but not registered"));
    h.board().addCubeItem(lost->location, lost);

    CubeItem* astray = h.at(3, 0);
    astray->node()->setWorldPosition(astray->position() + ch::Vec3{0.3f, 0, 0});
    EXPECT_TRUE(mentions(checkLiveBoard(h.g(), h.g().board()), "not at its cell"));
    // Put back from the cell's own position rather than by subtracting 0.3, which could leave a
    // rounding error.
    astray->node()->setWorldPosition(h.g().cubeCreate().cellPosition(astray->location));

    SaveDataManger(h.store).SetIntArray(Config::Sg_number_list, {1});
    EXPECT_TRUE(mentions(checkLiveBoard(h.g(), h.g().board()), "does not read back"));
    // Saves the real board again, so the number list spoiled above does not disturb the link
    // check.
    h.board().saveGameData();
    // A link the board does not have, between two neighbours of different numbers.
    int x = 0;
    // The null checks come first, so an empty cell is skipped before its number is read. x stops
    // at 4 at the latest, which keeps x + 1 within the last column, 5.
    while (x < 4 &&
           (!h.at(x, 0) || !h.at(x + 1, 0) || h.at(x, 0)->number == h.at(x + 1, 0)->number))
        ++x;
    // Replaces the whole stored list with this one link. Both its cells hold cubes, so what
    // differs from the board is the link itself.
    SaveDataManger(h.store).SetStringArray(
        Config::Sg_connect_list, {board::makeLink(h.at(x, 0)->location, h.at(x + 1, 0)->location)});
    EXPECT_TRUE(mentions(checkLiveBoard(h.g(), h.g().board()), "links read back"));
}

}  // namespace
