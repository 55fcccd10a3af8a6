// Endless decorations: the pulse of a "tap to play" hint and the slow spin of a card.
#pragma once
#include "engine/Behaviour.h"

namespace ch {
class Node;
}

// Scales TapToPlay to 0.8 and back, 0.6 seconds each way, forever.
class ScaleAnimation : public ch::Behaviour {
  public:
    ch::Node* TapToPlay = nullptr;

    void start() override { TapToPlayScale(); }
    void TapToPlayScale();
};

// Turns OvoCard a full turn clockwise every 10 seconds, forever.
class OvoRotate : public ch::Behaviour {
  public:
    ch::Node* OvoCard = nullptr;

    void start() override;
};

// A marker: it does nothing.
class FadeAnimation : public ch::Behaviour {};
