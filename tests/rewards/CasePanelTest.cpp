// The case screen on the whole game with its screens and the local ad service: the deal's
// show and its skip, opening boxes with the keys and the video key, collecting plain or
// doubled, the key rows, and the closes that forfeit keys.
#include <algorithm>

#include "backend/NetInfoMgr.h"
#include "economy/CaseKeyDatamanager.h"
#include "economy/GameDataManager.h"
#include "platform/ads/LocalAdService.h"
#include "rewards/CaseAni.h"
#include "rewards/CasePanel.h"
#include "screens/ScreenKit.h"
#include "screens/TextFit.h"
#include "screens/UIManager.h"
#include "storage/Config.h"
#include "tests/screens/ScreensFixture.h"

namespace {

const std::string kDeal = "CasePanel/Window/GetCaseObj/";
const std::string kWin = "CasePanel/light_mask/";

// Call play() first, since the other helpers use the running game. cases() and panel() look their
// objects up on every call, so they stay right after a test replaces the game; panel() needs the
// case screen to exist.
class CaseTest : public ScreensTest {
  protected:
    // A returning player with `keys` case keys, a game running.
    void play(int keys, const std::string& cashSwitch = "pie") {
        // Written before the game is built, so that it loads these values as an earlier session's
        // save.
        stored([&] {
            save.SetBool(Config::Sg_new_user, true);
            save.SetBool(Config::Sg_knife, true);
            save.SetBool(Config::Sg_clock, true);
            save.SetInt(Config::Sg_gold, 100);
            save.SetInt(Config::key_count, keys);
        });
        GameOptions o;
        o.seed = 3;
        o.screens = true;
        o.configDocument = configWith(
            [&](nlohmann::json&, nlohmann::json& data) { data["apple_pie"] = cashSwitch; });
        o.makeAdService = ch::localAdServiceMaker({});
        game = std::make_unique<Game>(&store, std::move(o));
        // Attached before the first frame, so what the game does while loading is recorded too.
        recorder.record(*game);
        for (int i = 0; i < 600 && !game->loaded(); ++i) frames(1);
        ASSERT_TRUE(game->loaded());
        game->startLevel(10);
        game->tapToPlay();
        seconds(1.5);  // the title bar is down, the ads have loaded
    }
    CaseKeyDatamanager& cases() { return *CaseKeyDatamanager::instance(game->engine()); }
    CasePanel& panel() { return *UIManager::instance(game->engine())->popUp<CasePanel>(); }
    int keys() { return save.GetInt(Config::key_count); }
    // The key row as held (H) or spent (S) pictures, left to right.
    std::string row(const std::string& path) {
        // Whatever is not the held picture counts as spent, so two keys of three read "HHS".
        std::string s;
        for (const char* k : {"Key_a", "Key_b", "Key_c"})
            s += node(path + "/" + k)->image()->picture == CasePanel::HaveKey ? 'H' : 'S';
        return s;
    }
    // Opens the screen from the game screen's key row and lets the show end.
    void openCases() {
        tap("GamePanel/TitleBar/CaseKeys");
        untilStill();
        // Only a deal has a show to wait for. With too few keys the skip button is not there and
        // the wait is passed over, so this helper serves both screens.
        if (shown(kDeal + "CloseTweenBtn")) untilHidden(kDeal + "CloseTweenBtn");
    }
    // Takes the box's place on the screen from 0, while node names count from 1: openBox(4) taps
    // Box5. What the box pays follows the order of opening, not this place.
    void openBox(int screenIndex) {
        tap(kDeal + "Boxes/Box" + std::to_string(screenIndex + 1));
        untilShown("CasePanel/light_mask");
        untilStill();
    }
    void watchVideo(const std::string& placement) {
        frames(2);
        auto* service = dynamic_cast<ch::LocalAdService*>(game->adService());
        ASSERT_TRUE(service && service->onScreen());
        // A prefix test: the underscore keeps placement "25" from matching a longer number such as
        // "250_".
        EXPECT_EQ(service->shownPlacement().rfind(placement + "_", 0), 0u)
            << service->shownPlacement();
        seconds(15.1);
        tap("AdCard/CloseButton");
        frames(2);
    }
    int flying(const std::string& name) {
        int n = 0;
        for (ch::Node* c : node("game/Canvas")->children()) n += c->name() == name;
        return n;
    }
};

TEST_F(CaseTest, FiveKeysPlayADealOfThreeAndTheBoxesOpenOnlyOnceTheShowHasEnded) {
    play(5);
    tap("GamePanel/TitleBar/CaseKeys");
    // The event carries all five keys held, while the deal leaves three in the save.
    EXPECT_EQ(calls("PostEventScript.SendEvent 1612 5"), 1);
    EXPECT_TRUE(shown("CasePanel"));
    EXPECT_EQ(keys(), 3);
    EXPECT_EQ(row(kDeal + "Keys"), "HHH");
    EXPECT_TRUE(game->board().isPause);
    ASSERT_EQ(cases().caseList.size(), 6u);
    // The show: every box's content over a transparent box, the boxes blocked.
    EXPECT_TRUE(shown(kDeal + "MaskObj"));
    EXPECT_TRUE(shown(kDeal + "Boxes/Box1/Reward"));
    // A tap during the show must open nothing. Event 1614 goes out once for each opened box, so a
    // count of zero proves the tap was blocked.
    tap(kDeal + "Boxes/Box1");
    EXPECT_EQ(calls("PostEventScript.SendEvent 1614"), 0);
    untilHidden(kDeal + "CloseTweenBtn");
    EXPECT_FALSE(shown(kDeal + "MaskObj"));
    for (int i = 1; i <= 6; ++i) {
        const std::string box = kDeal + "Boxes/Box" + std::to_string(i);
        SCOPED_TRACE(box);
        EXPECT_FALSE(shown(box + "/Reward"));
        EXPECT_EQ(node(box + "/Case")->image()->picture, CaseAni::kBoxClose);
        EXPECT_FLOAT_EQ(node(box + "/Case")->image()->color.a, 1);
    }
    // Every kind the deal holds was shown once, in some box.
    std::vector<std::string> dealt, wanted;
    // Compared element by element: CaseBoxList[i] must have shown caseList[i], wherever that box
    // stands on the screen.
    for (CaseAni* box : panel().CaseBoxList) dealt.push_back(box->Reward->image()->picture);
    for (const CaseInfo& c : cases().caseList)
        wanted.push_back(c.caseItem == CaseItem::gold    ? "icon/coin"
                         : c.caseItem == CaseItem::cash  ? "icon/cash"
                         : c.caseItem == CaseItem::knife ? "icon/knife"
                                                         : "icon/clock");
    EXPECT_EQ(dealt, wanted);
}

TEST_F(CaseTest, SkippingTheShowClosesEveryBoxAtOnceInItsPlace) {
    play(3);
    tap("GamePanel/TitleBar/CaseKeys");
    seconds(1.6);  // the first contents are on their way
    std::vector<ch::Vec3> homes;
    tap(kDeal + "CloseTweenBtn");
    EXPECT_FALSE(shown(kDeal + "CloseTweenBtn"));
    EXPECT_FALSE(shown(kDeal + "MaskObj"));
    // Places are noted right after the skip and compared three seconds later. An animation that
    // outlived the skip would by then have moved a box, shown its content or changed its opacity.
    for (CaseAni* box : panel().RealCaseList) homes.push_back(box->node()->localPosition);
    seconds(3);
    for (size_t i = 0; i < homes.size(); ++i) {
        CaseAni* box = panel().RealCaseList[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(box->node()->localPosition, homes[i]);
        EXPECT_FALSE(box->Reward->activeSelf());
        EXPECT_FLOAT_EQ(box->box->image()->color.a, 1);
    }
    // The boxes take taps after a skip just as they do after the full show.
    tap(kDeal + "Boxes/Box3");
    EXPECT_EQ(calls("PostEventScript.SendEvent 1614"), 1);
}

TEST_F(CaseTest, AGoldBoxOfTenWithTheVideoFliesFourCoinsAddsTwentyAtOnceAndUsesOneKey) {
    play(3);
    openCases();
    // Index 0 is the reward of the first box opened, whichever it is; here that is Box5. Tests set
    // this list after the deal is made, to know the payouts.
    cases().userRewardList[0] = {CaseItem::gold, 10};
    openBox(4);
    EXPECT_EQ(text(kWin + "RewardText"), "X 10");
    EXPECT_EQ(text(kDeal + "Boxes/Box5/RewardNumber"), "X10");
    EXPECT_EQ(node(kWin + "rewardImage")->image()->picture, "icon/coin");
    // The video button offers the doubled amount: twice 10.
    EXPECT_EQ(text(kWin + "buttonGroup/adGetButton/Label"), "20");
    tap(kWin + "buttonGroup/adGetButton");
    watchVideo("25");
    // Stored the moment the video paid; the coins only show it arriving.
    EXPECT_EQ(gold(), 120);
    EXPECT_EQ(keys(), 2);
    // Counted before the flight ends, while the save already holds 100 + 20 = 120. The same 120
    // after the flight shows that landing coins add nothing more.
    EXPECT_EQ(flying("coin"), 4);
    EXPECT_EQ(calls("PostEventScript.SendEvent 1615 1 20"), 1);
    EXPECT_EQ(calls("PostEventScript.SendEvent 1202"), 1);
    untilStill();
    EXPECT_EQ(flying("coin"), 0);
    EXPECT_EQ(gold(), 120);
    EXPECT_EQ(text("GamePanel/TitleBar/Gold/GoldText"), "120");
    EXPECT_EQ(text(kDeal + "Boxes/Box5/RewardNumber"), "X20");
    EXPECT_EQ(row(kDeal + "Keys"), "HHS");
    EXPECT_FALSE(shown(kDeal + "MaskObj"));
    EXPECT_FALSE(shown("CasePanel/light_mask"));
}

TEST_F(CaseTest, ThreeKeysThenTheVideoKeyPlayAWholeDealThatEndsWithDone) {
    play(3);
    openCases();
    // Rewards in order of opening: the three keys pay the cash entries and the video key pays the
    // gold.
    cases().userRewardList = {
        {CaseItem::cash, 500}, {CaseItem::cash, 41}, {CaseItem::cash, 42}, {CaseItem::gold, 10}};
    const int goldBefore = gold();
    struct Step {
        int box, keysAfter, cashAfter;
        const char* rowAfter;
    };
    // The cash adds up over the steps: 500, then 500 + 41 = 541, then 541 + 42 = 583. The boxes
    // are opened out of order, at places 0, 5 and 2, which must not change what they pay.
    for (const Step s : {Step{0, 2, 500, "HHS"}, Step{5, 1, 541, "HSS"}, Step{2, 0, 583, "SSS"}}) {
        SCOPED_TRACE(s.box);
        openBox(s.box);
        EXPECT_EQ(shown(kDeal + "WatchAdsBtn"), s.keysAfter == 0);  // shown with the third box
        tap(kWin + "buttonGroup/normalGetButton");
        // Read before untilStill(), so the amount must be saved at the tap and not when the
        // pictures land.
        EXPECT_EQ(save.GetInt(Config::cash_number), s.cashAfter);
        EXPECT_EQ(keys(), s.keysAfter);
        if (s.box == 0) {
            EXPECT_EQ(flying("CaseFly"), 3);  // 500 flies as 150, 150 and 200
        }
        untilStill();
        EXPECT_EQ(row(kDeal + "Keys"), s.rowAfter);
        EXPECT_EQ(text("GamePanel/TitleBar/CashButton/CashButtonText"),
                  std::to_string(s.cashAfter));
    }
    // The keys are spent: only the video key opens another box.
    EXPECT_TRUE(shown(kDeal + "MaskObj"));
    // Box2 has not been opened yet, so only the lack of a key can stop it; the count of 1614 stays
    // at the three boxes already opened.
    tap(kDeal + "Boxes/Box2");
    EXPECT_EQ(calls("PostEventScript.SendEvent 1614"), 3);
    tap(kDeal + "WatchAdsBtn");
    watchVideo("26");
    // The video gives a single key, which opens the fourth and last reward of this deal.
    EXPECT_EQ(keys(), 1);
    EXPECT_EQ(row(kDeal + "Keys"), "HSS");
    EXPECT_FALSE(shown(kDeal + "WatchAdsBtn"));
    openBox(1);
    tap(kWin + "buttonGroup/normalGetButton");
    EXPECT_EQ(gold(), goldBefore + 10);
    untilStill();
    EXPECT_EQ(keys(), 0);
    // After the fourth reward the deal is over: the back button takes the place of the close
    // button, and the two boxes left stay blocked.
    EXPECT_TRUE(shown(kDeal + "BackBtn"));
    EXPECT_FALSE(shown("CasePanel/Window/CloseButton"));
    EXPECT_TRUE(shown(kDeal + "MaskObj"));
    // The first number after 1615 tells the kind, so "1615 0" matches the three cash boxes only.
    // Event 1202 below counts all four boxes, gold included.
    EXPECT_EQ(calls("PostEventScript.SendEvent 1615 0"), 3);
    EXPECT_EQ(calls("PostEventScript.SendEvent 1202"), 4);
    tap(kDeal + "BackBtn");
    untilStill();
    EXPECT_FALSE(shown("CasePanel"));
    EXPECT_FALSE(game->board().isPause);
    EXPECT_TRUE(cases().caseList.empty()) << "the next opening deals anew";
    // No key was left to forfeit, so the forfeit event must not go out.
    EXPECT_EQ(calls("PostEventScript.SendEvent 1616"), 0);
}

TEST_F(CaseTest, APayPalPlayerSeesCashInDollarsWithCents) {
    play(3);
    // Both the saved country and the list of PayPal countries are set before the screen opens,
    // since the two together turn the cash into dollars.
    save.SetString(Config::sg_country, "US");
    NetInfoMgr::instance(game->engine())->paypal_country = {"US"};
    openCases();
    cases().userRewardList[0] = {CaseItem::cash, 40};
    openBox(3);
    // Cash is kept in whole cents and only its display changes: 40 shows as 0.40 and doubled as
    // 0.80, while the save below still gains the integer 40.
    EXPECT_EQ(text(kWin + "RewardText"), "X 0.40");
    EXPECT_EQ(text(kWin + "buttonGroup/adGetButton/Label"), "0.80");
    EXPECT_EQ(node(kWin + "rewardImage")->image()->picture, "icon/cash_us");
    EXPECT_EQ(text(kDeal + "Boxes/Box4/RewardNumber"), "X0.40");
    tap(kWin + "buttonGroup/normalGetButton");
    untilStill();
    EXPECT_EQ(save.GetInt(Config::cash_number), 40);
    EXPECT_EQ(text("GamePanel/TitleBar/CashButton/CashButtonText"), "0.40");
}

TEST_F(CaseTest, KnifeAndClockBoxesAddFreeUsesToTheSkillButtons) {
    play(3);
    openCases();
    cases().userRewardList = {
        {CaseItem::knife, 1}, {CaseItem::hourglass, 1}, {CaseItem::gold, 5}, {CaseItem::cash, 30}};
    openBox(0);
    tap(kWin + "buttonGroup/adGetButton");
    watchVideo("25");
    // One knife doubled by the video makes two. The hourglass further down is taken plain and
    // stays one.
    EXPECT_EQ(save.GetInt(Config::Sg_knife_free), 2);
    untilStill();
    EXPECT_EQ(text("GamePanel/knifeSkillButton/Free/Count"), "2");
    EXPECT_EQ(calls("PostEventScript.SendEvent 1615 2 2"), 1);
    openBox(1);
    tap(kWin + "buttonGroup/normalGetButton");
    EXPECT_EQ(save.GetInt(Config::Sg_clock_free), 1);
    untilStill();
    EXPECT_TRUE(shown("GamePanel/timeSkillButton/Free"));
    // Three keys less two opened boxes, however each was collected.
    EXPECT_EQ(keys(), 1);
}

// Leaving a deal forfeits the keys left (and says how many); the screen of too few keys keeps
// them, whichever way it is left.
TEST_F(CaseTest, LeavingADealForfeitsItsKeysAndTooFewKeysAreKept) {
    play(3);
    openCases();
    openBox(2);
    tap(kWin + "buttonGroup/normalGetButton");
    untilStill();
    ASSERT_EQ(keys(), 2);
    tap("CasePanel/Window/CloseButton");
    untilStill();
    EXPECT_FALSE(shown("CasePanel"));
    // The event names the keys given up, here the two left after one box. The save then drops to
    // zero and the deal is emptied, so the next opening deals anew.
    EXPECT_EQ(calls("PostEventScript.SendEvent 1616 2"), 1);
    EXPECT_EQ(keys(), 0);
    EXPECT_TRUE(cases().caseList.empty());

    for (const bool byEscape : {false, true}) {
        SCOPED_TRACE(byEscape);
        // Two keys are too few for a deal, so the other screen opens. The count is set again on
        // each round so that both ways out start alike.
        cases().setKeyCount(2);
        openCases();
        EXPECT_TRUE(shown("CasePanel/Window/NotCaseObj"));
        EXPECT_FALSE(shown(kDeal));
        // This screen has its own way out, NotCloseBtn; the deal's close button, which forfeits
        // keys, must not be offered here.
        EXPECT_FALSE(shown("CasePanel/Window/CloseButton"));
        EXPECT_EQ(row("CasePanel/Window/NotCaseObj/Keys"), "HHS");
        if (byEscape)
            EXPECT_TRUE(game->escape());
        else
            tap("CasePanel/Window/NotCaseObj/NotCloseBtn");
        untilStill();
        EXPECT_FALSE(shown("CasePanel"));
        EXPECT_EQ(keys(), 2);
    }
    // Escape in a deal leaves it as its close button does.
    cases().setKeyCount(3);
    openCases();
    EXPECT_TRUE(game->escape());
    untilStill();
    // All three keys are forfeited although no box was opened. The count in the event keeps this
    // apart from the "1616 2" sent earlier.
    EXPECT_EQ(calls("PostEventScript.SendEvent 1616 3"), 1);
    EXPECT_EQ(keys(), 0);
}

TEST_F(CaseTest, TheGameScreensKeyRowShowsTheKeysAndIsAwayWithTheCashFeatures) {
    play(1);
    const std::string keysRow = "GamePanel/TitleBar/CaseKeys";
    auto held = [&] {
        int n = 0;
        for (const char* k : {"Key1", "Key2", "Key3"})
            n += node(keysRow + "/" + k)->image()->picture == CasePanel::HaveKey;
        return n;
    };
    EXPECT_TRUE(shown(keysRow + "/Case"));
    EXPECT_EQ(held(), 1);
    // A merge to 11 earns one case key, and the row must follow by itself from one held picture to
    // two.
    game->gameData().mergeNumberGoldReward(11);
    EXPECT_EQ(held(), 2);
    cases().ClearCaseKey();
    EXPECT_EQ(held(), 0);

    // play() builds the new game before it assigns it, so without this reset two games would be
    // alive at once on the same store.
    game.reset();
    // With this switch value the cash features are off: the row shows no case, and a tap on it
    // must not open the screen, even with three keys saved.
    play(3, "apple");
    EXPECT_FALSE(shown(keysRow + "/Case"));
    tap(keysRow);
    EXPECT_FALSE(shown("CasePanel"));
}

// However long the best, its number stays clear of the case keys beside it on the title bar:
// its box ends before the case picture starts, and a long number draws smaller to fit it.
TEST_F(CaseTest, ALongBestNeverReachesTheKeyRow) {
    play(3);
    ch::Node* best = node("GamePanel/TitleBar/Best");
    ch::Node* number = node("GamePanel/TitleBar/Best/BestText");
    ch::Node* row = node("GamePanel/TitleBar/CaseKeys");
    ASSERT_TRUE(best && number && row && number->text());
    // Starts far to the right so that the first picture always lowers it. The loop then finds the
    // leftmost picture edge: the row's x plus the part's x, less half the picture's width.
    float keysStart = 1e9f;
    for (ch::Node* part : row->children())
        if (part->image())
            keysStart = std::min(keysStart, row->localPosition.x + part->localPosition.x -
                                                part->image()->size.x / 2);
    const ch::TextPart& t = *number->text();
    ASSERT_EQ(t.align, ch::TextAlign::Left);
    // Worked out in the same title-bar coordinates as keysStart. Positions mark the middle of a
    // box, so half the width is taken off to get its left edge.
    const float boxLeft = best->localPosition.x + number->localPosition.x - t.size.x / 2;
    EXPECT_LE(boxLeft + t.size.x + 6, keysStart) << "room between the number and the keys";
    const struct {
        std::string best;
        bool full;  // drawn at the bar's size
    } cases[] = {{"0", true}, {"12345", true}, {"999999", false}, {"2147483647", false}};
    // The last entry is the largest 32-bit integer, ten digits long.
    for (const auto& c : cases) {
        screens::setText(number, c.best);
        frames(1);
        // An upper bound that takes every digit as the widest one, so the check holds for any
        // number of that length. The 0.01 below only absorbs float rounding.
        const float widest =
            static_cast<float>(c.best.size()) * TextFit::kWidestDigit * number->text()->fontSize;
        EXPECT_LE(widest, t.size.x + 0.01f) << c.best;
        // Both directions matter: a short number must keep the full size of 26, and a long one
        // must really have shrunk.
        EXPECT_EQ(number->text()->fontSize == 26, c.full) << c.best;
    }
}

}  // namespace
