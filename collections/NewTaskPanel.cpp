/*
 * Shows the task tied to one redeemed reward, with its text, picture and progress. Opening stores
 * the reward's ID, onOpen looks the task up through the shop's data, and the button just closes
 * the panel.
 */
#include "collections/NewTaskPanel.h"

#include "collections/RobloxShopDataManager.h"
#include "engine/Engine.h"
#include "engine/Node.h"
#include "screens/ScreenKit.h"
#include "screens/UiKit.h"

void NewTaskPanel::open(int rewardId) {
    // Stored before the base open, since onOpen looks the task up by it.
    robuxId = rewardId;
    PopUp::open();
}

void NewTaskPanel::openDefault() {
    const RobloxShopDataManager* shop = RobloxShopDataManager::instance(engine());
    int id = 0;
    if (shop)
        for (const auto& r : shop->RobloxShopData.Robux_list)
            if (r.TaskID >= 0) {
                id = r.ID;
                break;
            }
    open(id);
}

void NewTaskPanel::onOpen() {
    const RobloxShopDataManager* shop = RobloxShopDataManager::instance(engine());
    const auto task = shop ? shop->GetRobloxTask(robuxId) : std::nullopt;
    // With no task found the text is emptied, so a previous reward's task does not linger; the
    // picture is left as it was.
    screens::setText(TaskContentText, task ? task->Description : "");
    screens::setText(ProgressText, shop ? shop->GetTaskShowValue(robuxId) : "");
    if (task && TaskImage && TaskImage->image()) TaskImage->image()->picture = task->PicURI;
}

// The reward already waits for its task, in the store and on its widget (the redemption
// put it there): the button only lets the player go and play.
void NewTaskPanel::bind() {
    onPress(Button, [this] { close(); });
}

using namespace ui;

ch::Node* NewTaskPanel::build(const ScreenContext& context) {
    ch::Node* p = popUp(context.windowGroup, kName);
    auto* tp = p->addBehaviour<NewTaskPanel>();
    ch::Node* w = popUpCard(p, {580, 640}, "One more step", colors::orange);
    tp->Window = w;
    text(w, "Intro", "Finish this task to get your reward", {0, 200}, 28, colors::inkSoft);
    image(w, "Glow", "ui/glow", {0, 70}, {260, 260}, colors::gold);
    tp->TaskImage = image(w, "TaskImage", "icon/shop_task_merge", {0, 70}, {150, 150});
    tp->TaskContentText = text(w, "TaskContentText", "", {0, -55}, 40, colors::ink);
    tp->ProgressText = text(w, "ProgressText", "0/0", {0, -105}, 30, colors::blue);
    tp->Button = labelButton(w, "Button", "Let's go", {0, -210}, {320, 100}, colors::green);
    return tp->node();
}
