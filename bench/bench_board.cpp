// The whole game's frame on a full board (60 cubes, one held and moving), against the
// 16.7 ms budget of a 60 Hz frame, and the simulator's speed in virtual seconds of play per
// real second.
#include <benchmark/benchmark.h>

#include <cmath>

#include "app/scene/Game.h"
#include "app/sim/Simulator.h"
#include "storage/MemoryStore.h"
#include "storage/SaveDataManger.h"

namespace {

constexpr double kBudgetSeconds = 1.0 / 60.0;

// Rises until the top row is reached: 54 cells and 6 waiting cubes.
void fillBoard(Game& game) {
    for (int i = 0; i < 12 && game.board().cubes.size() < 60; ++i) {
        game.rise();
        game.settle(10);
    }
}

void BM_FullBoardFrame(benchmark::State& state) {
    ch::MemoryStore store;
    SaveDataManger::StoreScope scope(&store);
    SaveDataManger::SetBool("new_user", true);
    Game game(&store, 7);
    game.startLevel(5);
    game.tapToPlay();
    fillBoard(game);
    // Hold a top cube and keep it moving along the top row.
    int col = 0;
    for (const CubeView& c : game.board().cubes)
        if (c.loc.size() >= 3 && c.loc.substr(c.loc.find(',') + 1) == "8") col = c.loc[0] - '0';
    const ch::Vec2 from = game.cellCenter(col, 8);
    game.pointerDown(from);
    game.tick(Game::kFrame);
    const size_t cubes = game.board().cubes.size();
    const bool held = !game.board().held.empty();
    float t = 0;
    for (auto _ : state) {
        t += 0.05f;
        game.pointerMove({from.x + 0.1f * std::sin(t), from.y + 0.6f});
        game.tick(Game::kFrame);
    }
    state.counters["cubes"] = static_cast<double>(cubes);
    state.counters["held"] = held ? 1 : 0;
    // Share of the frame budget one frame costs, in percent.
    state.counters["budget_pct"] =
        benchmark::Counter(kBudgetSeconds / 100.0, benchmark::Counter::kIsIterationInvariantRate |
                                                       benchmark::Counter::kInvert);
}
BENCHMARK(BM_FullBoardFrame)->Unit(benchmark::kMicrosecond);

void BM_SimulatorSpeed(benchmark::State& state) {
    SimOptions options;
    options.games = 1;
    options.bot = state.range(0) == 0 ? "greedy" : "random";
    options.maxMinutes = 3;
    double virtualSeconds = 0;
    int index = 0;
    for (auto _ : state) {
        SimResult result;
        const GameFigures g = playGame(options, index++, result);
        virtualSeconds += g.virtualSeconds;
    }
    state.SetLabel(options.bot);
    state.counters["virtual_s_per_s"] =
        benchmark::Counter(virtualSeconds, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SimulatorSpeed)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
