/*
 * Plays a skill's pop-up as a chain of tweens and hands control back through a callback. play()
 * builds the window and stores the kind and callback that start() and remove() use later. start()
 * pauses the clock and runs the sequence, whose last step depends on the kind; the endings lead to
 * remove(), which destroys the node, runs the callback and resumes the clock.
 */
#include "screens/SkillWindow.h"

#include <algorithm>

#include "board/CubeManager.h"
#include "engine/Engine.h"
#include "engine/Node.h"
#include "engine/tween/Tween.h"
#include "screens/GamePanel.h"
#include "screens/ScreenKit.h"

void SkillWindow::play(ch::Engine& engine, Kind kind, std::function<void()> finish) {
    GamePanel* gp = GamePanel::instance(engine);
    ch::Node* layer = gp ? gp->skillLayer : nullptr;
    ch::Node* n = layer && makeTemplate ? makeTemplate(layer, kind) : nullptr;
    SkillWindow* w = n ? n->getBehaviour<SkillWindow>() : nullptr;
    // With no window to play, the callback runs at once, so the caller's skill still goes ahead.
    if (!w) {
        if (finish) finish();
        return;
    }
    w->kind = kind;
    w->finish = std::move(finish);
}

void SkillWindow::start() {
    screens::playUISound(engine(), AudioClipName::Puzzle_SkillOnClick);
    // The same value the dissolve starts from, so the icon doesn't jump when it begins.
    if (icon && icon->image()) icon->image()->floatParams["_Clip"] = -0.3f;
    if (auto* cm = CubeManager::instance(engine())) cm->timePause();
    auto& tw = engine().tweens();
    const bool knife = kind == Kind::Knife;
    screens::setActive(mask, kind != Kind::Boom);
    if (rays) {
        tw.rotate(rays, rays->localRotation - 360, 6)
            .setEase(ch::Ease::Linear)
            .setDelay(0.3)
            .setLoops(-1)
            .setTarget(this);
    }
    // The sequence below is what ends the window; without content, remove() must be called here or
    // the clock would stay paused.
    if (!content) {
        remove();
        return;
    }
    ch::Node* iconNode = icon;
    ch::Node* maskNode = mask;
    // The steps run end to end: the rays are dismissed at 1.3 s and the dissolve starts at 1.6 s,
    // ending at about 3.6 s.
    auto seq = tw.sequence();
    seq.append(tw.scale(content, {0.8f, 0.8f, 1}, 0.2));
    seq.append(tw.scale(content, {0.6f, 0.6f, 1}, 0.1));
    seq.appendInterval(1.0);
    seq.appendCallback([this, &tw] {
        if (rays) {
            // Ends the endless rotation, which was tagged with this window as its target, before
            // the rays shrink away.
            tw.killTarget(this);
            tw.scale(rays, {0, 0, 1}, 0.3);
        }
    });
    seq.append(tw.scale(content, {0.8f, 0.8f, 1}, 0.2));
    seq.append(tw.scale(content, {0.6f, 0.6f, 1}, 0.1));
    seq.appendCallback([this, &tw, knife, iconNode, maskNode] {
        // The disc behind the emblem goes with it, so what stays is the words, not an empty
        // white disc.
        ch::Node* disc = content ? content->find("Back") : nullptr;
        // Maps the clip value to the disc's alpha: -0.3 gives 0.95, 0.5 gives 0.475 and 1.3 gives
        // 0.
        auto clip = [iconNode, disc](float v) {
            if (iconNode && iconNode->image()) iconNode->image()->floatParams["_Clip"] = v;
            if (disc && disc->image())
                disc->image()->color.a = 0.95f * std::clamp(1 - (v + 0.3f) / 1.6f, 0.0f, 1.0f);
        };
        auto dissolve = tw.valueFromTo(-0.3f, 1.3f, clip, 2.0);
        if (knife) {
            dissolve.onComplete([this, &tw, maskNode] {
                screens::playUISound(engine(), AudioClipName::Puzzle_Knife);
                if (!maskNode) {
                    remove();
                    return;
                }
                tw.fade(maskNode, 0, 0.3).setDelay(1.2).onComplete([this] { remove(); });
            });
        } else if (kind == Kind::Clock && maskNode) {
            // The fade lasts as long as the dissolve, and the window then stays until openLight()
            // calls back. A Clock window without a mask takes the plain ending below.
            tw.fade(maskNode, 0, 2.0).onComplete([this] {
                if (auto* gp = GamePanel::instance(engine()))
                    gp->openLight([this] { remove(); });
                else
                    remove();
            });
        } else {
            dissolve.onComplete([this] { remove(); });
        }
    });
}

void SkillWindow::remove() {
    // Makes a second call harmless: the callback runs once and the clock is resumed once.
    if (removed_) return;
    removed_ = true;
    // Taken out of the member first, so the callback doesn't depend on the node being destroyed.
    auto done = std::move(finish);
    node()->destroy();
    if (done) done();
    if (auto* cm = CubeManager::instance(engine())) cm->timeResume();
}
