/*
 * Builds the home screen's node tree and stores the nodes HomePanel works with in its fields. The
 * behaviour is added first and its fields are filled as the children appear, so nothing may rely
 * on them until build returns. Child names matter as much as pointers: HomePanel looks up "Icon"
 * and "Label" under the mute button, and the counters are searched by name here. Texts start with
 * placeholders that refresh replaces.
 */
#include "screens/HomePanel.h"

#include "engine/Node.h"
#include "screens/UiKit.h"

using namespace ui;

namespace {
// A counter pill of the top bar: icon left, value right.
ch::Node* counter(ch::Node* parent, const std::string& name, const std::string& icon,
                  const std::string& textName, ch::Vec2 at) {
    // Only the pill's root is returned; callers find the value label through textName, so that
    // name must match their find call.
    ch::Node* c = group(parent, name, at);
    image(c, "Back", "ui/pill", {0, 0}, {230, 64}, {0.05f, 0.06f, 0.1f, 1});
    image(c, "Icon", icon, {-92, 2}, {72, 72});
    text(c, textName, "0", {20, 0}, 34);
    return c;
}
}  // namespace

ch::Node* HomePanel::build(const ScreenContext& context) {
    ch::Node* canvas = context.canvas;
    ch::Node* panel = group(canvas, "HomePanel");
    panel->addCanvasGroup();
    auto* home = panel->addBehaviour<HomePanel>();
    image(panel, "Glow", "ui/glow", {0, 120}, {1000, 1000}, {0.3f, 0.42f, 0.95f, 0.28f});
    // The name over a fan of cubes.
    const int numbers[5] = {1, 2, 3, 4, 5};
    // The five cubes form a symmetric arch: x runs -240, -120, 0, 120, 240, y runs 330, 345, 360,
    // 345, 330, and the tilt goes from 12 degrees through 0 to -12.
    for (int i = 0; i < 5; ++i) {
        const float x = -240.0f + 120.0f * static_cast<float>(i);
        const float y = 330.0f + (i == 2 ? 30.0f : (i % 2 ? 15.0f : 0.0f));
        ch::Node* c = image(panel, "Cube" + std::to_string(i), "cube_" + std::to_string(numbers[i]),
                            {x, y}, {112, 112});
        c->localRotation = (2.0f - static_cast<float>(i)) * 6.0f;
    }
    text(panel, "Title", "Cube Harbor", {0, 170}, 92);
    text(panel, "Tagline", "Merge equal cubes before the board fills up", {0, 90}, 28,
         {0.72f, 0.77f, 0.95f, 1});
    home->bestObj = group(panel, "Best", {0, 30});
    image(home->bestObj, "Crown", "icon/crown", {-80, 2}, {44, 44}, colors::gold);
    text(home->bestObj, "Label", "BEST", {-24, 0}, 28, colors::gold);
    home->BestText = text(home->bestObj, "BestText", "0", {74, 0}, 34, colors::gold);
    home->goldObj = counter(panel, "goldObj", "icon/coin", "GoldText", {-215, 560});
    // Must be the same name that was passed to counter one line up, or the label pointer stays
    // null and the gold is not shown.
    home->GoldText = home->goldObj->find("GoldText");
    home->cashObj = counter(panel, "cashObj", "icon/cash", "CashText", {215, 560});
    home->CashText = home->cashObj->find("CashText");
    // The cash counter is the way to the cash-out screen: the whole pill takes the press.
    home->CashBtn = button(home->cashObj, "CashBtn", "ui/pill", {0, 0}, {230, 64}, {1, 1, 1, 0});

    // The size is given at scale 1. refresh sets the scale to 0.67, so the button appears at about
    // 429 by 141.
    home->PlayButton =
        labelButton(panel, "PlayButton", "PLAY", {0, -230}, {640, 210}, colors::green, "icon/play");
    // Shortcuts to screens still to come stay off until their screens exist.
    for (const char* name :
         {"ShopButton", "SpinButton", "DailyRewardButton", "GoldAddButton", "PackageButton"}) {
        // All five begin switched off at the same spot with the same gift picture. The blocks
        // below move the shop, wheel and collection into the bottom row and turn them on; the
        // other two stay off.
        ch::Node* b = iconButton(panel, name, "icon/gift", {0, -420}, 110, colors::purple);
        b->setActive(false);
        // The name is a plain character pointer, so it is wrapped in a string to compare the
        // letters and not the addresses.
        if (std::string(name) == "ShopButton") home->ShopButton = b;
        if (std::string(name) == "SpinButton") home->SpinButton = b;
        if (std::string(name) == "DailyRewardButton") home->DailyRewardButton = b;
        if (std::string(name) == "GoldAddButton") home->GoldAddButton = b;
        if (std::string(name) == "PackageButton") home->PackageButton = b;
    }
    // The item shop, bottom right.
    home->ShopButton->setActive(true);
    // The bottom row shares y -540, with x at -250 for the wheel, -85 for the collection, 85 for
    // the shop and 250 for the sound.
    home->ShopButton->localPosition = {85, -540, 0};
    home->ShopButton->localScale = {1.15f, 1.15f, 1};
    if (ch::Node* icon = home->ShopButton->find("Icon"))
        icon->image()->picture = "icon/shop_gems_3";
    text(home->ShopButton, "Label", "Shop", {0, -72}, 26, {0.72f, 0.77f, 0.95f, 1});
    // The lucky wheel, bottom left.
    home->SpinButton->setActive(true);
    home->SpinButton->localPosition = {-250, -540, 0};
    home->SpinButton->localScale = {1.15f, 1.15f, 1};
    if (ch::Node* icon = home->SpinButton->find("Icon")) icon->image()->picture = "ui/wheel";
    text(home->SpinButton, "Label", "Wheel", {0, -72}, 26, {0.72f, 0.77f, 0.95f, 1});
    // Sound on and off at once, across from the wheel.
    home->MuteButton =
        iconButton(panel, "MuteButton", "icon/sound", {250, -540}, 104, colors::purple);
    home->MuteButton->localScale = {1.15f, 1.15f, 1};
    // showMute finds this text by the name "Label" and rewrites it, so the word given here lasts
    // until the first refresh.
    text(home->MuteButton, "Label", "Sound", {0, -72}, 26, {0.72f, 0.77f, 0.95f, 1});
    // The collection, between the wheel and the sound.
    home->PackageButton->localPosition = {-85, -540, 0};
    home->PackageButton->localScale = {1.15f, 1.15f, 1};
    home->PackageButton->setActive(true);
    text(home->PackageButton, "Label", "Collection", {0, -72}, 26, {0.72f, 0.77f, 0.95f, 1});
    home->packageRedPoint =
        image(home->PackageButton, "packageRedPoint", "ui/circle", {40, 40}, {26, 26}, colors::red);
    // Off until the data manager sends PACKAGEPOINT with "show".
    home->packageRedPoint->setActive(false);
    // Takes the spot where the two unused shortcuts lie hidden; turning one of them on without
    // moving it would cover this line.
    text(panel, "Hint", "Drag a cube onto its twin to merge", {0, -420}, 28,
         {0.72f, 0.77f, 0.95f, 1});
    return panel;
}
