/*
 * Offers the bomb for seven counted seconds and starts it in the game if the player accepts.
 * onOpen picks the free or the video button and resets the count, onShown starts the countdown,
 * and both buttons end in accept. Closing, accepting and being disabled each end the countdown.
 */
#include "screens/BoomSkillPanel.h"

#include <algorithm>

#include "ads/ADManager.h"
#include "engine/Node.h"
#include "screens/GamePanel.h"
#include "screens/RewardVideo.h"
#include "screens/ScreenKit.h"
#include "screens/UiKit.h"
#include "storage/Config.h"
#include "storage/SaveDataManger.h"

void BoomSkillPanel::onOpen() {
    SaveDataManger save = SaveDataManger::of(engine());
    const bool first = !save.GetBool(LiteralKeys::FirstBoom);
    // The free use is spent by opening the offer, not by accepting it: if the first one runs out,
    // the next shows the video button.
    if (first) save.SetBool(LiteralKeys::FirstBoom, true);
    // The two buttons share one place on the card, so exactly one may be active.
    screens::setActive(FreeButton, first);
    screens::setActive(VideoButton, !first);
    count_ = 7;
    screens::setText(timeText, "00:07");
}

void BoomSkillPanel::onShown() {
    every(
        1.0,
        [this] {
            if (closing()) return;
            // The offer waits while its video plays: on a phone nothing runs meanwhile.
            if (ADManager* ads = ADManager::instance(engine()); ads && ads->videoPending()) return;
            --count_;
            // The fixed "00:0" leaves room for one digit, so the starting count must stay below
            // 10.
            screens::setText(timeText, "00:0" + std::to_string(std::max(0, count_)));
            if (count_ <= 0) {
                stopTimer("countdown");
                close();
            }
        },
        "countdown");
}

void BoomSkillPanel::onDisable() {
    stopTimer("countdown");
}

// A video's reward may come when the card is already closing; it is then ignored, so the bomb
// cannot start twice.
void BoomSkillPanel::accept() {
    if (closing()) return;
    stopTimer("countdown");
    screens::sendEvent(engine(), 1108);
    // The bomb is started from the closing callback, and only if a game screen exists.
    closeLeavingClock([this] {
        if (GamePanel* gp = GamePanel::instance(engine())) gp->boomSkill();
    });
}

void BoomSkillPanel::bind() {
    onPress(FreeButton, [this] { accept(); });
    onPress(VideoButton, [this] {
        playRewardVideo(
            engine(), [this] { accept(); }, "24");
    });
}

using namespace ui;

ch::Node* BoomSkillPanel::build(const ScreenContext& context) {
    ch::Node* p = popUp(context.windowGroup, kName);
    auto* bp = p->addBehaviour<BoomSkillPanel>();
    ch::Node* w = popUpCard(p, {560, 620}, "Bomb!", colors::orange);
    bp->Window = w;
    image(w, "Glow", "ui/glow", {0, 140}, {320, 320}, colors::gold);
    image(w, "Bomb", "icon/bomb", {0, 140}, {190, 190});
    text(w, "Explain", "Blow up a fifth of the cubes,\nsmallest numbers first", {0, 10}, 30,
         colors::ink);
    bp->timeText = text(w, "timeText", "00:07", {0, -70}, 34, colors::red);
    bp->FreeButton =
        labelButton(w, "FreeButton", "Use it free", {0, -180}, {400, 110}, colors::green);
    bp->VideoButton = labelButton(w, "VideoButton", "Watch video", {0, -180}, {400, 110},
                                  colors::magenta, "icon/video");
    return p;
}
