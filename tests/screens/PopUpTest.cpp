// Every pop-up of the game through the one registry: each opens by its name as the game opens
// it, holds the game clock as it says, ignores a second close, and Escape on it never leaves
// the game; and the pop-ups' own buttons that no other test presses.
#include <fstream>
#include <regex>
#include <set>

#include "ScreensFixture.h"
#include "board/CubeManager.h"
#include "guide/NewPlaySkill.h"
#include "rewards/MergeRewardPanel.h"
#include "screens/BoomSkillPanel.h"
#include "screens/GameOverPanel.h"
#include "screens/PausePanel.h"
#include "screens/PopUp.h"
#include "screens/RatePanel.h"
#include "screens/RevivePanel.h"
#include "screens/ScrollList.h"
#include "screens/UIManager.h"
#include "screens/UiKit.h"
#include "storage/Config.h"

namespace {

class PopUpTest : public ScreensTest {
  protected:
    void playing() {
        stored([&] { save.SetBool(Config::Sg_new_user, true); });
        launchLoaded();
        game->startLevel(5);
        game->tapToPlay();
        seconds(1);
    }
    UIManager& ui() { return *UIManager::instance(game->engine()); }
};

TEST_F(PopUpTest, EveryPopUpOpensByNameHoldsTheClockAsItSaysAndClosesOnce) {
    playing();
    const std::vector<PopUp*> all = ui().popUps();
    ASSERT_GE(all.size(), 9u);
    std::set<std::string> names;
    for (PopUp* p : all) {
        const std::string name = p->node()->name();
        SCOPED_TRACE(name);
        EXPECT_TRUE(names.insert(name).second) << "two pop-ups share a name";
        EXPECT_EQ(ui().popUpNamed(name), p);
        ASSERT_FALSE(game->board().isPause);
        p->openDefault();
        untilStill();
        EXPECT_TRUE(shown(name));
        EXPECT_EQ(ui().topPopUp(), p);
        EXPECT_TRUE(ui().anyPopUpActive());
        // The revive offer and game over come when the board has stopped: they hold nothing.
        // The wheel and the check-in are home's: no game clock to hold. The shop's success
        // screen and its other pop-ups stand over the shop, which holds it.
        const bool holds = name != "RevivePanel" && name != "GameOverPanel" &&
                           name != "newUserWindow" && name != "SpinPanel" &&
                           name != "DailyReward" && name != "RobloxSuccessPanel" &&
                           name != "RobloxRulePanel" && name != "GetFragmentsPanel" &&
                           name != "WithdrawalPanel" && name != "NewTaskPanel";
        EXPECT_EQ(game->board().isPause, holds);
        int thens = 0;
        EXPECT_TRUE(p->closeLeavingClock([&] { ++thens; }));
        EXPECT_FALSE(p->close([&] { ++thens; }));  // a second close while one runs: nothing
        untilStill();
        EXPECT_FALSE(shown(name));
        EXPECT_EQ(thens, 1);
        EXPECT_EQ(ui().topPopUp(), nullptr);
        if (CubeManager* cm = CubeManager::instance(game->engine())) cm->timeResume();
    }
}

TEST_F(PopUpTest, EscapeClosesAPopUpByItsCloseButtonAndNeverLeavesTheGameFromOne) {
    playing();
    struct Case {
        const char* name;
        bool closes;  // it has a close button
    };
    for (const Case c : {Case{PausePanel::kName, true}, Case{RatePanel::kName, true},
                         Case{RevivePanel::kName, true}, Case{GameOverPanel::kName, false},
                         Case{BoomSkillPanel::kName, false}, Case{MergeRewardPanel::kName, false},
                         Case{KnifeSkillGuide::kName, false}}) {
        SCOPED_TRACE(c.name);
        ui().popUpNamed(c.name)->openDefault();
        untilStill();
        EXPECT_TRUE(game->escape());  // taken: the window never quits from a pop-up
        untilStill();
        EXPECT_EQ(shown(c.name), !c.closes);
        if (!c.closes) ui().popUpNamed(c.name)->closeLeavingClock(nullptr);
        // The revive offer's close goes on to game over.
        if (std::string(c.name) == RevivePanel::kName) {
            ASSERT_TRUE(shown("GameOverPanel"));
            ui().popUp<GameOverPanel>()->closeLeavingClock(nullptr);
        }
        untilStill();
        ASSERT_EQ(ui().topPopUp(), nullptr);
    }
}

TEST_F(PopUpTest, PauseSwitchesFlipTheStoredFlagAndTheIcon) {
    playing();
    struct Case {
        const char* button;
        const std::string& key;
        const char* onPicture;
        const char* offPicture;  // each switch its own: a muted tune is not a muted sound
    };
    for (const Case c :
         {Case{"MusicButton", Config::Sg_music_ispause, "icon/music", "icon/music_off"},
          Case{"SoundButton", Config::Sg_sound_ispause, "icon/sound", "icon/mute"}}) {
        SCOPED_TRACE(c.button);
        tap("GamePanel/PauseButton");
        untilStill();
        const std::string path = std::string("PausePanel/Window/") + c.button;
        for (bool off : {true, false}) {
            tap(path);
            EXPECT_EQ(save.GetBool(c.key), off);
            EXPECT_EQ(node(path + "/Icon")->image()->picture, off ? c.offPicture : c.onPicture);
        }
        tap(path);  // left off: it stays off after the pop-up closes and opens again
        tap("PausePanel/Window/ResumeButton");
        untilStill();
        EXPECT_FALSE(game->board().isPause);
        tap("GamePanel/PauseButton");
        untilStill();
        EXPECT_EQ(node(path + "/Icon")->image()->picture, c.offPicture);
        tap(path);
        tap("PausePanel/Window/ResumeButton");
        untilStill();
    }
}

TEST_F(PopUpTest, PlayAgainOnGameOverLeavesTheGameForTheLevelChoice) {
    playing();
    ui().showGameOverPanel();
    untilStill();
    tap("GameOverPanel/Window/RestartButton");
    untilStill();
    EXPECT_FALSE(shown("GameOverPanel"));
    EXPECT_FALSE(shown("GamePanel"));
    EXPECT_TRUE(shown("HomePanel"));
    EXPECT_TRUE(shown("LevelChoosePanel"));
}

TEST_F(PopUpTest, GameOverCheersANewBestAndShowsTheHighestCube) {
    playing();
    struct Case {
        int score, best;
        bool cheered;
    };
    for (const Case c : {Case{120, 120, true}, Case{90, 120, false}, Case{0, 0, false}}) {
        SCOPED_TRACE(c.score);
        save.SetInt(Config::Sg_score, c.best);
        save.SetInt(Config::Sg_now_max, 12);
        ui().popUp<GameOverPanel>()->open(c.score);
        untilShown("GameOverPanel/Window/RestartButton");
        EXPECT_EQ(shown("GameOverPanel/Window/NewBest"), c.cheered);
        EXPECT_EQ(shown("GameOverPanel/Window/BestText"), !c.cheered);
        EXPECT_EQ(text("GameOverPanel/Window/BestText"), "Best " + std::to_string(c.best));
        EXPECT_EQ(node("GameOverPanel/Window/Top/Cube")->image()->picture, "cube_12");
        ui().popUp<GameOverPanel>()->closeLeavingClock(nullptr);
        untilHidden("GameOverPanel");
    }
}

TEST_F(PopUpTest, EveryPopUpTheScreenshotScriptShowsExists) {
    playing();
    std::ifstream in(std::string(CH_SOURCE_DIR) + "/scripts/make-shots");
    ASSERT_TRUE(in) << "scripts/make-shots";
    const std::regex show(R"(^show (\w+)\s*$)");
    int shows = 0;
    for (std::string line; std::getline(in, line);) {
        std::smatch m;
        if (!std::regex_match(line, m, show)) continue;
        ++shows;
        const std::string name = m[1];
        EXPECT_TRUE(ui().popUpNamed(name) || name == "BoomBubble" || name == "CashBubble")
            << "make-shots shows " << name << ", which is no pop-up";
    }
    EXPECT_GT(shows, 0);
}

}  // namespace

namespace {

// The kit's scrolling list: a drag inside its view moves the rows, which stop at both ends,
// rows outside the view are hidden, and a drag that starts outside it moves nothing.
TEST_F(PopUpTest, AListScrollsByADragInsideItsViewAndStopsAtItsEnds) {
    stored([&] { save.SetBool(Config::Sg_new_user, true); });
    launchLoaded();
    ch::Node* canvas = node("HomePanel")->parent();
    ScrollList* list = ui::scrollList(canvas, "TestList", {0, 0}, {400, 300}, 100);
    for (int i = 0; i < 10; ++i) ui::group(list->content, "Row" + std::to_string(i));
    list->layout();
    frames(1);
    auto rowShown = [&](int i) { return list->content->child(i)->activeSelf(); };
    EXPECT_TRUE(rowShown(0));
    EXPECT_TRUE(rowShown(2));
    EXPECT_FALSE(rowShown(3));
    // Canvas units to screen pixels, as the finger moves.
    const float pixels =
        1 / (game->engine().camera().viewHeight() / game->engine().camera().screenSize().y *
             (1 / list->node()->lossyScale().y));
    auto drag = [&](ch::Vec2 fromCanvas, float byCanvas) {
        const ch::Vec2 from =
            game->worldToScreen(list->node()->worldPosition().xy()) + fromCanvas * pixels;
        game->pointerDownScreen(from);
        frames(1);
        for (int i = 1; i <= 10; ++i) {
            game->pointerMoveScreen(from + ch::Vec2{0, byCanvas * pixels * i / 10.0f});
            frames(1);
        }
        game->pointerUpScreen(from + ch::Vec2{0, byCanvas * pixels});
        frames(1);
    };
    drag({0, -100}, 250);
    EXPECT_NEAR(list->offset(), 250, 2);
    EXPECT_FALSE(rowShown(0));
    EXPECT_TRUE(rowShown(4));
    drag({0, -100}, 2000);  // far past the end: the last row at the bottom of the view
    EXPECT_NEAR(list->offset(), 700, 0.01);
    EXPECT_TRUE(rowShown(9));
    drag({0, 100}, -5000);
    EXPECT_NEAR(list->offset(), 0, 0.01);
    drag({300, 0}, 250);  // outside the view
    EXPECT_NEAR(list->offset(), 0, 0.01);
}

}  // namespace

namespace {

// Home's mute button turns the music and the sounds off together and on again, and its
// picture says which; a relaunch remembers it.
TEST_F(PopUpTest, HomesMuteButtonSilencesEverythingAndSaysSo) {
    stored([&] { save.SetBool(Config::Sg_new_user, true); });
    launchLoaded();
    auto picture = [&] { return node("HomePanel/MuteButton/Icon")->image()->picture; };
    EXPECT_EQ(picture(), "icon/sound");
    tap("HomePanel/MuteButton");
    EXPECT_TRUE(save.GetBool(Config::Sg_music_ispause));
    EXPECT_TRUE(save.GetBool(Config::Sg_sound_ispause));
    EXPECT_EQ(picture(), "icon/mute");
    EXPECT_EQ(text("HomePanel/MuteButton/Label"), "Muted");
    relaunch();
    for (int i = 0; i < 600 && !game->loaded(); ++i) frames(1);
    EXPECT_EQ(picture(), "icon/mute");
    tap("HomePanel/MuteButton");
    EXPECT_FALSE(save.GetBool(Config::Sg_music_ispause));
    EXPECT_FALSE(save.GetBool(Config::Sg_sound_ispause));
    EXPECT_EQ(picture(), "icon/sound");
}

}  // namespace
