// The item shop screen from the home screen: balances, tabs, one widget per entry, the
// not-affordable messages and a redemption seen on the widgets.
#include <gtest/gtest.h>

#include "collections/RobloxShopDataManager.h"
#include "collections/RobloxShopPanel.h"
#include "economy/CashDataManager.h"
#include "screens/UIManager.h"
#include "storage/Config.h"
#include "tests/screens/ScreensFixture.h"

namespace {

// Drives the item shop as a player does, by tapping widgets found by path and reading the texts
// they show. home stores the balances before the launch, opens the shop from the home screen and
// waits until it is still, so every test begins with it. Redemptions and task progress are then
// made directly on the manager, and the tests check that the widgets, the pop-ups and the save
// agree with it.
class ShopScreen : public ScreensTest {
  protected:
    void home(int gold, int cash) {
        stored([&] {
            save.SetBool(Config::Sg_new_user, true);
            save.SetInt(Config::Sg_gold, gold);
            save.SetInt(Config::cash_number, cash);
            save.SetBool(LiteralKeys::RobloxGuide, true);  // the guide has its own tests
        });
        launchLoaded();
        tap("HomePanel/ShopButton");
        untilShown("RobloxShopPanel/Window");
        untilStill();
    }
    RobloxShopPanel* panel() {
        return UIManager::instance(game->engine())->popUp<RobloxShopPanel>();
    }
    RobloxShopDataManager& shop() { return *RobloxShopDataManager::instance(game->engine()); }
    const std::string w = "RobloxShopPanel/Window/";
};

TEST_F(ShopScreen, TheHomeButtonOpensTheShopWithTheBalancesAndEveryEntry) {
    home(24000, 1250);
    EXPECT_EQ(text(w + "Balances/CurrenctOneText"), "24000");
    ASSERT_EQ(panel()->rewardList.size(), shop().RobloxShopData.Robux_list.size());
    ASSERT_EQ(panel()->characterList.size(), shop().RobloxShopData.Characters_list.size());
    ASSERT_EQ(panel()->Propsist.size(), shop().RobloxShopData.Props_list.size());
    // The text is balance over cost, in the currency of the reward: the first one counts gold, the
    // second cash.
    EXPECT_EQ(text(w + "RewardObj/Reward1/RobloxRewardWeidget/RewardScheduleText"), "24000/20000");
    EXPECT_EQ(text(w + "RewardObj/Reward2/RobloxRewardWeidget/RewardScheduleText"), "1250/500");
    EXPECT_TRUE(shown(w + "RewardObj"));
    EXPECT_FALSE(shown(w + "CharacterObj"));
    // The tabs exclude each other: choosing one shows its list and its button image and hides
    // those of the tab left.
    tap(w + "CharacterBtn");
    EXPECT_TRUE(shown(w + "CharacterObj"));
    EXPECT_FALSE(shown(w + "RewardObj"));
    EXPECT_TRUE(shown(w + "CharacterBtn/Image"));
    EXPECT_FALSE(shown(w + "RewardBtn/Image"));
    EXPECT_EQ(text(w + "CharacterObj/Character1/RobloxTwoRewardWeight/IconDexcriptionText"),
              shop().RobloxShopData.Characters_list[0].Name);
    tap(w + "PropsBtn");
    EXPECT_TRUE(shown(w + "CostumesObj"));
    tap(w + "CloseButton");
    untilStill();
    EXPECT_FALSE(shown("RobloxShopPanel"));
}

TEST_F(ShopScreen, AnUnaffordableRewardSaysWhichCurrencyIsShortOneMessageAtATime) {
    home(100, 10);
    tap(w + "RewardObj/Reward1/RobloxRewardWeidget/ClaimBtn");  // gold
    EXPECT_TRUE(shown(w + "Tips/TipsText"));
    EXPECT_EQ(text(w + "Tips/TipsText"), "Your coin is not insufficient");
    tap(w + "RewardObj/Reward2/RobloxRewardWeidget/ClaimBtn");  // dropped while one plays
    EXPECT_EQ(text(w + "Tips/TipsText"), "Your coin is not insufficient");
    // A message is dropped, not queued, while another plays, so the first must run out before the
    // next tap can show its own.
    seconds(1.2);
    EXPECT_FALSE(shown(w + "Tips/TipsText"));
    tap(w + "RewardObj/Reward2/RobloxRewardWeidget/ClaimBtn");  // cash
    EXPECT_EQ(text(w + "Tips/TipsText"), "Your token is not insufficient");
    // The message is chosen by cost type: 1 is gold, 2 is cash, 3 has a text of its own, and an
    // unknown type such as 7 gives the error text.
    EXPECT_EQ(RobloxRewardWeidget::notEnoughMessage(3), "TARGET NOT REACHED");
    EXPECT_EQ(RobloxRewardWeidget::notEnoughMessage(7), "ERROR");
}

// The account check is the withdrawal screen's; here the redemption is made as it confirms.
TEST_F(ShopScreen, ARedemptionShowsTheNewBalanceAndTheRewardsTask) {
    home(24000, 1250);
    shop().MinCurrency(1002);  // cash, with a task
    // The cost of 500 leaves 750 of the 1250 cash, and the gold shown on the first reward is
    // untouched.
    EXPECT_EQ(save.GetInt(Config::cash_number), 750);
    EXPECT_EQ(text(w + "RewardObj/Reward1/RobloxRewardWeidget/RewardScheduleText"), "24000/20000");
    const auto task = shop().GetRobloxTask(1002);
    ASSERT_TRUE(task);
    EXPECT_EQ(save.GetString("RobloxRewardState1002"), "Withdraw");
    // The task pop-up says what is left to do.
    untilShown("NewTaskPanel/Window");
    EXPECT_EQ(text("NewTaskPanel/Window/TaskContentText"), task->Description);
    untilStill();
    tap("NewTaskPanel/Window/Button");
    untilStill();
    EXPECT_FALSE(shown("NewTaskPanel"));
    EXPECT_EQ(text(w + "RewardObj/Reward2/RobloxRewardWeidget/TaskText"), task->Description);
    // Once redeemed, the same text counts the task instead of the balance, so it starts again from
    // 0 over the task's target.
    EXPECT_EQ(text(w + "RewardObj/Reward2/RobloxRewardWeidget/RewardScheduleText"),
              "0/" + std::to_string(task->Value));
    tap(w + "RewardObj/Reward2/RobloxRewardWeidget/ClaimBtn");
    EXPECT_EQ(text(w + "Tips/TipsText"), "This task is not finished");
    // Done: the claim completes it for good.
    shop().SetTaskValue(task->Type, task->Value);
    // The progress was set on the manager and not by play, so the widgets are refreshed before the
    // claim is tapped.
    panel()->Refreshreward();
    seconds(1.2);
    tap(w + "RewardObj/Reward2/RobloxRewardWeidget/ClaimBtn");
    EXPECT_EQ(save.GetString("RobloxRewardState1002"), "Complete");
    EXPECT_TRUE(shown("RobloxSuccessPanel"));
    EXPECT_TRUE(shown(w + "RewardObj/Reward2/RobloxRewardWeidget/CompleteObj"));
    // A reward without a task stays open for the next redemption.
    untilStill();
    // The first success pop-up is closed before the next redemption; otherwise the later wait
    // could be met by the old one still standing.
    tap("RobloxSuccessPanel/Window/Button");
    untilStill();
    EXPECT_FALSE(shown("RobloxSuccessPanel"));
    shop().MinCurrency(1001);
    // 24000 less the cost of 20000. The earlier redemption took cash only, so the gold was still
    // whole.
    EXPECT_EQ(save.GetInt(Config::Sg_gold), 4000);
    EXPECT_EQ(text(w + "Balances/CurrenctOneText"), "4000");
    EXPECT_EQ(save.GetString("RobloxRewardState1001"), "");
    untilShown("RobloxSuccessPanel/Window");
    EXPECT_EQ(text("RobloxSuccessPanel/Window/ValueText"),
              std::to_string(shop().RobuxData.at(1001).RobuxValue) + " gems");
}

}  // namespace
