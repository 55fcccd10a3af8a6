// The cash reward pop-up as a player meets it: the first reward free, then by video or
// refused; the whole amount stored on collecting while the icons fly to the cash button;
// the reports, the named messages, the rating request and offers that wait their turn.
#include "tests/screens/ScreensFixture.h"

#include <fmt/format.h>

#include "backend/MessageCenterLogic.h"
#include "backend/NetInfoMgr.h"
#include "economy/CashDataManager.h"
#include "economy/GameDataManager.h"
#include "economy/TaskDataManager.h"
#include "platform/ads/LocalAdService.h"
#include "rewards/CashRewardPanel.h"
#include "rewards/RewardScreens.h"
#include "rewards/TaskTip.h"
#include "screens/ScreenKit.h"
#include "screens/UIManager.h"
#include "storage/Config.h"

namespace {

class CashReward : public ScreensTest {
  protected:
    // A returning player, the packaged configuration (cash on), a game running.
    void play(bool withdrawalSeen = false, int startCash = 0) {
        stored([&] {
            save.SetBool(Config::Sg_new_user, true);
            save.SetInt(Config::cash_number, startCash);
            save.SetBool(LiteralKeys::first_cash_finish, withdrawalSeen);
        });
        GameOptions o;
        o.seed = 3;
        o.screens = true;
        o.makeAdService = ch::localAdServiceMaker({});
        game = std::make_unique<Game>(&store, std::move(o));
        recorder.record(*game);
        for (int i = 0; i < 600 && !game->loaded(); ++i) frames(1);
        ASSERT_TRUE(game->loaded());
        game->startLevel(5);
        game->tapToPlay();
        seconds(1.5);  // the ads have loaded, the buttons are in
        auto* center = MessageCenterLogic::GetInstance(game->engine());
        center->Register("CashStart", this, [this](const MessageData&) { messages += "S"; });
        center->Register("CashFinish", this, [this](const MessageData&) { messages += "F"; });
    }
    CashRewardPanel* panel() {
        return UIManager::instance(game->engine())->popUp<CashRewardPanel>();
    }
    CashDataManager& cash() { return *CashDataManager::instance(game->engine()); }
    int balance() { return save.GetInt(Config::cash_number); }
    int icons() {
        int n = 0;
        for (ch::Node* c : node("game/Canvas")->children()) n += c->name() == "CashIcon";
        return n;
    }
    void watchVideo() {
        frames(2);
        seconds(15.1);
        tap("AdCard/CloseButton");
        frames(2);
    }
    std::string messages;  // "S" for each CashStart, "F" for each CashFinish
};

TEST_F(CashReward, ANewTenIsOfferedFreeToANewPlayerStoredAtOnceAndShownArriving) {
    play();
    game->gameData().mergeNumberGoldReward(10);
    untilShown("CashRewardPanel/Window");
    ASSERT_TRUE(shown("CashRewardPanel"));
    EXPECT_EQ(calls("PostEventScript.SendEvent 1101"), 1);
    EXPECT_TRUE(game->board().isPause);
    EXPECT_TRUE(shown("CashRewardPanel/Window/freeButton"));
    EXPECT_FALSE(shown("CashRewardPanel/Window/adButton"));
    seconds(1.5);
    EXPECT_FALSE(shown("CashRewardPanel/Window/normalButton"));  // the first one has no refusal
    const int amount = panel()->puzzle_number;
    EXPECT_GE(amount, 35);  // 50 x 0.7..1.3
    EXPECT_LE(amount, 65);
    EXPECT_EQ(text("CashRewardPanel/Window/Reward/rewardPuzzleText"), "+" + std::to_string(amount));

    tap("CashRewardPanel/Window/freeButton");
    EXPECT_EQ(balance(), amount);  // stored the moment it is collected
    EXPECT_EQ(calls("AttributionManager.PostEvent guide_step 3 Free钻石"), 1);
    seconds(0.5);  // the card has gone; the icons fly
    EXPECT_FALSE(shown("CashRewardPanel"));
    EXPECT_GT(icons(), 0);
    EXPECT_EQ(messages, "S");
    EXPECT_EQ(text("GamePanel/TitleBar/CashButton/CashButtonText"), "0");  // not arrived yet
    EXPECT_FALSE(shown("RatePanel"));  // the rating request waits for the cash to land
    untilStill();
    EXPECT_EQ(icons(), 0);
    EXPECT_EQ(messages, "SF");
    EXPECT_EQ(text("GamePanel/TitleBar/CashButton/CashButtonText"), std::to_string(amount));
    // The first cash landed: the shop's guide step is reported and videos are asked from now on.
    EXPECT_TRUE(save.GetBool(LiteralKeys::first_cash_finish));
    EXPECT_EQ(calls("AttributionManager.PostEvent guide_step 4 商店引导开始"), 1);
    // A new 10 closed by a player who has not rated the game asks for a rating.
    EXPECT_TRUE(shown("RatePanel"));
    EXPECT_EQ(balance(), amount);
}

TEST_F(CashReward, RefusingPaysNothingAndCountsOneRefusal) {
    play(true, 300);
    const int before = save.GetInt(LiteralKeys::NoThanksCount);
    save.SetBool(Config::Sg_ready_rate, true);
    game->outlets().rewards->ShowCashRewardPanel(CashOrigin::Bouns, 1);
    untilStill();
    EXPECT_TRUE(shown("CashRewardPanel/Window/adButton"));
    EXPECT_FALSE(shown("CashRewardPanel/Window/freeButton"));
    EXPECT_FALSE(shown("CashRewardPanel/Window/normalButton"));
    seconds(1.1);
    ASSERT_TRUE(shown("CashRewardPanel/Window/normalButton"));
    tap("CashRewardPanel/Window/normalButton");
    untilStill();
    EXPECT_FALSE(shown("CashRewardPanel"));
    EXPECT_EQ(balance(), 300);
    EXPECT_EQ(save.GetInt(LiteralKeys::NoThanksCount), before + 1);
    EXPECT_EQ(messages, "");
    EXPECT_FALSE(shown("RatePanel"));  // already rated
    EXPECT_TRUE(game->board().isTimeStart);
}

TEST_F(CashReward, AVideoPaysWithTheOriginsPlacementAndReport) {
    struct Case {
        CashOrigin origin;
        const char* placement;
        const char* label;
    } cases[] = {
        {CashOrigin::Block, "18", "钻石方块奖励"},
        {CashOrigin::Task, "23", "每日任务"},
    };
    play(true, 1000);
    save.SetBool(Config::Sg_ready_rate, true);
    int before = 1000;
    for (const Case& c : cases) {
        game->outlets().rewards->ShowCashRewardPanel(c.origin, 1);
        untilStill();
        const int amount = panel()->puzzle_number;
        tap("CashRewardPanel/Window/adButton");
        frames(2);
        auto* service = dynamic_cast<ch::LocalAdService*>(game->adService());
        ASSERT_TRUE(service && service->onScreen());
        EXPECT_EQ(service->shownPlacement(), std::string(c.placement) + "_LocalStandIn");
        watchVideo();
        EXPECT_EQ(balance(), before + amount);
        EXPECT_EQ(calls(fmt::format("AttributionManager.PostEvent money_change diamond {} {} {}",
                                    amount, c.label, before + amount)),
                  1);
        before += amount;
        untilStill();
        EXPECT_FALSE(shown("CashRewardPanel"));
    }
    EXPECT_EQ(calls("PostEventScript.SendEvent 1232"), 1);  // the task's reward only
    EXPECT_EQ(calls("PostEventScript.SendEvent 1101"), 0);  // no number milestone
    EXPECT_EQ(messages, "SFSF");
}

TEST_F(CashReward, TwoThousandFliesAsSevenIconsAndFinishesOnceAfterTheLast) {
    play(false, 0);
    save.SetBool(Config::Sg_ready_rate, true);
    panel()->open(2000, CashOrigin::Bouns25);
    untilStill();
    EXPECT_EQ(text("CashRewardPanel/Window/Reward/rewardPuzzleText"), "+2000");
    tap("CashRewardPanel/Window/freeButton");
    EXPECT_EQ(balance(), 2000);
    seconds(0.6);
    EXPECT_EQ(icons(), 7);
    std::vector<std::string> shownCounts;
    for (int i = 0; i < 240 && icons() > 0; ++i) {
        frames(1);
        const std::string t = text("GamePanel/TitleBar/CashButton/CashButtonText");
        if (shownCounts.empty() || shownCounts.back() != t) shownCounts.push_back(t);
        if (icons() > 0) {
            EXPECT_EQ(messages, "S");
        }
    }
    EXPECT_EQ(shownCounts,
              (std::vector<std::string>{"0", "150", "300", "450", "600", "750", "900", "2000"}));
    EXPECT_EQ(messages, "SF");
}

TEST_F(CashReward, AnOfferMadeWhileOneIsUpWaitsItsTurn) {
    play(true, 0);
    save.SetBool(Config::Sg_ready_rate, true);
    game->outlets().rewards->ShowCashRewardPanel(CashOrigin::Bouns, 1);
    game->outlets().rewards->ShowCashRewardPanel(CashOrigin::Block, 2);
    untilStill();
    EXPECT_EQ(panel()->cashOrigin, CashOrigin::Bouns);
    EXPECT_EQ(panel()->waiting(), 1u);
    EXPECT_EQ(calls("PostEventScript.SendEvent 1101"), 1);
    const int first = panel()->puzzle_number;
    tap("CashRewardPanel/Window/adButton");
    watchVideo();
    seconds(0.5);
    EXPECT_FALSE(shown("CashRewardPanel"));  // the icons land first
    untilShown("CashRewardPanel/Window");
    EXPECT_EQ(panel()->cashOrigin, CashOrigin::Block);
    EXPECT_EQ(messages, "SF");
    EXPECT_EQ(balance(), first);
    EXPECT_EQ(calls("PostEventScript.SendEvent 1101"), 1);
}

TEST_F(CashReward, APayPalPlayerSeesDollarsAndCents) {
    play(true, 1234);
    NetInfoMgr::instance(game->engine())->paypal_country = {"US"};
    save.SetString(Config::sg_country, "US");
    panel()->open(250, CashOrigin::Bouns);
    untilStill();
    EXPECT_EQ(text("CashRewardPanel/Window/Reward/rewardPuzzleText"), "+2.50");
    EXPECT_EQ(screens::cashText(game->engine(), cash().shownCash()), "12.34");
}

TEST_F(CashReward, WithTheCashFeaturesHiddenNoCashIsOfferedOrReported) {
    stored([&] { save.SetBool(Config::Sg_new_user, true); });
    launchLoaded(
        configWith([](nlohmann::json&, nlohmann::json& data) { data["apple_pie"] = "apple"; }));
    game->startLevel(5);
    game->tapToPlay();
    seconds(1.5);
    game->gameData().mergeNumberGoldReward(10);
    untilStill();
    EXPECT_TRUE(shown("MergeRewardPanel"));
    EXPECT_FALSE(shown("CashRewardPanel"));
    EXPECT_EQ(calls("PostEventScript.SendEvent 1101"), 0);
}

// A finished task asked for its tip: the next task in progress is shown as the cash reward
// closes, in place of the rating request.
TEST_F(CashReward, ATaskTipDueTakesThePlaceOfTheRatingRequest) {
    play(true, 0);
    TaskDataManager* tasks = TaskDataManager::instance(game->engine());
    ASSERT_NE(tasks, nullptr);
    const DailyBonusData* task = tasks->getInWorkData();
    ASSERT_NE(task, nullptr);
    ASSERT_NE(task->taskKey, "rewarded");
    seconds(6);  // the game's own opening tip has come and gone
    ASSERT_FALSE(TaskTip::instance(game->engine())->showing());
    tasks->needShowTip = true;
    game->outlets().rewards->ShowCashRewardPanel(CashOrigin::Bouns, 1);
    untilStill();
    seconds(1.1);
    tap("CashRewardPanel/Window/normalButton");
    untilHidden("CashRewardPanel");
    EXPECT_FALSE(shown("RatePanel"));
    EXPECT_FALSE(tasks->needShowTip);
    seconds(TaskTip::kTipDelay + 0.5);
    EXPECT_TRUE(TaskTip::instance(game->engine())->showing());
}

}  // namespace
