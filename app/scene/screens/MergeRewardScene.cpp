/*
 * Builds the merge reward pop-up and stores each part the panel works with in its MergeRewardPanel
 * behaviour. Parts are placed relative to their parent node, so moving a group or button moves
 * everything on it.
 */
#include "app/scene/screens/ScreenScene.h"
#include "app/scene/screens/UiKit.h"
#include "engine/Node.h"
#include "screens/MergeRewardPanel.h"

using namespace ui;

ch::Node* buildMergeRewardPanel(ch::Node* windowGroup, ch::Node* canvas, ch::Node* gamePanel) {
    ch::Node* p = popUp(windowGroup, "MergeRewardPanel");
    auto* mp = p->addBehaviour<MergeRewardPanel>();
    ch::Node* w = window(p, "Content", {580, 720}, "Great merge!", colors::blue);
    mp->Content = w;
    mp->lightImage = image(w, "lightImage", "ui/glow", {0, 150}, {360, 360}, colors::gold);
    mp->numberImage = image(w, "numberImage", "cube_10", {0, 150}, {170, 170});
    ch::Node* reward = group(w, "Reward", {0, -10});
    mp->goldImage = image(reward, "goldImage", "icon/coin", {-70, 0}, {72, 72});
    // A bare node at the coin icon's own spot, kept apart from the icon; move both together or
    // they no longer line up.
    mp->gold = group(reward, "gold", {-70, 0});
    mp->rewardGoldText = text(reward, "rewardGoldText", "+0", {30, 0}, 48, colors::ink);
    // The video button shows what it pays: seven times the gold.
    mp->adButton = button(w, "adButton", "ui/pill_button", {0, -140}, {420, 110}, colors::magenta);
    image(mp->adButton, "Icon", "icon/video", {-130, 3}, {66, 66});
    mp->adButtonText = text(mp->adButton, "adButtonText", "0", {10, 3}, 42);
    image(mp->adButton, "Coin", "icon/coin", {110, 3}, {60, 60});
    mp->normalButton =
        labelButton(w, "normalButton", "Collect", {0, -265}, {420, 100}, colors::green);
    mp->screenRoot = canvas;
    // Prefers the Count25 node in the title bar and falls back to the whole game panel when it is
    // not found. With a null gamePanel the field stays null.
    ch::Node* count = gamePanel ? gamePanel->find("TitleBar/Count25") : nullptr;
    mp->gamePanel = count ? count : gamePanel;
    return p;
}
