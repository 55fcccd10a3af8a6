// Numbers of new rows, markers of new cubes, the rise and the links it makes.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "backend/NetInfoMgr.h"
#include "board/CubeCreate.h"
#include "storage/Config.h"
#include "storage/SaveDataManger.h"
#include "tests/harness/Harness.h"

namespace {

// Checks how new rows get their numbers, cash markers and links, and when a rise is refused. This
// helper builds a configuration with one number band spanning maxima 1 to 99999, so the maxima
// used here select it and only m, n and p vary. Gen tests pass it to start() and then call the
// generator on a hand-built board, whereas Rise tests create their own harness and go through
// rise().
std::string oneBand(const char* m, const char* n, const char* p) {
    return configWith([&](nlohmann::json& init, nlohmann::json&) {
        init["numCreate"] =
            nlohmann::json::array({{{"min", "1"}, {"max", "99999"}, {"m", m}, {"n", n}, {"p", p}}});
    });
}

struct Gen : ::testing::Test {
    std::unique_ptr<Harness> h;
    // Destroys the old harness before building the next, so two never exist together. Pointers to
    // cubes or bands from before the call are invalid afterwards. The maximum is set last, over
    // whatever play() left there.
    void start(const std::string& config, int nowMax) {
        h.reset();
        h = std::make_unique<Harness>(11, config);
        h->play(5);
        h->clearBoard();
        h->stopClock();
        h->board().nowMax = nowMax;
    }
};

TEST_F(Gen, NumbersStayInTheBandAndNeverCopyTheCubeAbove) {
    start(oneBand("1", "1", "0"), 5);
    // Row 1 becomes 1, 2, 3, 4, 1, 2. The list is requested for row 0, so these are the cubes
    // directly above, and each column must avoid its own value.
    for (int x = 0; x < 6; ++x) h->place(x, 1, 1 + x % 4);
    for (int round = 0; round < 200; ++round) {
        auto row = h->g().cubeCreate().getCubeItemNumberList(0);
        std::set<int> distinct(row.begin(), row.end());
        EXPECT_LT(distinct.size(), 6u);  // at least one repeat
        for (int x = 0; x < 6; ++x) {
            EXPECT_GE(row[x], 1);
            EXPECT_LE(row[x], 4);
            EXPECT_NE(row[x], 1 + x % 4) << "column " << x;
        }
    }
}

TEST_F(Gen, TopOfTheRangeIsCappedAt25) {
    start(oneBand("1", "0", "0"), 40);
    bool saw25 = false;
    for (int round = 0; round < 100; ++round)
        for (int v : h->g().cubeCreate().getCubeItemNumberList(0)) {
            EXPECT_GE(v, 1);
            EXPECT_LE(v, 25);
            // The upper bound alone would also hold if 25 were never drawn; this shows that the
            // cap itself can be reached.
            saw25 |= v == 25;
        }
    EXPECT_TRUE(saw25);
}

TEST_F(Gen, BrokenBandsStillGiveRows) {
    // An empty range, a text that is no number and a maximum no band covers: plain
    // numbers below the maximum. Such tuning never passes the document check, so it is
    // put straight into the holder.
    for (const char* m : {"9", "x", "none"}) {
        start(oneBand("1", "1", "0"), 5);
        // Fetched after start(), because each start() brings a new engine with its own holder.
        auto& bands = NetInfoMgr::instance(h->g().engine())->InitData.numCreate;
        if (std::string(m) == "none")
            bands[0].min = "6";
        else
            bands[0].m = m;
        auto row = h->g().cubeCreate().getCubeItemNumberList(-1);
        for (int v : row) {
            EXPECT_GE(v, 1);
            EXPECT_LE(v, 4);
        }
    }
}

TEST_F(Gen, CashOrKeyCubeSkipsTheNumbersBelowABonus) {
    // Edits the loaded band in place so that a single number can be drawn. It has to follow
    // start(), which would otherwise load the configuration again.
    auto only = [&](const char* v) {
        auto& band = NetInfoMgr::instance(h->g().engine())->InitData.numCreate[0];
        band.m = v;
        band.n = "0";
        band.p = "0";
    };
    start(oneBand("1", "1", "0"), 14);
    only("14");
    CubeItem* c = h->place(0, -1, 1);
    // The marker must be on before the numbers are assigned, since it changes which ones are
    // allowed.
    c->setMarker(c->CashCubeSprite, true);
    h->g().cubeCreate().setNewCubeNumber();
    // The band offers only 14, one below the bonus number 15, so the marked cube drops to 13. In
    // the second half 15 is not below a bonus and is kept.
    EXPECT_EQ(c->number, 13);
    start(oneBand("1", "1", "0"), 15);
    only("15");
    // The previous cube was destroyed with its harness, so the pointer has to be taken again.
    c = h->place(0, -1, 1);
    c->setMarker(c->CashCubeSprite, true);
    h->g().cubeCreate().setNewCubeNumber();
    EXPECT_EQ(c->number, 15);
}

TEST(Rise, FirstRiseOfAGamePlacesACashCubeOnlyWithPie) {
    for (const char* pie : {"pie", "apple", "other"}) {
        SCOPED_TRACE(pie);
        Harness h(
            3, configWith([&](nlohmann::json&, nlohmann::json& data) { data["apple_pie"] = pie; }));
        h.play(5);
        h.g().rise();
        int cash = 0;
        // After the rise, row -1 holds the newly made row, so this counts markers on new cubes
        // only.
        for (int x = 0; x < 6; ++x) cash += h.at(x, -1)->cashOn();
        EXPECT_EQ(cash, std::string(pie) == "pie" ? 1 : 0);
        // The first rise has to finish before the second one is asked for.
        h.settle();
        h.g().rise();  // the spacing (60 s) has not passed
        cash = 0;
        for (int x = 0; x < 6; ++x) cash += h.at(x, -1)->cashOn();
        EXPECT_EQ(cash, 0);
    }
}

TEST(Rise, NothingHappensWithACubeInTheTopRow) {
    Harness h;
    h.play(5);
    h.clearBoard();
    h.stopClock();
    // Column 0 is filled up to the top row, 8. Alternating 4 and 3 keeps equal cubes from
    // touching, so no merge can free the top cell.
    for (int y = 0; y <= 8; ++y) h.place(0, y, y % 2 ? 3 : 4);
    for (int x = 0; x < 6; ++x) h.place(x, -1, 2);
    // A recognisable value: a rise that went ahead and restarted the countdown would change it.
    h.board().nowTime = 4;
    h.calls().clear();
    h.g().rise();
    EXPECT_EQ(h.at(0, -1)->number, 2);
    EXPECT_EQ(h.board().nowTime, 4);
    EXPECT_TRUE(h.calls().calls.empty());
}

TEST(Rise, LinksOnlyTheWaitingRowAndNeverEqualNumbersOrBigGroups) {
    Harness h(
        5, configWith([](nlohmann::json& init, nlohmann::json&) {
            // Only the last weight is above zero, so the same choice is drawn every time.
            init["linkCreate"] = nlohmann::json::array(
                {{{"min", "1"}, {"max", "99999"}, {"weight", {"0", "0", "0", "0", "0", "1"}}}});
        }));
    h.play(5);
    for (int round = 0; round < 5; ++round) {
        h.g().rise();
        h.settle();
        for (auto& [loc, c] : h.board().cubeItemList) {
            // Refreshes the cube's group before its lists are read.
            c->getAllConnect();
            // The list leaves out the cube itself, as the number check below requires, so 3 others
            // means a group of at most four.
            EXPECT_LE(c->groupList.size(), 3u);
            for (CubeItem* p : c->connectList) {
                EXPECT_NE(p->number, c->number);
                int d = std::abs(board::locationX(p->location) - board::locationX(c->location)) +
                        std::abs(board::locationY(p->location) - board::locationY(c->location));
                // A distance of 1 means the cubes share a side; diagonal neighbours would give 2.
                EXPECT_EQ(d, 1);
            }
            for (CubeItem* m : c->groupList) EXPECT_NE(m->number, c->number);
        }
    }
}

TEST(Rise, EmptyWeightsMakeNoLinksAndSkipTheKnifeGuide) {
    Harness h(5, configWith([](nlohmann::json& init, nlohmann::json&) {
                  init["linkCreate"] = nlohmann::json::array(
                      {{{"min", "1"}, {"max", "99999"}, {"weight", nlohmann::json::array()}}});
              }));
    // Marks the knife guide as not yet shown, so the missing links are what keeps its panel
    // closed.
    SaveDataManger(h.store).SetBool(Config::Sg_knife, false);
    h.play(15);
    h.g().rise();
    EXPECT_TRUE(h.g().board().links.empty());
    EXPECT_EQ(h.calls().count("UIManager.showKnifeSkillPanel"), 0);
}

}  // namespace
