// The local ad service inside a whole headless game: loads by the fill rate, the card over
// the game, the countdown that earns the reward, and the app leaving for a full-screen ad.
#include <gtest/gtest.h>

#include <memory>

#include "ads/ADManager.h"
#include "app/scene/Game.h"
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

class LocalAdsTest : public ::testing::Test {
  protected:
    void boot(double fillRate = 1.0, int lateRewardEvery = 0) {
        {
            SaveDataManger save{store};
            save.SetBool(Config::Sg_new_user, true);
            save.SetBool(Config::Sg_knife, true);
            save.SetBool(Config::Sg_clock, true);
            save.SetInt(Config::Sg_max_number, 12);
        }
        GameOptions o;
        o.seed = 7;
        o.configDocument = configWith([](nlohmann::json&, nlohmann::json& data) {
            data["trial_MaxNum"] = "1";
            data["inter_delay"] = "0";
            data["relax_interval"] = "100000";
        });
        ch::LocalAdOptions ads;
        ads.fillRate = fillRate;
        ads.lateRewardEvery = lateRewardEvery;
        ads.rewardedSeconds = 15;
        o.makeAdService = ch::localAdServiceMaker(ads);
        game = std::make_unique<Game>(&store, std::move(o));
        recorder.record(*game);
        recorder.clear();
        game->tick(Game::kFrame);
    }
    LocalAdService& service() { return *dynamic_cast<LocalAdService*>(game->adService()); }
    ADManager& ads() { return game->adManager(); }
    void run(double s) { game->advance(s); }
    ch::Node* card() { return game->engine().find("AdCard"); }
    // A click on a node of the card, through the engine's input.
    void click(const std::string& path) {
        ch::Node* n = game->engine().find(path);
        ASSERT_NE(n, nullptr) << path;
        const ch::Vec2 at = game->worldToScreen(n->worldPosition().xy());
        game->pointerDownScreen(at);
        game->tick(Game::kFrame);
        game->pointerUpScreen(at);
        game->tick(Game::kFrame);
    }

    ch::MemoryStore store;
    RecordingOutlets recorder;
    std::unique_ptr<Game> game;
};

TEST_F(LocalAdsTest, LoadsAnswerAfterADelayAndFillByTheRate) {
    boot(1.0);
    EXPECT_FALSE(service().isReady(AdKind::Rewarded, ""));
    run(1.1);
    EXPECT_TRUE(service().isReady(AdKind::Rewarded, ""));
    EXPECT_TRUE(service().isReady(AdKind::Interstitial, ""));
    EXPECT_EQ(ads().reward_networkname, LocalAdService::kNetworkName);

    game.reset();
    store.deleteAll();
    boot(0.0);
    run(30);
    EXPECT_FALSE(service().isReady(AdKind::Rewarded, ""));
    EXPECT_GE(ads().VideoRetryAttempt, 3);  // retried with the back-off
    int paid = 0;
    ads().playRewardVideo([&paid] { ++paid; }, "19");
    EXPECT_EQ(card(), nullptr);
    EXPECT_TRUE(recorder.has(std::string("UIManager.TipEffect ") + ADManager::kNoAdsTip));
    // A fill rate given later takes effect at the next load.
    service().setFillRate(1.0);
    run(70);
    EXPECT_TRUE(service().isReady(AdKind::Rewarded, ""));
}

TEST_F(LocalAdsTest, RewardedCardPaysOnlyWhenClosedAfterItsCountdown) {
    for (int lateEvery : {0, 1}) {  // reward before the close, and after it
        SCOPED_TRACE(lateEvery);
        boot(1.0, lateEvery);
        run(1.1);
        int paid = 0;
        ads().playRewardVideo([&paid] { ++paid; }, "12");
        game->tick(Game::kFrame);
        ASSERT_NE(card(), nullptr);
        EXPECT_NE(game->engine().find("AdCard/Notice"), nullptr);
        EXPECT_EQ(game->engine().find("AdCard/Notice")->text()->text, "Not a real advertiser");
        EXPECT_EQ(game->engine().find("AdCard/Badge")->text()->text, "STAND-IN AD");
        run(5);
        EXPECT_EQ(game->engine().find("AdCard/Countdown")->text()->text, "Reward in 10 s");
        run(10.1);
        EXPECT_EQ(game->engine().find("AdCard/Countdown")->text()->text,
                  "Reward earned: close to collect");
        EXPECT_EQ(paid, 0);
        click("AdCard/CloseButton");
        run(ADManager::kLateRewardSeconds + 0.5);
        EXPECT_EQ(paid, 1);
        EXPECT_EQ(card(), nullptr);
        EXPECT_EQ(service().shows(AdKind::Rewarded), 1);
        game.reset();
        store.deleteAll();
    }
}

// Skipped before its countdown: nothing is paid, and a fresh video comes up again (the
// skipped one is used up), which pays when watched.
TEST_F(LocalAdsTest, RewardedCardClosedEarlyPaysNothingAndComesBack) {
    boot();
    run(1.1);
    int paid = 0;
    ads().playRewardVideo([&paid] { ++paid; }, "12");
    run(3);
    EXPECT_EQ(game->engine().find("AdCard/CloseButton/Label")->text()->text, "Skip (no reward)");
    click("AdCard/CloseButton");
    run(0.5);
    EXPECT_EQ(card(), nullptr);
    run(ADManager::kLateRewardSeconds + 0.2);
    EXPECT_EQ(paid, 0);
    ASSERT_NE(card(), nullptr);
    EXPECT_EQ(service().shows(AdKind::Rewarded), 2);
    EXPECT_EQ(service().shownPlacement(), std::string("12_") + LocalAdService::kNetworkName);
    EXPECT_TRUE(ads().videoPending());
    run(15.1);
    click("AdCard/CloseButton");
    run(ADManager::kLateRewardSeconds + 0.5);
    EXPECT_EQ(paid, 1);
    EXPECT_EQ(card(), nullptr);
    EXPECT_FALSE(ads().videoPending());
}

TEST_F(LocalAdsTest, InterstitialTakesThePlayerAwayAndClosesAtOnce) {
    boot();
    run(1.1);
    game->startLevel(5);
    game->tapToPlay();
    run(0.5);
    ASSERT_TRUE(game->board().isTimeStart);
    ads().ShowInterStitialAd("12");
    run(0.2);
    ASSERT_NE(card(), nullptr);
    EXPECT_EQ(service().shownKind(), AdKind::Interstitial);
    EXPECT_EQ(game->engine().find("AdCard/Countdown"), nullptr);
    // The app went to the background for it: the countdown paused, waiting for a tap.
    EXPECT_TRUE(game->board().isPause);
    EXPECT_TRUE(recorder.has("UIManager.showTapToPlay2"));
    click("AdCard/CloseButton");
    run(0.2);
    EXPECT_EQ(card(), nullptr);
    EXPECT_FALSE(ads().canShowInter);  // closed: the interval runs again
    EXPECT_EQ(service().shows(AdKind::Interstitial), 1);
}

TEST_F(LocalAdsTest, ARewardedVideoFreezesTheRunningBoardWithoutPausingIt) {
    boot();
    run(1.1);
    game->startLevel(5);
    game->tapToPlay();
    run(0.5);
    int paid = 0;
    ads().playRewardVideo([&paid] { ++paid; }, "19");
    run(0.2);
    ASSERT_NE(card(), nullptr);
    EXPECT_FALSE(game->board().isPause);
    EXPECT_FALSE(ads().isLeave());  // the board read and cleared it
    EXPECT_FALSE(recorder.has("UIManager.showTapToPlay2"));
    // Nothing runs while the player is away: the countdown and the bubbles stand still.
    const float before = game->board().nowTime;
    run(15);
    EXPECT_FLOAT_EQ(game->board().nowTime, before);
    EXPECT_EQ(recorder.count("UIManager.PauseBubble"), 1);
    EXPECT_EQ(recorder.count("UIManager.ResumeBubble"), 0);
    click("AdCard/CloseButton");
    run(2);
    EXPECT_EQ(paid, 1);
    EXPECT_TRUE(game->board().isTimeStart);
    EXPECT_EQ(recorder.count("UIManager.ResumeBubble"), 1);
    EXPECT_LT(game->board().nowTime, before);
}

}  // namespace
