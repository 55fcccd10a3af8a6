// Bodies, the follow-the-pointer move, point queries and repeatable runs.
#include <gtest/gtest.h>

#include <type_traits>

#include <cmath>
#include <cstring>

#include "tests/engine/physics/PhysicsTestKit.h"

using namespace ch;
using namespace ch::testkit;
using ::testing::ElementsAre;

namespace {

// A body id cannot be passed where a fixture id is wanted, nor a number for either.
static_assert(!std::is_convertible_v<BodyId, FixtureId>);
static_assert(!std::is_convertible_v<FixtureId, BodyId>);
static_assert(!std::is_convertible_v<uint32_t, BodyId>);

TEST(Bodies, IdsRiseAndAreNeverReused) {
    PhysicsWorld w;
    BodyId a = w.createBody({});
    BodyId b = w.createBody({});
    FixtureId fa = w.addBox(a, {});
    w.destroyBody(a);
    BodyId c = w.createBody({});
    FixtureId fc = w.addBox(c, {});
    EXPECT_LT(a, b);
    EXPECT_LT(b, c);
    EXPECT_LT(fa, fc);
    EXPECT_FALSE(w.exists(a));
    EXPECT_EQ(w.fixtureBody(fa), BodyId{});
    EXPECT_EQ(w.addBox(a, {}), FixtureId{});  // a gone body takes no fixture
    EXPECT_EQ(w.bodyCount(), 2u);
    // Calls on a gone body are ignored.
    w.setPosition(a, {1, 1});
    w.moveTowards(a, {1, 1});
    w.setEnabled(a, false);
    w.step(kDt);
}

TEST(Bodies, BadBoxSizesAreRefused) {
    PhysicsWorld w;
    BodyId b = w.createBody({});
    for (Vec2 half : {Vec2{0, 1}, Vec2{1, -1}, Vec2{NAN, 1}, Vec2{0.001f, 0.001f}}) {
        EXPECT_EQ(w.addBox(b, box(half, board::layers::wall(), 0)), FixtureId{})
            << half.x << "," << half.y;
    }
    EXPECT_TRUE(w.fixtures(b).empty());
}

TEST(Bodies, FiltersTypesAndUserData) {
    PhysicsWorld w;
    BodyId b = w.createBody(bodyDef(BodyType::Static, {}, 42));
    FixtureId f1 = w.addBox(b, box({0.5f, 0.5f}, {4, 8}, 7));
    FixtureId f2 = w.addBox(b, box({0.5f, 0.5f}, {1, 0xFFFF}, 0, {1, 0}));
    EXPECT_EQ(w.userData(b), 42u);
    EXPECT_EQ(w.fixtureUserData(f1), 7u);
    EXPECT_EQ(w.category(f1), 4);
    EXPECT_EQ(w.mask(f1), 8);
    EXPECT_THAT(w.fixtures(b), ElementsAre(f1, f2));
    w.setBodyFilter(b, {16, 32});
    EXPECT_EQ(w.category(f2), 16);
    EXPECT_EQ(w.mask(f1), 32);
    w.setType(b, BodyType::Dynamic);
    EXPECT_EQ(w.type(b), BodyType::Dynamic);
}

// The body's mass is shared by its solid fixtures whatever their number and size; sensors
// weigh nothing.
TEST(Bodies, MassSpreadOverSolidFixtures) {
    PhysicsWorld w;
    BodyId held = addHeld(w, {0, 0}, {{{0, 0}, 11, 3}});
    EXPECT_FLOAT_EQ(w.mass(held), 100);
    w.addBox(held, box({1, 2}, board::layers::heldCube(12), 0, {2, 0}));
    w.addBox(held, box({3, 3}, board::layers::cell(), 0, {}, true));
    EXPECT_NEAR(w.mass(held), 100, 1e-3f);
    EXPECT_EQ(w.mass(addWall(w, {}, {1, 1})), 0);
}

// No gravity, no sleeping: a dynamic body stays put, and follows every move at once.
TEST(MoveTowards, ArrivesInOneStepAndStopsAfter) {
    PhysicsWorld w;
    BodyId held = addHeld(w, {0, 0}, {{{0, 0}, 11, 3}});
    for (int i = 0; i < 50; ++i) w.step(kDt);
    EXPECT_EQ(w.position(held), (Vec2{0, 0}));

    w.moveTowards(held, {1.25f, -0.5f});
    w.step(kDt);
    EXPECT_NEAR(w.position(held).x, 1.25f, 1e-5f);
    EXPECT_NEAR(w.position(held).y, -0.5f, 1e-5f);
    EXPECT_EQ(w.velocity(held), (Vec2{0, 0}));
    w.step(kDt);  // without a new move it does not drift
    EXPECT_NEAR(w.position(held).x, 1.25f, 1e-5f);
}

TEST(MoveTowards, AtMostTwoUnitsAStep) {
    PhysicsWorld w;
    BodyId held = addHeld(w, {0, 0}, {{{0, 0}, 11, 3}});
    w.moveTowards(held, {30, 40});  // 50 away, along (0.6, 0.8)
    w.step(kDt);
    EXPECT_NEAR(w.position(held).x, 1.2f, 1e-4f);
    EXPECT_NEAR(w.position(held).y, 1.6f, 1e-4f);
    drive(w, held, {30, 40}, 24);
    EXPECT_NEAR(w.position(held).x, 30, 1e-3f);
    EXPECT_NEAR(w.position(held).y, 40, 1e-3f);
}

TEST(MoveTowards, StaticBodiesDoNotMove) {
    PhysicsWorld w;
    Resting r = addResting(w, {0, 0}, 10, 1);
    w.moveTowards(r.body, {1, 0});
    w.step(kDt);
    EXPECT_EQ(w.position(r.body), (Vec2{0, 0}));
    w.setPosition(r.body, {0.5f, 2});
    EXPECT_EQ(w.position(r.body), (Vec2{0.5f, 2}));
}

// Every body whose fixture holds the point, sensors included, once each, sorted by id;
// disabled and destroyed bodies are not found.
TEST(QueryPoint, SortedDistinctBodies) {
    PhysicsWorld w;
    BodyId cell = addCell(w, {0, 0}, 1);
    Resting cube = addResting(w, {0, 0}, 10, 2);  // two fixtures, one body
    BodyId wall = addWall(w, {0.2f, 0}, {0.5f, 0.5f});
    BodyId held = addHeld(w, {5, 5}, {{{-5, -5}, 11, 3}});
    BodyId off = addWall(w, {0, 0}, {0.5f, 0.5f});
    w.setEnabled(off, false);
    BodyId gone = addWall(w, {0, 0}, {0.5f, 0.5f});
    w.destroyBody(gone);

    EXPECT_THAT(w.queryPoint({0.1f, 0.1f}), ElementsAre(cell, cube.body, wall, held));
    EXPECT_THAT(w.queryPoint({0.6f, 0}), ElementsAre(wall));
    EXPECT_TRUE(w.queryPoint({3, 3}).empty());
    std::vector<FixtureId> fx = w.queryPointFixtures({0.1f, 0.1f});
    EXPECT_EQ(fx.size(), 5u);
    EXPECT_TRUE(std::is_sorted(fx.begin(), fx.end()));

    // Moved bodies are found where they are now.
    w.setPosition(cube.body, {2, 0});
    EXPECT_THAT(w.queryPoint({2, 0}), ElementsAre(cube.body));
}

// A scripted drag across a small board: two runs give the same positions and notices, bit
// for bit.
struct RunResult {
    std::vector<Vec2> path;
    std::vector<std::string> notices;
};

RunResult scriptedRun() {
    PhysicsWorld w;
    RunResult out;
    Recorder rec;
    std::vector<Resting> cubes;
    for (int x = 0; x < 6; ++x) {
        for (int y = 0; y < 3; ++y) {
            cubes.push_back(addResting(w, {float(x), float(y)}, y == 1 ? 11 : 10, x * 10 + y));
        }
        for (int y = 0; y < 9; ++y) rec.listen(w, addCell(w, {float(x), float(y)}, x * 10 + y));
    }
    addWall(w, {-1, 4}, {0.5f, 5});
    addWall(w, {6, 4}, {0.5f, 5});
    BodyId held = addHeld(w, {2, 5}, {{{0, 0}, 11, 90}, {{1, 0}, 12, 91}});
    rec.listen(w, held);
    for (int i = 0; i < 200; ++i) {
        float t = i * 0.05f;
        w.moveTowards(held, {2.5f + 3 * std::sin(t), 4 + 2.5f * std::cos(1.3f * t)});
        w.step(kDt);
        out.path.push_back(w.position(held));
    }
    out.notices = rec.lines;
    return out;
}

TEST(Determinism, TwoRunsAreIdentical) {
    RunResult a = scriptedRun();
    RunResult b = scriptedRun();
    ASSERT_EQ(a.path.size(), b.path.size());
    EXPECT_EQ(std::memcmp(a.path.data(), b.path.data(), a.path.size() * sizeof(Vec2)), 0);
    EXPECT_EQ(a.notices, b.notices);
    EXPECT_GT(a.notices.size(), 100u);  // the drag did touch things
}

}  // namespace
