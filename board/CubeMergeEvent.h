// The merge contact of a cube: a held cube of the same number touching this resting cube
// goes into it.
#pragma once
#include "engine/Behaviour.h"
#include "engine/physics/PhysicsWorld.h"

class CubeItem;

class CubeMergeEvent : public ch::Behaviour {
  public:
    CubeItem* selfCubeItem = nullptr;
    void onContact(const ch::Notice& n);
};
