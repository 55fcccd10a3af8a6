/*
 * Lets the player pick exactly three of the offered characters and saves their ids. bind makes the
 * items from the catalogue's offer, and onOpen clears the picks of an earlier showing. Presses
 * then go through Select, which keeps SelectList, the lights and the submit mask in agreement.
 * Submit stores the picks, closes, and has the shop data and the shop panel refresh once the close
 * calls back.
 */
#include "collections/RookiePackage.h"

#include <algorithm>
#include <string>

#include "collections/RobloxShopDataManager.h"
#include "collections/RobloxShopPanel.h"
#include "engine/Node.h"
#include "screens/ScreenKit.h"
#include "screens/UIManager.h"
#include "screens/UiKit.h"
#include "storage/Config.h"
#include "storage/SaveDataManger.h"

namespace {
constexpr ch::Vec2 kPackCard{660, 900};
constexpr ch::Vec2 kCell{190, 230};
constexpr int kOffered = 6;
}  // namespace

// Made on the first showing, from the scene's buttons and the catalogue's offer; more buttons
// than offered characters stay hidden.
void RookiePackage::makeItems() {
    const RobloxShopDataManager* shop = RobloxShopDataManager::instance(engine());
    if (!shop || !ButtonGroup) return;
    const std::vector<int32_t>& offer = shop->RobloxShopData.RookiePackage;
    for (size_t i = 0; i < ButtonGroup->childCount(); ++i) {
        ch::Node* child = ButtonGroup->child(i);
        // With 6 buttons and an offer of 4, buttons 0 to 3 become items and 4 and 5 are hidden.
        if (i >= offer.size()) {
            child->setActive(false);
            continue;
        }
        RookieItem item{.button = child,
                        .image = child->find("Image"),
                        .light = child->find("Light"),
                        .level = child->find("level"),
                        .id = offer[i]};
        // An offered id the catalogue does not know keeps the placeholder picture and empty texts,
        // but is still added and can be picked.
        if (auto it = shop->RobloxItemDatas.find(item.id); it != shop->RobloxItemDatas.end()) {
            if (item.image && item.image->image()) item.image->image()->picture = it->second.Img;
            screens::setText(item.level ? item.level->find("Label") : nullptr,
                             "Lv " + it->second.Level);
            screens::setText(child->find("Name"), it->second.Name);
        }
        screens::setActive(item.light, false);
        ItemList.push_back(item);
        // The button's position doubles as its index in ItemList. That holds because items are
        // added in child order and the skipped buttons all come after them.
        onPress(child, [this, i] { Select(i); });
    }
}

void RookiePackage::onOpen() {
    // The lights go out before the list is cleared, since SelectList is the record of which ones
    // are lit.
    for (size_t i : SelectList) screens::setActive(ItemList[i].light, false);
    SelectList.clear();
    screens::setActive(maskImage, true);
}

void RookiePackage::bind() {
    makeItems();
    onPress(SubmitButton, [this] { Submit(); });
}

// A fourth pick drops the first; picking a picked one takes it back.
void RookiePackage::Select(size_t index) {
    if (index >= ItemList.size()) return;
    if (auto it = std::find(SelectList.begin(), SelectList.end(), index); it != SelectList.end()) {
        screens::setActive(ItemList[index].light, false);
        SelectList.erase(it);
    } else {
        screens::setActive(ItemList[index].light, true);
        // With 0, 2 and 4 picked, picking 5 puts out the light of 0 and leaves 2, 4, 5. Dropping
        // before adding keeps the list at three or fewer.
        if (SelectList.size() >= kPicks) {
            screens::setActive(ItemList[SelectList.front()].light, false);
            SelectList.erase(SelectList.begin());
        }
        SelectList.push_back(index);
    }
    screens::setActive(maskImage, SelectList.size() != kPicks);
}

void RookiePackage::Submit() {
    // Checked here as well as shown by the mask, so fewer than three picks are never saved.
    if (SelectList.size() != kPicks) return;
    std::vector<int32_t> ids;
    // SelectList holds positions, while the save needs character ids; the order of picking is
    // kept.
    for (size_t i : SelectList) ids.push_back(ItemList[i].id);
    ch::Engine& e = engine();
    // Stored before closing, because the character widgets read this list when they refresh.
    SaveDataManger::of(e).SetIntArray(LiteralKeys::RookieList, ids);
    // The shop under it keeps the clock held (a resume waits for every pop-up to close).
    close([&e] {
        if (auto* data = RobloxShopDataManager::instance(e)) data->RefreshCharacters();
        UIManager* ui = UIManager::instance(e);
        RobloxShopPanel* shop = ui ? ui->popUp<RobloxShopPanel>() : nullptr;
        if (!shop) return;
        shop->RefreshCharacterReward();
        // The guide's last step needs the shop on screen; with the shop hidden, its characters are
        // refreshed but no guide is shown.
        if (shop->node()->activeSelf()) shop->Guide(4);
    });
}

using namespace ui;

ch::Node* RookiePackage::build(const ScreenContext& context) {
    ch::Node* p = popUp(context.windowGroup, kName);
    auto* rp = p->addBehaviour<RookiePackage>();
    ch::Node* w = popUpCard(p, kPackCard, "Starter Pack", colors::orange);
    rp->Window = w;
    text(w, "Hint", "Pick 3 characters to collect first:\nthey get extra pieces for a while",
         {0, 306}, 30, colors::ink);
    rp->ButtonGroup = group(w, "ButtonGroup");
    const std::vector<ch::Node*> cells =
        grid(rp->ButtonGroup, "Cell", 3, kOffered, kCell, {18, 22}, {0, -14});
    for (ch::Node* b : cells) {
        b->addButton().size = kCell;
        // Made before the card's back so that it lies behind it. Being 20 larger each way, it
        // shows as a rim of 10 on every side.
        image(b, "Light", "ui/round", {0, 0}, kCell + ch::Vec2{20, 20}, colors::gold)
            ->setActive(false);
        image(b, "Back", "ui/round", {0, 0}, kCell, colors::white)->image()->raycastTarget = true;
        image(b, "Image", "icon/shop_char_1", {0, 30}, {124, 124});
        text(b, "Name", "", {0, -52}, 24, colors::ink);
        ch::Node* level = image(b, "level", "ui/pill", {0, -90}, {110, 36}, colors::purple);
        text(level, "Label", "", {0, 0}, 22);
    }
    rp->SubmitButton =
        labelButton(w, "SubmitButton", "Claim", {0, -340}, {360, 100}, colors::green);
    rp->maskImage = image(rp->SubmitButton, "maskImage", "ui/pill", {0, 0}, {360, 100},
                          {0.55f, 0.57f, 0.62f, 0.85f});
    rp->maskImage->image()->raycastTarget = true;
    return p;
}
