/*
 * Switches a check-in day between its looks and plays the claim animation. Upcoming is the base
 * look that Receivable and Unclaimable start from. Reward flies a copy of the picture, leaving the
 * original in its place, and calls back at the end; it credits nothing itself. Two animations loop
 * forever, the highlight's pulse and the turning light in the mask, so they have to be killed
 * explicitly.
 */
#include "rewards/RewardAppear.h"

#include "engine/Engine.h"
#include "engine/Node.h"
#include "engine/tween/Tween.h"
#include "screens/ScreenKit.h"
#include "screens/UiKit.h"

namespace {
constexpr ch::Color kGrey{0.55f, 0.57f, 0.62f, 1};
}

// White leaves a picture in its own colours, while plain text goes back to ink.
void RewardAppear::tint(bool grey) {
    for (ch::Node* n : {RewardImageStart, text, Day}) {
        if (!n) continue;
        if (n->image()) n->image()->color = grey ? kGrey : ui::colors::white;
        if (n->text()) n->text()->color = grey ? kGrey : ui::colors::ink;
    }
}

void RewardAppear::Upcoming() {
    screens::setActive(day_light, false);
    screens::setActive(claimed, false);
    screens::setActive(mask, false);
    tint(false);
}

void RewardAppear::Receivable() {
    Upcoming();
    screens::setActive(day_light, true);
    // The pulse loops until killed; setTarget ties it to day_light, which is how Unclaimable and
    // onDisable find it.
    if (day_light)
        engine()
            .tweens()
            .scale(day_light, {1.06f, 1.06f, 1}, 0.6)
            .setLoops(-1, ch::LoopType::Yoyo)
            .setTarget(day_light);
}

void RewardAppear::Unclaimable() {
    Upcoming();
    engine().tweens().killTarget(day_light);
    screens::setActive(claimed, true);
    tint(true);
}

void RewardAppear::onDisable() {
    engine().tweens().killTarget(day_light);
    if (mask)
        if (ch::Node* light = mask->find("light")) engine().tweens().killNode(light);
}

void RewardAppear::Reward(Done then) {
    screens::playUISound(engine(), AudioClipName::Puzzle_DailyReward);
    auto& tw = engine().tweens();
    screens::setActive(mask, true);
    if (ch::Node* light = mask ? mask->find("light") : nullptr) {
        light->localScale = {0, 0, 1};
        light->localRotation = 0;
        tw.scale(light, {1, 1, 1}, 0.2).setDelay(0.3);
        tw.rotate(light, -360, 6).setDelay(0.3).setEase(ch::Ease::Linear).setLoops(-1);
    }
    // With no picture to lift, the mask goes down again and the callback runs at once, so the
    // caller is not left waiting.
    if (!RewardImageStart || !RewardImageStart->image()) {
        screens::setActive(mask, false);
        if (then) then();
        return;
    }
    ch::Node* root = layer ? layer : node();
    ch::Node* copy = root->addChild("ClaimedReward");
    copy->addImage() = *RewardImageStart->image();
    copy->image()->raycastTarget = false;
    const float rootScale = root->lossyScale().x;
    // The copy hangs under another parent, so its scale is divided by that parent's to look the
    // same size: 0.5 under a root of 0.25 becomes 2.
    const ch::Vec3 base = RewardImageStart->lossyScale() * (rootScale != 0 ? 1 / rootScale : 1.0f);
    copy->localScale = base;
    copy->setWorldPosition(RewardImageStart->worldPosition());
    const ch::Vec3 from = copy->worldPosition();
    // Across and up run as separate tweens with different easings, which bends the path to the
    // middle. Each changes its own axis and keeps the other as it finds it.
    tw.valueFromTo(
          from.x, 0,
          [copy](float x) {
              ch::Vec3 p = copy->worldPosition();
              p.x = x;
              copy->setWorldPosition(p);
          },
          0.5)
        .setEase(ch::Ease::OutCubic)
        .setTarget(copy);
    tw.valueFromTo(
          from.y, 0,
          [copy](float y) {
              ch::Vec3 p = copy->worldPosition();
              p.y = y;
              copy->setWorldPosition(p);
          },
          0.5)
        .setEase(ch::Ease::InOutCubic)
        .setTarget(copy);
    ch::Node* m = mask;
    auto seq = tw.sequence();
    seq.append(tw.scale(copy, base * 2, 0.3).setEase(ch::Ease::InBack));
    // The move takes 0.5 s within this pause, and the whole sequence 0.3 + 1.2 + 0.3 = 1.8 s.
    seq.appendInterval(1.2);
    seq.append(tw.scale(copy, {0, 0, 1}, 0.3).setEase(ch::Ease::InBack));
    seq.onComplete([this, copy, m, then = std::move(then)] {
        copy->destroy();
        if (m) {
            if (ch::Node* light = m->find("light")) engine().tweens().killNode(light);
            screens::setActive(m, false);
        }
        if (then) then();
    });
}
