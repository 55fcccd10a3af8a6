// The guide window: a short pop-up of the guide that runs its finish action when it is
// hidden.
#pragma once
#include <functional>

#include "screens/PopUp.h"
#include "screens/ScreenContext.h"

class NewUserWindowPanel : public PopUp {
  public:
    // Its node's name: `show newUserWindow`, and the first part of its node paths.
    static constexpr const char* kName = "newUserWindow";
    std::function<void()> finish;

    static ch::Node* build(const ScreenContext& context);
    using PopUp::open;
    void open(std::function<void()> onHidden);
    void onDisable() override;

  protected:
    Traits traits() const override { return {.pausesClock = false, .openSound = {}}; }
};
