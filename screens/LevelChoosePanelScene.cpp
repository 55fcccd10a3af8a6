/*
 * Builds the level choice, hidden, and hands its nodes to the behaviour: three cards in level
 * order, two explaining texts and the start and close buttons. The order in the arrays is what
 * ties a card to its level later on.
 */
#include "screens/LevelChoosePanel.h"

#include "engine/Node.h"
#include "screens/UiKit.h"

using namespace ui;

ch::Node* LevelChoosePanel::build(const ScreenContext& context) {
    ch::Node* canvas = context.canvas;
    ch::Node* panel = group(canvas, "LevelChoosePanel");
    // Switched off before the behaviour is added, so onEnable waits for the first real opening and
    // finds the arrays filled.
    panel->setActive(false);
    auto* lc = panel->addBehaviour<LevelChoosePanel>();
    lc->mask = ui::mask(panel, "mask", 1);  // nothing of home shows through
    text(panel, "Title", "Choose your start", {0, 380}, 54);
    text(panel, "Explain", "Higher starts score faster", {0, 320}, 28, {0.75f, 0.8f, 0.95f, 1});
    const int levels[3] = {5, 10, 15};
    const ch::Color tints[3] = {colors::green, colors::blue, colors::purple};
    for (int i = 0; i < 3; ++i) {
        const std::string n = std::to_string(levels[i]);
        // Cards are designed at 1/0.7 of their shown size.
        ch::Node* card = group(panel, "brand_" + n, {-225.0f + 225.0f * static_cast<float>(i), 60});
        // At the shown scale of 0.7 a card is 203 wide; with centres 225 apart that leaves 22
        // between neighbours.
        card->addButton().size = {290, 400};
        // Larger than the body by 15 on each side, so it shows as a gold rim.
        lc->light_brand[static_cast<size_t>(i)] =
            image(card, "light_brand_" + n, "ui/round", {0, 0}, {320, 430}, colors::gold);
        ch::Node* body = image(card, "Body", "ui/round", {0, 0}, {290, 400}, tints[i]);
        body->image()->raycastTarget = true;
        lc->body[static_cast<size_t>(i)] = body;
        text(card, "StartAt", "Start at", {0, 140}, 36);
        image(card, "Cube", "cube_" + n, {0, 10}, {170, 170});
        lc->level_text[static_cast<size_t>(i)] =
            text(card, "level_text_" + std::to_string(i + 1), n, {0, -130}, 56);
        ch::Node* lock = group(card, "Lock");
        image(lock, "Icon", "icon/lock", {0, 20}, {130, 130});
        // One above the level, since isOpen wants a best number greater than it: card 10 says
        // "Reach 11".
        text(lock, "Need", "Reach " + std::to_string(levels[i] + 1), {0, -130}, 34);
        lc->lock[static_cast<size_t>(i)] = lock;
        lc->brand[static_cast<size_t>(i)] = card;
    }
    lc->Text = text(panel, "Text", "A calm start from 5", {0, -190}, 32);
    lc->adText =
        text(panel, "adText", "Watch a video to start higher", {0, -190}, 32, colors::gold);
    // Both texts occupy the same place, so one must be off; this matches the default selection of
    // 5.
    lc->adText->setActive(false);
    lc->startButton = labelButton(panel, "start", "START", {0, -320}, {360, 120}, colors::orange);
    // A child of the start button, so it scales and fades with it.
    lc->startVideoIcon = image(lc->startButton, "Video", "icon/video", {130, 40}, {76, 76});
    lc->startVideoIcon->setActive(false);
    lc->closeButton = iconButton(panel, "CloseButton", "icon/close", {290, 560}, 86, colors::red);
    return panel;
}
