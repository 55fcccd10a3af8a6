/*
 * Flies a bubble across the game screen and turns a tap into the offer of its kind. flyInit sets
 * the kind, face and scale, and start then launches three tweens on the node: a bob, a pulse and
 * the crossing. All three have this behaviour as their target, so they are paused, resumed and
 * killed together. The bubble ends by crossing, by a tap or by being destroyed from elsewhere, and
 * each way clears the UIManager's record of it.
 */
#include "screens/FlyScript.h"

#include "engine/Engine.h"
#include "engine/Node.h"
#include "engine/tween/Tween.h"
#include "outlets/GameOutlets.h"
#include "screens/BoomSkillPanel.h"
#include "screens/ScreenKit.h"
#include "screens/UIManager.h"
#include "storage/Config.h"
#include "storage/SaveDataManger.h"

// Must run before start, which takes the scale set here as the base of its pulse; set later, the
// scale would be overwritten by the pulse.
void FlyScript::flyInit(const std::string& typeStr) {
    type = typeStr;
    if (!picture || !picture->image()) return;
    if (type == "cash") {
        picture->image()->picture = screens::paypalCountry(engine()) ? "icon/cash_us" : "icon/cash";
        node()->localScale = {0.8f, 0.8f, 0.3f};
    } else {
        picture->image()->picture = "icon/bomb";
        // Both kinds share one bubble drawn for 0.8: smaller, the bomb bubble would be half
        // a cell across, too small to notice and to tap.
        node()->localScale = {0.8f, 0.8f, 0.8f};
    }
}

void FlyScript::start() {
    auto& tw = engine().tweens();
    auto& rnd = engine().random();
    const bool fromLeft = rnd.range(0, 2) == 0;
    // Half the view plus 0.4 puts both ends of the flight beyond the edges: a view 6 wide gives a
    // path from -3.4 to 3.4, or the reverse.
    const float half = engine().camera().viewWidth() / 2 + 0.4f;
    const float side = fromLeft ? -1.0f : 1.0f;
    ch::Vec3 p = node()->worldPosition();
    node()->setWorldPosition({side * half, 1, p.z});
    // The bob's upper height lies between 1.2 and 1.8, and its lower one is 1, the height the
    // bubble starts from.
    const float top = 1.5f + rnd.range(-0.3f, 0.3f);
    // Bob and pulse for ever; the crossing ends the bubble.
    ch::Node* n = node();
    auto bob = tw.sequence();
    // Reads the position afresh and changes only y, while the crossing changes only x, so the two
    // can move the same node without undoing each other.
    bob.append(tw.value([n] { return n->worldPosition().y; },
                        [n](float v) {
                            ch::Vec3 w = n->worldPosition();
                            n->setWorldPosition({w.x, v, w.z});
                        },
                        top, 2.5)
                   .setEase(ch::Ease::InSine));
    bob.append(tw.value([n] { return n->worldPosition().y; },
                        [n](float v) {
                            ch::Vec3 w = n->worldPosition();
                            n->setWorldPosition({w.x, v, w.z});
                        },
                        1, 2.5)
                   .setEase(ch::Ease::InSine));
    bob.setLoops(-1).setTarget(this);
    const ch::Vec3 base = node()->localScale;
    auto pulse = tw.sequence();
    pulse.append(
        tw.scale(n, {base.x * 1.1f, base.y * 1.1f, base.z}, 0.5).setEase(ch::Ease::Linear));
    pulse.append(tw.scale(n, base, 0.5).setEase(ch::Ease::Linear));
    pulse.setLoops(-1).setTarget(this);
    tw.value([n] { return n->worldPosition().x; },
             [n](float v) {
                 ch::Vec3 w = n->worldPosition();
                 n->setWorldPosition({v, w.y, w.z});
             },
             -side * half, 10.0)
        .setEase(ch::Ease::Linear)
        .setTarget(this)
        .onComplete([this] {
            // The bob and pulse loop without end and hold the node's pointer, so they are stopped
            // before the node goes.
            engine().tweens().killTarget(this);
            node()->destroy();
            if (UIManager* ui = UIManager::instance(engine())) {
                // Gone now, though destroyed only at the frame's end: the countdown that
                // brings the next cash bubble must not find this one still on screen.
                forget(*ui);
                // Asked for after a crossing of either kind; after a tap, only a cash bubble asks
                // for the next one.
                ui->showCashBubble();
            }
        });
}

// Clears a record only if it still points at this bubble, so calling it again, as onDestroy does,
// leaves a newer bubble's record alone.
void FlyScript::forget(UIManager& ui) const {
    if (type == "cash" && ui.nowCashBubble == node()) ui.nowCashBubble = nullptr;
    if (type == "boom" && ui.nowBoomBubble == node()) ui.nowBoomBubble = nullptr;
}

void FlyScript::onDestroy() {
    engine().tweens().killTarget(this);
    if (UIManager* ui = UIManager::instance(engine())) forget(*ui);
}

void FlyScript::buttonAction() {
    // The burst shows for 0.4 before the bubble goes, and further taps in that time must not open
    // a second offer.
    if (tapped_) return;
    tapped_ = true;
    screens::setActive(picture, false);
    screens::setActive(burst, true);
    // Only the first bomb bubble ever tapped has the hand and the new-player mask to clear away;
    // the saved flag marks that as done.
    if (type == "boom" && !SaveDataManger::of(engine()).GetBool(Config::sg_isNoFirstBoom)) {
        screens::setActive(hand, false);
        SaveDataManger::of(engine()).SetBool(Config::sg_isNoFirstBoom, true);
        if (auto* ui = UIManager::instance(engine())) ui->hideBoomNewUserMask();
    }
    after(0.4, [this] {
        engine().tweens().killTarget(this);
        const std::string kind = type;
        node()->destroy();
        UIManager* ui = UIManager::instance(engine());
        if (!ui) return;
        // Comes before showCashBubble for the same reason as after a crossing: the old record must
        // be gone by then.
        forget(*ui);
        if (kind == "cash") {
            ui->showCashBubble();
            GameOutlets::of(engine()).rewards->ShowRobloxPuzzleRewardPanel();
        } else {
            ui->open<BoomSkillPanel>();
        }
    });
}

void FlyScript::flyPause() {
    engine().tweens().pauseTarget(this);
}
void FlyScript::flyResume() {
    engine().tweens().playTarget(this);
}
