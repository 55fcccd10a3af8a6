// The item shop's success screen after a reward is redeemed or its task is done.
#pragma once
#include "screens/PopUp.h"
#include "screens/ScreenContext.h"

class RobloxSuccessPanel : public PopUp {
  public:
    static constexpr const char* kName = "RobloxSuccessPanel";

    ch::Node* Button = nullptr;
    ch::Node* IconImage = nullptr;
    ch::Node* ValueText = nullptr;

    static ch::Node* build(const ScreenContext& context);
    using PopUp::open;
    void open(int robuxId);
    void openDefault() override { open(1001); }

  protected:
    // Over the shop, which has already paused the game.
    Traits traits() const override { return {.pausesClock = false, .openSound = {}}; }
    void bind() override;
};
