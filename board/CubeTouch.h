// The player's hand: picks a cube up on a press, lets it go on release.
#pragma once
#include "engine/OneInstance.h"

class CubeItem;
class CubeManager;

class CubeTouch : public ch::OneInstance<CubeTouch, "CubeTouch"> {
  public:
    CubeItem* selectCube = nullptr;

    void update(float dt) override;
    // The group in the hand: the picked cube, then its members in group order.
    std::vector<CubeItem*> heldGroup() const;

  private:
    void letGo(CubeManager& m);  // the release: the held group drops where it is
};
