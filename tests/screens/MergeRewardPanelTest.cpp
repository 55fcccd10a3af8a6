// The merge reward pop-up on the whole game with its screens and the local ad service: the
// plain collect, the video's seven-fold gold and the flight of a 25.
#include "ScreensFixture.h"
#include "economy/GameDataManager.h"
#include "platform/ads/LocalAdService.h"
#include "storage/Config.h"

namespace {

class MergeRewardTest : public ScreensTest {
  protected:
    // A returning player in the cash-hidden variant, a game running.
    void play(const std::string& cashSwitch = "apple") {
        stored([&] {
            save.SetBool(Config::Sg_new_user, true);
            save.SetInt(Config::Sg_gold, 100);
        });
        GameOptions o;
        o.seed = 3;
        o.screens = true;
        o.configDocument = configWith([&](nlohmann::json& init, nlohmann::json& data) {
            data["apple_pie"] = cashSwitch;
            init["bonus_block_gold"] = "20";
            init["super_bonus_block_gold"] = "50";
        });
        o.makeAdService = ch::localAdServiceMaker({});
        game = std::make_unique<Game>(&store, std::move(o));
        recorder.record(*game);
        for (int i = 0; i < 600 && !game->loaded(); ++i) frames(1);
        ASSERT_TRUE(game->loaded());
        game->startLevel(10);
        game->tapToPlay();
        seconds(1.5);  // the ads have loaded
    }
    int coinsFlying() {
        int n = 0;
        if (ch::Node* canvas = node("game/Canvas"))
            for (ch::Node* c : canvas->children()) n += c->name() == "coin";
        return n;
    }
};

TEST_F(MergeRewardTest, APlainCollectStoresTheGoldAtOnceAndTheCounterCountsUpAsCoinsLand) {
    play();
    game->gameData().mergeNumberGoldReward(10);
    untilStill();
    ASSERT_TRUE(shown("MergeRewardPanel"));
    EXPECT_EQ(text("MergeRewardPanel/Window/Reward/rewardGoldText"), "+20");
    EXPECT_EQ(text("MergeRewardPanel/Window/adButton/adButtonText"), "140");
    EXPECT_TRUE(game->board().isPause);
    const std::string counter = "GamePanel/TitleBar/Gold/GoldText";
    tap("MergeRewardPanel/Window/normalButton");
    EXPECT_EQ(gold(), 120);  // stored at the tap, before the pop-up has even closed
    EXPECT_EQ(text(counter), "100");
    seconds(0.5);
    EXPECT_EQ(coinsFlying(), 20);
    EXPECT_EQ(text(counter), "100");  // no coin has landed yet
    seconds(4);
    EXPECT_FALSE(shown("MergeRewardPanel"));
    EXPECT_EQ(coinsFlying(), 0);
    EXPECT_EQ(gold(), 120);
    EXPECT_EQ(text(counter), "120");
    EXPECT_TRUE(game->board().isTimeStart);
    EXPECT_EQ(node("FlyingCube"), nullptr);  // only a 25 flies
}

TEST_F(MergeRewardTest, AWatchedVideoPaysSevenTimesAndATwentyFiveFliesToTheGameScreen) {
    play();
    game->cubeManager().maxNumberCount = 1;  // the first 25 of the game
    game->gameData().mergeNumberGoldReward(25);
    untilStill();
    ASSERT_TRUE(shown("MergeRewardPanel"));
    EXPECT_EQ(text("MergeRewardPanel/Window/adButton/adButtonText"), "350");
    tap("MergeRewardPanel/Window/adButton");
    frames(2);
    auto* service = dynamic_cast<ch::LocalAdService*>(game->adService());
    ASSERT_TRUE(service && service->onScreen());
    EXPECT_EQ(service->shownPlacement(), "11_LocalStandIn");
    seconds(15.1);
    tap("AdCard/CloseButton");
    seconds(0.5);
    EXPECT_NE(node("FlyingCube"), nullptr);
    seconds(4);
    EXPECT_EQ(node("FlyingCube"), nullptr);
    EXPECT_FALSE(shown("MergeRewardPanel"));
    EXPECT_EQ(gold(), 100 + 350);
}

TEST_F(MergeRewardTest, WithTheCashFeaturesOnTheCashScreenRewardsInstead) {
    play("pie");
    game->gameData().mergeNumberGoldReward(10);
    untilStill();
    EXPECT_FALSE(shown("MergeRewardPanel"));
    EXPECT_EQ(calls("UIManager.ShowMergeRewardPanel"), 0);
    EXPECT_EQ(calls("UIManager.ShowCashRewardPanel 2 1"), 1);
}

}  // namespace
