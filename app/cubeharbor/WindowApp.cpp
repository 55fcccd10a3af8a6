#include "app/cubeharbor/WindowApp.h"

#include <SDL.h>
#include <fmt/format.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <thread>

#include "app/cubeharbor/FrameStats.h"
#include "app/cubeharbor/WindowBot.h"
#include "app/scene/Game.h"
#include "app/scene/SoundScene.h"
#include "engine/Calendar.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "outlets/GameOutlets.h"
#include "platform/device/DesktopDevice.h"
#include "platform/sdl/ChangedArea.h"
#include "platform/sdl/DrawList.h"
#include "platform/sdl/MixerAudio.h"
#include "platform/sdl/PagePresent.h"
#include "platform/sdl/RedrawTracker.h"
#include "platform/sdl/SceneRenderer.h"
#include "platform/sdl/SdlWindow.h"
#include "screens/GameOverPanel.h"
#include "screens/Mute.h"
#include "screens/RevivePanel.h"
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
// A picture where only a few things change gently (the guide's hand sliding, a glow pulsing)
// steps 30 times a second after a quarter second of that: a few pixels a step, which looks as
// smooth.
constexpr double kGentleFrameSeconds = 1.0 / 30.0;
constexpr int kGentleAfterFrames = 15;

// A bot in the window starts a game whenever none is in play (home, a game's end).
void startGameForBot(Game& game) {
    UIManager* ui = game.screens().ui;
    if (!ui || !game.ready() || !game.loaded()) return;
    // A bot is no new player: it skips the guided first game.
    SaveDataManger save{game.store()};
    if (!save.GetBool(Config::Sg_new_user)) {
        GameOutlets::of(game.engine()).guide->finishNewUser();
        return;
    }
    auto up = [](const PopUp* p) { return p && p->node()->activeSelf(); };
    const bool ended = up(ui->popUp<RevivePanel>()) || up(ui->popUp<GameOverPanel>());
    const bool inGame = ui->gamePanel && ui->gamePanel->activeSelf();
    if (inGame && !ended) return;
    game.startLevel(5);
    game.tapToPlay();
}

// The part of the window a frame changes (a turning ring, a moving cube), so only that part
// is drawn again; nullopt: all of it.
std::optional<ch::AreaRect> changedPart(const ch::RedrawTracker& redraw,
                                        const std::vector<ch::DrawItem>& items, Game& game) {
    const std::vector<ch::DrawItem>* before = redraw.lastDrawn();
    if (!before) return std::nullopt;
    return ch::changedArea(*before, items, game.engine().camera());
}

}  // namespace

// Members are destroyed in reverse: the game goes before the sound card, the renderer and the
// window.
struct WindowSession::Parts {
    ch::SdlWindow window;
    std::unique_ptr<ch::SceneRenderer> renderer;
    ch::RedrawTracker redraw;
    FrameStats stats;
    std::unique_ptr<WindowBot> bot;
    // The sounds are made on a thread of their own once the first frame is up (a sound wanted
    // before is made on the spot), so the window shows as soon as it can. The browser has no
    // threads: there each sound is made when first played.
    std::thread prepareSounds;
    std::unique_ptr<ch::MixerAudio> card;
    ch::DesktopHaptics haptics;
    std::unique_ptr<Game> game;
    uint64_t frequency = 0;
    uint64_t last = 0;
    int64_t frame = 0;
    bool shotSaved = true;
    bool windowAway = false;  // minimised, or another window has the focus
    bool hostAway = false;    // the page's tab hidden, ...
    bool away = false;        // what the game and the sound were last told

    ~Parts() {
        game.reset();
        if (prepareSounds.joinable()) prepareSounds.join();
    }
};

WindowSession::WindowSession(ch::KeyValueStore& store, const WindowRunOptions& options)
    : store_(store), options_(options), p_(std::make_unique<Parts>()) {}

WindowSession::~WindowSession() = default;

Game& WindowSession::game() {
    return *p_->game;
}

bool WindowSession::open() {
    Parts& p = *p_;
    ch::WindowOptions wo;
    wo.logicalSize = {Game::kScreenWidth, Game::kScreenHeight};
    wo.offscreen = options_.offscreen;
    if (!p.window.open(wo)) {
        fmt::print(stderr, "cubeharbor: {}\n", p.window.error());
        return false;
    }
    // A bot plays on while the player works in another window (minimising still pauses).
    p.window.setFocusCounts(options_.bot.empty());
    p.renderer = std::make_unique<ch::SceneRenderer>(p.window.renderer());
    if (!options_.bot.empty())
        p.bot = std::make_unique<WindowBot>(makeBot(options_.bot), options_.seed);
    if (!options_.offscreen) {
        std::string why;
        p.card = ch::MixerAudio::open(why);
        if (!p.card) ch::Log::warn("no audio device, the game plays silently: " + why);
    }

    GameOptions go;
    go.audio = p.card.get();
    go.haptics = &p.haptics;
    go.seed = options_.seed;
    go.configDocument = options_.configDocument;
    if (options_.systemClock) go.calendar = std::make_unique<ch::SystemCalendar>();
    go.backend = options_.backend;
    go.switches = options_.switches;
    go.makeAdService = options_.makeAdService;
    go.ads = options_.ads;
    go.screens = true;
    go.screenSettings = options_.screenSettings;
    p.game = std::make_unique<Game>(&store_, std::move(go));
    if (!p.game->configError().empty())
        ch::Log::write("configuration not applied: " + p.game->configError());
    p.frequency = SDL_GetPerformanceFrequency();
    p.last = SDL_GetPerformanceCounter();
    p.shotSaved = options_.screenshot.empty();
    return true;
}

WindowSession::Frame WindowSession::frame() {
    Parts& p = *p_;
    Game& game = *p.game;
    p.stats.beginFrame();
    bool open = p.window.pump(game.engine().input());
    if (options_.answerRaises)
        options_.answerRaises([&p] {
            ch::Log::write("another start on the save asked for the window: brought to the front");
            return p.window.raise();
        });
    if (p.window.takeExposed()) p.redraw.invalidate();
    if (const std::optional<bool> away = p.window.takeAwayChange()) {
        p.windowAway = *away;
        applyAway();
    }
    const uint64_t now = SDL_GetPerformanceCounter();
    double dt = static_cast<double>(now - p.last) / static_cast<double>(p.frequency);
    p.last = now;
    if (options_.offscreen) dt = Game::kFrame;
    // Escape pauses a game or closes the top pop-up; with nothing to close it quits.
    for (int i = p.window.takeEscapes(); i > 0; --i)
        if (!game.escape()) open = false;
    for (int i = p.window.takeMutePresses(); i > 0; --i) screens::toggleMute(game.engine());
    // The player's own click takes the board from the bot, and the tip says so.
    if (p.window.takePresses() > 0 && p.bot) {
        p.bot->letGo(game);
        p.bot.reset();
        if (UIManager* ui = game.screens().ui) ui->TipEffect("The bot stopped: your turn");
        ch::Log::write("the player's click took over from the bot");
    }
    if (p.bot) {
        startGameForBot(game);
        p.bot->step(game);
    }
    const double tickSeconds = std::clamp(dt, 0.0, kMaxFrameSeconds);
    game.tick(tickSeconds);
    p.window.setTextInput(game.engine().focusedField() != nullptr);
    ++p.frame;
    const bool lastFrame = !open || (options_.frames >= 0 && p.frame >= options_.frames);
    const bool shot = lastFrame && !options_.screenshot.empty();
    const std::vector<ch::DrawItem> items =
        ch::collectDrawList(game.engine().root(), game.engine().sortingLayers());
    if (shot) p.redraw.invalidate();
    const std::optional<ch::AreaRect> area = changedPart(p.redraw, items, game);
    const std::vector<ch::DrawItem>* before = p.redraw.lastDrawn();
    const bool gentle =
        before && ch::onlyGentleChanges(*before, items, static_cast<float>(tickSeconds));
    const bool drawn = p.redraw.needsRedraw(items, "");
    if (drawn && area)
        p.renderer->drawArea(game.engine(), items, SDL_Rect{area->x, area->y, area->w, area->h});
    else if (drawn)
        p.renderer->draw(game.engine(), items);
    if (shot) {
        p.shotSaved = p.window.saveScreenshot(options_.screenshot);
        if (!p.shotSaved)
            fmt::print(stderr, "cubeharbor: the screenshot {} could not be written: {}\n",
                       options_.screenshot, SDL_GetError());
    }
    // Only the part drawn goes to the screen.
    if (drawn && !(area && !shot && ch::presentPart(p.window.renderer(), *area)) &&
        !ch::presentAll(p.window.renderer()))
        p.window.present();
#ifndef __EMSCRIPTEN__
    // With no sound card nothing is heard: the sounds are made only if they are played.
    if (drawn && p.card && !p.prepareSounds.joinable())
        p.prepareSounds = std::thread(prepareGameSounds);
#endif
    p.stats.endFrame(drawn);
    return {!lastFrame, drawn, drawn && gentle};
}

void WindowSession::waitForEvent(int ms) {
    p_->window.waitForEvent(ms);
}

void WindowSession::setHostAway(bool away) {
    p_->hostAway = away;
    applyAway();
}

bool WindowSession::away() const {
    return p_->away;
}

void WindowSession::applyAway() {
    Parts& p = *p_;
    const bool away = p.windowAway || p.hostAway;
    if (away == p.away || !p.game) return;
    p.away = away;
    if (p.card) p.card->setAway(away);
    if (away)
        p.game->background();
    else
        p.game->foreground();
}

int WindowSession::close() {
    // Quitting sends the app to the background first: a running game pauses and reports.
    p_->game->background();
    p_->game->commitStore();
    store_.commit();
    if (!options_.statsPath.empty() && !p_->stats.write(options_.statsPath))
        fmt::print(stderr, "cubeharbor: the figures could not be written to {}\n",
                   options_.statsPath);
    return p_->shotSaved ? 0 : 1;
}

FramePace::Rate FramePace::after(const WindowSession::Frame& frame) {
    unchanged_ = frame.drawn ? 0 : unchanged_ + 1;
    if (frame.drawn) gentle_ = frame.gentle ? gentle_ + 1 : 0;
    if (unchanged_ >= kIdleAfterFrames) return Rate::Idle;
    return gentle_ >= kGentleAfterFrames ? Rate::Gentle : Rate::Full;
}

int runWindow(ch::KeyValueStore& store, const WindowRunOptions& options) {
    WindowSession session(store, options);
    if (!session.open()) return 1;
    const bool bot = !options.bot.empty();
    const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    FramePace pace;
    for (;;) {
        const uint64_t start = SDL_GetPerformanceCounter();
        const WindowSession::Frame f = session.frame();
        if (!f.goOn) break;
        if (options.offscreen) continue;
        // Pace to about 60 frames a second without relying on vsync.
        const FramePace::Rate rate = bot ? FramePace::Rate::Full : pace.after(f);
        const double target = rate == FramePace::Rate::Idle     ? kIdleFrameSeconds
                              : rate == FramePace::Rate::Gentle ? kGentleFrameSeconds
                                                                : kTargetFrameSeconds;
        const double spent = static_cast<double>(SDL_GetPerformanceCounter() - start) / frequency;
        if (spent < target) {
            const auto ms = static_cast<int>((target - spent) * 1000);
            if (rate != FramePace::Rate::Full)
                session.waitForEvent(ms);
            else
                SDL_Delay(static_cast<Uint32>(ms));
        }
    }
    return session.close();
}
