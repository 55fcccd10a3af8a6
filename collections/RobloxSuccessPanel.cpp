/*
 * Shows which reward was redeemed, then closes on its one button. open fills in the amount and
 * picture from the catalogue before the base class shows the pop-up.
 */
#include "collections/RobloxSuccessPanel.h"

#include <string>

#include "collections/RobloxShopDataManager.h"
#include "engine/Engine.h"
#include "engine/Node.h"
#include "screens/ScreenKit.h"
#include "screens/UiKit.h"

void RobloxSuccessPanel::open(int robuxId) {
    if (const RobloxShopDataManager* shop = RobloxShopDataManager::instance(engine())) {
        auto it = shop->RobuxData.find(robuxId);
        // An id missing from the catalogue still opens the panel, with the text and picture it had
        // before.
        if (it != shop->RobuxData.end()) {
            // A RobuxValue of 500 reads "500 gems".
            screens::setText(ValueText, std::to_string(it->second.RobuxValue) + " gems");
            if (IconImage && IconImage->image()) IconImage->image()->picture = it->second.iconPath;
        }
    }
    PopUp::open();
}

void RobloxSuccessPanel::bind() {
    onPress(Button, [this] { close(); });
}

using namespace ui;

// Builds the panel with an empty amount and a placeholder picture, which open replaces for the
// reward at hand.
ch::Node* RobloxSuccessPanel::build(const ScreenContext& context) {
    ch::Node* p = popUp(context.windowGroup, kName);
    auto* sp = p->addBehaviour<RobloxSuccessPanel>();
    ch::Node* w = popUpCard(p, {560, 560}, "Redeemed!", colors::green);
    sp->Window = w;
    image(w, "Glow", "ui/glow", {0, 90}, {300, 300}, colors::gold);
    sp->IconImage = image(w, "IconImage", "icon/shop_gems_1", {0, 90}, {150, 150});
    sp->ValueText = text(w, "ValueText", "", {0, -30}, 44, colors::blue);
    text(w, "Content", "Your reward is on its way", {0, -90}, 28, colors::inkSoft);
    sp->Button = labelButton(w, "Button", "OK", {0, -190}, {300, 96}, colors::green);
    return p;
}
