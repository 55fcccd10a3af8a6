// The bubble reward as a player meets it: three items drawn as it opens, credited together
// after a video, nothing credited when refused.
#include <gtest/gtest.h>

#include "collections/RobloxPuzzlePanel.h"
#include "platform/ads/LocalAdService.h"
#include "screens/UIManager.h"
#include "storage/Config.h"
#include "tests/screens/ScreensFixture.h"

namespace {

// Plays the bubble reward through the real screens, with a local ad service in place of a network
// one. Each test calls play first, since it builds the game that the other helpers use;
// openFromBubble then raises the pop-up and waits for it to settle. The tests read the drawn items
// from the panel and compare them with the amounts in the save, where each item's count is kept
// under its id.
class BubbleReward : public ScreensTest {
  protected:
    void play() {
        stored([&] { save.SetBool(Config::Sg_new_user, true); });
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
        seconds(1.5);  // the ads have loaded
    }
    RobloxPuzzlePanel* panel() {
        return UIManager::instance(game->engine())->popUp<RobloxPuzzlePanel>();
    }
    // The cash bubble's tap reaches the pop-up through the reward outlet.
    void openFromBubble() {
        game->outlets().rewards->ShowRobloxPuzzleRewardPanel();
        untilShown("RobloxPuzzlePanel/Window");
        untilStill();
    }
    int pieces() {
        int n = 0;
        for (ch::Node* c : node("game/Canvas")->children()) n += c->name() == "CashIcon";
        return n;
    }
};

TEST_F(BubbleReward, TheVideoCreditsEveryShownSlotInOneCredit) {
    play();
    openFromBubble();
    EXPECT_TRUE(game->board().isPause);
    const std::vector<AddIdAndValue> offered = panel()->valueList;
    ASSERT_EQ(offered.size(), 3u);
    std::map<int, int> expected;
    for (size_t i = 0; i < offered.size(); ++i) {
        EXPECT_NE(offered[i].id, 0);
        EXPECT_GT(offered[i].value, 0);  // fresh items: the first bucket pays
        EXPECT_EQ(text("RobloxPuzzlePanel/Window/ItemList/Item" + std::to_string(i + 1) + "/Text"),
                  "+" + std::to_string(offered[i].value));
        // Amounts are summed per id because two slots may hold the same item: 10 and 5 of one id
        // must be saved as 15.
        expected[offered[i].id] += offered[i].value;
    }
    tap("RobloxPuzzlePanel/Window/adButton");
    frames(2);
    seconds(15.1);
    tap("AdCard/CloseButton");
    frames(2);
    for (auto [id, value] : expected) EXPECT_EQ(save.GetInt(std::to_string(id)), value) << id;
    // The counter rises by one for the whole claim, not by one for each of the three slots.
    EXPECT_EQ(save.GetInt("RobloxPuzzleCount"), 1);
    seconds(0.6);
    EXPECT_FALSE(shown("RobloxPuzzlePanel"));
    // The icons outlive the pop-up: they are counted once it has closed, and must all be gone when
    // the screen is still.
    EXPECT_EQ(pieces(), RobloxPuzzlePanel::kFlyingPieces);
    untilStill();
    EXPECT_EQ(pieces(), 0);
    EXPECT_TRUE(game->board().isTimeStart);
}

TEST_F(BubbleReward, RefusingCreditsNothingAndCountsARefusal) {
    play();
    // The refusal is compared with the count before it, so the test does not depend on where that
    // count starts.
    const int before = save.GetInt(LiteralKeys::NoThanksCount);
    openFromBubble();
    tap("RobloxPuzzlePanel/Window/normalButton");
    untilStill();
    EXPECT_FALSE(shown("RobloxPuzzlePanel"));
    EXPECT_EQ(save.GetInt("RobloxPuzzleCount"), 0);
    // The closed panel still holds its last draw, which tells which ids must have stayed at zero.
    for (const AddIdAndValue& p : panel()->valueList)
        EXPECT_EQ(save.GetInt(std::to_string(p.id)), 0);
    EXPECT_EQ(save.GetInt(LiteralKeys::NoThanksCount), before + 1);
    EXPECT_TRUE(game->board().isTimeStart);
    // Opened again, it draws afresh.
    openFromBubble();
    EXPECT_EQ(panel()->valueList.size(), 3u);
}

}  // namespace
