// The skill guides: the first time the knife or the clock is offered, a pop-up introduces
// it, its icon flies to the skill's button and a hand points there; the tap is a free use.
#pragma once
#include <functional>

#include "engine/Behaviour.h"

namespace ch {
class Node;
}

class NewPlaySkill : public ch::Behaviour {
  public:
    ch::Node* NewPlayPop = nullptr;
    ch::Node* NewPlayMask = nullptr;
    ch::Node* NewPlayParticle = nullptr;
    ch::Node* GamePanelSkill = nullptr;
    ch::Node* OkButton = nullptr;
    bool readyClick = false;

    void onEnable() override;
    void start() override;
    void NewSkill();
    void NewSkillOK();
    void NewSkillOnClick();
    void BoomSkillOnClick();

  private:
    void closePop();  // shrinks the card away, stopping its opening if it still runs
    ch::Node* flying_ = nullptr;
};
