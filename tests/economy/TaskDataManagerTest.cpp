// The daily tasks on the bare game: the deal at 04:00 and on a new date, the catalogue rules,
// the counters from their callers and the store of a gain with its cash reward.
#include <gtest/gtest.h>

#include "backend/ConfigRecords.h"
#include "backend/NetInfoMgr.h"
#include "economy/TaskDataManager.h"
#include "engine/Calendar.h"
#include "storage/Config.h"
#include "storage/SaveDataManger.h"
#include "tests/harness/Harness.h"

namespace {

// Checks how daily tasks are dealt, put in work one after another, counted and paid. Most tests
// replace the catalogue with small tasks built here, force a deal with refreshTodayTask(true),
// then write stored states or values by hand and call the counter the game would call. Slots count
// from 1 and hold "lock", "inwork" or "finish"; finishing a slot puts the following one in work.
// The test and the game share the store, the calendar and the call record. A timed deal needs the
// calendar set first and then an advance past kCheckSeconds.
DailyBonusData task(std::string id, std::string type, std::string key, std::string value,
                    std::string count = "999") {
    DailyBonusData t;
    t.id = std::move(id);
    t.type = std::move(type);
    // The default of 999 keeps a task from being skipped for having been completed too often,
    // unless a test asks for that.
    t.count = std::move(count);
    t.taskKey = std::move(key);
    t.taskValue = std::move(value);
    t.taskContent = "Task " + t.id;
    return t;
}

struct Tasks : ::testing::Test {
    Harness h;
    // Built from h.store, so it must stay declared after h.
    SaveDataManger save{h.store};
    TaskDataManager& tasks() { return h.g().tasks(); }
    ch::EngineCalendar& calendar() {
        // A cast to a reference throws if the engine has another calendar, so the test fails
        // clearly at this point.
        return dynamic_cast<ch::EngineCalendar&>(h.g().engine().calendar());
    }
    std::vector<DailyBonusData>& catalogue() {
        // Handed out by reference: assigning to it replaces the list the next deal draws from.
        return NetInfoMgr::GetInstance(h.g().engine())->dailyBounsList;
    }
    // One task per family 1, 2 and 4: nothing is left out at random.
    void threeTasks(const std::string& mergeKey = "8", const std::string& mergeTarget = "5") {
        // They land in slots 1, 2 and 3 in this order. The knife task is done after one use, the
        // video task after two.
        catalogue() = {task("11", "1", mergeKey, mergeTarget), task("21", "2", "knife", "1"),
                       task("41", "4", "rewarded", "2")};
        tasks().refreshTodayTask(true);
    }
    std::vector<std::string> today() { return save.GetStringArray(Config::task_today_list); }
    int progress(int slot) { return tasks().progress(slot); }
    std::string state(int slot) { return tasks().state(slot); }
    int cashRewards() { return h.calls().count("UIManager.ShowCashRewardPanel 6 1"); }
};

TEST_F(Tasks, TheFirstStartDealsAtOnceAtAnyHour) {
    // Dealt on the first frame; a store without a deal is dealt by the next check at 02:00.
    EXPECT_EQ(today().size(), 3u);
    // Clearing both the day and the list makes the store look as if no deal was ever made, which
    // lifts the wait for 04:00.
    save.SetInt(Config::task_refresh, 0);
    save.SetString(Config::task_today_list, "");
    calendar().set({2024, 1, 5, 2, 0, 0});
    // The extra 0.1 s makes sure that one check falls inside the advance.
    h.advance(TaskDataManager::kCheckSeconds + 0.1);
    EXPECT_EQ(today().size(), 3u);
    EXPECT_EQ(save.GetInt(Config::task_refresh), 5);
    EXPECT_EQ(state(1), "inwork");
    EXPECT_EQ(state(2), "lock");
    EXPECT_EQ(state(3), "lock");
    EXPECT_EQ(tasks().getInWorkIndex(), 1);
}

// A deal at `last`, progress made, then the clock at `now` and one check later.
TEST(TaskDeal, ANewDateDealsFromFourOClock) {
    struct Case {
        ch::DateTime last, now;
        bool deals;
        const char* what;
    };
    // A new deal needs both a date other than the stored one and an hour of 4 or later. So 03:59
    // on the 6th waits and 04:00 deals, while 04:30 on the 5th does nothing after a deal at 02:00
    // that same day.
    const Case cases[] = {
        {{2024, 1, 5, 10, 0, 0}, {2024, 1, 6, 3, 59, 0}, false, "03:59 of the next day"},
        {{2024, 1, 5, 10, 0, 0}, {2024, 1, 6, 4, 0, 0}, true, "04:00 of the next day"},
        {{2024, 1, 5, 10, 0, 0}, {2024, 2, 5, 10, 0, 0}, true, "the same day of the next month"},
        {{2024, 1, 5, 10, 0, 0}, {2024, 1, 5, 23, 59, 0}, false, "later the same day"},
        {{2024, 1, 5, 2, 0, 0}, {2024, 1, 5, 4, 30, 0}, false, "dealt before 04:00 that day"},
        {{2024, 12, 31, 22, 0, 0}, {2025, 1, 1, 4, 0, 0}, true, "the new year"},
    };
    for (const Case& c : cases) {
        Harness h;
        auto& calendar = dynamic_cast<ch::EngineCalendar&>(h.g().engine().calendar());
        SaveDataManger save{h.store};
        calendar.set(c.last);
        h.g().tasks().refreshTodayTask(true);
        // Progress of 3 serves as the marker: a deal resets it to 0, and without one it stays.
        save.SetInt(Config::task_value_count + "1", 3);
        calendar.set(c.now);
        h.advance(TaskDataManager::kCheckSeconds + 0.1);
        EXPECT_EQ(save.GetInt(Config::task_value_count + "1") == 0, c.deals) << c.what;
        // The day alone cannot prove a deal: from 5 January to 5 February it is 5 before and
        // after, so the progress check above decides that case.
        EXPECT_EQ(save.GetInt(Config::task_refresh), c.deals ? c.now.day : c.last.day) << c.what;
    }
}

TEST_F(Tasks, ASaveFromBeforeTheDateWasKeptGoesByTheDayOfTheMonth) {
    calendar().set({2024, 1, 5, 10, 0, 0});
    save.SetInt(Config::task_refresh, 4);
    // With no full date stored, the day of the month decides: 4 is not 5, so the tasks count as
    // not dealt today and the next check deals and writes the full date.
    save.SetString(LiteralKeys::task_refresh_date, "");
    EXPECT_FALSE(tasks().dealtToday());
    h.advance(TaskDataManager::kCheckSeconds + 0.1);
    EXPECT_EQ(save.GetString(LiteralKeys::task_refresh_date), "20240105");
    EXPECT_TRUE(tasks().dealtToday());
}

TEST_F(Tasks, OneTaskPerFamilySkippingTasksCompletedTheirCount) {
    // Task 11 may be completed twice and the store says it was, so family 1 falls to task 12.
    // Families 2 and 4 are absent, which leaves only two slots filled.
    catalogue() = {task("11", "1", "8", "5", "2"), task("12", "1", "9", "5"),
                   task("31", "3", "theme", "1")};
    save.SetInt(Config::task_finish_count + "11", 2);  // done as often as it may be
    tasks().refreshTodayTask(true);
    EXPECT_EQ(today(), (std::vector<std::string>{"12", "31"}));
    EXPECT_EQ(tasks().getDataWithIndex(3), nullptr);
    // Slots start at 1, so 0 gives null just as a slot beyond the deal does.
    EXPECT_EQ(tasks().getDataWithIndex(0), nullptr);
    // Four families: one of them is left out.
    catalogue().push_back(task("21", "2", "knife", "1"));
    catalogue().push_back(task("41", "4", "rewarded", "1"));
    tasks().refreshTodayTask(true);
    // Which family drops out is random, so only the size can be checked.
    EXPECT_EQ(today().size(), 3u);
}

TEST_F(Tasks, AGainPastTheTargetStoresTheTargetAndPaysOnce) {
    threeTasks("8", "5");
    save.SetInt(Config::task_value_count + "1", 4);
    // 4 + 3 = 7 passes the target of 5, and the stored progress stops at 5.
    tasks().addValueCount(3);
    EXPECT_EQ(progress(1), 5);
    EXPECT_EQ(cashRewards(), 1);
    EXPECT_TRUE(h.calls().has("PostEventScript.SendEvent 1231"));
    // Completions are kept per task id, not per slot, so they still count when a later deal puts
    // the task elsewhere.
    EXPECT_EQ(save.GetInt(Config::task_finish_count + "11"), 1);
    EXPECT_EQ(state(1), "finish");
    EXPECT_EQ(state(2), "inwork");
    EXPECT_TRUE(tasks().needShowTip);
    // The finished task counts no more.
    tasks().mergeNumber(8);
    EXPECT_EQ(progress(1), 5);
    EXPECT_EQ(cashRewards(), 1);
}

TEST_F(Tasks, TheLastSlotStartsNothingAndLeavesTheTipRequestAlone) {
    threeTasks();
    save.SetString(Config::task_state + "1", "finish");
    save.SetString(Config::task_state + "3", "inwork");
    // Set to false first, so a true afterwards could only come from finishing the last slot.
    tasks().needShowTip = false;
    tasks().playRewardVideo();
    tasks().playRewardVideo();
    EXPECT_EQ(state(3), "finish");
    // 0 means no slot is in work. Slot 2 is still locked, so finishing slot 3 does not go back to
    // it.
    EXPECT_EQ(tasks().getInWorkIndex(), 0);
    EXPECT_FALSE(tasks().needShowTip);
    EXPECT_EQ(cashRewards(), 1);
}

TEST_F(Tasks, AMergeOfTheTasksNumberOnTheBoardCounts) {
    threeTasks("8", "5");
    h.play(5);
    h.clearBoard();
    h.stopClock();
    h.keepPair(4, 5);
    // The two 7s merge into an 8 and the two 6s into a 7. Both merges are reported to the tasks,
    // but only the 8 matches the key.
    h.place(0, 0, 7);
    h.place(0, 1, 7);
    h.place(1, 0, 6);
    h.place(1, 1, 6);
    h.board().checkAllCube();
    h.settle();
    EXPECT_TRUE(h.calls().has("TaskDataManager.mergeNumber 8"));
    EXPECT_TRUE(h.calls().has("TaskDataManager.mergeNumber 7"));
    EXPECT_EQ(progress(1), 1);  // the 8, not the 7
}

TEST_F(Tasks, SkillsCountOnlyForTheirOwnTask) {
    threeTasks();
    save.SetString(Config::task_state + "1", "finish");
    save.SetString(Config::task_state + "2", "inwork");
    // The skill name must equal the task's key, "knife", so the clock leaves the progress at 0.
    tasks().useSkill("clock");
    EXPECT_EQ(progress(2), 0);
    tasks().useSkill("knife");
    EXPECT_EQ(progress(2), 1);
    EXPECT_EQ(state(3), "inwork");
}

TEST_F(Tasks, AVideoWatchedWhileTheGameIsHeldCountsWhenItGoesOn) {
    threeTasks();
    h.play(5);
    save.SetString(Config::task_state + "1", "finish");
    save.SetString(Config::task_state + "3", "inwork");
    h.board().timePause();
    tasks().playRewardVideo();
    EXPECT_EQ(progress(3), 0);
    // While the game is paused the video waits in this counter. Resuming moves it into the task
    // and sets the counter back to 0, so it is counted once.
    EXPECT_EQ(tasks().rewardVideoCount, 1);
    h.board().timeResume();
    EXPECT_EQ(progress(3), 1);
    EXPECT_EQ(tasks().rewardVideoCount, 0);
    // With the game running a video counts at once.
    tasks().playRewardVideo();
    EXPECT_EQ(state(3), "finish");
}

TEST(TaskCountdown, TimeToTheNextFourOClock) {
    // At exactly 04:00:00 a full day remains, not zero. From 23:54:51 it is 5:09 to midnight plus
    // 4 hours, and the last day of a month runs on into the next in the same way.
    const std::pair<ch::DateTime, const char*> cases[] = {
        {{2024, 1, 5, 10, 0, 0}, "18:00:00"},    {{2024, 1, 5, 3, 59, 59}, "00:00:01"},
        {{2024, 1, 5, 4, 0, 0}, "24:00:00"},     {{2024, 1, 5, 23, 54, 51}, "04:05:09"},
        {{2024, 1, 31, 20, 54, 51}, "07:05:09"}, {{2024, 1, 5, 0, 0, 0}, "04:00:00"},
    };
    for (const auto& [now, text] : cases)
        EXPECT_EQ(TaskDataManager::refreshTimeAt(now), text) << now.hour << ":" << now.minute;
}

}  // namespace
