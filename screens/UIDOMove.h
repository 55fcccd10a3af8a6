// Moves one interface rectangle along x and y with separate durations, delays and easings;
// a new call takes over from the previous one.
#pragma once
#include <functional>

#include "engine/Behaviour.h"
#include "engine/OneInstance.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tween.h"

namespace ch {
class Node;
}

class UIDOMove : public ch::OneInstance<UIDOMove, "UIDOMove"> {
  public:
    void awake() override;
    void onDestroy() override;

    void UIMoveAction(ch::Node* rectTrans, float target_x, float target_y, ch::Ease ease_x,
                      ch::Ease ease_y, float time_x, float time_y, float delay_x, float delay_y,
                      std::function<void()> finish);

  private:
    ch::Tween tx_, ty_;
};
