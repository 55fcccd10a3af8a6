/*
 * Builds the daily task window and keeps it in step with the task manager. build() makes the nodes
 * and hands them to the panel, with one row for each slot. Opening fills the rows and the clock,
 * then update() rewrites the clock and asks for a new deal when it runs out. The rows read the
 * manager themselves, so after a deal they only have to be refreshed.
 */
#include "rewards/TaskPanel.h"

#include <string>

#include "economy/TaskDataManager.h"
#include "engine/Node.h"
#include "rewards/TaskItem.h"
#include "screens/ScreenKit.h"
#include "screens/UiKit.h"

void TaskPanel::onOpen() {
    refreshItems();
    if (const TaskDataManager* tasks = TaskDataManager::instance(engine()))
        screens::setText(timeText, tasks->getrefreshTime());
}

void TaskPanel::bind() {
    onPress(okButton, [this] { close(); });
}

void TaskPanel::refreshItems() {
    for (TaskItem* item : taskItemList) {
        // A row without a task switches its own node off in refresh(). Switching it on first lets
        // a slot that has since been dealt a task appear again.
        item->node()->setActive(true);
        item->refresh();
    }
}

// The countdown, and the deal when it runs out with the list still open.
void TaskPanel::update(float) {
    TaskDataManager* tasks = TaskDataManager::instance(engine());
    if (!tasks) return;
    const std::string left = tasks->getrefreshTime();
    screens::setText(timeText, left);
    // The clock can read zero for many frames. Once dealtToday() is true, those frames no longer
    // deal, so the tasks are not replaced again and again.
    if (left == "00:00:00" && !tasks->dealtToday()) {
        tasks->refreshTodayTask(true);
        refreshItems();
    }
}

using namespace ui;

namespace {

// The number badge, tick and lock share one spot. The tick and lock discs are 80 wide against the
// badge's 76, so whichever is on covers the number, and a task in work shows it.
TaskItem* buildRow(ch::Node* cell, int slot) {
    auto* item = cell->addBehaviour<TaskItem>();
    item->itemIndex = slot;
    image(cell, "Back", "ui/round", {0, 0}, {580, 150}, {0.94f, 0.92f, 0.88f, 1});
    ch::Node* badge = group(cell, "Badge", {-236, 0});
    image(badge, "Back", "ui/circle", {0, 0}, {76, 76}, colors::blue);
    text(badge, "Number", std::to_string(slot), {0, 1}, 38);
    item->finishObj = group(cell, "finishObj", {-236, 0});
    image(item->finishObj, "Back", "ui/circle", {0, 0}, {80, 80}, colors::green);
    image(item->finishObj, "Tick", "icon/check", {0, 0}, {60, 60});
    item->lockObj = group(cell, "lockObj", {-236, 0});
    image(item->lockObj, "Back", "ui/circle", {0, 0}, {80, 80}, colors::grey);
    image(item->lockObj, "Lock", "icon/lock", {0, 0}, {50, 50});
    item->TitleText = text(cell, "TitleText", "", {-10, 32}, 30, colors::ink);
    item->titleImage = image(cell, "titleImage", "cube_8", {0, 32}, {46, 46});
    item->progressImageBg =
        image(cell, "progressImageBg", "ui/pill", {-40, -32}, {300, 30}, {0.8f, 0.78f, 0.74f, 1});
    // Same place and size as the bar's backing, so the unfilled part shows as the backing's
    // colour.
    item->progressImage =
        image(cell, "progressImage", "ui/pill", {-40, -32}, {300, 30}, colors::green);
    item->inWorkObj = group(cell, "inWorkObj", {148, -32});
    item->inWorkText = text(item->inWorkObj, "inWorkText", "0/0", {0, 0}, 28, colors::ink);
    // The reward: cash.
    image(cell, "Cash", "icon/cash", {236, 12}, {78, 78});
    item->cashText = text(cell, "cashText", "Cash", {236, -42}, 22, colors::inkSoft);
    return item;
}

}  // namespace

ch::Node* TaskPanel::build(const ScreenContext& context) {
    ch::Node* p = popUp(context.windowGroup, "TaskPanel");
    auto* tp = p->addBehaviour<TaskPanel>();
    ch::Node* w = popUpCard(p, {640, 860}, "Daily tasks", colors::green);
    tp->Window = w;
    tp->CloseButton = iconButton(w, "CloseButton", "icon/close", {276, 400}, 84, colors::red);
    ch::Node* clock = group(w, "Refresh", {0, 336});
    text(clock, "Label", "New tasks in", {-70, 0}, 30, colors::inkSoft);
    tp->timeText = text(clock, "timeText", "00:00:00", {120, 0}, 34, colors::ink);
    int slot = 0;
    // Slots count from 1, as the manager's indexes do, hence the increment before the call.
    for (ch::Node* cell : grid(w, "Task", 1, TaskDataManager::kSlots, {580, 150}, {0, 22}, {0, 46}))
        tp->taskItemList.push_back(buildRow(cell, ++slot));
    text(w, "Hint", "Finish a task to unlock the next one", {0, -236}, 26, colors::inkSoft);
    tp->okButton = labelButton(w, "okButton", "OK", {0, -334}, {360, 100}, colors::green);
    return p;
}
