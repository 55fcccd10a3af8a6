/*
 * Deals up to three tasks a day into the save and moves them from locked through in work to
 * finished. A repeating timer looks for a due deal. Game events are compared with the task in
 * work, and matching ones reach addValueCount, which shows the gain through the task tip and
 * stores it only when the tip calls back. commit then writes the progress and, at the target,
 * pays, finishes the slot and opens the next. Slot state and progress live in the save; gains not
 * stored yet live in members.
 */
#include "economy/TaskDataManager.h"

#include <fmt/format.h>

#include <algorithm>

#include "backend/ConfigRecords.h"
#include "backend/NetInfoMgr.h"
#include "backend/Tuning.h"
#include "engine/Engine.h"
#include "engine/Random.h"
#include "kinds/CashOrigin.h"
#include "storage/Config.h"
#include "storage/SaveDataManger.h"

namespace {
const std::string kCheckRoutine = "TaskCheck";

std::string slotKey(const std::string& prefix, int slot) {
    return prefix + std::to_string(slot);
}
}  // namespace

void TaskDataManager::start() {
    refreshTodayTask(false);
    // The check repeats so that a session left open past 04:00 gets its new tasks without a
    // restart.
    every(
        kCheckSeconds, [this] { refreshTodayTask(false); }, kCheckRoutine);
}

const std::vector<DailyBonusData>& TaskDataManager::catalogue() const {
    return NetInfoMgr::GetInstance(engine())->dailyBounsList;
}

// Zero padding keeps the keys of different dates apart: 7 March 2024 gives "20240307".
std::string TaskDataManager::dateKey(const ch::DateTime& now) {
    return fmt::format("{:04}{:02}{:02}", now.year, now.month, now.day);
}

bool TaskDataManager::dealtToday() const {
    const SaveDataManger save = SaveDataManger::of(engine());
    const ch::DateTime now = engine().calendar().now();
    const std::string date = save.GetString(LiteralKeys::task_refresh_date);
    // A deal stored before its date was kept has only its day of the month.
    if (date.empty()) return save.GetInt(Config::task_refresh) == now.day;
    return date == dateKey(now);
}

void TaskDataManager::refreshTodayTask(bool isTimeUp) {
    const ch::DateTime now = engine().calendar().now();
    // Days of the month start at 1, so a stored 0 cannot come from a deal; it marks the first
    // start, which deals at any hour.
    const bool first = SaveDataManger::of(engine()).GetInt(Config::task_refresh) == 0;
    if (isTimeUp || first || (!dealtToday() && now.hour >= kDealHour)) deal(now);
}

void TaskDataManager::deal(const ch::DateTime& now) {
    const SaveDataManger save = SaveDataManger::of(engine());
    save.SetInt(Config::task_refresh, now.day);
    save.SetString(LiteralKeys::task_refresh_date, dateKey(now));
    std::vector<const DailyBonusData*> taken;
    // Takes from each family the first task, in catalogue order, that was finished fewer times
    // than its count. A family with none left adds nothing, so the day can have fewer than three
    // tasks.
    for (int family = 1; family <= 4; ++family) {
        for (const DailyBonusData& t : catalogue()) {
            if (tuning::toInt(t.type) != family) continue;
            if (save.GetInt(Config::task_finish_count + t.id) >= tuning::toInt(t.count)) continue;
            taken.push_back(&t);
            break;
        }
    }
    // Four families compete for three slots, so one is dropped. With three or fewer, all stay.
    if (taken.size() == 4) {
        // A private draw (by date): one from the game's source would change the rows.
        uint64_t state = static_cast<uint64_t>(now.year * 10000 + now.month * 100 + now.day);
        taken.erase(taken.begin() + static_cast<long>(ch::splitmix64(state) % 4));
    }
    std::vector<std::string> ids;
    for (const DailyBonusData* t : taken) ids.push_back(t->id);
    save.SetStringArray(Config::task_today_list, ids);
    for (int slot = 1; slot <= kSlots; ++slot) {
        save.SetInt(slotKey(Config::task_value_count, slot), 0);
        save.SetString(slotKey(Config::task_state, slot), slot == 1 ? kInWork : kLock);
    }
    // addValueCount compares slots, not tasks, so a gain left from the old deal would otherwise be
    // added to the new task in the same slot.
    pendingSlot_ = 0;
    pendingGain_ = 0;
}

// Slots count from 1 and the stored list from 0. The result points into the catalogue, and is
// nullptr also when the stored id is no longer listed there.
const DailyBonusData* TaskDataManager::getDataWithIndex(int n) const {
    const std::vector<std::string> ids =
        SaveDataManger::of(engine()).GetStringArray(Config::task_today_list);
    if (n <= 0 || n > static_cast<int>(ids.size())) return nullptr;
    for (const DailyBonusData& t : catalogue())
        if (t.id == ids[static_cast<size_t>(n - 1)]) return &t;
    return nullptr;
}

std::string TaskDataManager::state(int slot) const {
    return SaveDataManger::of(engine()).GetString(slotKey(Config::task_state, slot));
}

int TaskDataManager::progress(int slot) const {
    return SaveDataManger::of(engine()).GetInt(slotKey(Config::task_value_count, slot));
}

// At least 1, so a taskValue of 0 or less still needs one gain to finish.
int TaskDataManager::target(const DailyBonusData& task) {
    return std::max(1, tuning::toInt(task.taskValue, 1));
}

// Searches from the last slot down, so the highest one wins if several are in work. The 0 for none
// makes getDataWithIndex return nullptr, which stops the event methods.
int TaskDataManager::getInWorkIndex() const {
    for (int slot = kSlots; slot >= 1; --slot)
        if (state(slot) == kInWork) return slot;
    return 0;
}

const DailyBonusData* TaskDataManager::getInWorkData() const {
    return getDataWithIndex(getInWorkIndex());
}

void TaskDataManager::mergeNumber(int num) {
    const DailyBonusData* t = getInWorkData();
    if (t && tuning::toInt(t->type) == 1 && tuning::toInt(t->taskKey, -1) == num) addValueCount(1);
}

// The key must be one of the two skills as well as equal to type, so a type such as "rewarded"
// cannot advance another kind of task here.
void TaskDataManager::useSkill(const std::string& type) {
    const DailyBonusData* t = getInWorkData();
    if (t && (t->taskKey == "knife" || t->taskKey == "clock") && t->taskKey == type)
        addValueCount(1);
}

// Only collects; addPuzzleCount later hands the whole number over as one gain.
void TaskDataManager::unlockPuzzle(const std::string& type) {
    const DailyBonusData* t = getInWorkData();
    if (t && (t->taskKey == "theme" || t->taskKey == "block") && t->taskKey == type) ++puzzleCount;
}

void TaskDataManager::addPuzzleCount() {
    if (puzzleCount <= 0) return;
    const int n = puzzleCount;
    // Cleared before the hand-over, so a further call cannot count the same unlocks twice.
    puzzleCount = 0;
    addValueCount(n);
}

void TaskDataManager::playRewardVideo() {
    const DailyBonusData* t = getInWorkData();
    if (!t || t->taskKey != "rewarded") return;
    ++rewardVideoCount;
    // A video watched from a screen that holds the game counts when the game goes on.
    if (GameOutlets::of(engine()).board->clockPaused()) return;
    addRewardCount();
}

// Two videos watched while the clock was paused arrive here as a single gain of 2.
void TaskDataManager::addRewardCount() {
    if (rewardVideoCount <= 0) return;
    const int n = rewardVideoCount;
    rewardVideoCount = 0;
    addValueCount(n);
}

void TaskDataManager::addValueCount(int count) {
    const int n = getInWorkIndex();
    const DailyBonusData* t = getDataWithIndex(n);
    if (!t || count <= 0) return;
    if (pendingSlot_ != n) pendingGain_ = 0;
    pendingSlot_ = n;
    pendingGain_ += count;
    const int gain = pendingGain_;
    // With 2 stored, a target of 5 and two quick gains of 1, the second call shows a gain of 2 and
    // aims at 4, so storing that value alone covers both.
    const int value = std::min(progress(n) + gain, target(*t));
    ch::Engine& e = engine();
    // The callback can run after a new deal, so it keeps a copy of the id and looks up the manager
    // and the task again instead of holding this or t.
    const std::string id = t->id;
    GameOutlets::of(e).taskTip->addValueAction(n, gain, [&e, n, id, value] {
        TaskDataManager* tasks = TaskDataManager::instance(e);
        const DailyBonusData* now = tasks ? tasks->getDataWithIndex(n) : nullptr;
        // A deal since the gain was shown replaced the task: nothing to store.
        if (!now || now->id != id || tasks->state(n) != kInWork) return;
        tasks->commit(n, value);
    });
}

// Stores the progress even when it is short of the target; everything after that check happens
// only on finishing.
void TaskDataManager::commit(int slot, int value) {
    pendingSlot_ = 0;
    pendingGain_ = 0;
    const SaveDataManger save = SaveDataManger::of(engine());
    save.SetInt(slotKey(Config::task_value_count, slot), value);
    const DailyBonusData* t = getDataWithIndex(slot);
    if (!t || value < target(*t)) return;
    const GameOutlets& out = GameOutlets::of(engine());
    out.events->SendEvent(1231);
    out.rewards->ShowCashRewardPanel(CashOrigin::Task, 1);
    const std::string finished = Config::task_finish_count + t->id;
    // deal() compares this lifetime count with the task's count to leave out used-up tasks.
    save.SetInt(finished, save.GetInt(finished) + 1);
    save.SetString(slotKey(Config::task_state, slot), kFinish);
    // The last slot has no successor, so after it no task is in work until the next deal.
    if (slot < kSlots) {
        save.SetString(slotKey(Config::task_state, slot + 1), kInWork);
        needShowTip = true;
    }
}

// At 20:54:51 the next deal is at 04:00 tomorrow, which gives "07:05:09"; at exactly 04:00:00 the
// result is "24:00:00".
std::string TaskDataManager::refreshTimeAt(const ch::DateTime& now) {
    ch::DateTime next = now.date();
    next.hour = kDealHour;
    if (now.hour >= kDealHour) next = next.addSeconds(24 * 3600.0);
    const int64_t ms = std::max<int64_t>(0, next.toTicksMs() - now.toTicksMs());
    const int64_t s = ms / 1000;
    return fmt::format("{:02}:{:02}:{:02}", s / 3600, s / 60 % 60, s % 60);
}

std::string TaskDataManager::getrefreshTime() const {
    return refreshTimeAt(engine().calendar().now());
}
