/*
 * Offers one item's pieces for a rewarded video. Opening stores the item's ID, onOpen draws an
 * amount into pending and shows it, and the video's callback leads to claimed, which credits that
 * same pair, starts the item's cool-down and closes. After the close the shop pop-up shows the tip
 * and refreshes the item's widget.
 */
#include "collections/GetFragmentsPanel.h"

#include <string>

#include "collections/ClaimCooldown.h"
#include "collections/RobloxShopPanel.h"
#include "engine/Engine.h"
#include "engine/Node.h"
#include "screens/RewardVideo.h"
#include "screens/ScreenKit.h"
#include "screens/UIManager.h"
#include "screens/UiKit.h"

void GetFragmentsPanel::open(int itemId) {
    // Set before the base open, since onOpen draws and looks up by ID.
    ID = itemId;
    PopUp::open();
}

void GetFragmentsPanel::openDefault() {
    const RobloxShopDataManager* shop = RobloxShopDataManager::instance(engine());
    // The catalogue's first character is used, or 0 when there is no shop or its list is empty.
    open(shop && !shop->RobloxShopData.Characters_list.empty()
             ? shop->RobloxShopData.Characters_list.front().ID
             : 0);
}

// The amount is drawn now, so the number the player is shown is the one the video pays.
void GetFragmentsPanel::onOpen() {
    RobloxShopDataManager* shop = RobloxShopDataManager::instance(engine());
    if (!shop) return;
    pending = shop->GetValue(ID);
    // The first decimal digit picks the table: 2001 is looked up in RobloxItemDatas and gets the
    // level badge, 1001 in RobloxItemTwoDatas with the badge hidden. An ID in neither leaves the
    // name empty.
    const bool character = std::to_string(ID)[0] == '2';
    std::string name, level;
    if (character) {
        if (auto it = shop->RobloxItemDatas.find(ID); it != shop->RobloxItemDatas.end())
            name = it->second.Name, level = it->second.Level;
    } else if (auto it = shop->RobloxItemTwoDatas.find(ID); it != shop->RobloxItemTwoDatas.end()) {
        name = it->second.Name;
    }
    screens::setActive(levelImage, character);
    screens::setText(levelImage ? levelImage->find("Label") : nullptr, "Level " + level);
    if (FragmentImage && FragmentImage->image())
        FragmentImage->image()->picture = shop->GetSpriteByID(ID);
    screens::setText(NameText, name);
    screens::setText(FragmentText, "+" + std::to_string(pending.value));
}

void GetFragmentsPanel::bind() {
    onPress(ClaimBtn, [this] {
        playRewardVideo(
            engine(),
            [this] {
                // The callback can come once the panel is closing or hidden; nothing is credited
                // then.
                if (closing() || !node()->activeInHierarchy()) return;
                claimed();
            },
            kPlacement);
    });
}

// Stored at once (pieces and the cool-down in this frame's commit); the message and the
// widgets follow the close.
void GetFragmentsPanel::claimed() {
    ch::Engine& e = engine();
    // Taken out and cleared before crediting, so a second call cannot pay the same draw twice.
    const AddIdAndValue pair = pending;
    pending = {};
    if (RobloxShopDataManager* shop = RobloxShopDataManager::instance(e)) shop->Addschedule({pair});
    // A pair with ID 0 names no item, so the cool-down goes to the ID the panel was opened with.
    claimCooldown::start(e, pair.id != 0 ? pair.id : ID);
    // The callback holds the engine and a copy of the pair, not the panel, so it needs none of the
    // panel's fields after the close.
    close([&e, pair] {
        UIManager* ui = UIManager::instance(e);
        RobloxShopPanel* shop = ui ? ui->popUp<RobloxShopPanel>() : nullptr;
        if (!shop) return;
        shop->TipEffect("+ " + std::to_string(pair.value), true);
        if (std::to_string(pair.id)[0] == '2')
            shop->RefreshCharacter(pair.id);
        else
            shop->RefreshProps(pair.id);
    });
}

using namespace ui;

ch::Node* GetFragmentsPanel::build(const ScreenContext& context) {
    ch::Node* p = popUp(context.windowGroup, kName);
    auto* fp = p->addBehaviour<GetFragmentsPanel>();
    const ch::Vec2 size{580, 640};
    ch::Node* w = popUpCard(p, size, "Get pieces", colors::purple);
    fp->Window = w;
    fp->CloseButton = popUpClose(w, size);
    image(w, "Glow", "ui/glow", {0, 110}, {300, 300}, colors::gold);
    image(w, "Back", "ui/round", {0, 110}, {190, 190}, ch::Color{0.92f, 0.89f, 1, 1});
    fp->FragmentImage = image(w, "FragmentImage", "icon/shop_char_1", {0, 110}, {160, 160});
    fp->levelImage = image(w, "levelImage", "ui/pill", {0, 220}, {150, 44}, colors::blue);
    text(fp->levelImage, "Label", "Level 1", {0, 2}, 24, colors::white);
    fp->NameText = text(w, "NameText", "", {0, -15}, 34, colors::ink);
    image(w, "Piece", "icon/shop_piece", {-40, -75}, {56, 56});
    fp->FragmentText = text(w, "FragmentText", "+0", {30, -75}, 44, colors::blue);
    fp->ClaimBtn =
        labelButton(w, "ClaimBtn", "Claim", {0, -190}, {360, 104}, colors::magenta, "icon/video");
    return p;
}
