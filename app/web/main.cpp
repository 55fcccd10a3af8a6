// cubeharbor in a browser: the window program's session driven by the browser's frames
// (emscripten_set_main_loop), the save store in the IndexedDB-backed folder /save, the back
// end over the page's Fetch API. The page (index.html and web-shell.js) mounts /save before
// main runs and writes it back after changes and when the page is hidden or left.
#include <SDL_mixer.h>
#include <emscripten.h>
#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "ads/AdSettings.h"
#include "app/bots/Bots.h"
#include "app/cubeharbor/BoardJson.h"
#include "app/cubeharbor/WindowApp.h"
#include "app/scene/Game.h"
#include "app/scene/SoundScene.h"
#include "backend/BackendContext.h"
#include "backend/PackagedCheck.h"
#include "backend/PackagedResources.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "platform/ads/LocalAdService.h"
#include "platform/attribution/FileAttribution.h"
#include "platform/store/SqliteStore.h"
#include "platform/web/FetchHttpClient.h"
#include "platform/web/WebDevice.h"
#include "screens/Mute.h"
#include "screens/PopUp.h"
#include "screens/UIManager.h"
#include "storage/ProgramSetup.h"

namespace {

constexpr const char* kSaveFolder = "/save";
// Settings the page found beside itself (settings.json), copied here before main runs.
constexpr const char* kPageSettings = "/settings.json";
constexpr const char* kResourceFolder = "/share/cubeharbor";

// clang-format off
// ?seed=N in the page's address makes a game repeatable; 0 when absent or not a number.
EM_JS(double, ch_page_seed, (), {
    const text = new URLSearchParams(location.search).get("seed");
    if (!text || text.length > 15) return 0;
    for (const c of text)
        if (c < "0" || c > "9") return 0;
    return Number(text);
});

// ?bot=NAME, or null.
EM_JS(char*, ch_page_bot, (), {
    const name = new URLSearchParams(location.search).get("bot");
    return name ? allocateUTF8(name) : 0;
});

// Tells the page that a frame is on the screen (for the loading screen and the tests).
EM_JS(void, ch_page_frame_drawn, (), {
    if (Module.chOnFirstFrame) {
        const first = Module.chOnFirstFrame;
        Module.chOnFirstFrame = null;
        first();
    }
});
// ?verbose in the page's address shows every log line in the console, not only warnings.
EM_JS(int, ch_page_verbose, (), {
    return new URLSearchParams(location.search).has("verbose") ? 1 : 0;
});

EM_JS(void, ch_console_line, (int warning, const char* line), {
    const text = UTF8ToString(line);
    if (warning) console.warn(text); else console.info(text);
});
// clang-format on

// The game's log in the console: warnings (what a player may need to know), everything with
// ?verbose. The log holds no player key (backend/ hides it in addresses).
void logToConsole() {
    static const bool verbose = ch_page_verbose() != 0;
    ch::Log::setSink(ch::Log::LeveledSink([](ch::LogLevel level, std::string_view line) {
        const bool warning = level == ch::LogLevel::Warning;
        if (warning || verbose) ch_console_line(warning ? 1 : 0, std::string(line).c_str());
    }));
}

struct WebRun {
    std::unique_ptr<ch::SqliteStore> store;
    std::unique_ptr<ch::FetchHttpClient> http;
    std::unique_ptr<ch::FileAttribution> attribution;
    BackendContext backend;
    WindowRunOptions options;
    std::unique_ptr<WindowSession> session;
    std::vector<double> frameMs;  // the wall time of each frame (the page has no CPU clock)
    bool hidden = false;
    bool ended = false;
    std::string boardText;
};

WebRun* g_run = nullptr;

// The page's pace (FramePace): the browser's frame rate while something moves; 30 frames a
// second while only a few things change gently, 20 once the picture has stayed the same, as the
// window paces itself; input (the page calls ch_web_wake) or a changed picture brings the full rate
// back.
constexpr int kGentleFrameMs = 33;
constexpr int kIdleFrameMs = 50;
FramePace g_pace;
FramePace::Rate g_rate = FramePace::Rate::Full;

void setRate(FramePace::Rate rate) {
    if (rate == g_rate) return;
    g_rate = rate;
    if (rate == FramePace::Rate::Full)
        emscripten_set_main_loop_timing(EM_TIMING_RAF, 1);
    else
        emscripten_set_main_loop_timing(
            EM_TIMING_SETTIMEOUT, rate == FramePace::Rate::Idle ? kIdleFrameMs : kGentleFrameMs);
}

void pace(const WindowSession::Frame& f) {
    setRate(g_run->options.bot.empty() ? g_pace.after(f) : FramePace::Rate::Full);
}

void frame() {
    const double start = emscripten_get_now();
    const WindowSession::Frame f = g_run->session->frame();
    if (g_run->frameMs.size() < 1'000'000) g_run->frameMs.push_back(emscripten_get_now() - start);
    if (!f.goOn) {
        g_run->session->close();
        g_run->ended = true;
        emscripten_cancel_main_loop();
        return;
    }
    pace(f);
    ch_page_frame_drawn();
}

int fail(const std::string& text) {
    fmt::print(stderr, "cubeharbor: {}\n", text);
    return 1;
}

}  // namespace

// The page is hidden or being left: the game goes to the background (pauses, reports) and
// everything is saved before the page copies /save to IndexedDB.
extern "C" EMSCRIPTEN_KEEPALIVE void ch_web_hidden() {
    if (!g_run || g_run->ended || g_run->hidden) return;
    g_run->hidden = true;
    g_run->session->setHostAway(true);
    g_run->session->game().commitStore();
    g_run->store->commit();
}

extern "C" EMSCRIPTEN_KEEPALIVE void ch_web_shown() {
    if (!g_run || g_run->ended || !g_run->hidden) return;
    g_run->hidden = false;
    g_run->session->setHostAway(false);
}

// Another tab takes the save over: the game ends here as on quitting (pauses, reports, saves)
// and draws no more frames; the page then copies /save to IndexedDB a last time.
extern "C" EMSCRIPTEN_KEEPALIVE void ch_web_stop() {
    if (!g_run || g_run->ended) return;
    g_run->session->close();
    g_run->store->commit();
    g_run->ended = true;
    emscripten_cancel_main_loop();
}

// For the page's tests: whether the game is away (hidden, turned, another window focused) and
// how many sounds are heard now.
extern "C" EMSCRIPTEN_KEEPALIVE int ch_web_away() {
    return g_run && !g_run->ended && g_run->session->away() ? 1 : 0;
}
extern "C" EMSCRIPTEN_KEEPALIVE int ch_web_audible() {
    int heard = 0;
    for (int c = 0, n = Mix_AllocateChannels(-1); c < n; ++c)
        heard += Mix_Playing(c) != 0 && Mix_Paused(c) == 0;
    return heard;
}

// Input reached the page: back to the browser's frame rate at once.
extern "C" EMSCRIPTEN_KEEPALIVE void ch_web_wake() {
    if (!g_run || g_run->ended) return;
    g_pace.wake();
    setRate(FramePace::Rate::Full);
}

// The game's mute (the M key does the same): 1 when it is muted now.
extern "C" EMSCRIPTEN_KEEPALIVE int ch_web_toggle_mute() {
    if (!g_run || g_run->ended) return 0;
    return screens::toggleMute(g_run->session->game().engine()) ? 1 : 0;
}

// The board as the game reports it (the `board` line of scripted runs), for the page's tests.
extern "C" EMSCRIPTEN_KEEPALIVE const char* ch_web_board() {
    if (!g_run || g_run->ended) return "";
    g_run->boardText = boardJson(g_run->session->game().board());
    return g_run->boardText.c_str();
}

// The page's view into the game for its tests, in the canvas's logical pixels (origin top
// left): whether the game has loaded, a node by its path (shown, where), a cell's centre.
ch::Vec2 canvasPoint(Game& game, ch::Vec2 world) {
    const ch::Vec2 screen = game.worldToScreen(world);
    return {screen.x, Game::kScreenHeight - screen.y};
}

extern "C" EMSCRIPTEN_KEEPALIVE int ch_web_loaded() {
    return g_run && !g_run->ended && g_run->session->game().loaded() ? 1 : 0;
}

// Nothing on the board moves or waits to happen (the countdown aside).
extern "C" EMSCRIPTEN_KEEPALIVE int ch_web_settled() {
    return g_run && !g_run->ended && g_run->session->game().isSettled() ? 1 : 0;
}

// The first shown node whose path ends with `path` at a name boundary (a row deep in a list:
// "RedeemItem_Paypal1/redeemButton").
ch::Node* endingIn(ch::Node& n, const std::string& path) {
    const std::string p = n.path();
    if (!n.destroyed() && n.activeInHierarchy() && p.size() > path.size() &&
        p.compare(p.size() - path.size(), path.size(), path) == 0 &&
        p[p.size() - path.size() - 1] == '/')
        return &n;
    for (size_t i = 0; i < n.childCount(); ++i)
        if (ch::Node* found = endingIn(*n.child(i), path)) return found;
    return nullptr;
}

// {"shown":true,"x":..,"y":..,"text":..}; "" when there is no such node. Paths as the screens
// name them ("HomePanel/PlayButton"), looked up under the canvas, its window group, the root,
// then anywhere by its path's end.
extern "C" EMSCRIPTEN_KEEPALIVE const char* ch_web_node(const char* path) {
    if (!g_run || g_run->ended) return "";
    Game& game = g_run->session->game();
    ch::Node& root = game.engine().root();
    ch::Node* n = root.find(std::string("game/Canvas/") + path);
    if (!n) n = root.find(std::string("game/Canvas/WindowGroup/") + path);
    if (!n) n = root.find(path);
    if (!n) n = endingIn(root, path);
    g_run->boardText.clear();
    if (!n) return "";
    const ch::Vec2 at = canvasPoint(game, n->worldPosition().xy());
    nlohmann::json line = {{"shown", n->activeInHierarchy()}, {"x", at.x}, {"y", at.y}};
    // What it says, and for a field what was typed into it and whether it has the keyboard.
    if (n->text()) line["text"] = n->text()->text;
    if (n->inputField()) {
        line["text"] = n->inputField()->text;
        line["focused"] = game.engine().focusedField() == n;
    }
    g_run->boardText = line.dump();
    return g_run->boardText.c_str();
}

// The wall time of the frames so far, for measuring the page: {"frames","mean_ms","p50_ms",
// "p95_ms","max_ms"}.
extern "C" EMSCRIPTEN_KEEPALIVE const char* ch_web_frame_times() {
    if (!g_run || g_run->ended || g_run->frameMs.empty()) return "";
    std::vector<double> ms = g_run->frameMs;
    std::sort(ms.begin(), ms.end());
    double sum = 0;
    for (double m : ms) sum += m;
    auto at = [&](double p) {
        return ms[static_cast<size_t>(p * static_cast<double>(ms.size() - 1))];
    };
    g_run->boardText = fmt::format(
        R"({{"frames":{},"mean_ms":{:.3f},"p50_ms":{:.3f},"p95_ms":{:.3f},"max_ms":{:.3f}}})",
        ms.size(), sum / static_cast<double>(ms.size()), at(0.5), at(0.95), ms.back());
    return g_run->boardText.c_str();
}

// Forgets the frame times so far (a measurement of one stretch of play starts here).
extern "C" EMSCRIPTEN_KEEPALIVE void ch_web_frame_times_reset() {
    if (g_run) g_run->frameMs.clear();
}

// Opens a pop-up by its node's name the way the game does ("PausePanel", "New_Skill_Knife"),
// for measuring the page: 1 when there is one of that name.
extern "C" EMSCRIPTEN_KEEPALIVE int ch_web_show(const char* panel) {
    if (!g_run || g_run->ended) return 0;
    UIManager* ui = g_run->session->game().screens().ui;
    PopUp* popUp = ui ? ui->popUpNamed(panel) : nullptr;
    if (!popUp) return 0;
    popUp->openDefault();
    return 1;
}

// The page's paste (the system clipboard's text) for the focused field: 1 when a field has
// the focus and takes it, 0 when nothing is being typed into.
extern "C" EMSCRIPTEN_KEEPALIVE int ch_web_paste(const char* text) {
    if (!g_run || g_run->ended || !text) return 0;
    ch::Engine& engine = g_run->session->game().engine();
    if (!engine.focusedField()) return 0;
    engine.input().typeText(text);
    return 1;
}

// The back end's state as the game reports it (ready, configSource, registered, ...).
extern "C" EMSCRIPTEN_KEEPALIVE const char* ch_web_net() {
    if (!g_run || g_run->ended) return "";
    g_run->boardText = g_run->session->game().backendStatus();
    return g_run->boardText.c_str();
}

extern "C" EMSCRIPTEN_KEEPALIVE const char* ch_web_cell(int col, int row) {
    if (!g_run || g_run->ended) return "";
    Game& game = g_run->session->game();
    const ch::Vec2 at = canvasPoint(game, game.cellCenter(col, row));
    g_run->boardText = fmt::format(R"({{"x":{},"y":{}}})", at.x, at.y);
    return g_run->boardText.c_str();
}

int main() {
    logToConsole();
    ch::setPackagedResourceDir(kResourceFolder);
    if (const std::string broken = ch::checkPackagedResources(); !broken.empty())
        return fail(fmt::format("a packaged document of the game does not read ({})", broken));
    std::error_code ec;
    const std::string settingsPath =
        std::filesystem::exists(kPageSettings, ec) ? kPageSettings : std::string();
    std::string error;
    const std::optional<ProgramSetup> data = setUpProgram(kSaveFolder, settingsPath, error);
    if (!data) return fail(error);

    auto run = std::make_unique<WebRun>();
    run->store =
        ch::SqliteStore::open(data->storePath, error, ch::SqliteStore::OnDamage::MoveAside);
    if (!run->store)
        return fail(fmt::format("the save store {} cannot be opened: {}", data->storePath, error));

    run->backend.settings = backendSettingsFrom(data->settings);
    if (!run->backend.settings.backendUrl.empty()) {
        run->http = std::make_unique<ch::FetchHttpClient>();
        run->backend.http = run->http.get();
    }
    run->attribution = std::make_unique<ch::FileAttribution>(data->dataFolder + "/" +
                                                             ch::FileAttribution::kFileName);
    run->backend.attribution = run->attribution.get();
    run->backend.device = ch::webDeviceFacts(CH_APP_VERSION);

    // ?bot=greedy lets a bot play, as --bot does on the desktop (for watching and measuring).
    char* bot = ch_page_bot();
    if (bot) {
        for (const std::string& name : botNames())
            if (name == bot) run->options.bot = name;
        std::free(bot);
    }
    const double pageSeed = ch_page_seed();
    const uint64_t seed =
        pageSeed > 0 ? static_cast<uint64_t>(pageSeed) : uint64_t{std::random_device{}()};
    ch::LocalAdOptions adOptions;
    adOptions.fillRate = data->settings.ad_fill_rate;
    adOptions.seed = seed ^ 0x5eed'ad5eULL;  // the ads' own draws, apart from the game's

    WindowRunOptions& wo = run->options;
    wo.backend = &run->backend;
    wo.switches = SceneSwitches{data->settings.need_delete, data->settings.is_test};
    wo.seed = seed;
    wo.makeAdService = ch::localAdServiceMaker(adOptions);
    wo.ads = adSettingsFrom(data->settings);
    wo.systemClock = true;
    wo.screenSettings.supportEmail = data->settings.support_email;
    wo.screenSettings.displayName = data->settings.display_name;
    wo.screenSettings.packageName = data->settings.package_name;
    wo.screenSettings.openUrl = [](const std::string& url) { ch::openUrl(url); };
    run->session = std::make_unique<WindowSession>(*run->store, run->options);
    if (!run->session->open()) return 1;

    g_run = run.release();  // lives as long as the page
    // The browser's own frame rate (requestAnimationFrame); main returns to it at once.
    emscripten_set_main_loop(frame, 0, false);
    return 0;
}
