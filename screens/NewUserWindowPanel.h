// The guide window: a short pop-up of the guide that runs its finish action when it is
// hidden.
#pragma once
#include <functional>

#include "engine/Behaviour.h"

class NewUserWindowPanel : public ch::Behaviour {
  public:
    std::function<void()> finish;
    void onDisable() override;
};
