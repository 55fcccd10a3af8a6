// The skill guides: the first time the knife or the clock is offered, a pop-up introduces
// it, its icon flies to the skill's button and a hand points there; the tap is a free use.
#pragma once
#include <functional>

#include "screens/PopUp.h"
#include "screens/ScreenContext.h"

// The two introductions differ only in their skill: one type each, so the screen manager
// opens each by its type.
class NewPlaySkill : public PopUp {
  public:
    ch::Node* NewPlayPop = nullptr;
    ch::Node* NewPlayMask = nullptr;
    ch::Node* NewPlayParticle = nullptr;
    ch::Node* GamePanelSkill = nullptr;
    ch::Node* OkButton = nullptr;
    bool readyClick = false;

    virtual bool isClock() const = 0;
    void NewSkill();
    void NewSkillOK();
    void NewSkillOnClick();
    void BoomSkillOnClick();

  protected:
    // It draws its own entry (the card grows, the icon flies to the skill's button); the
    // clock it pauses is resumed by the skill it introduces.
    Traits traits() const override {
        return {.pausesClock = true, .openSound = {}, .animated = false};
    }
    void onOpen() override { NewSkill(); }
    void bind() override;
    static ch::Node* buildGuide(const ScreenContext& context, bool clock);

  private:
    void closePop();  // shrinks the card away, stopping its opening if it still runs
    ch::Node* flying_ = nullptr;
};

class ClockSkillGuide final : public NewPlaySkill {
  public:
    static constexpr const char* kName = "New_Skill_Clock";
    bool isClock() const override { return true; }
    static ch::Node* build(const ScreenContext& context) { return buildGuide(context, true); }
};

class KnifeSkillGuide final : public NewPlaySkill {
  public:
    static constexpr const char* kName = "New_Skill_Knife";
    bool isClock() const override { return false; }
    static ch::Node* build(const ScreenContext& context) { return buildGuide(context, false); }
};
