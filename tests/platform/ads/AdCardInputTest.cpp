// A full-screen ad card owns the whole screen: nothing under it gets a press, a drag or a
// release, neither the board nor the interface; only the card's own buttons work.
#include <gtest/gtest.h>

#include <memory>

#include "ads/ADManager.h"
#include "app/scene/Game.h"
#include "board/CubeCreate.h"
#include "board/CubeItem.h"
#include "board/CubeManager.h"
#include "board/CubeTouch.h"
#include "engine/Engine.h"
#include "engine/Node.h"
#include "platform/ads/LocalAdService.h"
#include "storage/Config.h"
#include "storage/MemoryStore.h"
#include "storage/SaveDataManger.h"
#include "tests/harness/Harness.h"

using ch::AdKind;
using ch::LocalAdService;

namespace {

class AdCardInput : public ::testing::TestWithParam<bool> {
  protected:
    void SetUp() override {
        {
            SaveDataManger save{store};
            save.SetBool(Config::Sg_new_user, true);
            save.SetBool(Config::Sg_knife, true);
            save.SetBool(Config::Sg_clock, true);
            save.SetInt(Config::Sg_max_number, 12);  // past the trial gate
        }
        GameOptions o;
        o.seed = 7;
        o.screens = GetParam();
        o.configDocument = configWith([](nlohmann::json&, nlohmann::json& data) {
            data["trial_MaxNum"] = "1";
            data["inter_delay"] = "0";
            data["relax_interval"] = "100000";
        });
        ch::LocalAdOptions ads;
        ads.rewardedSeconds = 15;
        ads.lateRewardEvery = 0;
        o.makeAdService = ch::localAdServiceMaker(ads);
        game = std::make_unique<Game>(&store, std::move(o));
        recorder.record(*game);
        game->tick(Game::kFrame);
        for (int i = 0; i < 600 && !game->loaded(); ++i) game->tick(Game::kFrame);
        game->startLevel(5);
        game->tapToPlay();
        game->advance(1.1);  // the ads have loaded
        auto& m = game->cubeManager();
        for (CubeItem* c : std::vector<CubeItem*>(m.livingCubes)) m.cubeDestory(c);
        frames(1);
        m.isTimeStart = false;
        m.isPause = false;
        // Two 24s keep a pair on the board; two 3s a column apart would merge on a drop.
        place(4, 0, 24);
        place(5, 0, 24);
        place(0, 0, 3);
        place(2, 0, 3);
        ASSERT_TRUE(game->settle());
        recorder.clear();
    }

    CubeItem* place(int x, int y, int n) {
        return game->cubeCreate().creatOneCubeItem(board::makeLocation(x, y), n, true, false,
                                                   false);
    }
    CubeItem* at(int x, int y) {
        return game->cubeManager().getCubeitemWithLocation(board::makeLocation(x, y));
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) game->tick(Game::kFrame);
    }
    ch::Vec2 cell(int x, int y) { return game->cellCenter(x, y); }
    LocalAdService& service() { return *dynamic_cast<LocalAdService*>(game->adService()); }
    void showVideo() {
        game->adManager().playRewardVideo([this] { ++paid; }, "19");
        frames(2);
        ASSERT_TRUE(service().onScreen());
    }
    // Drags from one world point to another in small steps, one move a frame.
    void drag(ch::Vec2 from, ch::Vec2 to) {
        const int steps = 20;
        for (int i = 1; i <= steps; ++i) {
            game->pointerMove(from + (to - from) * (static_cast<float>(i) / steps));
            frames(1);
        }
        frames(3);
    }
    void clickNode(const std::string& path) {
        ch::Node* n = game->engine().find(path);
        ASSERT_NE(n, nullptr) << path;
        const ch::Vec2 s = game->worldToScreen(n->worldPosition().xy());
        game->pointerDownScreen(s);
        frames(1);
        game->pointerUpScreen(s);
        frames(1);
    }
    // The lowest three rows, left to right, "-" for an empty cell.
    std::string boardText() {
        std::string s;
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < board::kColumns; ++x) {
                CubeItem* c = at(x, y);
                s += c ? std::to_string(c->number) : "-";
                s += ' ';
            }
        return s;
    }

    ch::MemoryStore store;
    RecordingOutlets recorder;
    std::unique_ptr<Game> game;
    int paid = 0;
};

TEST_P(AdCardInput, APressAndDragOnACubeUnderTheCardMovesNothing) {
    const std::string before = boardText();
    showVideo();
    game->pointerDown(cell(0, 0));
    frames(1);
    EXPECT_EQ(game->cubeTouch().selectCube, nullptr);
    drag(cell(0, 0), cell(2, 1));
    EXPECT_TRUE(game->board().held.empty());
    game->pointerUp(cell(2, 1));
    frames(1);
    EXPECT_EQ(boardText(), before);
    // The card's own close button still works, and pays after the countdown.
    game->advance(15.5);
    clickNode(LocalAdService::kCloseButtonPath);
    game->advance(2);
    EXPECT_FALSE(service().onScreen());
    EXPECT_EQ(paid, 1);
    ASSERT_TRUE(game->settle());
    EXPECT_EQ(boardText(), before);
    // Once the card has gone the board takes presses again.
    game->pointerDown(cell(0, 0));
    frames(1);
    EXPECT_NE(game->cubeTouch().selectCube, nullptr);
}

// A group held when the card comes up is let go at once where it is, as on a release: the
// pointer moving and lifting under the card does not carry it (here onto the other 3).
// With the countdown running an interstitial also pauses the game: the group is let go all
// the same, and the stale pointer after the close does not carry it either.
TEST_P(AdCardInput, AGroupHeldWhenTheCardComesUpIsLetGoWhereItWas) {
    for (bool inter : {false, true}) {
        SCOPED_TRACE(inter);
        if (inter) {
            SetUp();
            game->cubeManager().isTimeStart = true;
        }
        game->pointerDown(cell(0, 0));
        frames(1);
        ASSERT_NE(game->cubeTouch().selectCube, nullptr);
        drag(cell(0, 0), cell(1, 1));
        if (inter) {
            game->adManager().ShowInterStitialAd("12");
            frames(2);
            ASSERT_TRUE(service().onScreen());
            EXPECT_TRUE(game->cubeManager().isPause);
        } else {
            showVideo();
        }
        EXPECT_EQ(game->cubeTouch().selectCube, nullptr);
        drag(cell(1, 1), cell(2, 1));
        game->pointerUp(cell(2, 1));
        game->advance(16);
        clickNode(LocalAdService::kCloseButtonPath);
        if (inter) {
            frames(2);
            game->tapToPlay();
        }
        ASSERT_TRUE(game->settle());
        EXPECT_EQ(game->cubeTouch().selectCube, nullptr);
        std::string expected = "- 3 3 - 24 24 ";
        for (int i = 6; i < 3 * board::kColumns; ++i) expected += "- ";
        EXPECT_EQ(boardText(), expected);
    }
}

// Interface buttons under the card get no click, also one opened while the card is up
// (later in the tree, so above the card in tree order); after the card both work again.
TEST_P(AdCardInput, AButtonUnderTheCardIsNotClicked) {
    std::vector<std::string> clicks;
    auto button = [&](const char* name) {
        ch::Node* b = game->engine().root().addChild(name);
        b->localPosition = {0, -2.5f, 0};  // clear of the card's own buttons
        b->addButton().size = {1, 1};
        b->button()->onClick.push_back([&clicks, name] { clicks.push_back(name); });
    };
    button("Before");
    showVideo();
    button("While");  // the last in the tree, so it is tried first
    clickNode("While");
    clickNode("Before");
    EXPECT_TRUE(clicks.empty());
    EXPECT_TRUE(service().onScreen());
    clickNode(LocalAdService::kCloseButtonPath);
    frames(2);
    EXPECT_FALSE(service().onScreen());
    clickNode("While");
    game->engine().find("While")->setActive(false);
    clickNode("Before");
    EXPECT_EQ(clicks, (std::vector<std::string>{"While", "Before"}));
}

INSTANTIATE_TEST_SUITE_P(Games, AdCardInput, ::testing::Bool(), [](const auto& info) {
    return std::string(info.param ? "WithScreens" : "WithoutScreens");
});

}  // namespace
