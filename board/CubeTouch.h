// The player's hand: picks a cube up on a press, lets it go on release.
#pragma once
#include "engine/Behaviour.h"

class CubeItem;

class CubeTouch : public ch::Behaviour {
  public:
    CubeItem* selectCube = nullptr;
    static CubeTouch* instance;

    void awake() override { instance = this; }
    void onDestroy() override {
        if (instance == this) instance = nullptr;
    }
    void update(float dt) override;
    // The group in the hand: the picked cube, then its members in group order.
    std::vector<CubeItem*> heldGroup() const;
};
