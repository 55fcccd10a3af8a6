// The item shop's guide on its first showing: spotlights on a reward, the characters tab and
// a character, the starter package, then the back button.
#include <string>

#include "collections/Guidance.h"
#include "collections/RobloxShopPanel.h"
#include "collections/RookiePackage.h"
#include "effects/FrameAnimation.h"
#include "engine/Node.h"
#include "screens/ScreenKit.h"
#include "screens/UIManager.h"
#include "screens/UiKit.h"
#include "storage/Config.h"
#include "storage/SaveDataManger.h"

namespace {
constexpr ch::Color kMask{0.02f, 0.03f, 0.07f, 0.72f};

// A guide picture fades in when shown and out through HidingImage.
ch::Node* guidePicture(ch::Node* n) {
    if (!n) return nullptr;
    // Guide calls this again for the same node at later steps, so the fade is set up once and then
    // reused.
    if (!n->getBehaviour<PlayImageAnimation>()) {
        auto* a = n->addBehaviour<PlayImageAnimation>();
        if (n->image()) a->imageList = {n->image()->picture};
        n->addCanvasGroup();
        a->CanvasGroup = n;
    }
    return n;
}

void hidePicture(ch::Node* n) {
    if (!n) return;
    // A node that never got the fade behaviour is simply switched off.
    if (auto* a = n->getBehaviour<PlayImageAnimation>())
        a->HidingImage();
    else
        n->setActive(false);
}

// The picture that points at a widget: its own, or one made over its frame.
ch::Node* widgetGuide(ch::Node* widget, ch::Node* own) {
    if (!widget) return nullptr;
    // The widget's own picture comes first, then a child made by an earlier call, and a new one is
    // made just when neither exists. Finding it by name is what prevents a second overlay.
    ch::Node* g = own ? own : widget->find("GuideImage");
    if (!g) {
        ch::Node* back = widget->find("Back");
        // The overlay takes the size of the widget's Back image, or 300 by 200 when there is none.
        const ch::Vec2 size = back && back->image() ? back->image()->size : ch::Vec2{300, 200};
        g = ui::image(widget, "GuideImage", "ui/round", {0, 0}, size, {1, 0.82f, 0.3f, 0.25f});
        g->setActive(false);
    }
    if (!g->find("Hand")) ui::image(g, "Hand", "icon/hand", {96, -44}, {84, 84});
    return guidePicture(g);
}
}  // namespace

void RobloxShopPanel::onShown() {
    // The flag is saved from step 1 on, so a shop closed during step 0 starts the guide again next
    // time.
    if (!SaveDataManger::of(engine()).GetBool(LiteralKeys::RobloxGuide)) Guide(0);
}

void RobloxShopPanel::onDisable() {
    if (rectGuidance) rectGuidance->node()->setActive(false);
    if (circleGuidance) circleGuidance->node()->setActive(false);
    // Left mid-guide (Escape): no pointing hand is left for the next showing.
    screens::setActive(GuideCharacterImage, false);
    screens::setActive(GuideBackImage, false);
    // The same widgets that Guide points at: the first reward and the third character.
    if (!rewardList.empty()) screens::setActive(rewardList.front()->GuideImage, false);
    if (characterList.size() > 2)
        screens::setActive(characterList[2]->node()->find("GuideImage"), false);
}

// A step machine in which each step hides the previous picture, shows its own and aims a
// spotlight. The pictures are looked up anew on each call because steps arrive as separate calls,
// and step 1 must hide what step 0 showed. A step whose widget is absent goes straight on to the
// next.
void RobloxShopPanel::Guide(int index) {
    ch::Node* reward = rewardList.empty() ? nullptr : rewardList.front()->node();
    ch::Node* rewardGuide = reward ? widgetGuide(reward, rewardList.front()->GuideImage) : nullptr;
    ch::Node* character = characterList.size() > 2 ? characterList[2]->node() : nullptr;
    ch::Node* characterGuide = character ? widgetGuide(character, nullptr) : nullptr;
    switch (index) {
        case 0:
            if (!rewardGuide) return Guide(1);
            screens::setActive(rewardGuide, true);
            CreatGuid(rewardGuide, false, 0);
            return;
        case 1:
            SaveDataManger::of(engine()).SetBool(LiteralKeys::RobloxGuide, true);
            hidePicture(rewardGuide);
            screens::setActive(GuideCharacterImage, true);
            CreatGuid(CharacterBtn, false, 1);
            return;
        case 2:
            hidePicture(GuideCharacterImage);
            // The tab is switched first, so the character's cell is visible when the spotlight is
            // aimed at it.
            ShowTab(1);
            if (!characterGuide) return Guide(3);
            screens::setActive(characterGuide, true);
            CreatGuid(characterGuide, false, 2);
            return;
        case 3:
            hidePicture(characterGuide);
            // If the starter package opens, the guide halts here and step 4 needs a call from
            // outside this function; if it cannot open, step 4 follows at once.
            if (UIManager* ui = UIManager::instance(engine()); ui && ui->open<RookiePackage>())
                return;
            return Guide(4);
        case 4:
            screens::setActive(GuideBackImage, true);
            // The last step uses the round spotlight, whose press runs BackBtnClick instead of
            // another step.
            CreatGuid(CloseButton, true, 4);
            screens::postAttribution(engine(), EVENT_ID::guide_step, {"5", "商店关闭"});
            return;
        default:
            return;
    }
}

void RobloxShopPanel::CreatGuid(ch::Node* target, bool isCricle, int index) {
    if (isCricle) {
        // The index is not passed on here, since the round spotlight has no following step.
        if (circleGuidance) circleGuidance->Init(target);
    } else if (rectGuidance) {
        rectGuidance->Init(target, index);
    }
}

void RobloxShopPanel::BackBtnClick() {
    hidePicture(GuideBackImage);
    // The callback switches the hand off outright, however far its fade has come.
    close([this] { screens::setActive(GuideBackImage, false); });
}

void RobloxShopPanel::buildGuide(const ScreenContext& context) {
    using namespace ui;
    UIManager* uim = UIManager::instance(context.canvas->engine());
    RobloxShopPanel* shop = uim ? uim->popUp<RobloxShopPanel>() : nullptr;
    // The shop pop-up must be known to the UI manager before this runs; otherwise no spotlights
    // are made, and the null checks elsewhere let the shop work without a guide.
    if (!shop) return;
    // Half as large again as the screen, so the dimming mask reaches past the edges.
    const ch::Vec2 screen{kScreenW * 1.5f, kScreenH * 1.5f};

    ch::Node* r = button(context.canvas, "RectGuidance", "ui/plain", {0, 0}, screen, kMask);
    auto* rect = r->addBehaviour<RectGuidance>();
    rect->ClickBtn = r;
    rect->root = context.canvas;
    rect->owner = shop->node();
    // shop is captured as a raw pointer, here and in pressed below, so the panel must outlive both
    // spotlights.
    rect->nextStep = [shop](int step) { shop->Guide(step); };
    ch::Node* bubble = group(r, "Bubble");
    image(bubble, "Back", "ui/pill", {0, 0}, {600, 86}, colors::white);
    rect->Text = text(bubble, "Text", "", {0, 0}, 32, colors::ink);
    r->setActive(false);
    shop->rectGuidance = rect;

    ch::Node* c = button(context.canvas, "CircleGuidance", "ui/plain", {0, 0}, screen, kMask);
    auto* circle = c->addBehaviour<CircleGuidance>();
    circle->ClickBtn = c;
    circle->root = context.canvas;
    circle->owner = shop->node();
    circle->pressed = [shop] { shop->BackBtnClick(); };
    c->setActive(false);
    shop->circleGuidance = circle;

    if (shop->CharacterBtn) {
        // The hand is a child of the button and therefore moves with it; the same goes for the one
        // on the close button.
        shop->GuideCharacterImage = guidePicture(
            image(shop->CharacterBtn, "GuideCharacterImage", "icon/hand", {62, -22}, {72, 72}));
        shop->GuideCharacterImage->setActive(false);
    }
    if (shop->CloseButton) {
        shop->GuideBackImage = guidePicture(
            image(shop->CloseButton, "GuideBackImage", "icon/hand", {24, -24}, {56, 56}));
        shop->GuideBackImage->setActive(false);
    }
}
