// The package screen on the whole game: the first puzzle reward and the first-package guide
// through to a finished picture on the board, a piece stored before it flies, the close lock,
// block skins and the theme switch.
#include <memory>

#include "board/CubeManager.h"
#include "collections/BlocksBar.h"
#include "collections/PackageManager.h"
#include "collections/PackagePanel.h"
#include "collections/PuzzleItem.h"
#include "collections/PuzzleRewardPanel.h"
#include "collections/ScrollPageTool.h"
#include "collections/ThemesBar.h"
#include "engine/Node.h"
#include "screens/UIManager.h"
#include "tests/harness/Harness.h"
#include "tests/screens/ScreensFixture.h"

namespace {

class PackageScreens : public ScreensTest {
  protected:
    void SetUp() override {
        stored([&] {
            save.SetBool("new_user", true);
            save.SetInt("gold", 1000);
        });
        launchLoaded();
    }
    UIManager* ui() { return UIManager::instance(game->engine()); }
    PackagePanel* panel() { return ui()->popUp<PackagePanel>(); }
    ThemesBar* themes() { return panel()->themesBar; }
    const std::string kTheme = "PackagePanel/Window/ThemesBar/";
    const std::string kBlocks = "PackagePanel/Window/BlocksBar/";
    // The paged view settles frame by frame, not by a tween: let it land, then the rest.
    void settled() {
        seconds(0.5);
        untilStill();
    }
    void startGame() {
        tap("HomePanel/PlayButton");
        untilStill();
        tap("LevelChoosePanel/start");
        untilStill();
        tap("GamePanel/tapToPlay");
        untilStill();
    }
};

TEST_F(PackageScreens, TheFirstPictureStartsWithItsTopLeftAndBottomRightPieces) {
    ui()->showPackagePanel();
    untilStill();
    ch::Node* bg = node(kTheme + "ScrollView/Content/Page1/puzzleBG");
    ASSERT_NE(bg, nullptr);
    ASSERT_NE(bg->find("Piece0"), nullptr);
    ASSERT_NE(bg->find("Piece3"), nullptr);
    EXPECT_EQ(bg->find("Piece1"), nullptr);
    // Slot of piece 3 (column 1, row 1) on a 460 frame: right and below the centre.
    EXPECT_FLOAT_EQ(bg->find("Piece3")->localPosition.x, 115);
    EXPECT_FLOAT_EQ(bg->find("Piece3")->localPosition.y, -115);
    EXPECT_EQ(bg->find("Piece3")->image()->picture, "PuzzleImage/theme_1#300,0,300");
    EXPECT_TRUE(shown(kTheme + "ScrollView/Content/Page2/lockImage"));
    EXPECT_EQ(calls("PostEventScript.SendEvent 1221"), 0);
    tap("HomePanel/PackageButton");  // already open: the press lands on the screen's mask
}

TEST_F(PackageScreens, TheFirstRewardIsFreeAndItsGuideEndsWithThePictureOnTheBoard) {
    startGame();
    CubeManager* cm = CubeManager::instance(game->engine());
    GameOutlets::of(game->engine()).rewards->ShowPuzzleRewardPanel(1);
    untilStill();
    EXPECT_TRUE(shown("PuzzleRewardPanel/Window/freeButton"));
    EXPECT_FALSE(shown("PuzzleRewardPanel/Window/normalButton"));
    EXPECT_FALSE(shown("PuzzleRewardPanel/Window/adButton"));
    EXPECT_EQ(text("PuzzleRewardPanel/Window/rewardPuzzleText"), "+2");
    // The package button comes up for the pieces at the size of its row, a clear gap from
    // the task button beside it.
    ch::Node* package = node("GamePanel/PackageButton");
    ch::Node* tasks = node("GamePanel/DailyBonusButton");
    ASSERT_TRUE(shown("GamePanel/PackageButton"));
    EXPECT_FLOAT_EQ(package->localScale.x, tasks->localScale.x);
    const float gap = package->localPosition.x - tasks->localPosition.x -
                      package->localScale.x * package->button()->size.x / 2 -
                      tasks->localScale.x * tasks->button()->size.x / 2;
    EXPECT_GE(gap, 20);
    tap("PuzzleRewardPanel/Window/freeButton");
    untilStill();
    EXPECT_EQ(save.GetInt("frag"), 2);
    EXPECT_TRUE(save.GetBool("Sg_nofirst_frag"));
    EXPECT_TRUE(cm->isPause);  // the guide holds the clock
    ASSERT_TRUE(ui()->IsFirstPackage);
    // The game screen's hint over its package button is the way in; the button itself
    // does nothing while the guide is on.
    EXPECT_TRUE(shown("GamePanel/NewUserRoblox/NewUserRobloxButton"));
    for (auto& press : node("GamePanel/PackageButton")->button()->onClick) press();
    frames(2);
    EXPECT_FALSE(shown("PackagePanel"));
    EXPECT_EQ(node("GamePanel/NewUserRoblox/NewUserRobloxButton")->worldPosition(),
              node("GamePanel/PackageButton")->worldPosition());
    tap("GamePanel/NewUserRoblox/NewUserRobloxButton");
    EXPECT_FALSE(shown("GamePanel/NewUserRoblox"));
    untilShown("PackagePanel/Window");
    untilStill();
    EXPECT_TRUE(shown(kTheme + "NewUserHand"));
    EXPECT_EQ(text(kTheme + "Counter/cashHaveCountText"), "2");

    // The screen does not close while the guide is on, nor does the game's button open it.
    tap("PackagePanel/Window/CloseButton");
    untilStill();
    EXPECT_TRUE(shown("PackagePanel"));

    tap(kTheme + "frag_btn");
    EXPECT_EQ(save.GetIntArray("pz_havetheme_1").size(), 3u);  // stored before it flies
    EXPECT_TRUE(shown(kTheme + "NewUserHand"));
    untilStill();
    tap(kTheme + "frag_btn");
    EXPECT_FALSE(shown(kTheme + "NewUserHand"));
    EXPECT_EQ(calls("PostEventScript.SendEvent 1006"), 1);
    EXPECT_EQ(calls("PostEventScript.SendEvent 1223 2"), 2);
    tap("PackagePanel/Window/CloseButton");  // a piece in flight: nothing
    EXPECT_TRUE(shown("PackagePanel"));
    seconds(4);
    untilStill();
    EXPECT_EQ(save.GetInt("frag"), 0);
    EXPECT_TRUE(save.GetBool("pz_finishtheme_1"));
    EXPECT_EQ(save.GetString("pz_use"), "theme_1");
    EXPECT_TRUE(save.GetBool("pz_unlocktheme_2"));
    EXPECT_EQ(save.GetIntArray("pz_havetheme_2"), (std::vector<int32_t>{0}));
    EXPECT_EQ(calls("PostEventScript.SendEvent 1224"), 1);
    EXPECT_EQ(calls("UIManager.ShowCashRewardPanel 4 1"), 1);
    EXPECT_EQ(cm->boardTheme, "Backgroud/BG_theme_1");
    ASSERT_NE(cm->themeBG, nullptr);
    EXPECT_TRUE(cm->themeBG->activeSelf());
    // The picture's cash reward, collected.
    untilShown("CashRewardPanel/Window");
    untilStill();
    tap(shown("CashRewardPanel/Window/freeButton") ? "CashRewardPanel/Window/freeButton"
                                                   : "CashRewardPanel/Window/adButton");
    seconds(3);
    untilStill();
    // The guide is over: the screen closes and the game goes on.
    EXPECT_FALSE(ui()->IsFirstPackage);
    tap("PackagePanel/Window/CloseButton");
    untilStill();
    EXPECT_FALSE(shown("PackagePanel"));
    for (PopUp* p : ui()->popUps())
        if (p->node()->activeSelf()) ADD_FAILURE() << "open: " << p->node()->name();
    EXPECT_FALSE(cm->isPause);

    // The theme is still on after a restart.
    relaunch();
    for (int i = 0; i < 600 && !game->loaded(); ++i) frames(1);
    startGame();
    EXPECT_EQ(CubeManager::instance(game->engine())->boardTheme, "Backgroud/BG_theme_1");
}

TEST_F(PackageScreens, WithCashHiddenTheFirstPictureClosesTheScreenAndTheGameGoesOn) {
    launchLoaded(
        configWith([](nlohmann::json&, nlohmann::json& data) { data["apple_pie"] = "apple"; }));
    startGame();
    CubeManager* cm = CubeManager::instance(game->engine());
    GameOutlets::of(game->engine()).rewards->ShowPuzzleRewardPanel(1);
    untilStill();
    tap("PuzzleRewardPanel/Window/freeButton");
    untilStill();
    tap("GamePanel/NewUserRoblox/NewUserRobloxButton");
    untilShown("PackagePanel/Window");
    untilStill();
    EXPECT_FALSE(shown(kTheme + "Counter"));  // no cash reward to count towards
    for (int i = 0; i < 2; ++i) {
        tap(kTheme + "frag_btn");
        untilStill();
    }
    // The screen closes by itself on a "new picture" banner, which holds the game a moment
    // and then lets it go on.
    untilShown("GamePanel/NewTextImage");
    EXPECT_FALSE(shown("PackagePanel"));
    EXPECT_FALSE(ui()->IsFirstPackage);
    EXPECT_TRUE(save.GetBool("pz_unlocktheme_2"));
    EXPECT_EQ(calls("UIManager.ShowCashRewardPanel"), 0);
    seconds(0.4);
    EXPECT_NEAR(node("GamePanel/NewTextImage")->canvasGroup()->alpha, 1, 1e-4);
    seconds(2.1);
    EXPECT_TRUE(shown("GamePanel/NewTextImage"));
    EXPECT_TRUE(cm->isPause);
    seconds(0.5);
    EXPECT_FALSE(shown("GamePanel/NewTextImage"));
    EXPECT_FALSE(cm->isPause);
    EXPECT_EQ(cm->boardTheme, "Backgroud/BG_theme_1");
}

TEST_F(PackageScreens, LaterRewardsPayTheirCountPlainAndDoubleForAVideo) {
    stored([&] { save.SetBool("Sg_nofirst_frag", true); });
    startGame();
    GameOutlets::of(game->engine()).rewards->ShowPuzzleRewardPanel(1);
    untilStill();
    EXPECT_FALSE(shown("PuzzleRewardPanel/Window/freeButton"));
    EXPECT_EQ(text("PuzzleRewardPanel/Window/rewardPuzzleText"), "+1");
    EXPECT_EQ(text("PuzzleRewardPanel/Window/adButton/adButtonText"), "2");
    tap("PuzzleRewardPanel/Window/normalButton");
    untilStill();
    EXPECT_EQ(save.GetInt("frag"), 1);
    EXPECT_FALSE(CubeManager::instance(game->engine())->isPause);
    EXPECT_TRUE(shown("GamePanel/PackageButton"));
    tap("GamePanel/PackageButton");
    untilStill();
    EXPECT_TRUE(shown("PackagePanel"));
    EXPECT_EQ(calls("PostEventScript.SendEvent 1222"), 1);
    EXPECT_TRUE(CubeManager::instance(game->engine())->isPause);
    tap("PackagePanel/Window/CloseButton");
    untilStill();
    EXPECT_FALSE(CubeManager::instance(game->engine())->isPause);
}

TEST_F(PackageScreens, ASkinIsBoughtUpToTheHighestNumberAndEveryThirdPaysCash) {
    stored([&] {
        save.SetInt("max_number", 3);
        save.SetBool("bl_useskin", false);
    });
    tap("HomePanel/PackageButton");
    untilStill();
    EXPECT_EQ(calls("PostEventScript.SendEvent 1221"), 1);
    tap("PackagePanel/Window/TitleBar/Tab2");
    untilStill();
    ASSERT_TRUE(shown(kBlocks + "gold_btn"));
    EXPECT_EQ(text(kBlocks + "gold_btn/Price"), "300");
    tap(kBlocks + "gold_btn");
    tap(kBlocks + "gold_btn");  // during the unlock: ignored
    settled();
    EXPECT_EQ(save.GetInt("gold"), 700);
    EXPECT_EQ(save.GetInt("bl_unlock_count"), 1);
    ASSERT_EQ(save.GetIntArray("bl_unlock_list").size(), 1u);
    EXPECT_LE(save.GetIntArray("bl_unlock_list")[0], 3);
    EXPECT_TRUE(save.GetBool("bl_useskin"));  // a new skin switches them on
    EXPECT_EQ(text(kBlocks + "gold_btn/Price"), "350");
    for (int i = 0; i < 2; ++i) {
        if (i == 1) {
            EXPECT_TRUE(shown(kBlocks + "nogold_btn"));  // 350 left, 400 asked
            panel()->blocksBar->unlockBlockWithFrag();   // charged without a check
        } else {
            tap(kBlocks + "gold_btn");
        }
        settled();
    }
    EXPECT_EQ(save.GetInt("bl_unlock_count"), 3);
    EXPECT_EQ(calls("UIManager.ShowCashRewardPanel 4 1"), 1);
    seconds(0.4);
    EXPECT_EQ(text(kBlocks + "Counter/cashHaveCountText"), "0");
    // Every skin drawn up to 3 first, then beyond.
    std::vector<int32_t> owned = save.GetIntArray("bl_unlock_list");
    for (int32_t k : owned) EXPECT_LE(k, 3);
    // The cash reward comes over the package screen; collected, the switch is in reach.
    ASSERT_TRUE(shown("CashRewardPanel/Window"));
    tap(shown("CashRewardPanel/Window/freeButton") ? "CashRewardPanel/Window/freeButton"
                                                   : "CashRewardPanel/Window/adButton");
    seconds(3);
    untilStill();
    tap(kBlocks + "useSkinButton");
    EXPECT_FALSE(save.GetBool("bl_useskin"));
}

TEST_F(PackageScreens, AfterTwentyFourSkinsNoBuyButtonShows) {
    stored([&] {
        std::vector<int32_t> all;
        for (int k = 0; k < 24; ++k) all.push_back(k);
        save.SetIntArray("bl_unlock_list", all);
        save.SetInt("bl_unlock_count", 24);
    });
    relaunch();
    for (int i = 0; i < 600 && !game->loaded(); ++i) frames(1);
    ui()->showPackagePanel();
    untilStill();
    panel()->titleBarButtonAction(2);
    untilStill();
    for (const char* b : {"gold_btn", "nogold_btn", "frag_btn", "adfrag_btn"})
        EXPECT_FALSE(shown(kBlocks + b)) << b;
}

TEST_F(PackageScreens, TheUseButtonSwitchesAFinishedThemeOnAndOff) {
    stored([&] {
        save.SetBool("Sg_nofirst_frag", true);
        save.SetBool("pz_finishtheme_1", true);
        save.SetString("pz_use", "base");
    });
    relaunch();
    for (int i = 0; i < 600 && !game->loaded(); ++i) frames(1);
    ui()->showPackagePanel();
    untilStill();
    themes()->scrollTool->SetPositionFromIndex(0, false);
    ASSERT_TRUE(shown(kTheme + "unuse_btn"));
    tap(kTheme + "unuse_btn");
    EXPECT_EQ(save.GetString("pz_use"), "theme_1");
    EXPECT_EQ(calls("PostEventScript.SendEvent 1225 1"), 1);
    ASSERT_TRUE(shown(kTheme + "use_btn"));
    tap(kTheme + "use_btn");
    EXPECT_EQ(save.GetString("pz_use"), "base");
    EXPECT_EQ(calls("PostEventScript.SendEvent 1225 0"), 1);
}

}  // namespace
