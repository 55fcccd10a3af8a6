// One cell of the board: its trigger area (which cube bodies overlap it), its air wall and
// its merge burst.
#pragma once
#include <vector>

#include "board/Location.h"
#include "engine/Behaviour.h"
#include "engine/Math.h"
#include "engine/physics/PhysicsWorld.h"

class CubeItem;

class CubeItemBg : public ch::Behaviour {
  public:
    Location location;
    std::vector<CubeItem*> enterList;
    bool stopReturn = false;      // the air wall is on
    int mergeParticleNumber = 0;  // number of the last burst played here
    int mergeParticlePlays = 0;
    std::vector<ch::Color> colorList;

    ch::BodyId triggerBody;
    ch::BodyId wallBody;

    void makeBodies(ch::Vec2 centre, float halfSize);
    void setStopReturn(bool on);
    void playMergeParticle(int number);
    void remove(CubeItem* cube);
    void onDestroy() override;

  private:
    void onTrigger(const ch::Notice& n);
};
