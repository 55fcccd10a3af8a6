// The daily tasks of the package screen in play: a finished picture and a new block skin count
// once the screen closes during a game, and each task reaches its target and pays.
#include "backend/ConfigRecords.h"
#include "backend/NetInfoMgr.h"
#include "economy/TaskDataManager.h"
#include "engine/Node.h"
#include "outlets/GameOutlets.h"
#include "screens/UIManager.h"
#include "tests/harness/Harness.h"
#include "tests/screens/ScreensFixture.h"

namespace {

DailyBonusData task(std::string id, std::string type, std::string key, std::string content) {
    DailyBonusData t;
    t.id = std::move(id);
    t.type = std::move(type);
    t.count = "999";
    t.taskKey = std::move(key);
    t.taskValue = "1";
    t.taskContent = std::move(content);
    return t;
}

class PackageTasks : public ScreensTest {
  protected:
    // A new player in a game whose tasks are a picture, then a block skin.
    void SetUp() override {
        stored([&] {
            save.SetBool("new_user", true);
            save.SetInt("gold", 1000);
        });
        launchLoaded();
        NetInfoMgr::GetInstance(game->engine())->dailyBounsList = {
            task("31", "3", "theme", "Finish a picture [K]"),
            task("71", "4", "block", "Unlock a block skin [K]")};
        tasks().refreshTodayTask(true);
        tap("HomePanel/PlayButton");
        untilStill();
        tap("LevelChoosePanel/start");
        untilStill();
        tap("GamePanel/tapToPlay");
        untilShown(kBubble);  // the tasks' opening tip
        untilHidden(kBubble);
    }
    TaskDataManager& tasks() { return game->tasks(); }
    UIManager* ui() { return UIManager::instance(game->engine()); }
    int taskRewards() { return calls("UIManager.ShowCashRewardPanel 6 1"); }
    // Takes the cash reward shown, or refuses it once it asks for a video.
    void collectCash() {
        untilShown("CashRewardPanel/Window");
        untilStill();
        if (shown("CashRewardPanel/Window/freeButton")) {
            tap("CashRewardPanel/Window/freeButton");
        } else {
            seconds(1.2);  // the refusal comes late; there is no video here
            tap("CashRewardPanel/Window/normalButton");
        }
        seconds(3);
        untilStill();
        ASSERT_FALSE(shown("CashRewardPanel"));
    }
    void closePackage() {
        tap("PackagePanel/Window/CloseButton");
        untilHidden("PackagePanel");
    }
    static constexpr const char* kBubble = "TaskTip/Dialog_Box";
    const std::string kTheme = "PackagePanel/Window/ThemesBar/";
    const std::string kBlocks = "PackagePanel/Window/BlocksBar/";
};

TEST_F(PackageTasks, AFinishedPictureAndANewSkinEachCompleteTheirTaskWhenTheScreenCloses) {
    // The first puzzle reward and its guide's two pieces finish the first picture.
    GameOutlets::of(game->engine()).rewards->ShowPuzzleRewardPanel(1);
    untilStill();
    tap("PuzzleRewardPanel/Window/freeButton");
    untilStill();
    tap("GamePanel/NewUserRoblox/NewUserRobloxButton");  // the first reward's way in
    untilShown("PackagePanel/Window");
    untilStill();
    for (int i = 0; i < 2; ++i) {
        tap(kTheme + "frag_btn");
        untilStill();
    }
    seconds(4);
    untilStill();
    ASSERT_TRUE(save.GetBool("pz_finishtheme_1"));
    // Counted, but not shown until the screen closes.
    EXPECT_EQ(tasks().puzzleCount, 1);
    EXPECT_EQ(tasks().progress(1), 0);
    collectCash();  // the picture's own reward
    closePackage();
    untilShown(kBubble);
    untilHidden(kBubble);
    EXPECT_EQ(tasks().progress(1), 1);
    EXPECT_EQ(tasks().state(1), "finish");
    EXPECT_EQ(tasks().state(2), "inwork");
    EXPECT_EQ(taskRewards(), 1);
    collectCash();

    // The skin task, the screen opened again during the game.
    ui()->showPackagePanel();
    untilStill();
    tap("PackagePanel/Window/TitleBar/Tab2");
    untilStill();
    tap(kBlocks + "gold_btn");
    seconds(0.5);
    untilStill();
    ASSERT_EQ(save.GetInt("bl_unlock_count"), 1);
    EXPECT_EQ(tasks().progress(2), 0);
    closePackage();
    untilShown(kBubble);
    untilHidden(kBubble);
    EXPECT_EQ(tasks().state(2), "finish");
    EXPECT_EQ(taskRewards(), 2);
}

}  // namespace
