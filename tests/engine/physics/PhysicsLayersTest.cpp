// The board's contact layers: what stops a held body, what gives it a merge contact, walls.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/engine/physics/PhysicsTestKit.h"

using namespace ch;
using namespace ch::testkit;

namespace {

bool hasLine(const std::vector<std::string>& lines, const std::string& text) {
    return std::find(lines.begin(), lines.end(), text) != lines.end();
}

struct Obstacle {
    const char* name;
    int layer;          // resting cube's layer; 0 means an air wall
    bool wallEnabled;   // walls only
    bool stops;         // the held body ends in front of it
    bool mergeContact;  // the held cube fixture touches the cube fixture
};

class LayerRules : public ::testing::TestWithParam<Obstacle> {};

// A held 3 on layer 11 is pulled from x = 0 towards x = 4 through something standing at x = 2.
TEST_P(LayerRules, HeldBodyDrivenThroughObstacle) {
    const Obstacle& o = GetParam();
    PhysicsWorld w;
    BodyId obstacle;
    if (o.layer == 0) {
        obstacle = addWall(w, {2, 0}, {0.5f, 0.5f});  // one unit thick
        w.setEnabled(obstacle, o.wallEnabled);
    } else {
        obstacle = addResting(w, {2, 0}, o.layer, 7).body;
    }
    BodyId held = addHeld(w, {0, 0}, {{{0, 0}, 11, 3}});
    Recorder rec;
    rec.listen(w, held);

    drive(w, held, {4, 0}, 20);

    Vec2 p = w.position(held);
    EXPECT_NEAR(p.y, 0, 1e-4);
    if (o.stops) {
        float front = o.layer == 0 ? 2 - 0.5f - kHalf : 2 - 2 * kHalf;
        EXPECT_NEAR(p.x, front, 0.03f);
    } else {
        EXPECT_NEAR(p.x, 4, 1e-4);
    }
    std::string merge =
        fmt::format("{} enter {} {}>{}", held, obstacle, kCubeTag + 3, kCubeTag + 7);
    EXPECT_EQ(hasLine(rec.lines, merge), o.mergeContact);
    if (o.stops && !o.mergeContact) {
        // It was stopped by something the board does not take for a merge.
        uint64_t by = o.layer == 0 ? kWallTag : kBlockerTag + 7;
        EXPECT_TRUE(
            hasLine(rec.lines, fmt::format("{} enter {} {}>{}", held, obstacle, kCubeTag + 3, by)));
    }
    if (!o.stops) {
        EXPECT_TRUE(rec.lines.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Obstacles, LayerRules,
                         ::testing::Values(Obstacle{"RestingOtherNumber", 10, false, true, false},
                                           Obstacle{"RestingOtherHeldNumber", 12, false, true,
                                                    false},
                                           Obstacle{"RestingSameNumber", 11, false, true, true},
                                           Obstacle{"ActiveWall", 0, true, true, false},
                                           Obstacle{"DisabledWall", 0, false, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A group of 3 and 7: each member merges only with its own number and is stopped by the other.
TEST(LayerRules, GroupMembersKeepTheirOwnLayers) {
    PhysicsWorld w;
    Resting seven = addResting(w, {0, 2}, 12, 7);  // above the 3
    BodyId held = addHeld(w, {0, 0}, {{{0, 0}, 11, 3}, {{1, 0}, 12, 7}});
    Recorder rec;
    rec.listen(w, held);

    drive(w, held, {0, 4}, 20);  // the 3 runs into the resting 7's blocker
    EXPECT_NEAR(w.position(held).y, 2 - 2 * kHalf, 0.03f);
    EXPECT_FALSE(hasLine(
        rec.lines, fmt::format("{} enter {} {}>{}", held, seven.body, kCubeTag + 3, kCubeTag + 7)));
    rec.take();

    drive(w, held, {-1, 0}, 20);  // bring the held 7 under the resting 7
    drive(w, held, {-1, 4}, 20);
    EXPECT_TRUE(hasLine(
        rec.lines, fmt::format("{} enter {} {}>{}", held, seven.body, kCubeTag + 7, kCubeTag + 7)));
}

// A resting cube that takes the held number's layer touches the held body at the next step.
TEST(LayerRules, RelayeredRestingCubeTouchesAtNextStep) {
    PhysicsWorld w;
    Resting r = addResting(w, {2 * kHalf + 0.001f, 0}, 10, 7);
    BodyId held = addHeld(w, {0, 0}, {{{0, 0}, 11, 3}});
    Recorder rec;
    rec.listen(w, held);
    w.step(kDt);
    EXPECT_TRUE(hasLine(
        rec.take(), fmt::format("{} enter {} {}>{}", held, r.body, kCubeTag + 3, kBlockerTag + 7)));

    setRestingLayer(w, r, 11);
    w.step(kDt);
    std::vector<std::string> lines = rec.take();
    EXPECT_TRUE(hasLine(
        lines, fmt::format("{} exit {} {}>{}", held, r.body, kCubeTag + 3, kBlockerTag + 7)));
    EXPECT_TRUE(
        hasLine(lines, fmt::format("{} enter {} {}>{}", held, r.body, kCubeTag + 3, kCubeTag + 7)));
}

// A wall switched on around a held body must not crash and keeps acting as a solid.
TEST(LayerRules, WallEnabledOverHeldBody) {
    PhysicsWorld w;
    BodyId wall = addWall(w, {0, 0}, {0.5f, 0.5f});
    w.setEnabled(wall, false);
    BodyId held = addHeld(w, {0.2f, 0}, {{{0, 0}, 11, 3}});
    Recorder rec;
    rec.listen(w, held);
    w.step(kDt);
    EXPECT_TRUE(rec.take().empty());

    w.setEnabled(wall, true);
    drive(w, held, {0.2f, 0}, 30);
    EXPECT_TRUE(
        hasLine(rec.lines, fmt::format("{} enter {} {}>{}", held, wall, kCubeTag + 3, kWallTag)));
    // Pushed out to the nearer side, and kept out although the target lies inside.
    EXPECT_NEAR(w.position(held).x, 0.5f + kHalf, 0.03f);
}

// Fast moves do not skip a one-unit wall: the body is capped to two units a step and swept.
TEST(LayerRules, FastMoveDoesNotTunnelThroughWall) {
    PhysicsWorld w;
    addWall(w, {3, 0}, {0.5f, 5});
    BodyId held = addHeld(w, {0, 0}, {{{0, 0}, 11, 3}});
    drive(w, held, {100, 0}, 10);
    EXPECT_LT(w.position(held).x, 3 - 0.5f - kHalf + 0.03f);
}

}  // namespace
