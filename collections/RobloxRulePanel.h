// The item shop's rules: how pieces are earned, what redeeming asks for.
#pragma once
#include "screens/PopUp.h"
#include "screens/ScreenContext.h"

class RobloxRulePanel : public PopUp {
  public:
    static constexpr const char* kName = "RobloxRulePanel";

    static ch::Node* build(const ScreenContext& context);

  protected:
    Traits traits() const override { return {.pausesClock = false, .openSound = {}}; }
};
