// The daily tasks on the game with its screens: the bubble that shows a gain and stores it
// once hidden, the task button and the task list with its countdown and its deal.
#include "backend/ConfigRecords.h"
#include "backend/NetInfoMgr.h"
#include "economy/TaskDataManager.h"
#include "engine/Calendar.h"
#include "engine/TextLayout.h"
#include "platform/ads/LocalAdService.h"
#include "rewards/MergeRewardPanel.h"
#include "rewards/TaskTip.h"
#include "rewards/TaskTitle.h"
#include "screens/UIManager.h"
#include "storage/Config.h"
#include "tests/screens/ScreensFixture.h"

namespace {

// Runs a whole game with its screens through simulated frames and follows a task gain from the
// call that makes it, through the bubble, to the stored progress, the next task and the cash
// reward. Tests on the fixture begin with play(), then write task states or progress straight into
// the store to reach the situation they need. Waiting matters as much as calling, because a gain
// is stored only when its bubble goes away. The last test needs no game and checks the layout
// arithmetic of a title alone.
DailyBonusData task(std::string id, std::string type, std::string key, std::string value,
                    std::string content) {
    DailyBonusData t;
    t.id = std::move(id);
    t.type = std::move(type);
    t.count = "999";
    t.taskKey = std::move(key);
    t.taskValue = std::move(value);
    t.taskContent = std::move(content);
    return t;
}

// The helpers reach through the game that play() creates, so a test calls play() before any of
// them. Slots passed to progress() and state() count from 1.
class TaskScreens : public ScreensTest {
  protected:
    // A returning player with the knife, a game running, today's tasks a merge of 8s, the
    // knife and a picture; the bubble's opening tip has come and gone.
    void play(const std::string& cashSwitch = "pie") {
        // Written before the Game is built on the same store, so it starts with these values.
        stored([&] {
            save.SetBool(Config::Sg_new_user, true);
            save.SetBool(Config::Sg_knife, true);
            save.SetInt(Config::Sg_gold, 500);
        });
        GameOptions o;
        o.seed = 3;
        o.screens = true;
        o.configDocument = configWith(
            [&](nlohmann::json&, nlohmann::json& data) { data["apple_pie"] = cashSwitch; });
        o.makeAdService = ch::localAdServiceMaker({});
        game = std::make_unique<Game>(&store, std::move(o));
        recorder.record(*game);
        // Gives loading at most 600 frames. A failed assertion here leaves play() only; the
        // calling test carries on.
        for (int i = 0; i < 600 && !game->loaded(); ++i) frames(1);
        ASSERT_TRUE(game->loaded());
        // Set after loading and before the forced refresh, which deals from this list. The first
        // three entries fill slots 1 to 3; the fourth gets a slot only when a test removes an
        // earlier one.
        NetInfoMgr::GetInstance(game->engine())->dailyBounsList = {
            task("11", "1", "8", "5", "Merge [K] 5 times"),
            task("21", "2", "knife", "1", "Use the knife [K] once"),
            task("31", "3", "theme", "1", "Finish a picture [K]"),
            task("41", "4", "rewarded", "1", "Watch a video")};
        tasks().refreshTodayTask(true);
        game->startLevel(10);
        game->tapToPlay();
        if (cashSwitch == "pie") {
            // Waiting out the opening tip means a later look at the bubble sees only what the test
            // caused. With cash hidden no bubble comes, so there is nothing to wait for.
            untilShown(kBubble);
            untilHidden(kBubble);
        }
    }
    static constexpr const char* kBubble = "TaskTip/Dialog_Box";
    TaskDataManager& tasks() { return game->tasks(); }
    TaskTip& tip() { return *TaskTip::instance(game->engine()); }
    ch::EngineCalendar& calendar() {
        return dynamic_cast<ch::EngineCalendar&>(game->engine().calendar());
    }
    int cashRewards() { return calls("UIManager.ShowCashRewardPanel 6 1"); }
};

TEST_F(TaskScreens, AGainShowsPastTheTargetAndIsStoredOnceTheBubbleHasHidden) {
    play();
    // One short of the target of 5, so a gain of 2 overshoots: the bubble counts from 4 to 6 while
    // the stored value stops at 5.
    save.SetInt(Config::task_value_count + "1", 4);
    tasks().addValueCount(2);
    ASSERT_TRUE(shown(kBubble));
    EXPECT_EQ(text("TaskTip/Dialog_Box/Card/scheduleText"), "4/5");
    seconds(1);  // grown and filled, waiting to hide
    EXPECT_EQ(text("TaskTip/Dialog_Box/Card/scheduleText"), "6/5");
    EXPECT_EQ(tasks().progress(1), 4);
    seconds(2);
    EXPECT_TRUE(shown(kBubble));
    EXPECT_EQ(tasks().progress(1), 4);
    untilHidden(kBubble);
    // Hiding does everything at once: progress is stored, slot 1 finishes, slot 2 gets under way
    // and one reward opens.
    EXPECT_EQ(tasks().progress(1), 5);
    EXPECT_EQ(tasks().state(1), "finish");
    EXPECT_EQ(tasks().state(2), "inwork");
    EXPECT_EQ(cashRewards(), 1);
}

TEST_F(TaskScreens, ASecondGainReplacesTheFirstAndStoresBoth) {
    play();
    int first = 0, second = 0;
    tip().addValueAction(1, 1, [&] { ++first; });
    seconds(0.3);
    // Comes while the first bubble is still up, so the first callback is dropped and never runs.
    tip().addValueAction(1, 1, [&] { ++second; });
    untilHidden(kBubble);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    // Two merges faster than the bubble hides: the second shows and stores both.
    tasks().mergeNumber(8);
    seconds(0.5);
    tasks().mergeNumber(8);
    untilShown("TaskTip/Dialog_Box/Card/scheduleText");
    seconds(1.5);
    EXPECT_EQ(text("TaskTip/Dialog_Box/Card/scheduleText"), "2/5");
    untilHidden(kBubble);
    // One from each merge. The direct addValueAction calls above ran only their callbacks and left
    // the stored progress at 0.
    EXPECT_EQ(tasks().progress(1), 2);
}

TEST_F(TaskScreens, TheTipComesThreeSecondsAfterTheLastAsk) {
    play();
    tip().showInitTips();
    seconds(2);
    // Restarts the wait: the check 2.9 seconds later is 4.9 seconds after the first ask, which
    // would have shown the bubble by then.
    tip().showInitTips();
    seconds(2.9);
    EXPECT_FALSE(shown(kBubble));
    seconds(0.2);
    EXPECT_TRUE(shown(kBubble));
    EXPECT_EQ(text("TaskTip/Dialog_Box/Card/scheduleText"), "0/5");
    untilHidden(kBubble);
    // Longer than the three-second delay, so a timer left over from the first ask would show
    // itself here.
    seconds(4);
    EXPECT_FALSE(shown(kBubble));  // once
}

TEST_F(TaskScreens, LeavingTheGameScreenHidesTheBubbleAndStoresItsGain) {
    play();
    tasks().addValueCount(1);
    seconds(0.2);
    // A bubble left alone is still up after 3 seconds, so a gain stored by 0.8 seconds can only
    // come from leaving the screen.
    UIManager::instance(game->engine())->hideGamePanel(nullptr);
    seconds(0.6);
    EXPECT_FALSE(shown(kBubble));
    EXPECT_EQ(tasks().progress(1), 1);
}

TEST_F(TaskScreens, WithCashHiddenNoBubbleAndNothingStored) {
    play("apple");
    EXPECT_FALSE(shown("GamePanel/DailyBonusButton"));
    bool finished = false;
    tip().addValueAction(1, 1, [&] { finished = true; });
    tasks().addValueCount(1);
    seconds(5);
    EXPECT_FALSE(shown(kBubble));
    EXPECT_FALSE(finished);
    EXPECT_EQ(tasks().progress(1), 0);
}

TEST_F(TaskScreens, TheKnifeFromTheGameScreenCountsForTheKnifeTask) {
    play();
    save.SetString(Config::task_state + "1", "finish");
    // Puts the knife task under way without playing slot 1. Its target is 1, so a single use
    // finishes it.
    save.SetString(Config::task_state + "2", "inwork");
    tap("GamePanel/knifeSkillButton");
    untilShown(kBubble);
    EXPECT_TRUE(calls("TaskDataManager.useSkill knife") == 1);
    untilHidden(kBubble);
    EXPECT_EQ(tasks().state(2), "finish");
    EXPECT_EQ(cashRewards(), 1);
}

TEST_F(TaskScreens, AVideoWatchedOnAPopUpCountsWhenTheGameGoesOn) {
    play();
    // Removing the merge task moves the others up on the next deal: knife in slot 1, picture in
    // slot 2, video in slot 3.
    NetInfoMgr::GetInstance(game->engine())
        ->dailyBounsList.erase(NetInfoMgr::GetInstance(game->engine())->dailyBounsList.begin());
    tasks().refreshTodayTask(true);
    ASSERT_EQ(tasks().getInWorkData()->taskKey, "knife");
    save.SetString(Config::task_state + "1", "finish");
    save.SetString(Config::task_state + "3", "inwork");
    ASSERT_EQ(tasks().getInWorkData()->taskKey, "rewarded");
    UIManager::instance(game->engine())->open<MergeRewardPanel>(10, 20);
    untilStill();
    tap("MergeRewardPanel/Window/adButton");
    seconds(15.1);
    tap("AdCard/CloseButton");
    EXPECT_EQ(calls("TaskDataManager.playRewardVideo"), 1);
    // The view waits in this counter while the pop-up is open; progress moves from 0 to 1 only
    // after the pop-up and then the bubble have hidden.
    EXPECT_EQ(tasks().rewardVideoCount, 1);  // the pop-up holds the game
    EXPECT_EQ(tasks().progress(3), 0);
    untilHidden("MergeRewardPanel");
    untilShown(kBubble);
    untilHidden(kBubble);
    EXPECT_EQ(tasks().state(3), "finish");
    EXPECT_EQ(cashRewards(), 1);
}

TEST_F(TaskScreens, TheTaskButtonOpensTheListWithItsCountdown) {
    play();
    save.SetString(Config::task_state + "1", "finish");
    save.SetString(Config::task_state + "2", "inwork");
    tap("GamePanel/DailyBonusButton");
    untilStill();
    ASSERT_TRUE(shown("TaskPanel"));
    EXPECT_TRUE(game->board().isPause);
    const std::string before = text("TaskPanel/Window/Refresh/timeText");
    seconds(1);
    // The countdown has to keep running although the board is paused.
    EXPECT_NE(text("TaskPanel/Window/Refresh/timeText"), before);
    EXPECT_EQ(text("TaskPanel/Window/Refresh/timeText"),
              TaskDataManager::refreshTimeAt(calendar().now()));
    // Rows by state: done, under way, locked; the marker's gap carries the picture.
    EXPECT_TRUE(shown("TaskPanel/Window/Task1/finishObj"));
    EXPECT_TRUE(shown("TaskPanel/Window/Task2/inWorkObj"));
    EXPECT_EQ(text("TaskPanel/Window/Task2/inWorkObj/inWorkText"), "0/1");
    EXPECT_TRUE(shown("TaskPanel/Window/Task3/lockObj"));
    // The three-character marker becomes three blanks, which with the blank on either side makes
    // five.
    EXPECT_EQ(text("TaskPanel/Window/Task1/TitleText"), "Merge     5 times");
    EXPECT_TRUE(shown("TaskPanel/Window/Task1/titleImage"));
    // The picture task has no icon, so its marker goes together with the blank before it.
    EXPECT_EQ(text("TaskPanel/Window/Task3/TitleText"), "Finish a picture");
    EXPECT_FALSE(shown("TaskPanel/Window/Task3/titleImage"));
}

TEST_F(TaskScreens, TheListDealsWhenItsCountdownRunsOut) {
    play();
    save.SetString(Config::task_state + "1", "finish");
    save.SetString(Config::task_state + "2", "inwork");
    tap("GamePanel/DailyBonusButton");
    untilStill();
    // Midnight plus 28 hours less 2.5 seconds is 03:59:57.5 tomorrow, just before the deal at
    // 04:00. One frame later the countdown drops the fraction and reads two seconds.
    ch::DateTime eve = calendar().now().date().addSeconds(24 * 3600.0 + 4 * 3600.0 - 2.5);
    calendar().set(eve);
    frames(1);
    EXPECT_EQ(text("TaskPanel/Window/Refresh/timeText"), "00:00:02");
    EXPECT_TRUE(shown("TaskPanel/Window/Task1/finishObj"));
    seconds(2.5);
    EXPECT_TRUE(tasks().dealtToday());
    // The new deal overwrites the finished state: slot 1 is under way again and slot 2 is locked.
    EXPECT_TRUE(shown("TaskPanel/Window/Task1/inWorkObj"));
    EXPECT_TRUE(shown("TaskPanel/Window/Task2/lockObj"));
}

TEST_F(TaskScreens, AListWithTwoTasksHidesTheThirdRow) {
    play();
    auto& catalogue = NetInfoMgr::GetInstance(game->engine())->dailyBounsList;
    // The braces copy both entries before the assignment replaces the list they came from.
    catalogue = {catalogue[0], catalogue[2]};  // families 1 and 3
    tasks().refreshTodayTask(true);
    tap("GamePanel/DailyBonusButton");
    untilStill();
    // Rows fill in order, so the family 3 task takes row 2 and the empty row is the last.
    EXPECT_TRUE(shown("TaskPanel/Window/Task2"));
    EXPECT_FALSE(shown("TaskPanel/Window/Task3"));
}

// A Chinese title is drawn whole in the Chinese face, whose blanks are narrower, and often has
// no blank beside the marker: its picture still sits in the gap, clear of the characters.
TEST(TaskTitle, TheMarkersPictureFitsItsGapInTheFaceTheLineIsDrawnIn) {
    // That face's advances in hundredths of the font size.
    auto advance = [](char32_t c) { return c == ' ' ? 26 : c < 0x80 ? 55 : 100; };
    for (const std::string title : {"合成[K] 20次", "使用小刀[K]1次", "[K]完成一幅拼图"}) {
        const size_t at = title.find(tasktitle::kMarker);
        std::string shown = title;
        // Replaces the marker's 3 bytes. The gap is chosen from the original title, whose script
        // decides its width.
        shown.replace(at, 3, tasktitle::gap(title));
        // The blank run's edges and the line's width, in hundredths of the font size.
        float start = 0, end = 0, total = 0;
        bool inRun = false, runDone = false;
        for (char32_t c : ch::decodeUtf8(shown)) {
            if (c == ' ' && !runDone) {
                if (!inRun) start = total;
                inRun = true;
            } else if (inRun) {
                // Only a following character closes the run, so each title needs text after its
                // marker. In the first title the run starts at 200, after two full-width
                // characters, and takes in the blank before the 20.
                end = total;
                inRun = false;
                runDone = true;
            }
            // Added after the checks, so start and end are left edges of the current character.
            total += static_cast<float>(advance(c));
        }
        // The offset is measured from the middle of the line; adding half the width turns it into
        // a distance from the left edge, like start and end.
        const float centre = total / 2 + tasktitle::markerOffset(title, 100);
        const float half = tasktitle::kIconInFont * 100 / 2;
        // One hundredth of the font size is allowed for rounding on each side.
        EXPECT_GE(centre - half, start - 1) << title;
        EXPECT_LE(centre + half, end + 1) << title;
    }
    EXPECT_EQ(tasktitle::gap("Merge [K] 5 times"), "   ") << "Latin titles keep their gap";
}

}  // namespace
