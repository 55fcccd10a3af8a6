// The shop as a player goes through it: a character's pieces claimed for a video and the
// claim's cool-down on the game's calendar, a reward redeemed by typing the account twice
// (its payout queued), its task shown, played and completed.
#include <gtest/gtest.h>

#include "board/CubeCreate.h"
#include "board/CubeItem.h"
#include "board/CubeManager.h"
#include "collections/ClaimCooldown.h"
#include "collections/GetFragmentsPanel.h"
#include "collections/RobloxShopDataManager.h"
#include "collections/WithdrawalPanel.h"
#include "economy/CashDataManager.h"
#include "engine/Calendar.h"
#include "platform/ads/LocalAdService.h"
#include "rewards/PayoutRequests.h"
#include "screens/UIManager.h"
#include "storage/Config.h"
#include "tests/screens/ScreensFixture.h"

namespace {

// Plays the shop through taps on node paths and checks both what the screen shows and what the
// save holds. A test writes its starting save, then start builds a game on that store with a
// manual calendar and a local ad service; shopAt and reopenAt go on from there into the open shop.
// The calendar stands still until a test advances it, so the cool-down can be checked to the
// second however many frames run. Two small tests need no game: one for the cool-down's text, one
// for the form of an account.
const ch::DateTime kNoon{2026, 12, 25, 12, 0, 0};

class ShopFlow : public ScreensTest {
  protected:
    // Borrowed: the game owns the calendar through its options. It is valid only while that game
    // lives, and start sets it anew for the next one.
    ch::ManualCalendar* calendar = nullptr;

    void start(ch::DateTime at = kNoon) {
        GameOptions o;
        o.seed = 3;
        o.screens = true;
        o.makeAdService = ch::localAdServiceMaker({});
        auto c = std::make_unique<ch::ManualCalendar>(at);
        calendar = c.get();
        o.calendar = std::move(c);
        game = std::make_unique<Game>(&store, std::move(o));
        recorder.record(*game);
        for (int i = 0; i < 600 && !game->loaded(); ++i) frames(1);
        ASSERT_TRUE(game->loaded());
        seconds(1.5);  // the ads have loaded
    }
    void shopAt(int gold, int cash) {
        stored([&] {
            save.SetBool(Config::Sg_new_user, true);
            save.SetBool(LiteralKeys::RobloxGuide, true);  // the guide has its own tests
            save.SetInt(Config::Sg_gold, gold);
            save.SetInt(Config::cash_number, cash);
        });
        start();
        tap("HomePanel/ShopButton");
        untilShown("RobloxShopPanel/Window");
        untilStill();
    }
    // The app closed and started again at that time, back in the shop.
    void reopenAt(ch::DateTime at) {
        // Ends the old game first; left to the assignment in start, the new game would be built on
        // the same store while the old one still lived.
        game.reset();
        start(at);
        tap("HomePanel/ShopButton");
        untilShown("RobloxShopPanel/Window");
        untilStill();
    }
    RobloxShopDataManager& shop() { return *RobloxShopDataManager::instance(game->engine()); }
    // Closing the ad after 15.1 seconds pays; with false it is closed after a few frames and pays
    // nothing.
    void watchVideo(bool toTheEnd = true) {
        frames(2);
        if (toTheEnd) seconds(15.1);
        tap("AdCard/CloseButton");
        frames(2);
    }
    // Empties the field first, so a test that types into it several times leaves just the last
    // text there. The tap has to come before typeText, which names no field and relies on the
    // focus.
    void type(const std::string& field, const std::string& typed) {
        ch::Node* n = node(field);
        ASSERT_TRUE(n && n->inputField()) << field;
        n->inputField()->text.clear();
        tap(field);
        game->engine().input().typeText(typed);
        frames(1);
    }
    ch::Node* claimButton() { return node(character + "ClaimBtn"); }
    const std::string w = "RobloxShopPanel/Window/";
    // Built from w, like reward2, so w has to stay declared above both: members are initialised in
    // the order of declaration.
    const std::string character = w + "CharacterObj/Character1/RobloxTwoRewardWeight/";
    const std::string reward2 = w + "RewardObj/Reward2/RobloxRewardWeidget/";
};

TEST_F(ShopFlow, AClaimPaysThePiecesShownAfterTheVideoThenCoolsDownOnTheCalendar) {
    // Marks tier 1005 as redeemed with its task under way, so the video watched below counts
    // towards it and RobloxTask_1005 ends at 1.
    stored([&] { save.SetString("RobloxRewardState1005", "Withdraw"); });  // a video task
    shopAt(0, 0);
    const int id = shop().RobloxShopData.Characters_list[0].ID;
    tap(w + "CharacterBtn");
    tap(character + "ClaimBtn");
    untilShown("GetFragmentsPanel/Window");
    untilStill();
    const AddIdAndValue offered =
        UIManager::instance(game->engine())->popUp<GetFragmentsPanel>()->pending;
    EXPECT_EQ(offered.id, id);
    ASSERT_GT(offered.value, 0);
    EXPECT_EQ(text("GetFragmentsPanel/Window/FragmentText"), "+" + std::to_string(offered.value));
    EXPECT_TRUE(shown("GetFragmentsPanel/Window/levelImage"));  // a character's level
    tap("GetFragmentsPanel/Window/ClaimBtn");
    watchVideo();
    EXPECT_EQ(save.GetInt(std::to_string(id)), offered.value);
    EXPECT_EQ(save.GetInt("RobloxPuzzleCount"), 1);
    // The claim's time is written as year, month, day and then the clock, with nothing between. It
    // is still noon after a 15 second video because the calendar has not been advanced.
    EXPECT_EQ(save.GetString(claimCooldown::key(id)), "2026122512:00:00");
    EXPECT_EQ(save.GetInt("RobloxTask_1005"), 1);
    untilHidden("GetFragmentsPanel");
    EXPECT_EQ(text(w + "Tips/TipsTwoText"), "+ " + std::to_string(offered.value));
    EXPECT_EQ(text(character + "RewardScheduleText"),
              std::to_string(offered.value) + "/" +
                  std::to_string(shop().RobloxShopData.Characters_list[0].CostValue));
    const int cd = claimCooldown::seconds(game->engine());
    ASSERT_EQ(cd, 300);
    EXPECT_EQ(text(character + "ClaimBtn/Label"), "05m 00s");
    EXPECT_FALSE(claimButton()->button()->interactable);
    // Kept across a restart, counted on the calendar.
    reopenAt(kNoon.addSeconds(121));
    tap(w + "CharacterBtn");
    frames(1);
    // 121 of the 300 seconds have passed, so 179 are left: 2 minutes 59.
    EXPECT_EQ(text(character + "ClaimBtn/Label"), "02m 59s");
    // A clock set back lengthens the wait.
    calendar->advance(-60);
    frames(1);
    // 60 back from 121 is 61 seconds since the claim; 300 - 61 = 239, or 3 minutes 59.
    EXPECT_EQ(text(character + "ClaimBtn/Label"), "03m 59s");
    tap(character + "ClaimBtn");
    EXPECT_FALSE(shown("GetFragmentsPanel"));
    // Goes from 61 to 301 seconds since the claim, one past the end. One frame is enough to bring
    // the label, the button and the stored time up to date.
    calendar->advance(240);
    frames(1);
    EXPECT_EQ(text(character + "ClaimBtn/Label"), "Claim");
    EXPECT_TRUE(claimButton()->button()->interactable);
    EXPECT_EQ(save.GetString(claimCooldown::key(id)), "");
}

TEST_F(ShopFlow, AVideoThatDoesNotPayLeavesTheClaimOpenAndCreditsNothing) {
    shopAt(0, 0);
    tap(w + "PropsBtn");
    tap(w + "CostumesObj/Props1/RobloxThreeRewardWeight/ClaimBtn");
    untilShown("GetFragmentsPanel/Window");
    untilStill();
    EXPECT_FALSE(shown("GetFragmentsPanel/Window/levelImage"));
    tap("GetFragmentsPanel/Window/ClaimBtn");
    watchVideo(false);
    EXPECT_TRUE(shown("GetFragmentsPanel"));
    EXPECT_EQ(save.GetInt("RobloxPuzzleCount"), 0);
    EXPECT_EQ(save.GetString(claimCooldown::key(shop().RobloxShopData.Props_list[0].ID)), "");
    tap("GetFragmentsPanel/Window/CloseButton");
    untilStill();
    EXPECT_FALSE(shown("GetFragmentsPanel"));
    EXPECT_TRUE(shown("RobloxShopPanel"));
}

// Full items stay claimable: pieces past the last bucket are 0, but the claim still counts
// and cools down.
TEST_F(ShopFlow, AnItemPastItsLastBucketGetsNoPiecesButStillCoolsDown) {
    stored([&] { save.SetInt("2001", 70); });  // of 60
    shopAt(0, 0);
    tap(w + "CharacterBtn");
    tap(character + "ClaimBtn");
    untilShown("GetFragmentsPanel/Window");
    untilStill();
    EXPECT_EQ(text("GetFragmentsPanel/Window/FragmentText"), "+0");
    tap("GetFragmentsPanel/Window/ClaimBtn");
    watchVideo();
    // 70 + 0: the total is neither raised nor cut back to 60.
    EXPECT_EQ(save.GetInt("2001"), 70);
    EXPECT_EQ(save.GetInt("RobloxPuzzleCount"), 1);
    EXPECT_NE(save.GetString(claimCooldown::key(2001)), "");
}

TEST(ClaimCooldownText, MinutesAndSecondsTwoDigitsEachAllTheMinutesPastAnHour) {
    // Part seconds are dropped, not rounded: 61'500 ms is 61 whole seconds, 01m 01s, and 400 ms is
    // 00m 00s. The minutes do not wrap at an hour, so 3'600'000 ms gives 60m 00s.
    const struct {
        int64_t ms;
        const char* text;
    } cases[] = {{300'000, "05m 00s"},
                 {3'599'000, "59m 59s"},
                 {3'600'000, "60m 00s"},
                 {61'500, "01m 01s"},
                 {400, "00m 00s"}};
    for (const auto& c : cases) EXPECT_EQ(claimCooldown::text(TimeSpan{c.ms}), c.text) << c.ms;
}

// An unreadable time counts as no claim at all: the button offers the claim again and the stored
// text is emptied, so it cannot hold the item shut.
TEST_F(ShopFlow, AStoredTimeThatDoesNotReadOpensTheClaim) {
    stored([&] { save.SetString(claimCooldown::key(2001), "yesterday"); });
    shopAt(0, 0);
    tap(w + "CharacterBtn");
    EXPECT_EQ(text(character + "ClaimBtn/Label"), "Claim");
    EXPECT_EQ(save.GetString(claimCooldown::key(2001)), "");
}

TEST(AccountId, LettersDigitsDotsDashesAndUnderscoresThreeToSixtyFour) {
    const std::vector<std::string> good = {"abc", "Harbor_Fan.7", "a-b-c", std::string(64, 'x')};
    for (const std::string& id : good) EXPECT_TRUE(accountIdLike(id)) << id;
    // Each breaks one rule: too short (empty or two characters), a space, an @, bytes beyond
    // ASCII, 65 characters where 64 pass, and a line break after an otherwise good abc, which a
    // match that overlooks a final newline would let through.
    const std::vector<std::string> bad = {
        "",     "ab", "a b", "me@example.com", "\xe5\x90\x8d\xe5\xad\x97", std::string(65, 'x'),
        "abc\n"};
    for (const std::string& id : bad) EXPECT_FALSE(accountIdLike(id)) << id;
}

TEST_F(ShopFlow, ARedemptionTakesTheAccountTwicePaysAndQueuesThePayout) {
    shopAt(24000, 1250);
    tap(reward2 + "ClaimBtn");  // 500 cash, a merge task
    untilShown("WithdrawalPanel/Window");
    untilStill();
    EXPECT_EQ(shop().MinID, 1002);
    EXPECT_EQ(text("WithdrawalPanel/Window/RewardText"), "80 gems");
    const std::string f = "WithdrawalPanel/Window/";
    struct Case {
        const char* one;
        const char* two;
        std::string tip;
    };
    // The pair is compared before its form is judged. Two different names, each well formed, give
    // kNotSame; two empty fields are equal and yet give kNotSame as well; equal texts with a space
    // in them get past that check and give kNotAnId.
    for (const Case& c : {Case{"harbor_fan", "harbor_fam", WithdrawalPanel::kNotSame},
                          Case{"", "", WithdrawalPanel::kNotSame},
                          Case{"my id", "my id", WithdrawalPanel::kNotAnId}}) {
        SCOPED_TRACE(c.one);
        type(f + "OneInputField", c.one);
        type(f + "TwoInputField", c.two);
        tap(f + "ClimeBtn");
        EXPECT_TRUE(shown("WithdrawalPanel/TipsText"));
        EXPECT_EQ(text("WithdrawalPanel/TipsText/Label"), c.tip);
        untilStill();
        EXPECT_EQ(save.GetInt(Config::cash_number), 1250);
        EXPECT_TRUE(PayoutRequests::instance(game->engine())->all().empty());
    }
    type(f + "OneInputField", "harbor_fan");
    type(f + "TwoInputField", "harbor_fan");
    tap(f + "ClimeBtn");
    // 1250 - 500 = 750, read straight after the tap: cash, state and queue are settled by then,
    // before the task pop-up is waited for.
    EXPECT_EQ(save.GetInt(Config::cash_number), 750);
    EXPECT_EQ(save.GetString("RobloxRewardState1002"), "Withdraw");
    const std::vector<PayoutRequest> queued = PayoutRequests::instance(game->engine())->all();
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].kind, PayoutRequest::kShop);
    EXPECT_EQ(queued[0].tier, 1002);
    EXPECT_EQ(queued[0].amount, 80);
    EXPECT_EQ(queued[0].account, "harbor_fan");
    EXPECT_FALSE(PayoutRequests::instance(game->engine())->forTier(1002));  // not a PayPal tier
    untilShown("NewTaskPanel/Window");
    untilStill();
    EXPECT_FALSE(shown("WithdrawalPanel"));
    EXPECT_EQ(text("NewTaskPanel/Window/TaskContentText"), "Merge 200 cubes");
    EXPECT_EQ(text("NewTaskPanel/Window/ProgressText"), "0/200");
}

// The balance fell while the account pop-up was up: nothing is paid, nothing queued.
TEST_F(ShopFlow, ARewardNoLongerAffordableIsNotPaidFromTheAccountPopUp) {
    shopAt(24000, 1250);
    tap(reward2 + "ClaimBtn");
    untilShown("WithdrawalPanel/Window");
    untilStill();
    // 1250 - 850 leaves 400, short of the 500 this reward costs. It was affordable when the pop-up
    // opened, so the refusal has to come from a check made on submitting.
    CashDataManager::instance(game->engine())->subCash(850, "elsewhere");
    type("WithdrawalPanel/Window/OneInputField", "harbor_fan");
    type("WithdrawalPanel/Window/TwoInputField", "harbor_fan");
    tap("WithdrawalPanel/Window/ClimeBtn");
    EXPECT_EQ(text("WithdrawalPanel/TipsText/Label"), " Your token is not insufficient");
    EXPECT_EQ(save.GetInt(Config::cash_number), 400);
    EXPECT_EQ(save.GetString("RobloxRewardState1002"), "");
    EXPECT_TRUE(PayoutRequests::instance(game->engine())->all().empty());
}

// Redeemed, left for a game whose merge finishes the task, then completed after a restart.
TEST_F(ShopFlow, ARedeemedRewardIsCompletedByPlaying) {
    shopAt(24000, 1250);
    tap(reward2 + "ClaimBtn");
    untilStill();
    type("WithdrawalPanel/Window/OneInputField", "harbor_fan");
    type("WithdrawalPanel/Window/TwoInputField", "harbor_fan");
    tap("WithdrawalPanel/Window/ClimeBtn");
    untilShown("NewTaskPanel/Window");
    untilStill();
    tap("NewTaskPanel/Window/Button");
    untilStill();
    tap(reward2 + "ClaimBtn");
    EXPECT_EQ(text(w + "Tips/TipsText"), "This task is not finished");
    tap(w + "CloseButton");
    untilStill();

    save.SetInt("RobloxTask_1002", 199);  // 199 merges made already
    game->startLevel(5);
    game->tapToPlay();
    frames(1);
    CubeManager& board = game->cubeManager();
    // Loops over a copy, since cubeDestory may take cubes out of livingCubes as it goes.
    for (CubeItem* c : std::vector<CubeItem*>(board.livingCubes)) board.cubeDestory(c);
    frames(1);
    board.isTimeStart = false;
    CubeCreate& create = game->cubeCreate();
    // Two 3s to merge; a pair of 24s keeps the board from rising.
    const int cubes[][3] = {{4, 0, 24}, {5, 0, 24}, {0, 0, 3}, {0, 1, 3}};
    // Each row holds the two location coordinates and then the cube's number.
    for (const auto& c : cubes)
        create.creatOneCubeItem(board::makeLocation(c[0], c[1]), c[2], true, false, false);
    // The check finds the two 3s, the one merge missing from 200; settle lets it play out before
    // the save is read.
    board.checkAllCube();
    game->settle();
    EXPECT_EQ(save.GetInt("RobloxTask_1002"), 200);

    relaunch();
    for (int i = 0; i < 600 && !game->loaded(); ++i) frames(1);
    tap("HomePanel/ShopButton");
    untilStill();
    EXPECT_EQ(text(reward2 + "RewardScheduleText"), "200/200");
    tap(reward2 + "ClaimBtn");
    // Reaching 200 is not enough by itself: this tap moves the state from Withdraw to Complete.
    EXPECT_EQ(save.GetString("RobloxRewardState1002"), "Complete");
    untilShown("RobloxSuccessPanel/Window");
    EXPECT_TRUE(shown(reward2 + "CompleteObj"));
}

}  // namespace
