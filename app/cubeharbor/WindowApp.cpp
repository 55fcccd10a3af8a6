#include "app/cubeharbor/WindowApp.h"

#include <SDL.h>
#include <fmt/format.h>

#include <algorithm>
#include <memory>
#include <thread>

#include "app/cubeharbor/FrameStats.h"
#include "app/cubeharbor/GuideHint.h"
#include "app/cubeharbor/GuideStandIn.h"
#include "app/cubeharbor/WindowBot.h"
#include "app/scene/Game.h"
#include "app/scene/PlayWatch.h"
#include "engine/Calendar.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "platform/device/DesktopDevice.h"
#include "platform/sdl/DrawList.h"
#include "platform/sdl/MixerAudio.h"
#include "platform/sdl/RedrawTracker.h"
#include "platform/sdl/SceneRenderer.h"
#include "platform/sdl/SdlWindow.h"
#include "screens/SoundBank.h"
#include "storage/KeyValueStore.h"

namespace {

// A long stall (a dragged window, a debugger) must not become one giant step of the game.
constexpr double kMaxFrameSeconds = 0.1;
constexpr double kTargetFrameSeconds = 1.0 / 60.0;
// A window that has shown the same picture for half a second ticks 20 times a second and
// wakes at once for input: nothing on screen moves, so nothing looks slower.
constexpr int kIdleAfterFrames = 30;
constexpr double kIdleFrameSeconds = 1.0 / 20.0;

// What the guide's stand-in draws, as text: a frame is redrawn when this changes.
std::string describe(const GuideHint& hint) {
    if (!hint.show) return "";
    return fmt::format("guide {} {} {} {} {} {} {} {}", hint.cubeShown, hint.cube.x, hint.cube.y,
                       hint.columnBottom.x, hint.columnBottom.y, hint.columnTop.x, hint.columnTop.y,
                       hint.cellSize);
}

void drawGuide(ch::SceneRenderer& renderer, Game& game, const GuideHint& hint) {
    if (!hint.show) return;
    const float half = hint.cellSize / 2;
    const ch::Vec2 bottomLeft =
        game.worldToScreen({hint.columnBottom.x - half, hint.columnBottom.y - half});
    const ch::Vec2 topRight =
        game.worldToScreen({hint.columnTop.x + half, hint.columnTop.y + half});
    const ch::Vec2 ring = game.worldToScreen(hint.cube);
    const float ringSize = game.worldToScreen({hint.cellSize, 0}).x - game.worldToScreen({0, 0}).x;
    renderer.drawGuideHint(bottomLeft, topRight, hint.cubeShown, ring, ringSize,
                           "Carry the marked cube into the lit column");
}

}  // namespace

int runWindow(ch::KeyValueStore& store, const WindowRunOptions& options) {
    ch::SdlWindow window;
    ch::WindowOptions wo;
    wo.logicalSize = {Game::kScreenWidth, Game::kScreenHeight};
    wo.offscreen = options.offscreen;
    if (!window.open(wo)) {
        fmt::print(stderr, "cubeharbor: {}\n", window.error());
        return 1;
    }
    ch::SceneRenderer renderer(window.renderer());
    ch::RedrawTracker redraw;
    FrameStats stats;
    std::unique_ptr<WindowBot> bot;
    if (!options.bot.empty()) bot = std::make_unique<WindowBot>(makeBot(options.bot), options.seed);

    // The sounds are made on a thread of their own once the first frame is up (a sound wanted
    // before is made on the spot), so the window shows as soon as it can.
    std::thread prepareSounds;
    struct Joiner {
        std::thread& t;
        ~Joiner() {
            if (t.joinable()) t.join();
        }
    } joinSounds{prepareSounds};
    std::unique_ptr<ch::MixerAudio> card;
    if (!options.offscreen) {
        std::string why;
        card = ch::MixerAudio::open(why);
        if (!card) ch::Log::warn("no audio device, the game plays silently: " + why);
    }
    ch::DesktopHaptics haptics;

    GameOptions go;
    go.audio = card.get();
    go.haptics = &haptics;
    go.seed = options.seed;
    go.configDocument = options.configDocument;
    if (options.systemClock) go.calendar = std::make_unique<ch::SystemCalendar>();
    go.backend = options.backend;
    go.switches = options.switches;
    go.makeAdService = options.makeAdService;
    go.ads = options.ads;
    PlayWatch watch;  // outlives the game, which calls it until its last object is gone
    auto game = std::make_unique<Game>(&store, std::move(go));
    watch.watch(*game);
    if (!game->configError().empty())
        ch::Log::write("configuration not applied: " + game->configError());
    // The loading screen: the board starts once a configuration is applied (at once offline,
    // within 3 s of the fetch online).
    bool playing = false;
    auto startWhenReady = [&] {
        if (playing || !game->ready()) return;
        game->startLevel(options.startLevel);
        game->tapToPlay();
        playing = true;
    };
    startWhenReady();
    // Until the game-over and revive screens exist, the end of a game shows a banner and a
    // click starts the next one.
    bool ended = false;
    auto watchForTheEnd = [&] {
        if (watch.counts.gameOvers > 0 || watch.counts.revives > 0) ended = true;
        watch.counts = {};
    };

    const uint64_t frequency = SDL_GetPerformanceFrequency();
    uint64_t last = SDL_GetPerformanceCounter();
    int64_t frame = 0;
    int unchangedFrames = 0;
    bool open = true;
    bool shotSaved = options.screenshot.empty();
    while (open) {
        stats.beginFrame();
        open = window.pump(game->engine().input());
        if (window.takeExposed()) redraw.invalidate();
        if (const std::optional<bool> away = window.takeAwayChange())
            *away ? game->background() : game->foreground();
        const uint64_t now = SDL_GetPerformanceCounter();
        double dt = static_cast<double>(now - last) / static_cast<double>(frequency);
        last = now;
        if (options.offscreen) dt = Game::kFrame;
        if (bot && playing && !ended) bot->step(*game);
        game->tick(std::clamp(dt, 0.0, kMaxFrameSeconds));
        startWhenReady();
        if (playing) {
            if (ended && (bot || game->engine().input().pressedThisFrame())) {
                ended = false;
                game->startLevel(options.startLevel);
                game->tapToPlay();
            }
            watchForTheEnd();
            finishGuideWhenDone(*game);
        }
        ++frame;
        const bool lastFrame = !open || (options.frames >= 0 && frame >= options.frames);
        const bool shot = lastFrame && !options.screenshot.empty();
        const std::vector<ch::DrawItem> items =
            ch::collectDrawList(game->engine().root(), game->engine().sortingLayers);
        const GuideHint hint = playing ? currentGuideHint(*game) : GuideHint{};
        const std::string overlay = fmt::format("{} {} {}", playing, ended, describe(hint));
        if (shot) redraw.invalidate();
        const bool drawn = redraw.needsRedraw(items, overlay);
        if (drawn) {
            if (renderer.draw(game->engine(), items) == 0)
                renderer.drawTitle("Cube Harbor", playing ? "" : "Loading");
            drawGuide(renderer, *game, hint);
            if (ended) renderer.drawBanner("Game over", "Click to play again");
        }
        if (shot) {
            shotSaved = window.saveScreenshot(options.screenshot);
            if (!shotSaved)
                fmt::print(stderr, "cubeharbor: the screenshot {} could not be written: {}\n",
                           options.screenshot, SDL_GetError());
        }
        if (drawn) window.present();
        if (drawn && !prepareSounds.joinable()) prepareSounds = std::thread(prepareGameSounds);
        stats.endFrame(drawn);
        if (lastFrame) break;
        if (!options.offscreen) {
            // Pace to about 60 frames a second without relying on vsync.
            unchangedFrames = drawn ? 0 : unchangedFrames + 1;
            const bool idle = unchangedFrames >= kIdleAfterFrames && !bot;
            const double target = idle ? kIdleFrameSeconds : kTargetFrameSeconds;
            const double spent = static_cast<double>(SDL_GetPerformanceCounter() - now) /
                                 static_cast<double>(frequency);
            if (spent < target) {
                const auto ms = static_cast<int>((target - spent) * 1000);
                if (idle)
                    window.waitForEvent(ms);
                else
                    SDL_Delay(static_cast<Uint32>(ms));
            }
        }
    }
    // Quitting sends the app to the background first: a running game pauses and reports.
    game->background();
    game->commitStore();
    store.commit();
    if (!options.statsPath.empty() && !stats.write(options.statsPath))
        fmt::print(stderr, "cubeharbor: the figures could not be written to {}\n",
                   options.statsPath);
    return shotSaved ? 0 : 1;
}
