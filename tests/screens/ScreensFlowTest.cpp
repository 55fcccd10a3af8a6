// The screens as a player meets them: loading, the guided first game, home, the level choice,
// pause, the game's end, and the pop-ups of the skills and the bomb.
#include <algorithm>
#include <cmath>
#include <vector>

#include "backend/NetInfoMgr.h"
#include "board/CubeManager.h"
#include "economy/GameDataManager.h"
#include "engine/Node.h"
#include "guide/NewUser.h"
#include "screens/BoomSkillPanel.h"
#include "screens/GamePanel.h"
#include "screens/LevelChoosePanel.h"
#include "screens/NewUserWindowPanel.h"
#include "screens/PausePanel.h"
#include "screens/RatePanel.h"
#include "screens/RevivePanel.h"
#include "screens/TweenAniController.h"
#include "screens/UIDOMove.h"
#include "screens/UIManager.h"
#include "storage/Config.h"
#include "tests/screens/ScreensFixture.h"

namespace {

struct GuidedMove {
    int x, y, column;
};
// The cube each step asks for and the column that takes it.
constexpr GuidedMove kMoves[] = {{0, 0, 2}, {1, 0, 2}, {5, 1, 3}, {2, 0, 5}, {4, 0, 5}, {3, 0, 5}};

void pastGuide(const SaveDataManger& save) {
    save.SetBool(Config::Sg_new_user, true);
}

// Frame-by-frame changes of a value, to see whether it moves at an even pace.
struct Pace {
    float smallest = 1e9f, largest = 0;
    void add(float delta) {
        smallest = std::min(smallest, std::fabs(delta));
        largest = std::max(largest, std::fabs(delta));
    }
    // Every step within 5 % of `perFrame`, as a linear tween moves.
    bool even(float perFrame) const {
        return smallest > perFrame * 0.95f && largest < perFrame * 1.05f;
    }
};

TEST_F(ScreensTest, TheLoadingBarWaitsAtEightyPercentUntilTheConfigurationIsApplied) {
    launch();
    NetInfoMgr* net = NetInfoMgr::instance(game->engine());
    ASSERT_NE(net, nullptr);
    net->ready = false;  // as while the configuration is still being fetched
    frames(300);
    EXPECT_EQ(text("LoadingCanvas/LoadingPanel/loadingNumberText"), "80%");
    EXPECT_TRUE(shown("LoadingCanvas/LoadingPanel"));
    EXPECT_EQ(calls("PostEventScript.SendEvent 1001"), 0);
    net->ready = true;
    frames(1);
    EXPECT_TRUE(shown("LoadingCanvas/LoadingPanel"));
    frames(3);  // ready: the rest of the bar in a few frames, not one percent a frame
    EXPECT_FALSE(shown("LoadingCanvas/LoadingPanel"));
    frames(120);
    EXPECT_EQ(calls("PostEventScript.SendEvent 1001"), 1);
    EXPECT_EQ(calls("AttributionManager.PostEvent open"), 1);
}

TEST_F(ScreensTest, AConfigurationAppliedAtOnceLetsTheLoadingBarFillInAFewFrames) {
    launch();  // offline: the packaged configuration is applied at once
    frames(1);
    EXPECT_TRUE(shown("LoadingCanvas/LoadingPanel"));
    frames(14);
    EXPECT_FALSE(shown("LoadingCanvas/LoadingPanel")) << "not a hundred frames of waiting";
}

TEST_F(ScreensTest, AFirstLaunchPlaysTheGuideNeverHomeAndEndsInFreePlay) {
    launch();
    frames(1);
    EXPECT_FALSE(shown("HomePanel"));  // not even under the loading screen
    EXPECT_TRUE(shown("GamePanel"));
    EXPECT_TRUE(shown("NewUserSteps/Step1"));
    EXPECT_TRUE(shown("GamePanel/skipButton"));
    EXPECT_EQ(recorder.count("AttributionManager.PostEvent guide_step 1"), 1);
    launchLoaded();
    for (int i = 0; i < 6; ++i) {
        ASSERT_TRUE(shown("NewUserSteps/Step" + std::to_string(i + 1))) << "step " << i + 1;
        carry(kMoves[i].x, kMoves[i].y, kMoves[i].column);
        frames(40);
    }
    // A short celebration, then the title bar comes down.
    EXPECT_TRUE(shown("NewUserSteps/Celebration"));
    EXPECT_FALSE(shown("GamePanel/skipButton"));
    seconds(5);
    EXPECT_FALSE(shown("NewUserSteps/Celebration"));
    EXPECT_TRUE(save.GetBool(Config::Sg_new_user));
    EXPECT_FALSE(shown("GamePanel/skipButton"));
    EXPECT_TRUE(shown("GamePanel/UpButton"));
    EXPECT_TRUE(shown("GamePanel/PauseButton"));
    for (int i = 1; i <= 6; ++i) EXPECT_FALSE(shown("NewUserSteps/Step" + std::to_string(i)));
    // The title bar came down and the countdown runs.
    EXPECT_NEAR(node("GamePanel/TitleBar")->localPosition.y, 540, 1);
    const float before = game->board().nowTime;
    seconds(1);
    EXPECT_LT(game->board().nowTime, before);
    EXPECT_EQ(recorder.count("AttributionManager.PostEvent guide_step 2"), 1);
}

// The sixth move finishes the guide before it celebrates: a player who quits during the
// celebration or the title bar's slide comes back to home, not to the guide's first step.
TEST_F(ScreensTest, QuittingDuringTheGuidesCelebrationKeepsItFinished) {
    for (double quitAfter : {0.1, 2.0, 3.3}) {
        SCOPED_TRACE(quitAfter);
        launchLoaded();
        for (const GuidedMove& m : kMoves) {
            carry(m.x, m.y, m.column);
            frames(40);
        }
        ASSERT_TRUE(shown("NewUserSteps/Celebration"));
        seconds(quitAfter);
        EXPECT_TRUE(save.GetBool(Config::Sg_new_user));
        EXPECT_EQ(recorder.count("AttributionManager.PostEvent guide_step 2"), 1);
        EXPECT_EQ(recorder.count("PostEventScript.SendEvent 1003"), 1);
        relaunch();
        recorder.clear();
        for (int i = 0; i < 600 && !game->loaded(); ++i) frames(1);
        frames(30);
        EXPECT_TRUE(shown("HomePanel"));
        EXPECT_FALSE(shown("GamePanel"));
        for (int i = 1; i <= 6; ++i) EXPECT_FALSE(shown("NewUserSteps/Step" + std::to_string(i)));
        EXPECT_EQ(recorder.count("AttributionManager.PostEvent guide_step"), 0);
        game.reset();
        store.deleteAll();
        recorder.clear();
    }
}

TEST_F(ScreensTest, TheGuideRefusesAnotherCubeVisiblyAndSkipEndsItAtAnyStep) {
    launchLoaded();
    carry(kMoves[0].x, kMoves[0].y, kMoves[0].column);
    frames(40);
    // Step 2 asks for the 2 at (1, 0): the 4 at (4, 0) is refused and its hint flashes.
    recorder.clear();
    ch::Node* ring = node("NewUserSteps/Step2/Ring");
    ASSERT_NE(ring, nullptr);
    game->pointerDown(game->cellCenter(4, 0));
    frames(1);
    game->pointerUp(game->cellCenter(4, 0));
    frames(1);
    EXPECT_EQ(recorder.count("NewUser.refuse"), 1);
    EXPECT_GT(ring->image()->color.g, 0.25f);
    EXPECT_LT(ring->image()->color.g, 0.6f);  // flashing red, not its gold
    EXPECT_EQ(game->cubeManager().teach_touch_step, 1);

    tap("GamePanel/skipButton");
    seconds(2);
    EXPECT_TRUE(save.GetBool(Config::Sg_new_user));
    for (int i = 1; i <= 6; ++i) EXPECT_FALSE(shown("NewUserSteps/Step" + std::to_string(i)));
    EXPECT_TRUE(shown("GamePanel/UpButton"));
}

TEST_F(ScreensTest, ARelaunchShowsHomeAndPlayResumesTheSavedGame) {
    stored([&] { pastGuide(save); });
    launchLoaded();
    EXPECT_TRUE(shown("HomePanel"));
    tap("HomePanel/PlayButton");  // no saved game: the level choice
    untilStill();
    EXPECT_TRUE(shown("LevelChoosePanel"));
    tap("LevelChoosePanel/start");
    untilStill();
    EXPECT_TRUE(shown("GamePanel/tapToPlay"));
    tap("GamePanel/tapToPlay");
    game->rise();
    game->settle();
    const BoardView before = game->board();
    relaunch();
    for (int i = 0; i < 600 && !game->loaded(); ++i) frames(1);
    EXPECT_TRUE(shown("HomePanel"));
    tap("HomePanel/PlayButton");
    untilStill();
    EXPECT_FALSE(shown("LevelChoosePanel"));
    EXPECT_TRUE(shown("GamePanel"));
    const BoardView after = game->board();
    ASSERT_EQ(after.cubes.size(), before.cubes.size());
    for (size_t i = 0; i < after.cubes.size(); ++i) {
        EXPECT_EQ(after.cubes[i].loc, before.cubes[i].loc);
        EXPECT_EQ(after.cubes[i].n, before.cubes[i].n);
    }
}

// Home from the pause pop-up keeps the saved game, restart drops it, resume goes on.
TEST_F(ScreensTest, PausePopUpResumesKeepsTheSaveOnHomeAndDropsItOnRestart) {
    stored([&] { pastGuide(save); });
    launchLoaded();
    game->startLevel(5);
    game->tapToPlay();
    seconds(2);
    game->rise();
    game->settle();
    tap("GamePanel/PauseButton");
    untilStill();
    EXPECT_TRUE(shown("PausePanel"));
    EXPECT_TRUE(game->board().isPause);
    tap("PausePanel/Window/ResumeButton");
    untilStill();
    EXPECT_FALSE(shown("PausePanel"));
    EXPECT_FALSE(game->board().isPause);

    tap("GamePanel/PauseButton");
    untilStill();
    tap("PausePanel/Window/HomeButton");
    untilStill();
    EXPECT_TRUE(shown("HomePanel"));
    { EXPECT_TRUE(save.GetBool(Config::Sg_have_save)); }
    tap("HomePanel/PlayButton");
    untilStill();
    EXPECT_FALSE(shown("LevelChoosePanel"));  // the saved game resumes
    tap("GamePanel/tapToPlay");
    seconds(2);
    tap("GamePanel/PauseButton");
    untilStill();
    tap("PausePanel/Window/RestartButton");
    untilStill();
    { EXPECT_FALSE(save.GetBool(Config::Sg_have_save)); }
    EXPECT_TRUE(shown("LevelChoosePanel"));
}

TEST_F(ScreensTest, LevelCardsOpenPastTheirNumberAndTheHigherOnesNeedAVideo) {
    struct Case {
        int best;
        bool tenOpen, fifteenOpen;
    };
    for (const Case c : {Case{10, false, false}, Case{11, true, false}, Case{16, true, true}}) {
        SCOPED_TRACE(c.best);
        store.deleteAll();
        stored([&] {
            pastGuide(save);
            save.SetInt(Config::Sg_max_number, c.best);
        });
        launchLoaded();
        tap("HomePanel/PlayButton");
        frames(60);
        auto* lc = LevelChoosePanel::instance(game->engine());
        ASSERT_NE(lc, nullptr);
        EXPECT_EQ(shown("LevelChoosePanel/brand_10/Lock"), !c.tenOpen);
        EXPECT_EQ(shown("LevelChoosePanel/brand_15/Lock"), !c.fifteenOpen);
        tap("LevelChoosePanel/brand_10");
        frames(20);
        EXPECT_EQ(lc->select_type, c.tenOpen ? 10 : 5);
        if (!c.tenOpen) continue;
        // No video is ready: the tip says so and the game does not start.
        tap("LevelChoosePanel/start");
        frames(30);
        EXPECT_EQ(recorder.count("UIManager.TipEffect No ads right now, please try it later."), 1);
        EXPECT_TRUE(shown("TipText"));
        EXPECT_TRUE(shown("LevelChoosePanel"));
        EXPECT_FALSE(shown("GamePanel"));
        recorder.clear();
    }
}

// The level choice remembers its card between showings; its entry texts and the start
// button's video mark follow that card, so a card 10 still selected never reads as free.
TEST_F(ScreensTest, TheLevelChoiceShowsTheTextsOfTheCardStillSelected) {
    stored([&] {
        pastGuide(save);
        save.SetInt(Config::Sg_max_number, 11);
    });
    launchLoaded();
    tap("HomePanel/PlayButton");
    frames(60);
    EXPECT_TRUE(shown("LevelChoosePanel/Text"));
    EXPECT_FALSE(shown("LevelChoosePanel/adText"));
    tap("LevelChoosePanel/brand_10");
    frames(20);
    tap("LevelChoosePanel/CloseButton");
    frames(20);
    ASSERT_FALSE(shown("LevelChoosePanel"));
    tap("HomePanel/PlayButton");
    frames(60);
    EXPECT_EQ(LevelChoosePanel::instance(game->engine())->select_type, 10);
    EXPECT_TRUE(shown("LevelChoosePanel/brand_10/light_brand_10"));
    EXPECT_FALSE(shown("LevelChoosePanel/Text"));
    EXPECT_TRUE(shown("LevelChoosePanel/adText"));
    EXPECT_TRUE(shown("LevelChoosePanel/start/Video"));
}

// A cash bubble crosses and pulses at an even pace, and shows the dollar note where cash is
// paid out in dollars.
TEST_F(ScreensTest, TheCashBubbleCrossesEvenlyWithTheNoteOfItsCountry) {
    for (const char* country : {"US", "BR"}) {
        SCOPED_TRACE(country);
        store.deleteAll();
        stored([&] {
            pastGuide(save);
            save.SetString(Config::sg_country, country);
        });
        launchLoaded(configWith(
            [](nlohmann::json& init, nlohmann::json&) { init["cash_bubble_time"] = "1"; }));
        NetInfoMgr::instance(game->engine())->paypal_country = {"US"};
        game->startLevel(5);
        game->tapToPlay();
        UIManager* ui = UIManager::instance(game->engine());
        for (int i = 0; i < 180 && !ui->nowCashBubble; ++i) frames(1);
        ch::Node* bubble = ui->nowCashBubble;
        ASSERT_NE(bubble, nullptr);
        EXPECT_EQ(bubble->find("Picture")->image()->picture,
                  std::string(country) == "US" ? "icon/cash_us" : "icon/cash");
        frames(2);  // under way
        const float half = game->engine().camera().viewWidth() / 2 + 0.4f;
        Pace cross, pulse;
        for (int i = 0; i < 9 * 60; ++i) {
            const float x = bubble->worldPosition().x, scale = bubble->localScale.x;
            frames(1);
            cross.add(bubble->worldPosition().x - x);
            // The turns of the pulse (every 30 frames) are no steps of an even pace.
            if ((i + 2) % 30 > 1 && (i + 2) % 30 < 29) pulse.add(bubble->localScale.x - scale);
        }
        EXPECT_TRUE(cross.even(2 * half / 600)) << cross.smallest << " " << cross.largest;
        EXPECT_TRUE(pulse.even(0.8f * 0.1f / 30)) << pulse.smallest << " " << pulse.largest;
        game.reset();
    }
}

// The light rays of the skill pop-up and of the skill introduction, and the guide's closing
// light, turn at an even pace.
TEST_F(ScreensTest, SkillAndGuideLightsTurnAtAnEvenPace) {
    auto turnsEvenly = [&](const std::string& path, float secondsPerTurn) {
        SCOPED_TRACE(path);
        ch::Node* light = node(path);
        ASSERT_NE(light, nullptr);
        ASSERT_TRUE(light->activeInHierarchy());
        Pace turn;
        for (int i = 0; i < 45; ++i) {
            const float before = light->localRotation;
            frames(1);
            turn.add(light->localRotation - before);
        }
        EXPECT_TRUE(turn.even(360 / (secondsPerTurn * 60))) << turn.smallest << " " << turn.largest;
    };
    stored([&] {
        pastGuide(save);
        save.SetBool(Config::Sg_knife, true);
        save.SetInt(Config::Sg_knife_free, 1);
    });
    launchLoaded();
    game->startLevel(5);
    game->tapToPlay();
    seconds(2);
    tap("GamePanel/knifeSkillButton");
    seconds(0.4);  // the rays start turning after 0.3 s
    turnsEvenly("SkillLayer/KnifeWindow/Rays", 6);
    seconds(8);
    NewUser::instance(game->engine())->showClockSkillPanel();
    seconds(0.6);  // the pop-up grows, then its light turns
    turnsEvenly("New_Skill_Clock/NewPlayPop/NewBgLight", 8);

    // The guide's closing celebration.
    game.reset();
    store.deleteAll();
    launchLoaded();
    for (const GuidedMove& m : kMoves) {
        carry(m.x, m.y, m.column);
        frames(2);
    }
    ASSERT_TRUE(shown("NewUserSteps/Celebration"));
    turnsEvenly("NewUserSteps/Celebration/New7Light", 8);
}

// Free use, exact price and one below, for the knife; the clock pays the same way.
TEST_F(ScreensTest, SkillBadgesAndPaymentsFreeUseExactPriceAndOneBelow) {
    struct Case {
        int free, gold;
        bool freeBadge, priceBadge, videoBadge;
        int freeAfter, goldAfter;
        bool used;
    };
    // The packaged knife costs 100.
    for (const Case c : {Case{3, 500, true, false, false, 2, 500, true},
                         Case{0, 100, false, true, false, 0, 0, true},
                         Case{0, 99, false, false, true, 0, 99, false}}) {
        SCOPED_TRACE(c.gold);
        store.deleteAll();
        stored([&] {
            pastGuide(save);
            save.SetBool(Config::Sg_knife, true);
            save.SetInt(Config::Sg_knife_free, c.free);
            save.SetInt(Config::Sg_gold, c.gold);
        });
        launchLoaded();
        game->startLevel(5);
        game->tapToPlay();
        seconds(2);
        EXPECT_EQ(shown("GamePanel/knifeSkillButton/Free"), c.freeBadge);
        EXPECT_EQ(shown("GamePanel/knifeSkillButton/Price"), c.priceBadge);
        EXPECT_EQ(shown("GamePanel/knifeSkillButton/AD"), c.videoBadge);
        tap("GamePanel/knifeSkillButton");
        seconds(8);  // the knife's pop-up plays, then the effect
        EXPECT_EQ(save.GetInt(Config::Sg_knife_free), c.freeAfter);
        EXPECT_EQ(save.GetInt(Config::Sg_gold), c.goldAfter);
        EXPECT_EQ(recorder.count("TaskDataManager.useSkill knife"), c.used ? 1 : 0);
        EXPECT_EQ(recorder.count("UIManager.TipEffect"), c.used ? 0 : 1);
        EXPECT_FALSE(game->board().isPause);  // the pop-up's end resumed the countdown
        recorder.clear();
    }
}

TEST_F(ScreensTest, TheFirstBombOfferIsFreeAndLaterOnesAskForAVideo) {
    stored([&] { pastGuide(save); });
    launchLoaded();
    game->startLevel(10);
    game->tapToPlay();
    seconds(1);
    for (bool first : {true, false}) {
        UIManager::instance(game->engine())->open<BoomSkillPanel>();
        untilStill();
        EXPECT_EQ(shown("BoomSkillPanel/Window/FreeButton"), first);
        EXPECT_EQ(shown("BoomSkillPanel/Window/VideoButton"), !first);
        EXPECT_TRUE(game->board().isPause);
        seconds(8);  // left alone it closes after seven seconds and the countdown goes on
        EXPECT_FALSE(shown("BoomSkillPanel"));
        EXPECT_FALSE(game->board().isPause);
    }
}

TEST_F(ScreensTest, TheReviveGoldButtonIsGreyAndDeadWithTooLittleGold) {
    for (int money : {199, 200}) {
        SCOPED_TRACE(money);
        store.deleteAll();
        stored([&] {
            pastGuide(save);
            save.SetInt(Config::Sg_gold, money);
        });
        launchLoaded();
        game->startLevel(5);
        game->tapToPlay();
        UIManager::instance(game->engine())->showRevivePanel();
        untilStill();
        ch::Node* button = node("RevivePanel/Window/GoldButton");
        ASSERT_NE(button, nullptr);
        const bool canPay = money >= 200;
        EXPECT_EQ(button->image()->floatParams["_Gary"], canPay ? -1.0f : 1.0f);
        recorder.clear();
        tap("RevivePanel/Window/GoldButton");
        untilStill();
        EXPECT_EQ(shown("RevivePanel"), !canPay);
        EXPECT_EQ(gold(), canPay ? 0 : money);
        EXPECT_EQ(recorder.count("PostEventScript.SendEvent 1103"), canPay ? 1 : 0);
    }
}

TEST_F(ScreensTest, ASecondTipWhileTheFirstRisesIsIgnored) {
    stored([&] { pastGuide(save); });
    launchLoaded();
    UIManager* ui = UIManager::instance(game->engine());
    ui->TipEffect("first");
    frames(30);
    ui->TipEffect("second");
    EXPECT_EQ(text("TipText/Label"), "first");
    frames(40);
    EXPECT_FALSE(shown("TipText"));
    ui->TipEffect("third");
    EXPECT_EQ(text("TipText/Label"), "third");
}

TEST_F(ScreensTest, TheCashBubbleCountdownContinuesWhereAPauseStoppedIt) {
    stored([&] { pastGuide(save); });
    launchLoaded(
        configWith([](nlohmann::json& init, nlohmann::json&) { init["cash_bubble_time"] = "30"; }));
    game->startLevel(5);
    game->tapToPlay();
    UIManager* ui = UIManager::instance(game->engine());
    ui->showCashBubble();
    seconds(10.2);
    ui->PauseBubble();
    seconds(60);
    EXPECT_EQ(ui->nowCashBubble, nullptr);
    ui->ResumeBubble();
    seconds(19.8);
    EXPECT_EQ(ui->nowCashBubble, nullptr);
    seconds(0.4);
    EXPECT_NE(ui->nowCashBubble, nullptr);
}

TEST_F(ScreensTest, EscapePausesAGameAndClosesTheTopPopUp) {
    launchLoaded();
    EXPECT_TRUE(game->escape());  // the guided game: nothing to pause, but no way out either
    EXPECT_FALSE(shown("PausePanel"));
    tap("GamePanel/skipButton");
    seconds(2);
    game->startLevel(5);
    game->tapToPlay();
    seconds(2);
    EXPECT_TRUE(game->escape());
    untilStill();
    EXPECT_TRUE(shown("PausePanel"));
    EXPECT_TRUE(game->escape());
    untilStill();
    EXPECT_FALSE(shown("PausePanel"));
    EXPECT_FALSE(game->board().isPause);
    tap("GamePanel/PauseButton");
    untilStill();
    tap("PausePanel/Window/HomeButton");
    untilStill();
    ASSERT_TRUE(shown("HomePanel"));
    EXPECT_FALSE(game->escape());  // home: nothing to close, the window quits
}

}  // namespace

namespace {

TEST_F(ScreensTest, CoinsCallTheirFinishOncePerCoinAndGoldCoinsAreStoredBeforeTheyLand) {
    stored([&] { pastGuide(save); });
    launchLoaded();
    auto* tac = TweenAniController::instance(game->engine());
    ASSERT_NE(tac, nullptr);
    int finished = 0;
    tac->GoldMove(5, node("GamePanel/TitleBar"), tac->goldTarget, [&] { ++finished; });
    const int before = gold();
    tac->GoldPointMove(3, tac->goldTarget, {0, 0, 0}, 0.8f, nullptr);
    EXPECT_EQ(gold(), before + 3);  // stored as they leave: a game closed now loses nothing
    seconds(1);
    EXPECT_EQ(finished, 0);
    EXPECT_EQ(game->gameData().shownGold(), before);  // the counters wait for the coins
    seconds(2.5);
    EXPECT_EQ(finished, 5);
    EXPECT_EQ(gold(), before + 3);
    EXPECT_EQ(game->gameData().shownGold(), before + 3);
}

TEST_F(ScreensTest, APopUpGrowsFromOnePercentOfItsScaleEveryTimeItOpens) {
    stored([&] { pastGuide(save); });
    launchLoaded();
    auto* tac = TweenAniController::instance(game->engine());
    ch::Node* w = node("RatePanel/Window");
    ASSERT_NE(w, nullptr);
    w->localScale = {2, 2, 1};
    tac->PopUpShow(w, nullptr);
    EXPECT_FLOAT_EQ(w->localScale.x, 0.02f);
    seconds(1);
    EXPECT_FLOAT_EQ(w->localScale.x, 2);
    bool hidden = false;
    tac->PopUpHide(w, [&] { hidden = true; });
    seconds(1);
    EXPECT_TRUE(hidden);
    EXPECT_NEAR(w->localScale.x, 0.02f, 1e-5);
    // Closed while it still opens, and opened again while it closes: the newest wins and the
    // one it replaced never finishes.
    for (const bool closeLast : {false, true}) {
        SCOPED_TRACE(closeLast);
        int opened = 0, closed = 0;
        if (!closeLast) tac->PopUpShow(w, nullptr), seconds(1);
        auto open = [&] { tac->PopUpShow(w, [&] { ++opened; }); };
        auto close = [&] { tac->PopUpHide(w, [&] { ++closed; }); };
        closeLast ? open() : close();
        frames(5);
        closeLast ? close() : open();
        seconds(1);
        EXPECT_EQ(opened, closeLast ? 0 : 1);
        EXPECT_EQ(closed, closeLast ? 1 : 0);
        EXPECT_NEAR(w->localScale.x, closeLast ? 0.02f : 2, 1e-5);
    }
    int calls = 0;
    tac->PopUpShow(
        w, [&] { ++calls; }, 3);  // no such kind: nothing, never finished
    seconds(1);
    EXPECT_EQ(calls, 0);
    EXPECT_NEAR(w->localScale.x, 0.02f, 1e-5);
}

}  // namespace

namespace {

// "Got it" is tapped while the card is still growing, just as it lands, and once it is open:
// the card closes every time, the icon flies to its button and play goes on.
TEST_F(ScreensTest, TheGuidedFirstUseOfASkillIsFreeSetsItsFlagAndBringsItsButton) {
    for (const int tapAfterFrames : {2, 15, 40}) {
        SCOPED_TRACE(tapAfterFrames);
        store.deleteAll();
        stored([&] {
            pastGuide(save);
            save.SetInt(Config::Sg_gold, 500);
        });
        launchLoaded();
        game->startLevel(10);
        game->tapToPlay();
        seconds(2);
        EXPECT_FALSE(shown("GamePanel/knifeSkillButton"));
        NewUser::instance(game->engine())->showKnifeSkillPanel();
        frames(tapAfterFrames);
        EXPECT_TRUE(game->board().isPause);
        tap("New_Skill_Knife/NewPlayPop/OkButton");
        seconds(1.5);  // the knife's icon flies to its button and the hand points there
        EXPECT_LT(node("New_Skill_Knife/NewPlayPop")->localScale.x, 0.01f);
        EXPECT_FALSE(shown("New_Skill_Knife/NewPlayParticle"));
        ASSERT_TRUE(shown("New_Skill_Knife/HandOnClick"));
        tap("New_Skill_Knife/HandOnClick");
        EXPECT_FALSE(shown("New_Skill_Knife"));
        seconds(8);
        EXPECT_TRUE(save.GetBool(Config::Sg_knife));
        EXPECT_EQ(save.GetInt(Config::Sg_gold), 500);
        EXPECT_TRUE(shown("GamePanel/knifeSkillButton"));
        EXPECT_EQ(recorder.count("AttributionManager.PostEvent guide_step 6"), 1);
        EXPECT_EQ(recorder.count("TaskDataManager.useSkill knife"), 1);
        EXPECT_FALSE(game->board().isPause);
        recorder.clear();
    }
}

}  // namespace

namespace {

TEST_F(ScreensTest, RatingFourOrFiveOpensTheStorePageFewerStarsAnEMailToSupport) {
    struct Case {
        int stars;
        bool apple;
        const char* url;
    };
    for (const Case c : {Case{3, false, "mailto:help%2Bch@example.org?subject=Cube%20Harbor"},
                         Case{4, false, "market://details?id=com.plumtile.cubeharbor"},
                         Case{5, false, "market://details?id=com.plumtile.cubeharbor"},
                         Case{1, true, "market://details?id=com.plumtile.cubeharbor"}}) {
        SCOPED_TRACE(c.stars);
        store.deleteAll();
        stored([&] { pastGuide(save); });
        launchLoaded(configWith([&](nlohmann::json&, nlohmann::json& data) {
            data["apple_pie"] = c.apple ? "apple" : "pie";
        }));
        auto* rate = UIManager::instance(game->engine())->popUp<RatePanel>();
        ASSERT_NE(rate, nullptr);
        rate->supportEmail = "help+ch@example.org";
        std::vector<std::string> opened;
        rate->openUrl = [&](const std::string& url) { opened.push_back(url); };
        UIManager::instance(game->engine())->open<RatePanel>();
        untilStill();
        tap("RatePanel/Window/Star" + std::to_string(c.stars));
        untilStill();
        ASSERT_EQ(opened.size(), 1u);
        EXPECT_EQ(opened[0], c.url);
        EXPECT_FALSE(shown("RatePanel"));
        EXPECT_TRUE(save.GetBool(Config::Sg_ready_rate));
    }
}

}  // namespace

namespace {

TEST_F(ScreensTest, UIMoveActionMovesXAndYOnTheirOwnClocksAndANewCallTakesOver) {
    stored([&] { pastGuide(save); });
    launchLoaded();
    auto* mover = UIDOMove::instance(game->engine());
    ASSERT_NE(mover, nullptr);
    ch::Node* a = node("HomePanel/Title");
    ch::Node* b = node("HomePanel/Tagline");
    const ch::Vec3 b0 = b->localPosition;
    int finishedA = 0, finishedB = 0;
    mover->UIMoveAction(a, 100, 50, ch::Ease::Linear, ch::Ease::Linear, 0.5f, 1.0f, 0, 0,
                        [&] { ++finishedA; });
    seconds(0.6);
    EXPECT_NEAR(a->localPosition.x, 100, 1e-3);  // x is done, y is still on its way
    EXPECT_LT(a->localPosition.y, 150);
    seconds(0.5);
    EXPECT_EQ(finishedA, 1);
    EXPECT_NEAR(a->localPosition.y, 50, 1e-3);
    mover->UIMoveAction(b, b0.x + 10, b0.y, ch::Ease::Linear, ch::Ease::Linear, 2, 2, 0, 0,
                        [&] { ++finishedB; });
    seconds(0.5);
    mover->UIMoveAction(a, 0, 0, ch::Ease::Linear, ch::Ease::Linear, 0.2f, 0.2f, 0, 0, nullptr);
    seconds(3);
    EXPECT_EQ(finishedB, 0);  // taken over: the first move never finishes
    EXPECT_NEAR(a->localPosition.x, 0, 1e-3);
    EXPECT_EQ(finishedA, 1);
}

}  // namespace

namespace {

TEST_F(ScreensTest, TheGuideWindowRunsItsFinishWhenItCloses) {
    stored([&] { pastGuide(save); });
    launchLoaded();
    int finished = 0;
    UIManager::instance(game->engine())->open<NewUserWindowPanel>([&] { ++finished; });
    untilStill();
    EXPECT_TRUE(shown("newUserWindow"));
    EXPECT_EQ(finished, 0);
    tap("newUserWindow/Window/CloseButton");
    untilHidden("newUserWindow");
    EXPECT_EQ(finished, 1);
}

}  // namespace

namespace {

// The cash reward screens come later: a tapped cash bubble bursts, opens nothing, and the
// next bubble is on its way; the game goes on.
TEST_F(ScreensTest, ATappedCashBubbleBurstsAndTheNextOneFollows) {
    stored([&] { pastGuide(save); });
    launchLoaded(
        configWith([](nlohmann::json& init, nlohmann::json&) { init["cash_bubble_time"] = "5"; }));
    game->startLevel(5);
    game->tapToPlay();
    UIManager* ui = UIManager::instance(game->engine());
    ui->showCashBubble();
    seconds(5.5);
    ASSERT_NE(ui->nowCashBubble, nullptr);
    frames(30);
    tap("GamePanel/Bubble");
    seconds(0.6);
    EXPECT_EQ(ui->nowCashBubble, nullptr);
    // The burst offers the bubble reward, which holds the game until it is closed.
    untilShown("RobloxPuzzlePanel/Window");
    EXPECT_TRUE(game->board().isPause);
    untilStill();
    tap("RobloxPuzzlePanel/Window/normalButton");
    untilStill();
    EXPECT_FALSE(ui->anyPopUpActive());
    EXPECT_FALSE(game->board().isPause);
    seconds(5.5);
    EXPECT_NE(ui->nowCashBubble, nullptr);
}

// A bubble nobody taps crosses in 10 seconds and leaves; the countdown starts again as it
// goes, so the next one comes cash_bubble_time seconds later, and so on.
TEST_F(ScreensTest, AnUntappedCashBubbleCrossesAndTheNextOneFollows) {
    stored([&] { pastGuide(save); });
    launchLoaded(
        configWith([](nlohmann::json& init, nlohmann::json&) { init["cash_bubble_time"] = "5"; }));
    game->startLevel(5);
    game->tapToPlay();
    UIManager* ui = UIManager::instance(game->engine());
    // When each bubble came and went, in frames.
    struct Seen {
        int came, went = -1;
    };
    std::vector<Seen> bubbles;
    ch::Node* last = nullptr;
    for (int frame = 0; frame < 60 * 50; ++frame) {
        frames(1);
        ch::Node* now = ui->nowCashBubble;
        if (last && now != last) bubbles.back().went = frame;
        if (now && now != last) bubbles.push_back({frame});
        last = now;
    }
    ASSERT_GE(bubbles.size(), 3u);
    for (size_t i = 0; i + 1 < bubbles.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(bubbles[i].went - bubbles[i].came, 10 * 60, 3);
        EXPECT_NEAR(bubbles[i + 1].came - bubbles[i].went, 5 * 60, 3);
    }
}

}  // namespace
