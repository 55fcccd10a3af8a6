// The whole game's frame on a full board (60 cubes, one held and moving), against the
// 16.7 ms budget of a 60 Hz frame; one board save on the real store; and the simulator's
// speed in virtual seconds of play per real second.
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <chrono>
#include <cmath>
#include <filesystem>

#include "board/CubeItem.h"
#include "board/CubeManager.h"
#include "platform/store/SqliteStore.h"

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
    SaveDataManger save{store};
    save.SetBool("new_user", true);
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
    const auto began = std::chrono::steady_clock::now();
    for (auto _ : state) {
        t += 0.05f;
        game.pointerMove({from.x + 0.1f * std::sin(t), from.y + 0.6f});
        game.tick(Game::kFrame);
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    state.counters["cubes"] = static_cast<double>(cubes);
    state.counters["held"] = held ? 1 : 0;
    // Share of the frame budget one frame costs, in percent.
    state.counters["budget_pct"] =
        seconds / static_cast<double>(state.iterations()) / kBudgetSeconds * 100.0;
}
BENCHMARK(BM_FullBoardFrame)->Unit(benchmark::kMicrosecond);

// One save of a full board on the real store, its commit included, after a move changed a
// cube (what a rest writes).
void BM_BoardSave(benchmark::State& state) {
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("bench_board_save_" + std::to_string(::getpid()) + ".sqlite"))
                                 .string();
    std::filesystem::remove(path);
    std::string error;
    std::unique_ptr<ch::SqliteStore> store = ch::SqliteStore::open(path, error);
    if (!store) {
        state.SkipWithError(error.c_str());
        return;
    }
    {
        SaveDataManger save{*store};
        save.SetBool("new_user", true);
        Game game(store.get(), 7);
        game.startLevel(5);
        game.tapToPlay();
        fillBoard(game);
        store->commit();
        CubeManager& board = game.cubeManager();
        board.saveGameData();
        store->commit();
        CubeItem* changed = board.cubeItemList.begin()->second;
        const size_t cubes = board.cubeItemList.size();
        for (auto _ : state) {
            changed->setNumber(changed->number == 1 ? 2 : 1);
            board.saveGameData();
            store->commit();
        }
        state.counters["cubes"] = static_cast<double>(cubes);
    }
    store.reset();
    std::filesystem::remove(path);
    std::filesystem::remove(path + "-wal");
    std::filesystem::remove(path + "-shm");
}
BENCHMARK(BM_BoardSave)->Unit(benchmark::kMicrosecond);

void BM_SimulatorSpeed(benchmark::State& state) {
    SimOptions options;
    options.games = 1;
    options.bot = state.range(0) == 0 ? "greedy" : "random";
    options.maxMinutes = 30;  // whole games, as the simulator plays them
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
BENCHMARK(BM_SimulatorSpeed)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
