#include "guide/NewPlaySkill.h"

#include "engine/Engine.h"
#include "engine/Node.h"
#include "engine/tween/Tween.h"
#include "screens/GamePanel.h"
#include "screens/ScreenKit.h"

void NewPlaySkill::onEnable() {
    NewSkill();
}

void NewPlaySkill::start() {
    screens::onClick(OkButton, [this] { NewSkillOK(); });
    screens::onClick(node()->find("HandOnClick"), [this] { NewSkillOnClick(); });
}

void NewPlaySkill::NewSkill() {
    auto& tw = engine().tweens();
    if (NewPlayMask) {
        NewPlayMask->setActive(true);
        if (auto* im = NewPlayMask->image()) im->color = {0, 0, 0, 0.8f};
    }
    screens::setActive(node()->find("HandOnClick"), false);
    if (ch::Node* icon = NewPlayPop ? NewPlayPop->find("NewBgClock") : nullptr)
        icon->setActive(true);
    if (!NewPlayPop) return;
    NewPlayPop->setActive(true);
    NewPlayPop->localScale = {0, 0, 1};
    // Drawn at the size it is shown: full scale (at half, its text would be too small).
    tw.scale(NewPlayPop, {1, 1, 1}, 0.5).setEase(ch::Ease::OutBack).onComplete([this, &tw] {
        screens::setActive(NewPlayParticle, true);
        if (ch::Node* light = NewPlayPop->find("NewBgLight"))
            tw.rotate(light, light->localRotation - 360, 8)
                .setEase(ch::Ease::Linear)
                .setLoops(-1)
                .setTarget(this);
    });
}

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
        im.raycastTarget = false;
        flying_->setWorldPosition(icon->worldPosition());
        flying_->localScale = icon->lossyScale() * (1.0f / node()->lossyScale().x);
        icon->setActive(false);
    }
    screens::setActive(NewPlayParticle, false);
    closePop();
    if (!flying_ || !GamePanelSkill) return;
    const ch::Vec3 target = GamePanelSkill->worldPosition();
    ch::Node* fly = flying_;
    tw.scale(fly, fly->localScale * 0.6f, 1.0).setEase(ch::Ease::InBack);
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
            hand->setWorldPosition(target);
            if (hand->image()) hand->image()->color.a = 0;
            tw.fade(hand, 1, 0.2);
            auto bob = tw.sequence();
            bob.append(tw.scale(hand, {1.15f, 1.15f, 1}, 0.4));
            bob.append(tw.scale(hand, {1, 1, 1}, 0.4));
            bob.setLoops(-1).setTarget(this);
        });
}

void NewPlaySkill::closePop() {
    // A tap while the card is still growing: its opening stops here, else it would outlast
    // the shorter closing and leave the card open (and its end would light the particles).
    auto& tw = engine().tweens();
    tw.killNode(NewPlayPop);
    tw.scale(NewPlayPop, {0, 0, 1}, 0.2).setEase(ch::Ease::InBack);
}

void NewPlaySkill::NewSkillOnClick() {
    if (readyClick) return;
    readyClick = true;
    const std::string name = node()->name();
    if (GamePanel* gp = GamePanel::instance(engine())) {
        if (name == "New_Skill_Clock") {
            screens::sendEvent(engine(), 1004);
            screens::postAttribution(engine(), EVENT_ID::guide_step, {"7", "clock技能引导"});
            gp->timeSkill();
        } else if (name == "New_Skill_Knife") {
            screens::sendEvent(engine(), 1005);
            screens::postAttribution(engine(), EVENT_ID::guide_step, {"6", "knife技能引导"});
            gp->knifeSkill();
        }
    }
    if (GamePanelSkill) {
        GamePanelSkill->setActive(true);
        GamePanelSkill->localScale = {0.667f, 0.667f, 1};
    }
    engine().tweens().killTarget(this);
    if (flying_) flying_->destroy();
    flying_ = nullptr;
    node()->setActive(false);
}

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
