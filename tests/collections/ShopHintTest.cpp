// The game screen's first-shop hint as a player meets it: the first cash reward in a game
// holds the clock under a clear veil, a hand then shows the way into the shop, its guide and
// starter package run, and the game goes on when the shop is left. Every hold has a way out.
#include "tests/screens/ScreensFixture.h"

#include "board/CubeManager.h"
#include "collections/RobloxShopPanel.h"
#include "economy/GameDataManager.h"
#include "engine/Node.h"
#include "platform/ads/LocalAdService.h"
#include "screens/GamePanel.h"
#include "screens/UIManager.h"
#include "storage/Config.h"

namespace {

// Follows the hint shown for the first cash reward, from the veil over the game screen to the game
// going on again. GamePanel's cashStart puts up the clear veil and holds the board; cashFinish
// darkens it and shows the hand that leads into the shop. One test gets there through a reward
// card and walks the whole guide; the others call the two methods directly to check how the hold
// ends, lasts or never begins. play comes first in each test, since it makes the game and starts
// the level.
class ShopHint : public ScreensTest {
  protected:
    // firstCashSeen goes into the save before the launch: false leaves the hint still to come,
    // true rules it out. The level runs for 1.5 seconds before a test steps in.
    void play(bool firstCashSeen = false) {
        stored([&] {
            save.SetBool(Config::Sg_new_user, true);
            save.SetBool(Config::Sg_ready_rate, true);
            save.SetBool(LiteralKeys::first_cash_finish, firstCashSeen);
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
        seconds(1.5);
    }
    CubeManager& cm() { return *CubeManager::instance(game->engine()); }
    GamePanel& panel() { return *GamePanel::instance(game->engine()); }
    float veil() { return node("GamePanel/NewUserRoblox")->image()->color.a; }
    const std::string hint = "GamePanel/NewUserRoblox/NewUserRobloxButton";
};

TEST_F(ShopHint, TheFirstCashLeadsThroughTheShopGuideAndTheGameGoesOnAfter) {
    play();
    ASSERT_FALSE(cm().isPause);
    // Calls the merge reward directly, so no merge has to be played to bring up the cash card.
    GameDataManager::instance(game->engine())->mergeNumberGoldReward(10);
    untilShown("CashRewardPanel/Window");
    seconds(1.5);
    tap("CashRewardPanel/Window/freeButton");
    seconds(0.5);  // the card has gone, the cash flies
    ASSERT_TRUE(shown("GamePanel/NewUserRoblox"));
    EXPECT_FLOAT_EQ(veil(), 0);
    EXPECT_FALSE(shown(hint));
    EXPECT_TRUE(cm().isPause);
    untilStill();
    // Landed: the hand on the cash button, the veil darkened, the first cash seen.
    EXPECT_FLOAT_EQ(veil(), 0.5f);
    EXPECT_TRUE(shown(hint));
    EXPECT_TRUE(shown(hint + "/NewUserRobloxHand"));
    EXPECT_EQ(node(hint)->worldPosition(), panel().CashButton->worldPosition());
    EXPECT_TRUE(save.GetBool(LiteralKeys::first_cash_finish));
    seconds(3);
    EXPECT_TRUE(cm().isPause) << "the board waits for the player";

    tap(hint);
    untilShown("RobloxShopPanel/Window");
    untilStill();
    EXPECT_FALSE(shown("GamePanel/NewUserRoblox"));
    // One tap for each rectangular step: first reward, characters tab, third character. The third
    // tap opens the starter package in place of the spotlight, so a fourth round would fail its
    // ASSERT.
    for (int step = 0; step < 3; ++step) {
        ASSERT_TRUE(shown("RectGuidance")) << step;
        tap("RectGuidance");
        untilStill();
    }
    ASSERT_TRUE(shown("RookiePackage/Window"));
    for (const char* cell : {"Cell1", "Cell3", "Cell6"})
        tap(std::string("RookiePackage/Window/ButtonGroup/") + cell);
    tap("RookiePackage/Window/SubmitButton");
    untilStill();
    ASSERT_TRUE(shown("CircleGuidance"));
    EXPECT_TRUE(cm().isPause);
    tap("CircleGuidance");
    untilStill();

    EXPECT_FALSE(shown("RobloxShopPanel"));
    EXPECT_FALSE(shown("CircleGuidance"));
    EXPECT_FALSE(shown("GamePanel/NewUserRoblox"));
    EXPECT_TRUE(save.GetBool(LiteralKeys::RobloxGuide));
    EXPECT_EQ(save.GetIntArray(LiteralKeys::RookieList).size(), 3u);
    EXPECT_EQ(calls("AttributionManager.PostEvent guide_step 4 商店引导开始"), 1);
    EXPECT_EQ(calls("AttributionManager.PostEvent guide_step 5 商店关闭"), 1);
    EXPECT_FALSE(cm().isPause) << "the game goes on";
    // Names any pop-up still active, as one left open over the game could slip past the checks
    // above.
    for (PopUp* p : UIManager::instance(game->engine())->popUps())
        if (p->node()->activeSelf()) ADD_FAILURE() << "open: " << p->node()->name();
}

TEST_F(ShopHint, AClearVeilWithNoHintFollowingLetsTheGameGoOn) {
    play();
    panel().cashStart();
    frames(2);
    EXPECT_TRUE(shown("GamePanel/NewUserRoblox"));
    EXPECT_TRUE(cm().isPause);
    // cashFinish is not called here, so the veil has to go by itself and release the board; seven
    // seconds must cover its stay.
    seconds(7);
    EXPECT_FALSE(shown("GamePanel/NewUserRoblox"));
    EXPECT_FALSE(cm().isPause);
}

TEST_F(ShopHint, APopUpClosedOverTheHintDoesNotRestartTheClockUnderIt) {
    play();
    panel().cashStart();
    panel().cashFinish();
    frames(2);
    ASSERT_TRUE(shown(hint));
    PopUp* tasks = UIManager::instance(game->engine())->popUpNamed("TaskPanel");
    ASSERT_NE(tasks, nullptr);
    tasks->openDefault();
    untilStill();
    // Closing a pop-up could let the board run again; while the hint is up it must not, as the
    // player has still to tap the hand.
    tasks->close();
    untilStill();
    frames(2);
    EXPECT_TRUE(cm().isPause);
    EXPECT_TRUE(shown(hint));
}

TEST_F(ShopHint, OnceTheFirstCashIsSeenTheMessagesDoNothing) {
    play(true);
    panel().cashStart();
    panel().cashFinish();
    frames(2);
    EXPECT_FALSE(shown("GamePanel/NewUserRoblox"));
    EXPECT_FALSE(cm().isPause);
    EXPECT_EQ(calls("AttributionManager.PostEvent guide_step 4"), 0);
}

}  // namespace
