#include "app/cubeharbor/WindowApp.h"

#include <SDL.h>
#include <fmt/format.h>

#include <algorithm>
#include <memory>
#include <thread>

#include "app/cubeharbor/FrameStats.h"
#include "app/cubeharbor/WindowBot.h"
#include "app/scene/Game.h"
#include "engine/Calendar.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "outlets/GameOutlets.h"
#include "platform/device/DesktopDevice.h"
#include "platform/sdl/DrawList.h"
#include "platform/sdl/MixerAudio.h"
#include "platform/sdl/RedrawTracker.h"
#include "platform/sdl/SceneRenderer.h"
#include "platform/sdl/SdlWindow.h"
#include "screens/SoundBank.h"
#include "screens/UIManager.h"
#include "storage/Config.h"
#include "storage/KeyValueStore.h"
#include "storage/SaveDataManger.h"

namespace {

// A long stall (a dragged window, a debugger) must not become one giant step of the game.
constexpr double kMaxFrameSeconds = 0.1;
constexpr double kTargetFrameSeconds = 1.0 / 60.0;
// A window that has shown the same picture for half a second ticks 20 times a second and
// wakes at once for input: nothing on screen moves, so nothing looks slower.
constexpr int kIdleAfterFrames = 30;
constexpr double kIdleFrameSeconds = 1.0 / 20.0;

// A bot in the window starts a game whenever none is in play (home, a game's end).
void startGameForBot(Game& game) {
    UIManager* ui = game.screens().ui;
    if (!ui || !game.ready() || !game.loaded()) return;
    // A bot is no new player: it skips the guided first game.
    SaveDataManger::StoreScope scope(&game.store());
    if (!SaveDataManger::GetBool(Config::Sg_new_user)) {
        GameOutlets::of(game.engine()).guide->finishNewUser();
        return;
    }
    const bool ended = (ui->revivePanel && ui->revivePanel->activeSelf()) ||
                       (ui->gameOverPanel && ui->gameOverPanel->activeSelf());
    const bool inGame = ui->gamePanel && ui->gamePanel->activeSelf();
    if (inGame && !ended) return;
    game.startLevel(5);
    game.tapToPlay();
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
    go.screens = true;
    go.screenSettings = options.screenSettings;
    auto game = std::make_unique<Game>(&store, std::move(go));
    if (!game->configError().empty())
        ch::Log::write("configuration not applied: " + game->configError());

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
        // Escape pauses a game or closes the top pop-up; with nothing to close it quits.
        for (int i = window.takeEscapes(); i > 0; --i)
            if (!game->escape()) open = false;
        if (bot) {
            startGameForBot(*game);
            bot->step(*game);
        }
        game->tick(std::clamp(dt, 0.0, kMaxFrameSeconds));
        ++frame;
        const bool lastFrame = !open || (options.frames >= 0 && frame >= options.frames);
        const bool shot = lastFrame && !options.screenshot.empty();
        const std::vector<ch::DrawItem> items =
            ch::collectDrawList(game->engine().root(), game->engine().sortingLayers());
        if (shot) redraw.invalidate();
        const bool drawn = redraw.needsRedraw(items, "");
        if (drawn) renderer.draw(game->engine(), items);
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
