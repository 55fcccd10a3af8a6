/*
 * Redraws one task row from the task manager's current data for its slot. The row keeps no copy of
 * the state, so another refresh() after a deal or a gain brings it up to date.
 */
#include "rewards/TaskItem.h"

#include <string>

#include "backend/ConfigRecords.h"
#include "economy/TaskDataManager.h"
#include "engine/Engine.h"
#include "engine/Node.h"
#include "rewards/TaskTitle.h"
#include "screens/ScreenKit.h"

void TaskItem::refresh() {
    const TaskDataManager* tasks = TaskDataManager::instance(engine());
    const DailyBonusData* t = tasks ? tasks->getDataWithIndex(itemIndex) : nullptr;
    if (!t) {
        node()->setActive(false);
        return;
    }
    tasktitle::show(engine(), *t, TitleText, titleImage);
    const std::string state = tasks->state(itemIndex);
    const bool finished = state == TaskDataManager::kFinish;
    const bool inWork = state == TaskDataManager::kInWork;
    screens::setActive(finishObj, finished);
    // A state that is neither finished nor in work falls to the lock, so an unexpected value reads
    // as locked.
    screens::setActive(lockObj, !finished && !inWork);
    screens::setActive(inWorkObj, inWork);
    screens::setActive(progressImageBg, finished || inWork);
    screens::setActive(progressImage, finished || inWork);
    float fill = finished ? 1.0f : 0.0f;
    if (inWork) {
        const int value = tasks->progress(itemIndex);
        screens::setText(inWorkText, std::to_string(value) + "/" + t->taskValue);
        // The casts keep the fraction: 3 of 5 fills 0.6, where whole-number division would give 0.
        fill = static_cast<float>(value) / static_cast<float>(TaskDataManager::target(*t));
    }
    if (progressImage && progressImage->image()) progressImage->image()->fillAmount = fill;
}
