// The flying bubble of the game screen: a cash bubble or a bomb bubble that crosses the
// screen once, bobbing and pulsing; a tap bursts it and opens its offer.
#pragma once
#include <string>

#include "engine/Behaviour.h"

namespace ch {
class Node;
}
class UIManager;

class FlyScript : public ch::Behaviour {
  public:
    // Set with the scene (the bubble template).
    ch::Node* picture = nullptr;  // the bubble's face
    ch::Node* burst = nullptr;    // shown when tapped
    ch::Node* hand = nullptr;     // the first bomb bubble's pointing hand
    std::string type;             // "cash" or "boom"

    void flyInit(const std::string& typeStr);
    void start() override;
    void onDestroy() override;
    void buttonAction();
    void flyPause();
    void flyResume();

  private:
    // Clears the manager's record of this bubble.
    void forget(UIManager& ui) const;
    bool tapped_ = false;
};
