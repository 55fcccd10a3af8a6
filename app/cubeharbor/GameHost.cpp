#include "app/cubeharbor/GameHost.h"

#include <fmt/format.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <thread>

#include "ads/ADManager.h"
#include "app/cubeharbor/BoardJson.h"
#include "app/scene/Game.h"
#include "backend/BackendContext.h"
#include "engine/Engine.h"
#include "engine/Node.h"
#include "platform/ads/LocalAdService.h"
#include "storage/KeyValueStore.h"

GameHost::GameHost(ch::KeyValueStore& store, GameHostOptions options)
    : store_(store), options_(std::move(options)), wallStart_(std::chrono::steady_clock::now()) {}

GameHost::~GameHost() {
    if (game_) game_->commitStore();
    store_.commit();
}

void GameHost::finish() {
    if (game_) {
        if (!finished_) game_->background();
        game_->commitStore();
    }
    finished_ = true;
    store_.commit();
}

Game& GameHost::game() {
    if (!game_) {
        GameOptions o;
        o.seed = options_.seed;
        o.configDocument = options_.configDocument;
        o.backend = options_.backend;
        o.switches = options_.switches;
        o.makeAdService = options_.makeAdService;
        o.ads = options_.ads;
        game_ = std::make_unique<Game>(&store_, std::move(o));
        if (options_.onBuilt) options_.onBuilt(*game_);
    }
    return *game_;
}

void GameHost::rebuild() {
    if (!game_) return;  // built with the new options when first needed
    game_->commitStore();
    game_.reset();
    game();
}

std::optional<std::string> GameHost::useConfig(const std::string& path) {
    std::optional<std::string> text = readTextFile(path);
    if (!text) return fmt::format("the configuration document \"{}\" cannot be read", path);
    // A document that does not read stops the run (the game would fall back to the default).
    options_.configDocument = std::move(text);
    const bool built = game_ != nullptr;
    if (built) {
        rebuild();
    } else {
        game();
    }
    if (!game_->configError().empty()) {
        return fmt::format("the configuration document \"{}\" does not read: {}", path,
                           game_->configError());
    }
    if (!built) {
        game_.reset();  // keep the lazy build: stored values set after this line still count
    }
    return std::nullopt;
}

void GameHost::useSeed(uint64_t seed) {
    options_.seed = seed;
    rebuild();
}

void GameHost::restartApp() {
    if (!game_) {
        store_.commit();
        return;
    }
    Game::restart(game_);
    if (options_.onBuilt) options_.onBuilt(*game_);
}

std::optional<std::string> GameHost::start(int level) {
    // As the loading screen does: the level choice comes once the configuration is applied.
    const long limit = std::lround(kStartWaitSeconds / kFrame);
    for (long i = 0; i < limit && !game().ready(); ++i) tick();
    Game& g = game();
    if (!g.ready()) return fmt::format("the game was not ready after {} s", kStartWaitSeconds);
    g.startLevel(level);
    g.tapToPlay();
    return std::nullopt;
}

void GameHost::rise() {
    game().rise();
}
void GameHost::knife() {
    game().knife();
}
void GameHost::clock() {
    game().clock();
}
void GameHost::bomb() {
    game().bomb();
}
void GameHost::revive() {
    game().revive();
}

std::optional<ch::Vec2> GameHost::cellScreenPoint(int col, int row) {
    Game& g = game();
    if (!g.ready()) return std::nullopt;
    return g.worldToScreen(g.cellCenter(col, row));
}

ch::Vec2 GameHost::worldToScreen(ch::Vec2 world) {
    return game().worldToScreen(world);
}
void GameHost::pointerDown(ch::Vec2 screen) {
    game().pointerDownScreen(screen);
}
void GameHost::pointerMove(ch::Vec2 screen) {
    game().pointerMoveScreen(screen);
}
void GameHost::pointerUp(ch::Vec2 screen) {
    game().pointerUpScreen(screen);
}

void GameHost::tick() {
    game().tick(kFrame);
    ++frames_;
    if (options_.realtime) {
        const auto due =
            wallStart_ + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                             std::chrono::duration<double>(frames_ * kFrame));
        std::this_thread::sleep_until(due);
    }
}

bool GameHost::settled() {
    return game().isSettled();
}
std::string GameHost::boardJson() {
    return ::boardJson(game().board());
}

std::optional<std::string> GameHost::netJson() {
    return game().backendStatus();
}

std::optional<bool> GameHost::ready() {
    return game().ready();
}

std::optional<bool> GameHost::netIdle() {
    game();
    const ch::HttpClient* http = options_.backend ? options_.backend->http : nullptr;
    return !http || http->inFlight() == 0;
}

std::optional<ScriptAdView> GameHost::ad() {
    if (!options_.makeAdService) return std::nullopt;
    ScriptAdView v;
    if (!game().ready()) return v;  // the service starts with the play objects
    auto* service = dynamic_cast<ch::LocalAdService*>(game().adService());
    if (!service) return std::nullopt;
    v.rewardedLoaded = service->isReady(ch::AdKind::Rewarded, "");
    v.interstitialLoaded = service->isReady(ch::AdKind::Interstitial, "");
    v.onScreen = service->onScreen();
    if (v.onScreen) {
        v.kind = service->shownKind() == ch::AdKind::Rewarded ? "rewarded" : "interstitial";
        v.placement = service->shownPlacement();
        v.secondsLeft = service->secondsLeft();
        if (ch::Node* close = game().engine().find(ch::LocalAdService::kCloseButtonPath))
            v.closeButton = game().worldToScreen(close->worldPosition().xy());
    }
    v.rewardedShows = service->shows(ch::AdKind::Rewarded);
    v.interstitialShows = service->shows(ch::AdKind::Interstitial);
    v.rewardPending = game().adManager().videoPending();
    return v;
}

bool GameHost::setAdFill(double rate) {
    auto* service = dynamic_cast<ch::LocalAdService*>(game().adService());
    if (!service) return false;
    service->setFillRate(rate);
    return true;
}
