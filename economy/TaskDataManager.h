// The day's three tasks: dealt at 04:00 local time from the task catalogue, counted from the
// board, the skills, the collections and the videos, and stored once the task bubble has
// shown the gain; a finished task pays a cash reward and starts the next one.
#pragma once
#include <string>
#include <vector>

#include "engine/Calendar.h"
#include "engine/OneInstance.h"
#include "outlets/GameOutlets.h"

struct DailyBonusData;

class TaskDataManager : public ch::OneInstance<TaskDataManager, "TaskDataManager">,
                        public TaskOutlet {
  public:
    static constexpr int kSlots = 3;
    static constexpr int kDealHour = 4;
    static constexpr double kCheckSeconds = 5;
    static inline const std::string kLock = "lock", kInWork = "inwork", kFinish = "finish";

    bool needShowTip = false;
    int puzzleCount = 0;       // "theme" / "block" progress waiting for addPuzzleCount
    int rewardVideoCount = 0;  // "rewarded" progress waiting for the clock to run

    void start() override;

    // Deals when isTimeUp, on the first start, or on a new calendar date from 04:00 on.
    void refreshTodayTask(bool isTimeUp);
    // Today's tasks were dealt on today's calendar date (the task screen's 00:00:00 check).
    bool dealtToday() const;
    // The task of slot n (1 to 3), or nullptr.
    const DailyBonusData* getDataWithIndex(int n) const;
    int getInWorkIndex() const;  // 0 when none
    const DailyBonusData* getInWorkData() const;
    std::string state(int slot) const;
    int progress(int slot) const;
    static int target(const DailyBonusData& task);

    // TaskOutlet: the board, the skills, the clock and the videos.
    void mergeNumber(int num) override;
    void useSkill(const std::string& type) override;
    void playRewardVideo() override;
    void addRewardCount() override;
    void unlockPuzzle(const std::string& type);
    void addPuzzleCount();
    void addValueCount(int count);

    // Hours, minutes and seconds to the next deal, "07:05:09".
    std::string getrefreshTime() const;
    static std::string refreshTimeAt(const ch::DateTime& now);
    static std::string dateKey(const ch::DateTime& now);  // "yyyyMMdd"

  private:
    void deal(const ch::DateTime& now);
    void commit(int slot, int value);
    const std::vector<DailyBonusData>& catalogue() const;
    // A gain shown but not stored yet: a newer gain for the same slot carries it, so gains
    // that come faster than the bubble hides are all stored by the last one.
    int pendingSlot_ = 0;
    int pendingGain_ = 0;
};
