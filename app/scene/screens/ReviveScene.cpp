/*
 * Builds the revive and bomb pop-ups, each with a window whose changing parts are stored in the
 * panel's behaviour. Both offer a choice of how to take the help, laid out here and left to the
 * behaviours to run.
 */
#include "app/scene/screens/ScreenScene.h"
#include "app/scene/screens/UiKit.h"
#include "engine/Node.h"
#include "screens/RevivePanel.h"

using namespace ui;

ch::Node* buildRevivePanel(ch::Node* windowGroup) {
    ch::Node* p = popUp(windowGroup, "RevivePanel");
    auto* rp = p->addBehaviour<RevivePanel>();
    ch::Node* w = window(p, "Window", {580, 700}, "Keep going?", colors::magenta);
    rp->Window = w;
    image(w, "Heart", "icon/heart", {0, 180}, {150, 150}, colors::red);
    text(w, "Explain", "Shake the smallest cubes\noff the board and play on", {0, 60}, 30,
         colors::ink);
    rp->countText = text(w, "countText", "Revives left: 0", {0, -20}, 26, colors::inkSoft);
    rp->VideoButton = labelButton(w, "VideoButton", "Watch video", {0, -110}, {420, 110},
                                  colors::magenta, "icon/video");
    // Put together from a bare button because it carries two lines of text beside the coin: the
    // label 18 units above its centre and the price 20 below. Both are stored, so either can be
    // changed.
    rp->GoldButton =
        button(w, "GoldButton", "ui/pill_button", {0, -235}, {420, 110}, colors::orange);
    image(rp->GoldButton, "Coin", "icon/coin", {-110, 3}, {70, 70});
    rp->GoldLabel = text(rp->GoldButton, "Label", "Revive", {40, 18}, 32);
    rp->priceText = text(rp->GoldButton, "Price", "0", {40, -20}, 28);
    rp->CloseButton = iconButton(w, "CloseButton", "icon/close", {260, 320}, 84, colors::red);
    return p;
}

ch::Node* buildBoomSkillPanel(ch::Node* windowGroup) {
    ch::Node* p = popUp(windowGroup, "BoomSkillPanel");
    auto* bp = p->addBehaviour<BoomSkillPanel>();
    ch::Node* w = window(p, "Window", {560, 620}, "Bomb!", colors::orange);
    bp->Window = w;
    image(w, "Glow", "ui/glow", {0, 140}, {320, 320}, colors::gold);
    image(w, "Bomb", "icon/bomb", {0, 140}, {190, 190});
    text(w, "Explain", "Blow up a fifth of the cubes,\nsmallest numbers first", {0, 10}, 30,
         colors::ink);
    bp->timeText = text(w, "timeText", "00:07", {0, -70}, 34, colors::red);
    // The free and video buttons share one place and one size, so only one should be showing at a
    // time. Neither is hidden here; that choice falls to BoomSkillPanel. If one is moved, move the
    // other with it.
    bp->FreeButton =
        labelButton(w, "FreeButton", "Use it free", {0, -180}, {400, 110}, colors::green);
    bp->VideoButton = labelButton(w, "VideoButton", "Watch video", {0, -180}, {400, 110},
                                  colors::magenta, "icon/video");
    return p;
}
