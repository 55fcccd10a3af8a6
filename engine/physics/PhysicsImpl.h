// Inside of PhysicsWorld: the Box2D world, our id tables, the overlap ledger that stands in for
// Box2D's missing "stay" and the queue of notices waiting for delivery. Private to engine/physics.
#pragma once
#include <box2d/box2d.h>

#include <map>
#include <utility>
#include <vector>

#include "engine/physics/PhysicsWorld.h"

namespace ch {

struct FixtureRec {
    b2Fixture* fixture = nullptr;
    BodyId body;
    uint64_t userData = 0;
    bool sensor = false;
    float area = 0;
};

struct BodyRec {
    b2Body* body = nullptr;
    uint64_t userData = 0;
    float mass = 1;
    bool dead = false;  // destroyed inside a delivery; the Box2D body goes when it ends
    bool moving = false;
    Vec2 target;
    std::vector<FixtureId> fixtures;
    PhysicsWorld::Listener contact, sensor;
};

// One side of a fixture pair as it was when the event was recorded.
struct PairSide {
    BodyId body;
    FixtureId fixture;
    uint64_t userData = 0;
    uint16_t category = 0;
};

struct PairEvent {
    NoticePhase phase = NoticePhase::Enter;
    bool sensor = false;
    PairSide a, b;  // a has the lower (body, fixture)
};

using PairKey = std::pair<FixtureId, FixtureId>;  // lower fixture id first

struct PhysicsWorld::Impl : b2ContactListener {
    Impl();

    b2World world;
    std::map<BodyId, BodyRec> bodies;
    std::map<FixtureId, FixtureRec> fixtures;
    uint32_t nextBody = 1;
    uint32_t nextFixture = 1;

    std::map<PairKey, PairEvent> overlaps;  // pairs touching now (phase unused)
    std::vector<PairEvent> pending;         // waiting for delivery, in order
    std::vector<BodyId> doomed;             // destroyed during delivery, in call order
    bool inStep = false;
    bool delivering = false;

    BodyRec* live(BodyId id);
    const BodyRec* live(BodyId id) const;
    const FixtureRec* fixtureRec(FixtureId id) const;
    void spreadMass(BodyRec& rec);

    // b2ContactListener: only callbacks made by b2World::Step are recorded; the ones that
    // Box2D makes when we destroy, disable or retype a body are covered by dropPairsOf.
    void BeginContact(b2Contact* contact) override;
    void EndContact(b2Contact* contact) override;
    bool makeEvent(b2Contact* contact, NoticePhase phase, PairEvent& out) const;

    // Removes every overlap of the body and queues an Exit for each.
    void dropPairsOf(BodyId body);
    void deliver(bool withStays);
    void deliverEvent(const PairEvent& e);
    void deliverStays();
    void send(const PairSide& self, const PairSide& other, bool sensor, NoticePhase phase);
    void eraseBody(BodyId id);
};

}  // namespace ch
