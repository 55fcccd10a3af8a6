/*
 * Introduces a new skill in stages. NewSkill() opens a card over a dark mask; NewSkillOK() closes
 * it and flies a copy of the icon to the skill's button, where a hand appears; NewSkillOnClick()
 * uses the skill and ends the guide. Each stage makes the next one's control available, and
 * flying_ and readyClick keep a stage from running twice. buildGuide() makes the node tree for
 * either skill, with the names the stages look up.
 */
#include "guide/NewPlaySkill.h"

#include "engine/Engine.h"
#include "engine/Node.h"
#include "engine/tween/Tween.h"
#include "screens/GamePanel.h"
#include "screens/ScreenKit.h"
#include "screens/UiKit.h"

// Needs OkButton and the HandOnClick node, so it has to run after the tree is built.
void NewPlaySkill::bind() {
    onPress(OkButton, [this] { NewSkillOK(); });
    onPress(node()->find("HandOnClick"), [this] { NewSkillOnClick(); });
}

void NewPlaySkill::NewSkill() {
    auto& tw = engine().tweens();
    if (NewPlayMask) {
        NewPlayMask->setActive(true);
        if (auto* im = NewPlayMask->image()) im->color = {0, 0, 0, 0.8f};
    }
    // The hand is the control of the last stage, so it stays hidden until the icon has landed.
    screens::setActive(node()->find("HandOnClick"), false);
    if (ch::Node* icon = NewPlayPop ? NewPlayPop->find("NewBgClock") : nullptr)
        icon->setActive(true);
    if (!NewPlayPop) return;
    NewPlayPop->setActive(true);
    NewPlayPop->localScale = {0, 0, 1};
    // Drawn at the size it is shown: full scale (at half, its text would be too small).
    tw.scale(NewPlayPop, {1, 1, 1}, 0.5).setEase(ch::Ease::OutBack).onComplete([this, &tw] {
        screens::setActive(NewPlayParticle, true);
        // The light turns endlessly under this target, so it goes on until killTarget(this).
        if (ch::Node* light = NewPlayPop->find("NewBgLight"))
            tw.rotate(light, light->localRotation - 360, 8)
                .setEase(ch::Ease::Linear)
                .setLoops(-1)
                .setTarget(this);
    });
}

// The flying copy doubles as the guard: while it exists, further presses are ignored.
void NewPlaySkill::NewSkillOK() {
    if (!NewPlayPop || flying_) return;
    auto& tw = engine().tweens();
    ch::Node* icon = NewPlayPop->find("NewBgClock");
    ch::Node* hand = node()->find("HandOnClick");
    if (icon && icon->image()) {
        // The flying copy of the skill's icon.
        flying_ = node()->addChild("NewBgClockFlying");
        auto& im = flying_->addImage();
        im = *icon->image();
        // The copied image would otherwise take taps meant for what lies under it.
        im.raycastTarget = false;
        flying_->setWorldPosition(icon->worldPosition());
        // The copy hangs under this node, whose own scale applies to it again, so that is divided
        // out: an icon at 0.5 on screen under a node at 0.5 needs a local scale of 1.
        flying_->localScale = icon->lossyScale() * (1.0f / node()->lossyScale().x);
        icon->setActive(false);
    }
    screens::setActive(NewPlayParticle, false);
    closePop();
    // With no copy or no button to fly to, the card has been closed and the hand is not shown.
    if (!flying_ || !GamePanelSkill) return;
    const ch::Vec3 target = GamePanelSkill->worldPosition();
    ch::Node* fly = flying_;
    tw.scale(fly, fly->localScale * 0.6f, 1.0).setEase(ch::Ease::InBack);
    // x and y run as separate tweens with different easing, which bends the path into a curve.
    // Each setter reads the current position again and replaces just its own coordinate, so
    // neither undoes the other.
    tw.value([fly] { return fly->worldPosition().x; },
             [fly](float v) {
                 ch::Vec3 p = fly->worldPosition();
                 fly->setWorldPosition({v, p.y, p.z});
             },
             target.x, 1.0)
        .setEase(ch::Ease::InOutCubic);
    tw.value([fly] { return fly->worldPosition().y; },
             [fly](float v) {
                 ch::Vec3 p = fly->worldPosition();
                 fly->setWorldPosition({p.x, v, p.z});
             },
             target.y, 1.0)
        .setEase(ch::Ease::InCubic)
        .onComplete([this, hand, target, &tw] {
            if (!hand) return;
            hand->setActive(true);
            // The skill buttons sit on the screen's bottom edge: the hand comes from above,
            // upside down so its finger points at the button, its words upright over it.
            hand->localRotation = 180;
            if (ch::Node* words = hand->find("Label")) {
                // Half a turn on top of the hand's own half turn leaves the words upright. In the
                // turned frame a negative y points up, which puts them above the hand.
                words->localRotation = 180;
                words->localPosition = {0, -120, 0};
            }
            // Lifts the hand by 45 percent of its picture's height, 67.5 for the 150 built below,
            // so the fingertip rather than the middle meets the button.
            const float reach = hand->image() ? hand->image()->size.y * 0.45f : 0;
            hand->setWorldPosition(target);
            hand->localPosition.y += reach;
            if (hand->image()) hand->image()->color.a = 0;
            tw.fade(hand, 1, 0.2);
            auto bob = tw.sequence();
            bob.append(tw.scale(hand, {1.15f, 1.15f, 1}, 0.4));
            bob.append(tw.scale(hand, {1, 1, 1}, 0.4));
            // Endless, and ended by killTarget(this) when the hand is tapped.
            bob.setLoops(-1).setTarget(this);
        });
}

void NewPlaySkill::closePop() {
    // A tap while the card is still growing: its opening stops here, else it would outlast
    // the shorter closing and leave the card open (and its end would light the particles).
    auto& tw = engine().tweens();
    // killNode() runs no onComplete, so the opening's handler is dropped along with its scaling.
    // The light's turn belongs to another node and is not touched.
    tw.killNode(NewPlayPop);
    ch::Node* pop = NewPlayPop;
    // Hidden once shrunk: a text at no size would still leave a speck.
    tw.scale(pop, {0, 0, 1}, 0.2).setEase(ch::Ease::InBack).onComplete([pop] {
        pop->setActive(false);
    });
}

// The last stage: uses the skill, then takes the guide down. readyClick is set first, so a second
// tap cannot use the skill again.
void NewPlaySkill::NewSkillOnClick() {
    if (readyClick) return;
    readyClick = true;
    if (GamePanel* gp = GamePanel::instance(engine())) {
        if (isClock()) {
            screens::sendEvent(engine(), 1004);
            screens::postAttribution(engine(), EVENT_ID::guide_step, {"7", "clock技能引导"});
            gp->timeSkill();
        } else {
            screens::sendEvent(engine(), 1005);
            screens::postAttribution(engine(), EVENT_ID::guide_step, {"6", "knife技能引导"});
            gp->knifeSkill();
        }
    }
    if (GamePanelSkill) {
        GamePanelSkill->setActive(true);
        GamePanelSkill->localScale = {0.667f, 0.667f, 1};
    }
    // Stops the bobbing hand and the turning light, both endless, before the node is hidden.
    engine().tweens().killTarget(this);
    if (flying_) flying_->destroy();
    flying_ = nullptr;
    node()->setActive(false);
}

// Closes the guide without using the skill: the mask fades, the card shrinks and the game panel is
// not called.
void NewPlaySkill::BoomSkillOnClick() {
    auto& tw = engine().tweens();
    if (NewPlayMask) {
        ch::Node* mask = NewPlayMask;
        tw.fade(mask, 0, 0.2).onComplete([mask] { mask->setActive(false); });
    }
    if (NewPlayPop) {
        screens::setActive(NewPlayPop->find("NewBgClock"), false);
        closePop();
    }
    screens::setActive(NewPlayParticle, false);
    node()->setActive(false);
}

using namespace ui;

// Builds the same tree for both skills; the clock flag picks the behaviour, pictures, colours and
// texts. The group is switched off first, so nothing shows until the guide is started.
ch::Node* NewPlaySkill::buildGuide(const ScreenContext& context, bool clock) {
    ch::Node* g =
        group(context.windowGroup, clock ? ClockSkillGuide::kName : KnifeSkillGuide::kName);
    g->setActive(false);
    // The cast gives both branches one common type, which the conditional needs.
    NewPlaySkill* guide = clock ? static_cast<NewPlaySkill*>(g->addBehaviour<ClockSkillGuide>())
                                : g->addBehaviour<KnifeSkillGuide>();
    guide->NewPlayMask = mask(g, "NewPlayMask", 0.8f);
    // Without a game panel GamePanelSkill is not set here, and NewSkillOK() then stops after
    // closing the card.
    if (auto* gp = context.gamePanel ? context.gamePanel->getBehaviour<GamePanel>() : nullptr)
        guide->GamePanelSkill = clock ? gp->timeSkillButton : gp->knifeSkillButton;
    ch::Node* pop = group(g, "NewPlayPop", {0, 60});
    guide->NewPlayPop = pop;
    image(pop, "NewBgLight", "ui/rays", {0, 150}, {640, 640}, colors::gold);
    image(pop, "Card", "ui/round", {0, -60}, {560, 540}, colors::cream);
    image(pop, "Ribbon", "ui/button", {0, 200}, {440, 96}, clock ? colors::blue : colors::purple);
    text(pop, "Title", clock ? "New skill: Clock" : "New skill: Knife", {0, 206}, 40);
    // Keeps the name NewBgClock for the knife too, because the stages find the icon by that name
    // whatever the skill.
    image(pop, "NewBgClock", clock ? "icon/clock" : "icon/knife", {0, 50}, {190, 190});
    text(pop, "Explain",
         clock ? "Running out of time?\nThe clock refills the countdown."
               : "Stuck with links?\nThe knife cuts every link at once.",
         {0, -110}, 30, colors::ink);
    guide->OkButton = labelButton(pop, "OkButton", "Got it", {0, -240}, {300, 100}, colors::green);
    guide->NewPlayParticle =
        image(g, "NewPlayParticle", "ui/glow", {0, 110}, {420, 420}, {1, 0.9f, 0.5f, 0.35f});
    guide->NewPlayParticle->setActive(false);
    // A child of the guide, not of the card, so it can be shown after the card has shrunk away.
    ch::Node* hand = button(g, "HandOnClick", "icon/hand", {0, 0}, {150, 150}, colors::white);
    text(hand, "Label", "Tap it!", {0, 110}, 36, colors::gold);
    hand->setActive(false);
    return g;
}
