// What a drawn frame of the window costs while a skill pop-up's rays turn: the game with its
// screens and the knife's introduction open, ticked and drawn at 450 x 800 on SDL's offscreen
// driver with the window's software renderer. budget_pct is the share of the 2 ms a drawn
// frame may take.
#include <benchmark/benchmark.h>

#include <ctime>
#include <memory>

#include "app/scene/Game.h"
#include "engine/Engine.h"
#include "platform/sdl/DrawList.h"
#include "platform/sdl/SceneRenderer.h"
#include "platform/sdl/SdlWindow.h"
#include "screens/PopUp.h"
#include "screens/UIManager.h"
#include "storage/MemoryStore.h"
#include "storage/SaveDataManger.h"

namespace {

constexpr double kDrawnFrameBudgetSeconds = 0.002;

double cpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void BM_SkillPopUpFrame(benchmark::State& state) {
    ch::SdlWindow window;
    ch::WindowOptions wo;
    wo.logicalSize = {Game::kScreenWidth, Game::kScreenHeight};
    wo.offscreen = true;
    wo.pixelSize = {450, 800};
    if (!window.open(wo)) {
        state.SkipWithError(window.error().c_str());
        return;
    }
    {
        ch::MemoryStore store;
        SaveDataManger save{store};
        save.SetBool("new_user", true);
        GameOptions go;
        go.seed = 7;
        go.screens = true;
        Game game(&store, std::move(go));
        for (int i = 0; i < 600 && !game.loaded(); ++i) game.tick(Game::kFrame);
        game.startLevel(5);
        game.tapToPlay();
        UIManager* ui = game.screens().ui;
        if (!ui) {
            state.SkipWithError("no screens");
            return;
        }
        PopUp* knife = ui->popUpNamed("New_Skill_Knife");
        if (!knife) {
            state.SkipWithError("no knife pop-up");
            return;
        }
        knife->openDefault();
        ch::SceneRenderer renderer(window.renderer());
        for (int i = 0; i < 60; ++i) {  // the pop-up opened and its copies made
            game.tick(Game::kFrame);
            renderer.draw(game.engine());
        }
        const double began = cpuSeconds();
        for (auto _ : state) {
            game.tick(Game::kFrame);
            const std::vector<ch::DrawItem> items =
                ch::collectDrawList(game.engine().root(), game.engine().sortingLayers());
            renderer.draw(game.engine(), items);
            window.present();
        }
        const double perFrame = (cpuSeconds() - began) / static_cast<double>(state.iterations());
        state.counters["cpu_ms"] = perFrame * 1000;
        state.counters["budget_pct"] = perFrame / kDrawnFrameBudgetSeconds * 100;
    }
}
BENCHMARK(BM_SkillPopUpFrame)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
