// The follow-up task of a redeemed reward: what the player has to do before the reward is
// theirs for good.
#pragma once
#include "screens/PopUp.h"
#include "screens/ScreenContext.h"

class NewTaskPanel : public PopUp {
  public:
    static constexpr const char* kName = "NewTaskPanel";

    // Set with the scene.
    ch::Node* TaskContentText = nullptr;
    ch::Node* TaskImage = nullptr;
    ch::Node* ProgressText = nullptr;
    ch::Node* Button = nullptr;

    int robuxId = 0;

    static ch::Node* build(const ScreenContext& context);
    using PopUp::open;
    void open(int rewardId);
    void openDefault() override;

  protected:
    Traits traits() const override { return {.pausesClock = false, .openSound = {}}; }
    void onOpen() override;
    void bind() override;
};
