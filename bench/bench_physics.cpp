// Cost of one physics step on a full board: 60 resting cubes (cube and blocker fixtures),
// 54 cell sensors, 54 air walls (one column switched on) and a held group of four moving
// along the top rows, with listeners on every cell and on the held body.
#include <benchmark/benchmark.h>

#include <cmath>

#include "board/ContactLayers.h"
#include "engine/physics/PhysicsWorld.h"

namespace {

using namespace ch;

constexpr float kCell = 0.85f;  // cell pitch in world units
constexpr float kHalf = 0.38f;  // half size of a cube

FixtureDef box(Vec2 half, Filter f, uint64_t userData, Vec2 offset = {}, bool sensor = false) {
    return boxFixture(half, f, userData, offset, sensor);
}

BodyDef staticAt(Vec2 p, uint64_t userData) {
    BodyDef d;
    d.position = p;
    d.userData = userData;
    return d;
}

Vec2 cellPos(int x, int y) {
    return {(x - 2.5f) * kCell, (y - 4) * kCell};
}

struct Board {
    PhysicsWorld world;
    BodyId held;
    int64_t notices = 0;

    Board() {
        auto count = [this](const Notice&) { ++notices; };
        for (int y = 0; y < 9; ++y) {
            for (int x = 0; x < 6; ++x) {
                uint64_t id = 1 + y * 6 + x;
                BodyId cell = world.createBody(staticAt(cellPos(x, y), id));
                world.addBox(cell,
                             box({kCell / 2, kCell / 2}, board::layers::cell(), id, {}, true));
                world.setSensorListener(cell, count);
                BodyId wall = world.createBody(staticAt(cellPos(x, y), id));
                world.addBox(wall, box({kCell / 2, kCell / 2}, board::layers::wall(), id));
                world.setEnabled(wall, x == 4);
            }
        }
        // 60 resting cubes: rows -2..8, leaving the two top rows of columns 1..3 free for the
        // held group.
        int made = 0;
        for (int y = -2; y < 9; ++y) {
            for (int x = 0; x < 6; ++x) {
                if (y >= 7 && x >= 1 && x <= 3) continue;
                int layer = (x + y) % 5 == 0 ? 11 : 10;
                uint64_t id = 100 + made++;
                BodyId b = world.createBody(staticAt(cellPos(x, y), id));
                world.addBox(b, box({kHalf, kHalf}, board::layers::restingCube(layer), id));
                world.addBox(b, box({kHalf, kHalf}, board::layers::restingBlocker(layer), id));
            }
        }
        BodyDef hd = staticAt(cellPos(2, 8), 999);
        hd.type = BodyType::Dynamic;
        hd.mass = 100;
        hd.bullet = true;
        held = world.createBody(hd);
        const Vec2 offsets[4] = {{0, 0}, {kCell, 0}, {0, -kCell}, {kCell, -kCell}};
        for (int i = 0; i < 4; ++i) {
            world.addBox(held,
                         box({kHalf, kHalf}, board::layers::heldCube(11 + i), 900 + i, offsets[i]));
        }
        world.setContactListener(held, count);
        world.setSensorListener(held, count);
    }
};

void BM_PhysicsStep(benchmark::State& state) {
    Board board;
    int64_t i = 0;
    for (auto _ : state) {
        // Sweeps left and right over the free cells, pressing into the cubes at both ends.
        float t = static_cast<float>(i++) * 0.05f;
        Vec2 target = cellPos(2, 8) + Vec2{1.8f * std::sin(t), -0.5f + 0.5f * std::cos(0.7f * t)};
        board.world.moveTowards(board.held, target);
        board.world.step(0.02f);
    }
    state.counters["notices_per_step"] =
        benchmark::Counter(static_cast<double>(board.notices) / static_cast<double>(i));
    state.counters["bodies"] = static_cast<double>(board.world.bodyCount());
}
BENCHMARK(BM_PhysicsStep);

}  // namespace

BENCHMARK_MAIN();
