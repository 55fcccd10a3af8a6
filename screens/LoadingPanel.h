// The loading screen: its bar runs to 80 % on its own, waits there until the configuration
// is applied, then completes, hides itself and reports the opening once.
#pragma once
#include "engine/Behaviour.h"
#include "screens/ScreenContext.h"

namespace ch {
class Node;
}

class LoadingPanel : public ch::Behaviour {
  public:
    static ch::Node* build(const ScreenContext& context);
    ch::Node* sliderImage = nullptr;
    ch::Node* loadingNumberText = nullptr;
    void update(float dt) override;

  private:
    bool reported_ = false;
};
