/*
 * Runs one box of the case deal through its animations: the content flies off while the closed box
 * fades in and shuffles, or a tapped box springs open and gives way to its payout. The tweens
 * carry the component as their target, so one kill stops them together; the endless light spin is
 * targeted on its own node and must be killed apart. remember() has to come first, since the later
 * steps restore the positions it saved.
 */
#include "rewards/CaseAni.h"

#include "engine/Engine.h"
#include "engine/Node.h"
#include "engine/tween/Tween.h"
#include "screens/ScreenKit.h"

namespace {
void setAlpha(ch::Node* n, float a) {
    if (n && n->image()) n->image()->color.a = a;
}
void setPicture(ch::Node* n, const std::string& picture) {
    if (n && n->image()) n->image()->picture = picture;
}
}  // namespace

// Call while everything is at rest: a position read in mid-animation would become the home that
// resets return to.
void CaseAni::remember() {
    home_ = node()->localPosition;
    if (Reward) rewardHome_ = Reward->localPosition;
    if (box) boxHome_ = box->localPosition;
}

// Tweens one coordinate alone, so x and y can ease differently and together draw a curve. Axis 0
// is x, anything else y. The node is not checked for null here, so callers test it first.
void CaseAni::moveAxis(ch::Node* n, int axis, float to, double seconds, ch::Ease ease,
                       double delay) {
    engine()
        .tweens()
        .value([n, axis] { return axis == 0 ? n->localPosition.x : n->localPosition.y; },
               [n, axis](float v) { (axis == 0 ? n->localPosition.x : n->localPosition.y) = v; },
               to, seconds)
        .setEase(ease)
        .setDelay(delay)
        .setTarget(this);
}

void CaseAni::setContent(const std::string& picture, const std::string& label) {
    setPicture(Reward, picture);
    screens::setText(RewardNumber, label);
}

// Tweens and timers are stopped before the reset, or a leftover one would overwrite the values set
// here. The box snaps home; the content glides back in 0.3 s.
void CaseAni::RewardInitialization() {
    auto& tw = engine().tweens();
    tw.killTarget(this);
    stopAllTimers();
    node()->localPosition = home_;
    node()->localScale = {1, 1, 1};
    if (node()->button()) node()->button()->interactable = true;
    if (LIghtRotate) tw.killTarget(LIghtRotate);
    tw.localMove(Reward, rewardHome_, 0.3).setTarget(this);
    tw.scale(Reward, {1, 1, 1}, 0.3).setTarget(this);
    setAlpha(Reward, 1);
    setPicture(box, kBoxClose);
    setAlpha(box, 0);
    if (box) {
        box->localPosition = boxHome_;
        box->localScale = {1, 1, 1};
    }
    screens::setActive(box, true);
    screens::setActive(BoxUnder, true);
    screens::setActive(LIghtRotate, false);
    screens::setActive(LightOpen, false);
    screens::setActive(RewardNumber, false);
    screens::setActive(Reward, true);
}

void CaseAni::RewardUp(Done shuffled) {
    if (!Reward || !box) return;
    auto& tw = engine().tweens();
    const ch::Vec3 start = rewardHome_;
    // An arc in two half-second legs: with offsets 70 and 60 the content goes to (+35, +60) from
    // its start, then to (+70, -60), halving its size on the second leg.
    moveAxis(Reward, 0, start.x + RewardOffset_x / 2, 0.5, ch::Ease::InQuart);
    moveAxis(Reward, 1, start.y + RewardOffset_y, 0.5, ch::Ease::Linear);
    moveAxis(Reward, 0, start.x + RewardOffset_x, 0.5, ch::Ease::Linear, 0.5);
    moveAxis(Reward, 1, start.y - RewardOffset_y, 0.5, ch::Ease::InCubic, 0.5);
    tw.scale(Reward, {0.5f, 0.5f, 1}, 0.5).setDelay(0.5).setTarget(this);
    tw.fade(Reward, 0, 1.3).setEase(ch::Ease::OutQuart).setTarget(this);
    // The longest tween of the flight, 1.5 s against 1.0 for the moves and 1.3 for the content's
    // fade, so its completion can reset the content with no other tween still writing to it.
    tw.fade(box, 1, 1.5)
        .setEase(ch::Ease::OutQuart)
        .setTarget(this)
        .onComplete([this, shuffled = std::move(shuffled)]() mutable {
            screens::setActive(Reward, false);
            Reward->localPosition = rewardHome_;
            Reward->localScale = {1, 1, 1};
            setAlpha(Reward, 1);
            nextFrame([this, shuffled = std::move(shuffled)]() mutable {
                ShuffleAni(std::move(shuffled));
            });
        });
}

void CaseAni::ShuffleAni(Done shuffled) {
    // An unset showRunning counts as running. On a skipped show the callback still runs, so the
    // caller's sequence goes on.
    if (showRunning && !showRunning()) {
        StopTween();
        if (shuffled) shuffled();
        return;
    }
    auto& tw = engine().tweens();
    tw.move(node(), {0, 0, 0}, 0.5).setEase(ch::Ease::OutCubic).setTarget(this);
    tw.localMove(node(), home_, 0.5)
        .setDelay(0.5)
        .setEase(ch::Ease::InCubic)
        .setTarget(this)
        .onComplete(std::move(shuffled));
}

void CaseAni::StopTween() {
    engine().tweens().killTarget(this);
    stopAllTimers();
    screens::setActive(Reward, false);
    if (Reward) {
        Reward->localPosition = rewardHome_;
        Reward->localScale = {1, 1, 1};
        setAlpha(Reward, 1);
    }
    setPicture(box, kBoxClose);
    setAlpha(box, 1);
    screens::setActive(box, true);
    node()->localPosition = home_;
}

void CaseAni::GetRewardBox(Done opened) {
    if (!box) return;
    auto& tw = engine().tweens();
    tw.killTarget(this);
    if (node()->button()) node()->button()->interactable = false;
    const float y = boxHome_.y;
    tw.scale(box, {1, 0.85f, 1}, 0.3).setEase(ch::Ease::OutCubic).setTarget(this);
    // Each delay is the moment the previous scale or fade ends: open and leap at 0.3 s, settle at
    // 0.6, fade at 0.9, payout at 1.4. Changing one duration means shifting the later delays too.
    after(0.3, [this, y] {
        setPicture(box, kBoxOpen);
        screens::setActive(LightOpen, true);
        moveAxis(box, 1, y + 24, 0.2, ch::Ease::OutCubic);
        engine()
            .tweens()
            .scale(box, {0.8f, 1.3f, 1}, 0.3)
            .setEase(ch::Ease::OutCubic)
            .setTarget(this);
    });
    after(0.6, [this, y] {
        engine().tweens().scale(box, {1, 1, 1}, 0.3).setEase(ch::Ease::InCubic).setTarget(this);
        moveAxis(box, 1, y, 0.2, ch::Ease::Linear);
    });
    after(0.9, [this] {
        screens::setActive(LightOpen, false);
        engine().tweens().fade(box, 0, 0.5).setTarget(this);
    });
    after(1.4, [this, opened = std::move(opened)]() mutable {
        auto& tw = engine().tweens();
        screens::setActive(box, false);
        screens::setActive(BoxUnder, false);
        screens::setActive(LIghtRotate, true);
        // A full turn from the present angle, so each 6-second loop ends where it began and
        // repeats without a jump.
        if (LIghtRotate)
            tw.rotate(LIghtRotate, LIghtRotate->localRotation - 360, 6)
                .setLoops(-1)
                .setTarget(LIghtRotate);
        screens::setActive(Reward, true);
        screens::setActive(RewardNumber, true);
        setAlpha(Reward, 0);
        Reward->localScale = {0.5f, 0.5f, 1};
        tw.fade(Reward, 1, 1).setTarget(this);
        tw.scale(Reward, {1, 1, 1}, 1).setTarget(this).onComplete(std::move(opened));
    });
}
