/*
 * Lays a veil over the game screen in two stages, clear and then dark with a hint, and holds the
 * game clock while it is up. showClear starts a timer that lets the game go on if showHint does
 * not follow; showHint stops that timer and stores the action, and press hides the veil and runs
 * it. hinting_ tells the two stages apart, so a press during the clear stage does nothing.
 */
#include "screens/NewUserRoblox.h"

#include "board/CubeManager.h"
#include "engine/Engine.h"
#include "engine/Node.h"
#include "engine/tween/Tween.h"
#include "screens/ScreenKit.h"

namespace {
void setAlpha(ch::Node* n, float a) {
    if (n && n->image()) n->image()->color = {0, 0, 0, a};
}
}  // namespace

void NewUserRoblox::start() {
    screens::onClick(NewUserRobloxButton, [this] { press(); });
}

// update calls this again and again, so the isPause test keeps timePause from being repeated on a
// clock that is already held.
void NewUserRoblox::holdClock() {
    if (CubeManager* cm = CubeManager::instance(engine()); cm && !cm->isPause) cm->timePause();
}

void NewUserRoblox::showClear() {
    hinting_ = false;
    into_ = nullptr;
    setAlpha(node(), 0);
    screens::setActive(NewUserRobloxHand, false);
    screens::setActive(NewUserRobloxButton, false);
    screens::setActive(Label, false);
    node()->setActive(true);
    holdClock();
    // The flight's end brings the hint; should it never come the board is not kept behind
    // a veil.
    stopTimer("veil");
    after(
        kClearVeilSeconds,
        [this] {
            if (!hinting_) letGo();
        },
        "veil");
}

void NewUserRoblox::showHint(ch::Node* over, const std::string& icon, const std::string& label,
                             std::function<void()> into) {
    stopTimer("veil");
    hinting_ = true;
    into_ = std::move(into);
    setAlpha(node(), 0.5f);
    node()->setActive(true);
    node()->setSiblingIndex(static_cast<int>(node()->parent()->childCount()));
    if (NewUserRobloxButton && over) {
        NewUserRobloxButton->setWorldPosition(over->worldPosition());
        // The line runs across the middle of the screen, clear of the button and of the
        // task bubble over the bottom row.
        const ch::Vec3 at = NewUserRobloxButton->localPosition;
        if (Label) Label->localPosition = {0, at.y > 0 ? at.y - 190 : at.y + 330, 0};
    }
    if (Icon && Icon->image()) Icon->image()->picture = icon;
    screens::setText(Label, label);
    screens::setActive(Label, true);
    screens::setActive(NewUserRobloxButton, true);
    screens::setActive(NewUserRobloxHand, true);
    if (NewUserRobloxHand) {
        auto& tw = engine().tweens();
        // A repeated hint would otherwise add a second endless tween to the hand, and the scale
        // reset undoes the size at which the old one stopped.
        tw.killTarget(NewUserRobloxHand);
        NewUserRobloxHand->localScale = {1, 1, 1};
        tw.scale(NewUserRobloxHand, {0.85f, 0.85f, 1}, 0.5)
            .setLoops(-1, ch::LoopType::Yoyo)
            .setTarget(NewUserRobloxHand);
    }
    holdClock();
}

void NewUserRoblox::press() {
    if (!hinting_) return;
    // The action is moved out and the flag cleared before it runs, so the action may itself call
    // showClear or showHint without its new state being wiped afterwards.
    std::function<void()> into = std::move(into_);
    hinting_ = false;
    node()->setActive(false);
    if (NewUserRobloxHand) engine().tweens().killTarget(NewUserRobloxHand);
    // The clock is resumed here only when there is no action; otherwise it stays held and the
    // action decides when it runs again.
    if (into)
        into();
    else
        letGo();
}

// Hidden, and the game goes on unless a pop-up holds it.
void NewUserRoblox::letGo() {
    hinting_ = false;
    node()->setActive(false);
    if (CubeManager* cm = CubeManager::instance(engine()); cm && cm->isPause) cm->timeResume();
}

void NewUserRoblox::update(float) {
    holdClock();
}
