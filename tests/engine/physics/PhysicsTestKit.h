// A small board-like world for the physics tests: resting cubes, walls, cells and a held body,
// all set up as the board does, plus a recorder of notices.
#pragma once
#include <fmt/format.h>
#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "board/ContactLayers.h"
#include "engine/physics/PhysicsWorld.h"

// Ids print as their numbers in the notice lines.
template <class Tag>
struct fmt::formatter<ch::PhysicsId<Tag>> : fmt::formatter<uint32_t> {
    auto format(ch::PhysicsId<Tag> id, fmt::format_context& ctx) const {
        return fmt::formatter<uint32_t>::format(id.value, ctx);
    }
};

namespace ch::testkit {

constexpr float kDt = 0.02f;
constexpr float kHalf = 0.45f;  // a cube fills most of its 1-unit cell

inline BodyDef bodyDef(BodyType type, Vec2 at, uint64_t userData = 0) {
    BodyDef d;
    d.type = type;
    d.position = at;
    d.userData = userData;
    return d;
}

inline FixtureDef box(Vec2 half, Filter f, uint64_t userData, Vec2 offset = {},
                      bool sensor = false) {
    return boxFixture(half, f, userData, offset, sensor);
}

// Fixture user data: what a contact was with.
constexpr uint64_t kCubeTag = 1000, kBlockerTag = 2000, kWallTag = 3000, kCellTag = 4000;

struct Resting {
    BodyId body;
    FixtureId cube, blocker;
};

inline Resting addResting(PhysicsWorld& w, Vec2 at, int layer, uint64_t cubeId) {
    Resting r;
    r.body = w.createBody(bodyDef(BodyType::Static, at, cubeId));
    r.cube =
        w.addBox(r.body, box({kHalf, kHalf}, board::layers::restingCube(layer), kCubeTag + cubeId));
    r.blocker = w.addBox(
        r.body, box({kHalf, kHalf}, board::layers::restingBlocker(layer), kBlockerTag + cubeId));
    return r;
}

inline void setRestingLayer(PhysicsWorld& w, const Resting& r, int layer) {
    w.setFilter(r.cube, board::layers::restingCube(layer));
    w.setFilter(r.blocker, board::layers::restingBlocker(layer));
}

inline BodyId addWall(PhysicsWorld& w, Vec2 at, Vec2 half, uint64_t id = 1) {
    BodyId b = w.createBody(bodyDef(BodyType::Static, at, id));
    w.addBox(b, box(half, board::layers::wall(), kWallTag));
    return b;
}

inline BodyId addCell(PhysicsWorld& w, Vec2 at, uint64_t id) {
    BodyId b = w.createBody(bodyDef(BodyType::Static, at, id));
    w.addBox(b, box({0.5f, 0.5f}, board::layers::cell(), kCellTag + id, {}, true));
    return b;
}

struct Member {
    Vec2 offset;
    int layer;
    uint64_t cubeId;
};

inline BodyId addHeld(PhysicsWorld& w, Vec2 at, const std::vector<Member>& members) {
    BodyDef d = bodyDef(BodyType::Dynamic, at, 1);
    d.mass = 100;
    d.bullet = true;
    BodyId b = w.createBody(d);
    for (const Member& m : members) {
        w.addBox(b, box({kHalf, kHalf}, board::layers::heldCube(m.layer), kCubeTag + m.cubeId,
                        m.offset));
    }
    return b;
}

inline const char* phaseName(NoticePhase p) {
    switch (p) {
        case NoticePhase::Enter:
            return "enter";
        case NoticePhase::Stay:
            return "stay";
        case NoticePhase::Exit:
            return "exit";
    }
    return "?";
}

// Notices as text lines "self phase other selfData>otherData", in delivery order.
struct Recorder {
    std::vector<std::string> lines;
    PhysicsWorld::Listener listener() {
        return [this](const Notice& n) { lines.push_back(line(n)); };
    }
    static std::string line(const Notice& n) {
        return fmt::format("{} {} {} {}>{}", n.self, phaseName(n.phase), n.other, n.selfUserData,
                           n.otherUserData);
    }
    void listen(PhysicsWorld& w, BodyId b) {
        w.setContactListener(b, listener());
        w.setSensorListener(b, listener());
    }
    std::vector<std::string> take() {
        std::vector<std::string> out;
        out.swap(lines);
        return out;
    }
};

// Drives the body towards target for n steps.
inline void drive(PhysicsWorld& w, BodyId b, Vec2 target, int steps) {
    for (int i = 0; i < steps; ++i) {
        w.moveTowards(b, target);
        w.step(kDt);
    }
}

}  // namespace ch::testkit
