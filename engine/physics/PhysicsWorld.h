// 2D physics on Box2D: bodies with box fixtures, collision filters as category / mask bits,
// sensor areas with enter / stay / exit, a follow-the-pointer move, point queries.
// Notices are queued during the world step and delivered after it, in order, so listeners
// may create, change and destroy bodies freely. Box2D reports sensor overlaps only with a
// dynamic body: static sensors never see static bodies.
//
// Notices: each Box2D begin / end becomes a queued event; after the step the events are
// delivered in the order Box2D reported them, each to both bodies (lower body id first) that
// have a listener of the pair's kind (sensor listener when either fixture is a sensor, else
// contact listener). Then one Stay per pair still overlapping, in (self, other, self fixture,
// other fixture) order. Exits caused by us rather than by the step (destroyBody, setEnabled
// off, setType) are queued too: inside a delivery they are delivered in that delivery, else
// at the start of the next step's delivery. A body destroyed in a listener gets no further
// notices; its Box2D body goes when the delivery ends. Enabling a body that overlaps others
// makes contacts at the next step: sensors report Enter, and a dynamic body inside a solid one
// (a held cube when its cell's air wall comes on) is pushed out to the nearer side within a
// few steps, even while moveTowards keeps pulling it in.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/Math.h"

namespace ch {

// Body and fixture ids are distinct types, so that one cannot be passed for the other.
// The empty id (0) is "none"; ids rise and are never reused.
template <class Tag>
struct PhysicsId {
    uint32_t value = 0;
    explicit operator bool() const { return value != 0; }
    auto operator<=>(const PhysicsId&) const = default;
};
using BodyId = PhysicsId<struct BodyTag>;
using FixtureId = PhysicsId<struct FixtureTag>;

// Two fixtures collide when each one's mask holds the other's category.
struct Filter {
    uint16_t category = 1;
    uint16_t mask = 0xFFFF;
};

enum class BodyType { Static, Kinematic, Dynamic };

struct BodyDef {
    BodyType type = BodyType::Static;
    Vec2 position;
    uint64_t userData = 0;  // the game's id for the owner
    float mass = 1;         // dynamic bodies: total mass spread over their solid fixtures
    bool bullet = false;    // continuous collision also against other moving bodies
    bool fixedRotation = true;
    float gravityScale = 0;
    bool enabled = true;
};

struct FixtureDef {
    Vec2 halfSize{0.5f, 0.5f};  // both must be positive
    Vec2 offset;                // from the body origin
    bool sensor = false;
    Filter filter;
    uint64_t userData = 0;
};

// A box fixture with the given filter.
inline FixtureDef boxFixture(Vec2 half, Filter filter, uint64_t userData, Vec2 offset = {},
                             bool sensor = false) {
    FixtureDef d;
    d.halfSize = half;
    d.offset = offset;
    d.sensor = sensor;
    d.filter = filter;
    d.userData = userData;
    return d;
}

enum class NoticePhase { Enter, Stay, Exit };

// One notice per fixture pair, seen from the listening body.
struct Notice {
    NoticePhase phase;
    BodyId self, other;
    FixtureId selfFixture, otherFixture;
    uint64_t selfUserData, otherUserData;  // fixture user data
    uint16_t selfCategory = 0, otherCategory = 0;
};

class PhysicsWorld {
  public:
    // A body moves at most this far in one step (Box2D's own limit); moveTowards caps to it.
    static constexpr float kMaxStepTravel = 2.0f;

    PhysicsWorld();
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    BodyId createBody(const BodyDef& def);
    FixtureId addBox(BodyId body, const FixtureDef& def);  // 0 for a gone body or a bad size
    void destroyBody(BodyId body);  // safe inside a listener: applied after delivery
    bool exists(BodyId body) const;

    void setType(BodyId body, BodyType type);
    BodyType type(BodyId body) const;
    void setEnabled(BodyId body, bool enabled);  // a disabled body touches nothing
    bool enabled(BodyId body) const;
    void setPosition(BodyId body, Vec2 p);  // teleport
    Vec2 position(BodyId body) const;
    Vec2 velocity(BodyId body) const;
    float mass(BodyId body) const;  // what Box2D computed: 0 for static bodies
    void setFilter(FixtureId fixture, Filter filter);
    void setBodyFilter(BodyId body, Filter filter);  // all its fixtures
    uint16_t category(FixtureId fixture) const;
    uint16_t mask(FixtureId fixture) const;
    uint64_t userData(BodyId body) const;
    uint64_t fixtureUserData(FixtureId fixture) const;
    BodyId fixtureBody(FixtureId fixture) const;         // 0 when gone
    std::vector<FixtureId> fixtures(BodyId body) const;  // in creation order

    // Before the next step, set the velocity that takes a dynamic or kinematic body to target
    // in that one step, at most kMaxStepTravel away. Obstacles stop it on the way. After the
    // step the body's velocity is zero again: the move lasts one step, so call it every step
    // while following the pointer. Only dynamic bodies are stopped by what they meet; a
    // kinematic one goes through everything (Box2D's rule).
    void moveTowards(BodyId body, Vec2 target);

    // Contact notices (solid fixtures) and trigger notices (sensor fixtures) of a body.
    using Listener = std::function<void(const Notice&)>;
    void setContactListener(BodyId body, Listener listener);
    void setSensorListener(BodyId body, Listener listener);

    // Runs one world step, then delivers the step's notices (stays for every pair still
    // overlapping), then applies deferred destroys. Ignored when called from a listener.
    void step(float dt);
    // Delivers now the exits queued by destroyBody / setEnabled / setType since the last step,
    // instead of at the start of the next one. Ignored inside a step or a delivery.
    void flushNotices();

    // Bodies with a fixture containing the point, sorted by BodyId. Every enabled fixture
    // counts, sensors included: the caller filters by user data.
    std::vector<BodyId> queryPoint(Vec2 p) const;
    // The same as fixtures, sorted by FixtureId.
    std::vector<FixtureId> queryPointFixtures(Vec2 p) const;

    size_t bodyCount() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace ch
