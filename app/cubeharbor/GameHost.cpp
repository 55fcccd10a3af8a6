/*
 * Runs one game for a script and rebuilds it when the script changes what it is made from. Calls
 * that need a running game go through game(), which builds it from options_ on first use and then
 * hands back the same object. The configuration, seed and screens calls write options_ first and
 * then rely on rebuild(), which does nothing while no game exists. Time moves in tick(), whose
 * frame count carries on across rebuilds and sets the pace in real time. Node lookups match the
 * end of a node's path, so scripts can leave out the leading part.
 */
#include "app/cubeharbor/GameHost.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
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
#include "screens/PopUp.h"
#include "screens/UIManager.h"
#include "storage/KeyValueStore.h"

#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <vector>

// wallStart_ is taken here and not at the first tick, so in real time the schedule of frames
// counts from the making of the host.
GameHost::GameHost(ch::KeyValueStore& store, GameHostOptions options)
    : store_(store), options_(std::move(options)), wallStart_(std::chrono::steady_clock::now()) {}

// Commits without sending the game to the background; that step belongs to finish(), which has to
// be called before this for the game to get it.
GameHost::~GameHost() {
    if (game_) game_->commitStore();
    store_.commit();
}

// finished_ guards only the background step, so a second call commits again but does not report
// the quit twice. The game commits first, then the store under it.
void GameHost::finish() {
    if (game_) {
        if (!finished_) game_->background();
        game_->commitStore();
    }
    finished_ = true;
    store_.commit();
}

// The options are copied and not moved into the game, because a later rebuild needs them again. A
// start date goes in only when the script has set one; otherwise GameOptions keeps its own.
// onBuilt runs after game_ is assigned, so a callback that asks the host for its game gets this
// one and does not start a second build.
Game& GameHost::game() {
    if (!game_) {
        GameOptions o;
        o.seed = options_.seed;
        o.configDocument = options_.configDocument;
        o.backend = options_.backend;
        o.switches = options_.switches;
        o.makeAdService = options_.makeAdService;
        o.ads = options_.ads;
        o.screens = options_.screens;
        o.screenSettings = options_.screenSettings;
        if (clockStart_) o.start = *clockStart_;
        game_ = std::make_unique<Game>(&store_, std::move(o));
        if (options_.onBuilt) options_.onBuilt(*game_);
    }
    return *game_;
}

// The order matters: the date is read while the old game still runs, its store is committed so the
// new game finds the values, and the old game is destroyed before the new one is made, so two
// games never share the store. Without a script date the new game starts at the default one.
void GameHost::rebuild() {
    if (!game_) return;  // built with the new options when first needed
    if (clockSet_) clockStart_ = game_->engine().calendar().now();
    game_->commitStore();
    game_.reset();
    game();
}

// Whether the document reads is known only from a built game's configError(). With no game yet,
// one is built just for this check and dropped again. A file that cannot be read returns before
// options_ changes; a document that does not parse has already replaced the old one.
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

// Before the first build only the option changes, and game() picks it up later.
void GameHost::useSeed(uint64_t seed) {
    options_.seed = seed;
    rebuild();
}

std::optional<std::string> GameHost::useScreens(bool on) {
    options_.screens = on;
    rebuild();
    return std::nullopt;
}

// With no game there is nothing to relaunch, so only the stored values are committed. Otherwise
// onBuilt has to run again, since Game::restart leaves a new game that did not come through
// game().
void GameHost::restartApp() {
    if (!game_) {
        store_.commit();
        return;
    }
    Game::restart(game_);
    if (options_.onBuilt) options_.onBuilt(*game_);
}

// Ticks until the game is both ready and loaded, at most 10 s of frames (600 at 1/60 s). Only a
// game that is not ready is an error; one that is ready but still loading at the limit is started
// all the same.
std::optional<std::string> GameHost::start(int level) {
    // As the loading screen does: the level choice comes once the configuration is applied.
    const long limit = std::lround(kStartWaitSeconds / kFrame);
    // A player can touch the board once the loading screen has gone.
    for (long i = 0; i < limit && !(game().ready() && game().loaded()); ++i) tick();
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
void GameHost::tapSkillGuide(const std::string& skill) {
    game().tapSkillGuide(skill);
}

// Gives nothing until the game is ready, which the script runner reports as a board that is not
// built.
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

// The due time is reckoned from wallStart_ and the total frame count, not from the last frame, so
// small sleep errors do not add up: frame 90 is due 1.5 s after the start. A due time already past
// does not wait, so late frames run on until they catch up.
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
// The leading :: picks the free function; without it the name would find this member, which takes
// no board.
std::string GameHost::boardJson() {
    return ::boardJson(game().board());
}

std::optional<std::string> GameHost::netJson() {
    return game().backendStatus();
}

std::optional<bool> GameHost::ready() {
    return game().ready();
}

// The game is built first, so requests it sends at start-up are counted. With no back end or no
// HTTP client the answer is true.
std::optional<bool> GameHost::netIdle() {
    game();
    const ch::HttpClient* http = options_.backend ? options_.backend->http : nullptr;
    return !http || http->inFlight() == 0;
}

// No value means that there is no local ad service to report on, while an all-default view means
// that the game is not ready yet. Kind, placement, seconds and close button are filled in only
// while an ad is on screen, and the button only if its node is found.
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

namespace {

// Nodes whose path ends with `path` at a name boundary, in tree order.
void collect(ch::Node* n, const std::string& path, std::vector<ch::Node*>& out) {
    // A destroyed node is not listed, but its children are still visited. The character before the
    // match has to be a slash: for "Root/HomePanel/PlayButton" (25 characters) and "PlayButton"
    // (10) that is index 14. "Button" alone does not match, as a "y" stands before it.
    if (!n->destroyed()) {
        const std::string p = n->path();
        if (p.size() >= path.size() && p.compare(p.size() - path.size(), path.size(), path) == 0 &&
            (p.size() == path.size() || p[p.size() - path.size() - 1] == '/'))
            out.push_back(n);
    }
    for (size_t i = 0; i < n->childCount(); ++i) collect(n->child(i), path, out);
}

std::vector<ch::Node*> matching(Game& g, const std::string& path) {
    std::vector<ch::Node*> out;
    collect(&g.engine().root(), path, out);
    return out;
}

}  // namespace

// Inactive matches are ignored, so a name shared with a hidden panel still works. Two or more
// active ones are an error and not a guess, and the message shows the first two full paths so the
// script can use a longer one.
std::optional<ch::Vec2> GameHost::nodeScreenPoint(const std::string& path, std::string& error) {
    Game& g = game();
    std::vector<ch::Node*> active;
    for (ch::Node* n : matching(g, path))
        if (n->activeInHierarchy()) active.push_back(n);
    if (active.empty()) {
        error = fmt::format("no active node \"{}\"", path);
        return std::nullopt;
    }
    if (active.size() > 1) {
        error = fmt::format("\"{}\" names {} active nodes: {} and {}", path, active.size(),
                            active[0]->path(), active[1]->path());
        return std::nullopt;
    }
    return g.worldToScreen(active[0]->worldPosition().xy());
}

// Prefers the first active match and falls back to the first inactive one. No match is not an
// error: the line then says that the node does not exist and is not active. Text and interactable
// appear only when the node has such a part.
std::optional<std::string> GameHost::nodeJson(const std::string& path) {
    Game& g = game();
    const std::vector<ch::Node*> all = matching(g, path);
    ch::Node* n = nullptr;
    for (ch::Node* c : all)
        if (c->activeInHierarchy()) {
            n = c;
            break;
        }
    if (!n && !all.empty()) n = all.front();
    nlohmann::json line;
    line["node"] = path;
    line["exists"] = n != nullptr;
    line["active"] = n && n->activeInHierarchy();
    if (n && n->text()) line["text"] = n->text()->text;
    if (n && n->button()) line["interactable"] = n->button()->interactable;
    return line.dump();
}

std::optional<std::string> GameHost::screenshot(const std::string& file) {
    if (!options_.screenshot) return std::string("screenshot is not available in this build");
    return options_.screenshot(game(), file);
}

// clockSet_ makes rebuild() carry the running date over to the next game; clockStart_ is what
// game() passes on.
std::optional<std::string> GameHost::setClock(const ch::DateTime& when) {
    clockSet_ = true;
    clockStart_ = when;
    // Before the launch the date waits for the game; after it the running game's calendar
    // jumps (a relaunch keeps it).
    if (game_) game_->engine().useEngineCalendar(when);
    return std::nullopt;
}

// Counts from the running calendar, else from a date set earlier, else from the default start. As
// setClock stores the result, two advances of one day before the launch add up to two days.
std::optional<std::string> GameHost::advanceClock(double seconds) {
    const ch::DateTime from =
        game_ ? game_->engine().calendar().now() : clockStart_.value_or(GameOptions{}.start);
    return setClock(from.addSeconds(seconds));
}

// A pop-up's name is tried before the two bubbles. An unknown name gets the sorted list of names
// from the running game.
std::optional<std::string> GameHost::show(const std::string& panel) {
    UIManager* ui = game().screens().ui;
    if (!ui) return std::string("this game has no screens");
    // Every pop-up by its node's name, as the game opens it; and the two bubbles.
    if (PopUp* p = ui->popUpNamed(panel)) {
        p->openDefault();
        return std::nullopt;
    }
    if (panel == "BoomBubble") {
        ui->showBoomBubble();
        return std::nullopt;
    }
    if (panel == "CashBubble") {
        ui->showCashBubble();
        return std::nullopt;
    }
    std::vector<std::string> names{"BoomBubble", "CashBubble"};
    for (const PopUp* p : ui->popUps()) names.push_back(p->node()->name());
    std::sort(names.begin(), names.end());
    return fmt::format("unknown panel \"{}\" (panels: {})", panel, fmt::join(names, ", "));
}
