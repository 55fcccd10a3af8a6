/*
 * Shows the task bubble for a tip or a counted gain and holds the gain's callback until the bubble
 * is gone. Both entries lead to Dialog_Box_Up(), which grows the bubble, fills the bar for a gain
 * and starts the hide timer. That timer calls Dialog_Box_down(), which shrinks the bubble and then
 * runs finishAction. Timers and tweens overlap between these steps, so each new show or hide first
 * cancels what is still running.
 */
#include "rewards/TaskTip.h"

#include <string>

#include "backend/ConfigRecords.h"
#include "economy/TaskDataManager.h"
#include "engine/Engine.h"
#include "engine/Node.h"
#include "engine/tween/Tween.h"
#include "rewards/TaskTitle.h"
#include "screens/ScreenKit.h"
#include "screens/UiKit.h"

namespace {
const std::string kTipRoutine = "TaskTipShow", kHideRoutine = "TaskTipHide";
constexpr float kBubbleTilt = -30;
}  // namespace

// Stays true while the bubble shrinks, since the node is switched off only when the fade ends.
bool TaskTip::showing() const {
    return Dialog_Box && Dialog_Box->activeSelf();
}

void TaskTip::showInitTips() {
    if (screens::cashHidden(engine())) return;
    // Stopping the timer first means repeated calls give one tip, 3 seconds after the last of
    // them. The slot is looked up when the timer fires, so the tip shows the task in progress at
    // that moment.
    stopTimer(kTipRoutine);
    if (TaskDataManager* tasks = TaskDataManager::instance(engine())) tasks->needShowTip = false;
    finishAction = nullptr;
    after(
        kTipDelay,
        [this] {
            if (TaskDataManager* tasks = TaskDataManager::instance(engine()))
                Dialog_Box_Up(tasks->getInWorkIndex(), 0, true);
        },
        kTipRoutine);
}

void TaskTip::addValueAction(int slot, int count, std::function<void()> finish) {
    if (screens::cashHidden(engine())) return;
    finishAction = std::move(finish);
    Dialog_Box_Up(slot, count, false);
}

// Tweens started directly are found by their node, while the shake and pulse sequences are tagged
// with this object. Both kinds have to be killed, and a new sequence needs the same tag to be
// covered here.
void TaskTip::killTweens() {
    auto& tw = engine().tweens();
    for (ch::Node* n : {Dialog_Box, ProgressImage, Dialog_Box_Icon}) tw.killTarget(n);
    tw.killTarget(this);
}

// The backing nods: 0.8, then back to the button's size.
void TaskTip::pulseIconBack() {
    if (!Dialog_Box_IconBG) return;
    auto& tw = engine().tweens();
    auto seq = tw.sequence();
    seq.append(tw.scale(Dialog_Box_IconBG, {0.8f, 0.8f, 1}, 0.15));
    seq.appendInterval(0.15);
    seq.append(tw.scale(Dialog_Box_IconBG, {0.667f, 0.667f, 1}, 0.15));
    seq.setTarget(this);
}

void TaskTip::Dialog_Box_Up(int slot, int count, bool isTaskShowOnly) {
    TaskDataManager* tasks = TaskDataManager::instance(engine());
    const DailyBonusData* t = tasks ? tasks->getDataWithIndex(slot) : nullptr;
    if (!t || !Dialog_Box) return;
    stopTimer(kTipRoutine);
    // A hide timer left from the previous bubble would otherwise close this one early.
    stopTimer(kHideRoutine);
    killTweens();
    screens::playUISound(engine(), AudioClipName::Puzzle_DailyBonusDialogBox);
    const int target = TaskDataManager::target(*t);
    const int a = tasks->progress(slot);
    // The stored progress does not include the gain yet. With 3 stored, a gain of 2 and a target
    // of 10, the bubble opens at 3/10 with the bar at 0.3 and ends at 5/10 with the bar at 0.5.
    const int v = a + count;
    if (ProgressImage && ProgressImage->image())
        ProgressImage->image()->fillAmount = static_cast<float>(a) / static_cast<float>(target);
    screens::setText(scheduleText, std::to_string(a) + "/" + t->taskValue);
    tasktitle::show(engine(), *t, TitleText, titleImage);
    screens::setActive(titleImage, false);  // shown once the bubble has grown

    auto& tw = engine().tweens();
    if (Dialog_Box_Icon) {
        auto shake = tw.sequence();
        for (auto [to, s] :
             {std::pair{-20.0f, 0.15}, {12.0f, 0.3}, {-20.0f, 0.15}, {12.0f, 0.3}, {0.0f, 0.15}})
            shake.append(tw.rotate(Dialog_Box_Icon, to, s));
        shake.setTarget(this);
    }
    pulseIconBack();

    if (Dialog_Box_IconBG) Dialog_Box->setWorldPosition(Dialog_Box_IconBG->worldPosition());
    // The start pose is set while the node is off, so the bubble does not flash at its old size
    // before it grows.
    Dialog_Box->setActive(false);
    if (auto* group = Dialog_Box->canvasGroup()) group->alpha = 0;
    Dialog_Box->localScale = {0, 0, 1};
    Dialog_Box->localRotation = kBubbleTilt;
    Dialog_Box->setActive(true);
    tw.fade(Dialog_Box, 1, 0.5);
    // tasktitle::show() may have switched the picture on, and it was hidden again above. The same
    // two conditions, a marker and a picture for it, are kept here to decide whether it returns
    // after the growth.
    const bool marked = t->taskContent.find(tasktitle::kMarker) != std::string::npos &&
                        !tasktitle::picture(engine(), *t).empty();
    tw.scale(Dialog_Box, {1, 1, 1}, 0.5).setEase(ch::Ease::OutBack).onComplete([this, marked] {
        screens::setActive(titleImage, marked);
    });
    const std::string shownText = std::to_string(v) + "/" + t->taskValue;
    const float to = static_cast<float>(v) / static_cast<float>(target);
    // The turn lasts as long as the growth, so its end serves as the moment the bubble is fully
    // open. The values it needs are captured by copy because this method has returned by then.
    tw.rotate(Dialog_Box, 0, 0.5)
        .setEase(ch::Ease::OutBack)
        .onComplete([this, isTaskShowOnly, to, shownText] {
            if (isTaskShowOnly || !ProgressImage) {
                startHideTimer();
                return;
            }
            // The count changes only when the bar arrives. A gain therefore takes 0.5 s to open,
            // 0.3 s to fill, 2.5 s on show and 0.5 s to fade, about 3.8 s before finishAction
            // runs.
            engine().tweens().fill(ProgressImage, to, 0.3).onComplete([this, shownText] {
                screens::setText(scheduleText, shownText);
                startHideTimer();
            });
        });
}

void TaskTip::startHideTimer() {
    after(
        kHideDelay, [this] { Dialog_Box_down(); }, kHideRoutine);
}

void TaskTip::Dialog_Box_down() {
    // This also cancels a tip still waiting for its delay, so it cannot pop up after the bubble
    // was told to go.
    stopAllTimers();
    killTweens();
    if (!showing()) {
        // Nothing up: a waiting gain is stored at once.
        auto finish = std::move(finishAction);
        finishAction = nullptr;
        if (finish) finish();
        return;
    }
    pulseIconBack();
    auto& tw = engine().tweens();
    tw.scale(Dialog_Box, {0, 0, 1}, 0.4).setEase(ch::Ease::InBack);
    // The fade outlasts the 0.4 s shrink, so its end closes the bubble. A second call during the
    // fade finds the node still active and starts the hiding again, with finishAction still held.
    tw.fade(Dialog_Box, 0, 0.5).onComplete([this] {
        Dialog_Box->setActive(false);
        auto finish = std::move(finishAction);
        // The member is cleared before the call, so a callback that sets a new pending gain does
        // not have it wiped afterwards.
        finishAction = nullptr;
        if (finish) finish();
    });
}

using namespace ui;

ch::Node* TaskTip::build(const ScreenContext& context) {
    ch::Node* root = group(context.canvas, "TaskTip");
    auto* tip = root->addBehaviour<TaskTip>();
    // Without the game panel or its button both icon pointers stay null, and the code that uses
    // them checks for that.
    ch::Node* button = context.gamePanel ? context.gamePanel->find("DailyBonusButton") : nullptr;
    tip->Dialog_Box_IconBG = button;
    tip->Dialog_Box_Icon = button ? button->find("Icon") : nullptr;

    // The bubble's pivot is the button: it grows out of it, its card above the bottom row.
    ch::Node* box = group(root, "Dialog_Box");
    box->addCanvasGroup().interactable = false;
    tip->Dialog_Box = box;
    ch::Node* card = group(box, "Card", {0, 150});
    // Turned by 45 degrees and added before the card's back, so only its lower corner shows, as a
    // pointer towards the button.
    image(card, "Tail", "ui/round_small", {0, -62}, {40, 40}, colors::cream)->localRotation = 45;
    image(card, "Back", "ui/round", {0, 0}, {560, 128}, colors::cream);
    tip->TitleText = text(card, "TitleText", "", {0, 28}, 30, colors::ink);
    tip->titleImage = image(card, "titleImage", "cube_8", {0, 28}, {34, 34});
    image(card, "ProgressBack", "ui/pill", {-46, -28}, {400, 28}, {0.86f, 0.84f, 0.8f, 1});
    tip->ProgressImage =
        image(card, "ProgressImage", "ui/pill", {-46, -28}, {400, 28}, colors::green);
    tip->scheduleText = text(card, "scheduleText", "0/0", {204, -28}, 30, colors::ink);
    box->setActive(false);
    return root;
}
