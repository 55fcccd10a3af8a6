// The ad gateway over a scripted service, inside a whole headless game: the rewarded flow,
// the load back-off and the interstitial pacing.
#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "FakeAdService.h"
#include "ads/ADManager.h"
#include "app/scene/Game.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "storage/Config.h"
#include "storage/MemoryStore.h"
#include "storage/SaveDataManger.h"
#include "tests/harness/Harness.h"

using ch::AdKind;

namespace {

class AdsTest : public ::testing::Test {
  protected:
    // Pacing texts of the switch record, over defaults that let everything through.
    void boot(std::map<std::string, std::string> pacing = {}, bool isTest = false) {
        std::map<std::string, std::string> values = {
            {"trial_MaxNum", "1"},      {"inter_freq", "30"},       {"inter_delay", "0"},
            {"relax_interval", "1000"}, {"nothanks_interval", "3"}, {"inter_b2f_count", "2"},
        };
        for (auto& [k, v] : pacing) values[k] = v;
        {
            save.SetBool(Config::Sg_new_user, true);
            save.SetInt(Config::Sg_max_number, 10);
        }
        GameOptions o;
        o.seed = 7;
        o.configDocument = configWith([&](nlohmann::json&, nlohmann::json& data) {
            for (auto& [k, v] : values) data[k] = v;
        });
        o.makeAdService = [this](const ch::AdHost&) {
            auto f = std::make_unique<FakeAdService>();
            fake = f.get();
            return f;
        };
        o.ads = {"KEY", "reward-unit", "inter-unit", isTest};
        game = std::make_unique<Game>(&store, std::move(o));
        recorder.record(*game);
        recorder.clear();  // a new game: what an earlier one did does not count
        frame();
    }
    // Both ads loaded, as after a normal start.
    void bootLoaded(std::map<std::string, std::string> pacing = {}) {
        boot(std::move(pacing));
        fake->loaded(AdKind::Rewarded, "netR");
        fake->loaded(AdKind::Interstitial, "netI");
        frame();
    }
    void frame() { game->tick(Game::kFrame); }
    void run(double seconds) { game->advance(seconds); }
    ADManager& ads() { return game->adManager(); }
    int events(const std::string& codeAndValue) {
        return recorder.count("PostEventScript.SendEvent " + codeAndValue);
    }
    bool has(const std::string& call) { return recorder.has(call); }
    void setMax(int n) { save.SetInt(Config::Sg_max_number, n); }

    // A rewarded video played to its end with the callbacks in the given order.
    void watch(const std::string& index, int& paid, bool rewardFirst = true) {
        ads().playRewardVideo([&paid] { ++paid; }, index);
        fake->displayed(AdKind::Rewarded);
        frame();
        if (rewardFirst) fake->reward();
        fake->hidden(AdKind::Rewarded);
        if (!rewardFirst) fake->reward();
        frame();
    }
    // An interstitial on screen closed by the player, then loaded again.
    void closeInterstitial() {
        fake->displayed(AdKind::Interstitial);
        fake->hidden(AdKind::Interstitial);
        frame();
        fake->loaded(AdKind::Interstitial, "netI");
        frame();
    }

    ch::MemoryStore store;
    SaveDataManger save{store};
    RecordingOutlets recorder;
    std::unique_ptr<Game> game;
    FakeAdService* fake = nullptr;
    ch::LogCapture log;
};

TEST_F(AdsTest, StartsTheServiceWithItsKeyAndLoadsBothAds) {
    boot();
    EXPECT_EQ(fake->calls, (std::vector<std::string>{"key KEY", "init", "load inter inter-unit",
                                                     "load reward reward-unit"}));
    EXPECT_EQ(events("9103"), 1);
    // The board's calls reach the gateway.
    GameOutlets::of(game->engine()).ads->setLeave(true);
    EXPECT_TRUE(ads().isLeave());
}

TEST_F(AdsTest, RewardedVideoPaysOnceWhicheverCallbackComesFirst) {
    struct Case {
        const char* name;
        std::vector<std::string> order;  // "R" reward, "H" hidden, "|" next frame
        int loads;  // the start's, one as the video closes unpaid, one after paying
    };
    const Case cases[] = {
        {"reward then hidden", {"R", "H"}, 2},
        {"hidden then reward", {"H", "R"}, 3},
        {"hidden, reward a frame later", {"H", "|", "R"}, 3},
        {"repeated callbacks", {"R", "H", "R", "H", "|", "R", "H"}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bootLoaded();
        int paid = 0;
        ads().playRewardVideo([&paid] { ++paid; }, "12");
        EXPECT_TRUE(fake->count("show reward 12_netR") == 1);
        EXPECT_TRUE(ads().isLeave());
        fake->displayed(AdKind::Rewarded);
        frame();
        for (const auto& step : c.order) {
            if (step == "R") fake->reward();
            if (step == "H") fake->hidden(AdKind::Rewarded);
            if (step == "|") frame();
        }
        frame();
        run(3);
        EXPECT_EQ(paid, 1);
        EXPECT_EQ(fake->count("show reward"), 1);  // never shown again
        EXPECT_EQ(events("9001 12"), 1);
        EXPECT_EQ(events("9003 12"), 1);
        EXPECT_EQ(events("9002 12"), 1);
        EXPECT_EQ(events("9007 12"), 1);
        EXPECT_EQ(recorder.count("TaskDataManager.playRewardVideo"), 1);
        EXPECT_EQ(fake->count("load reward"), c.loads);
        game.reset();
    }
}

// The closed ad is used up (the scripted service refuses it as a real one does): the video
// shown again is a fresh one, loaded while a late reward is waited for, or shown when its
// load answers; with none to be had the player is told.
TEST_F(AdsTest, ClosingBeforeTheRewardShowsAFreshVideoAgainAndPaysNothing) {
    struct Case {
        const char* name;
        double loadAnswersAfter;  // seconds after the close
        bool fills;
    };
    const Case cases[] = {
        {"loaded during the wait", 0.5, true},
        {"loaded after the wait", 3.0, true},
        {"no fill", 0.5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bootLoaded();
        int paid = 0;
        ads().playRewardVideo([&paid] { ++paid; }, "19");
        fake->displayed(AdKind::Rewarded);
        fake->hidden(AdKind::Rewarded);
        frame();
        EXPECT_TRUE(fake->loadAsked(AdKind::Rewarded));
        run(c.loadAnswersAfter);
        if (c.fills)
            fake->loaded(AdKind::Rewarded, "netR");
        else
            fake->loadFailed(AdKind::Rewarded);
        run(ADManager::kLateRewardSeconds + 0.1);
        EXPECT_EQ(paid, 0);
        EXPECT_EQ(fake->count("refused show"), 0);
        EXPECT_EQ(fake->count("show reward 19_netR"), c.fills ? 2 : 1);
        EXPECT_EQ(events("9007"), 0);
        EXPECT_EQ(ads().videoPending(), c.fills);
        EXPECT_EQ(has(std::string("UIManager.TipEffect ") + ADManager::kNoAdsTip), !c.fills);
        if (c.fills) {
            // Watched this time.
            fake->reward();
            fake->hidden(AdKind::Rewarded);
            frame();
            EXPECT_EQ(paid, 1);
        }
        game.reset();
    }
}

// A reward that comes while the fresh video is still loading pays, and nothing is replayed.
TEST_F(AdsTest, ARewardWhileTheReplayLoadsPaysOnce) {
    bootLoaded();
    int paid = 0;
    ads().playRewardVideo([&paid] { ++paid; }, "12");
    fake->hidden(AdKind::Rewarded);
    frame();
    run(ADManager::kLateRewardSeconds + 0.5);
    fake->reward();
    frame();
    EXPECT_EQ(paid, 1);
    fake->loaded(AdKind::Rewarded, "netR");
    run(2);
    EXPECT_EQ(fake->count("show reward"), 1);
    EXPECT_EQ(events("9007 12"), 1);
}

TEST_F(AdsTest, NotReadyShowsTheTipAndPaysNothing) {
    boot();
    int paid = 0;
    ads().playRewardVideo([&paid] { ++paid; }, "24");
    fake->reward();
    fake->hidden(AdKind::Rewarded);
    frame();
    EXPECT_EQ(paid, 0);
    EXPECT_TRUE(has(std::string("UIManager.TipEffect ") + ADManager::kNoAdsTip));
    EXPECT_EQ(fake->count("show"), 0);
    EXPECT_EQ(events("9001 24"), 1);
    EXPECT_EQ(events("9002"), 0);
    EXPECT_FALSE(ads().isLeave());
}

TEST_F(AdsTest, WheelCollectVideoIsNotCountedForTasks) {
    bootLoaded();
    int paid = 0;
    watch("13", paid);
    EXPECT_EQ(paid, 1);
    EXPECT_EQ(recorder.count("TaskDataManager.playRewardVideo"), 0);
    fake->loaded(AdKind::Rewarded, "netR");
    frame();
    watch("14", paid);
    EXPECT_EQ(paid, 2);
    EXPECT_EQ(recorder.count("TaskDataManager.playRewardVideo"), 1);
}

TEST_F(AdsTest, RedeemSixCountsVideosOnlyAfterFortyEightHours) {
    struct Case {
        bool redeemed;
        std::string since;  // empty: no stored date
        int counted;
    };
    const Case cases[] = {
        {true, "2/27/2024 9:59:59 AM", 1},   // 48 h and 1 s before the start
        {true, "2/28/2024 10:00:01 AM", 0},  // just under 48 h
        {true, "", 0},
        {false, "2/1/2024 10:00:00 AM", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.since);
        bootLoaded();
        save.SetBool(Config::cash_isredeem + "_6", c.redeemed);
        save.SetString(LiteralKeys::redeem6_time, c.since);
        int paid = 0;
        watch("12", paid);
        EXPECT_EQ(save.GetInt(LiteralKeys::redeem6_ad), c.counted);
        game.reset();
        store.deleteAll();
    }
}

TEST_F(AdsTest, RewardedLoadFailuresBackOffUpToSixtyFourSeconds) {
    boot();
    const double expected[] = {2, 4, 8, 16, 32, 64, 64, 64};
    for (double delay : expected) {
        SCOPED_TRACE(delay);
        int loads = fake->count("load reward");
        fake->loadFailed(AdKind::Rewarded);
        frame();
        run(delay - 0.1);
        EXPECT_EQ(fake->count("load reward"), loads);
        run(0.2);
        EXPECT_EQ(fake->count("load reward"), loads + 1);
    }
    EXPECT_EQ(events("9005"), 8);
    // A success starts the count again.
    fake->loaded(AdKind::Rewarded, "netR");
    fake->loadFailed(AdKind::Rewarded);
    frame();
    int loads = fake->count("load reward");
    run(2.1);
    EXPECT_EQ(fake->count("load reward"), loads + 1);
}

TEST_F(AdsTest, BestNumberBelowTheTrialGateBlocksEveryInterstitial) {
    bootLoaded({{"trial_MaxNum", "8"},
                {"relax_interval", "2"},
                {"nothanks_interval", "1"},
                {"inter_b2f_count", "1"}});
    setMax(7);
    ads().ShowInterStitialAd("10");
    ads().NoThanksAddCount();
    game->background();
    game->foreground();
    ads().initAutoPlayTime();
    run(10);
    EXPECT_EQ(fake->count("show inter"), 0);
    EXPECT_EQ(events("9101"), 0);
    EXPECT_TRUE(log.contains("inter_ad:方块最大值不满足调价"));
    // At the gate's number the same request shows.
    setMax(8);
    ads().ShowInterStitialAd("11");
    frame();
    frame();
    EXPECT_EQ(fake->count("show inter 111_netI"), 1);
}

TEST_F(AdsTest, NoInterstitialSoonAfterARewardedVideo) {
    bootLoaded({{"inter_freq", "30"}, {"inter_delay", "2"}});
    int paid = 0;
    watch("12", paid);
    ASSERT_EQ(paid, 1);
    run(3);
    ads().ShowInterStitialAd("10");  // the revive offer closed
    run(3);
    EXPECT_EQ(fake->count("show inter"), 0);
    EXPECT_TRUE(log.contains("inter_ad:距离上次插屏时间不到"));
    // Thirty seconds after the reward the gate opens; the show waits inter_delay.
    run(24.1);
    ads().ShowInterStitialAd("10");
    EXPECT_EQ(events("9101 110"), 1);
    run(1.9);
    EXPECT_EQ(fake->count("show inter"), 0);
    run(0.2);
    EXPECT_EQ(fake->count("show inter 110_netI"), 1);
    EXPECT_EQ(events("9102 110"), 1);
}

TEST_F(AdsTest, ThirdRefusalAsksAndTheFourthAsksAgainWhenNoneWasShown) {
    bootLoaded({{"nothanks_interval", "3"}, {"inter_freq", "30"}});
    // An interstitial just closed: the interval gate is shut for 30 s.
    ads().ShowInterStitialAd("11");
    frame();
    frame();
    closeInterstitial();
    ASSERT_EQ(fake->count("show inter 111_netI"), 1);
    ads().NoThanksAddCount();
    ads().NoThanksAddCount();
    EXPECT_TRUE(log.contains("inter_ad:nothanks数量不够"));
    ads().NoThanksAddCount();  // asks, but the gate is shut
    frame();
    EXPECT_EQ(fake->count("show inter 112"), 0);
    EXPECT_EQ(save.GetInt(LiteralKeys::NoThanksCount), 3);
    run(30);
    ads().NoThanksAddCount();  // asks again, and this one plays
    frame();
    frame();
    EXPECT_EQ(fake->count("show inter 112_netI"), 1);
    EXPECT_EQ(save.GetInt(LiteralKeys::NoThanksCount), 0);
}

TEST_F(AdsTest, EverySecondReturnFromTheBackgroundAsks) {
    bootLoaded({{"inter_b2f_count", "2"}, {"inter_freq", "1"}});
    std::vector<int> shownAfter;
    for (int i = 1; i <= 6; ++i) {
        game->background();
        game->foreground();
        frame();
        frame();
        if (fake->count("show inter 113_netI") > static_cast<int>(shownAfter.size())) {
            shownAfter.push_back(i);
            closeInterstitial();
        }
        run(2);
    }
    EXPECT_EQ(shownAfter, (std::vector<int>{2, 4, 6}));
}

TEST_F(AdsTest, NotReadyInterstitialReloadsAndRefusesForFiveSeconds) {
    boot({{"relax_interval", "1000"}});
    ads().ShowInterStitialAd("10");
    EXPECT_FALSE(ads().canInter);
    EXPECT_EQ(fake->count("load inter"), 2);
    run(4.8);
    ads().ShowInterStitialAd("10");
    EXPECT_TRUE(log.contains("inter_ad:距离上次重新加载没有超过五秒"));
    EXPECT_EQ(events("9101 110"), 1);
    run(0.3);
    EXPECT_TRUE(ads().canInter);
    // A load reopens the gate at once.
    ads().ShowInterStitialAd("10");
    ASSERT_FALSE(ads().canInter);
    fake->loaded(AdKind::Interstitial, "netI");
    frame();
    EXPECT_TRUE(ads().canInter);
    ads().ShowInterStitialAd("10");
    frame();
    frame();
    EXPECT_EQ(fake->count("show inter 110_netI"), 1);
}

TEST_F(AdsTest, AutomaticTimerAsksAfterRelaxIntervalAndPausesKeepTheCount) {
    bootLoaded({{"relax_interval", "5"}, {"inter_freq", "1"}});
    ads().initAutoPlayTime();
    run(3.05);
    ads().pauseAutoPlayTime();
    run(20);
    EXPECT_EQ(fake->count("show inter"), 0);
    ads().resumeAutoPlayTime();
    run(1.9);
    EXPECT_EQ(fake->count("show inter"), 0);
    run(0.2);
    EXPECT_EQ(fake->count("show inter 112_netI"), 1);
    // Ended by its request: it runs again only after the next start (the close starts it).
    run(10);
    EXPECT_EQ(fake->count("show inter"), 1);
    closeInterstitial();
    run(5.1);
    EXPECT_EQ(fake->count("show inter"), 2);
}

TEST_F(AdsTest, TestModeRewardsAtOnceAndShowsNoInterstitial) {
    boot({}, /*isTest=*/true);
    fake->loaded(AdKind::Interstitial, "netI");
    frame();
    int paid = 0;
    ads().playRewardVideo([&paid] { ++paid; }, "13");
    EXPECT_EQ(paid, 1);
    EXPECT_EQ(recorder.count("TaskDataManager.playRewardVideo"), 1);
    ads().ShowInterStitialAd("10");
    run(2);
    EXPECT_EQ(fake->count("show"), 0);
    EXPECT_EQ(events("9001"), 0);
    ads().showBanner();
    EXPECT_FALSE(ads().bannerCanShow);
}

}  // namespace
