// 2D physics on Box2D: bodies with box fixtures, contact layers as category / mask bits,
// sensor areas with enter / stay / exit, a follow-the-pointer move, point queries.
// Notices are queued during the world step and delivered after it, in order, so listeners
// may create, change and destroy bodies freely.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/Math.h"

namespace ch {

using BodyId = uint32_t;     // 0 is "none"
using FixtureId = uint32_t;  // 0 is "none"

enum class BodyType { Static, Kinematic, Dynamic };

struct BodyDef {
    BodyType type = BodyType::Static;
    Vec2 position;
    uint64_t userData = 0;  // the game's id for the owner (a cube, a cell, a wall)
    float mass = 1;         // dynamic bodies: total mass spread over their fixtures
    bool bullet = false;    // continuous collision
    bool fixedRotation = true;
    float gravityScale = 0;
    bool enabled = true;
};

struct FixtureDef {
    Vec2 halfSize{0.5f, 0.5f};
    Vec2 offset;  // from the body origin
    bool sensor = false;
    uint16_t category = 1;
    uint16_t mask = 0xFFFF;
    uint64_t userData = 0;
};

enum class NoticePhase { Enter, Stay, Exit };

// One notice per fixture pair, seen from the listening body.
struct Notice {
    NoticePhase phase;
    BodyId self, other;
    FixtureId selfFixture, otherFixture;
    uint64_t selfUserData, otherUserData;  // fixture user data
};

class PhysicsWorld {
public:
    PhysicsWorld();
    ~PhysicsWorld();

    BodyId createBody(const BodyDef& def);
    FixtureId addBox(BodyId body, const FixtureDef& def);
    void destroyBody(BodyId body);  // safe inside a listener: applied after delivery
    bool exists(BodyId body) const;

    void setType(BodyId body, BodyType type);
    void setEnabled(BodyId body, bool enabled);  // a disabled body touches nothing
    bool enabled(BodyId body) const;
    void setPosition(BodyId body, Vec2 p);       // teleport
    Vec2 position(BodyId body) const;
    void setFilter(FixtureId fixture, uint16_t category, uint16_t mask);
    void setBodyFilter(BodyId body, uint16_t category, uint16_t mask);  // all its fixtures
    uint16_t category(FixtureId fixture) const;
    uint64_t userData(BodyId body) const;

    // Before the next step, set the velocity that takes a dynamic body to target in one step.
    void moveTowards(BodyId body, Vec2 target);

    // Contact notices (solid fixtures) and trigger notices (sensor fixtures) of a body.
    using Listener = std::function<void(const Notice&)>;
    void setContactListener(BodyId body, Listener listener);
    void setSensorListener(BodyId body, Listener listener);

    // Runs one world step, then delivers the step's notices (stays for every pair still
    // overlapping), then applies deferred destroys.
    void step(float dt);

    // Bodies with a fixture containing the point, sorted by BodyId.
    std::vector<BodyId> queryPoint(Vec2 p) const;

    size_t bodyCount() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace ch
