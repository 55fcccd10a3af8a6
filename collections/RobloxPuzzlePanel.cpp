/*
 * Shows a set of drawn shop pieces that are won all together by watching a video, or given up.
 * Opening draws one id and value pair for each slot into valueList, and a watched video passes
 * that same list to RobloxShopDataManager. The credit is made before the panel closes; the flight
 * to the cash button follows from the close callback and changes nothing in the stored result.
 */
#include "collections/RobloxPuzzlePanel.h"

#include <string>

#include "ads/ADManager.h"
#include "engine/Engine.h"
#include "engine/Node.h"
#include "engine/tween/Tween.h"
#include "screens/GamePanel.h"
#include "screens/RewardVideo.h"
#include "screens/ScreenKit.h"
#include "screens/TweenAniController.h"
#include "screens/UiKit.h"

// The pairs are drawn as it opens, so what the slots show is what the video credits.
void RobloxPuzzlePanel::onOpen() {
    // The list is filled on each opening, so pairs from an earlier, refused offer must go or they
    // would be credited too.
    valueList.clear();
    RobloxShopDataManager* shop = RobloxShopDataManager::instance(engine());
    for (ch::Node* slot : ItemList) {
        // Without the shop a default pair is still added, keeping one entry in valueList for each
        // slot.
        const AddIdAndValue pair = shop ? shop->GetRobloxReward() : AddIdAndValue{};
        valueList.push_back(pair);
        screens::setText(slot->find("Text"), "+" + std::to_string(pair.value));
        if (ch::Node* picture = slot->find("Image"); picture && picture->image() && shop)
            picture->image()->picture = shop->GetSpriteByID(pair.id);
    }
}

void RobloxPuzzlePanel::onShown() {
    for (ch::Node* slot : ItemList) {
        ch::Node* light = slot->find("Light");
        if (!light) continue;
        screens::turnForever(engine(), light, 4);
    }
}

// Stops the endless turns started in onShown, slot by slot.
void RobloxPuzzlePanel::onDisable() {
    for (ch::Node* slot : ItemList)
        if (ch::Node* light = slot->find("Light")) engine().tweens().killTarget(light);
}

void RobloxPuzzlePanel::bind() {
    onPress(normalButton, [this] {
        // Refusing credits none of the pieces; ADManager is told of it before the close.
        if (ADManager* ads = ADManager::instance(engine())) ads->NoThanksAddCount();
        close();
    });
    onPress(adButton, [this] {
        playRewardVideo(
            engine(),
            [this] {
                // Once the panel is closing or hidden, a video that ends late credits nothing.
                if (closing() || !node()->activeInHierarchy()) return;
                collect();
            },
            "21");
    });
}

// Stored at once; the pieces only show it arriving.
void RobloxPuzzlePanel::collect() {
    if (RobloxShopDataManager* shop = RobloxShopDataManager::instance(engine()))
        shop->Addschedule(valueList);
    // Emptied only after the shop has received it, so the same pairs cannot be handed over twice.
    valueList.clear();
    ch::Engine& e = engine();
    // The nodes are copied so that the close callback needs nothing from the panel. The number of
    // flying pieces is the constant kFlyingPieces, whatever values were won.
    ch::Node* from = puzzle;
    ch::Node* to = cashButton;
    close([&e, from, to] {
        if (TweenAniController* tac = TweenAniController::instance(e))
            tac->PuzzleMove(kFlyingPieces, from, to, nullptr);
    });
}

using namespace ui;

ch::Node* RobloxPuzzlePanel::build(const ScreenContext& context) {
    ch::Node* p = popUp(context.windowGroup, kName);
    auto* rp = p->addBehaviour<RobloxPuzzlePanel>();
    const ch::Vec2 size{620, 680};
    ch::Node* w = popUpCard(p, size, "Free pieces!", colors::purple);
    rp->Window = w;
    text(w, "Content", "Watch a video to keep them all", {0, 190}, 30, colors::inkSoft);
    ch::Node* items = group(w, "ItemList", {0, 55});
    for (int i = 0; i < kSlots; ++i) {
        // Slots are spaced 180 around the middle one: the first at -180, the second at 0, the
        // third at 180. onOpen, onShown and onDisable find the children by the names Text, Image
        // and Light, so these have to match.
        ch::Node* slot = group(items, "Item" + std::to_string(i + 1), {(i - 1) * 180.0f, 0});
        image(slot, "Back", "ui/round", {0, 0}, {150, 150}, ch::Color{0.92f, 0.89f, 1, 1});
        image(slot, "Light", "ui/glow", {0, 0}, {190, 190}, colors::gold);
        image(slot, "Image", "icon/shop_char_1", {0, 6}, {118, 118});
        text(slot, "Text", "+0", {0, -92}, 38, colors::ink);
        rp->ItemList.push_back(slot);
    }
    rp->puzzle = image(w, "puzzle", "icon/shop_piece", {0, 55}, {64, 64});
    // Hidden on the card; collect passes this node to PuzzleMove as the place the flight starts
    // from.
    screens::setActive(rp->puzzle, false);
    rp->adButton =
        labelButton(w, "adButton", "Get all", {0, -150}, {420, 110}, colors::magenta, "icon/video");
    rp->normalButton =
        labelButton(w, "normalButton", "No thanks", {0, -268}, {340, 86}, colors::grey);
    // The button is read from GamePanel once, here, so GamePanel must have its CashButton set
    // before this panel is built.
    if (context.gamePanel)
        if (auto* gp = context.gamePanel->getBehaviour<GamePanel>())
            rp->cashButton = gp->CashButton;
    return p;
}
