// cubeharbor: the game in a window, or headless on the virtual clock (scripted runs,
// screenshots, long runs paced to the wall clock).
#include <fmt/format.h>

#include <malloc.h>
#include <CLI/CLI.hpp>

#include <atomic>
#include <charconv>
#include <csignal>
#include <filesystem>
#include <functional>
#include <iostream>
#include <limits>
#include <memory>
#include <random>

#include "ads/AdSettings.h"
#include "app/bots/Bots.h"
#include "app/cubeharbor/GameHost.h"
#include "app/cubeharbor/ProgramBackend.h"
#include "app/cubeharbor/ScriptRunner.h"
#include "app/cubeharbor/WindowApp.h"
#include "app/cubeharbor/WindowRaise.h"
#include "app/scene/Game.h"
#include "backend/PackagedCheck.h"
#include "engine/Log.h"
#include "platform/ads/LocalAdService.h"
#include "platform/device/DesktopDevice.h"
#include "platform/log/LogFile.h"
#include "platform/sdl/SceneRenderer.h"
#include "platform/sdl/SdlWindow.h"
#include "platform/store/SaveLock.h"
#include "platform/store/SqliteStore.h"
#include "storage/ProgramSetup.h"
#include "storage/Settings.h"

namespace {

// Reports sent on quit get this long to arrive.
constexpr double kQuitDrainSeconds = 2.0;

std::atomic<bool> g_stop{false};
void onSignal(int) {
    g_stop = true;
}

int runScript(GameHost& host, const std::string& path) {
    const std::optional<std::string> text = readTextFile(path);
    if (!text) {
        fmt::print(stderr, "cubeharbor: the script {} cannot be read\n", path);
        return kScriptErrorExit;
    }
    const ParsedScript parsed = parseScript(*text);
    if (parsed.error) {
        fmt::print(stderr, "cubeharbor: {}: {}\n", path, parsed.error->text());
        return kScriptErrorExit;
    }
    ScriptRunner runner(host, std::cout);
    if (auto error = runner.run(parsed.commands)) {
        std::cout.flush();
        fmt::print(stderr, "cubeharbor: {}: {}\n", path, error->text());
        host.finish();
        return kScriptErrorExit;
    }
    host.finish();
    return 0;
}

// Headless with no script: the game runs on until stopped (SIGINT / SIGTERM) or for the
// frames asked; without a frame count it keeps pace with the wall clock.
int runHeadless(GameHost& host, int64_t frames, bool realtime) {
    // Nothing shows on its own here, so say what is going on.
    if (frames < 0)
        fmt::print(stderr,
                   "cubeharbor: headless with no script: the game runs with no window or sound{}"
                   " until stopped (Ctrl+C); --script FILE plays a script\n",
                   realtime ? ", paced to the wall clock," : "");
    else
        fmt::print(stderr,
                   "cubeharbor: headless with no script: {} frames of the game with no window "
                   "or sound, then the game stops\n",
                   frames);
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    for (int64_t i = 0; (frames < 0 || i < frames) && !g_stop; ++i) host.tick();
    host.finish();
    return 0;
}

// The exit code of a run whose last values could not be saved.
constexpr int kUnsavedExit = 1;
// Another game has the save open (and its window could not be raised).
constexpr int kAlreadyRunningExit = 1;
// How long a second start waits for the running game to raise its window.
constexpr int kRaiseWaitMs = 3000;

// One last attempt to save; false (and said on stderr) when values are left unsaved.
bool savedAtEnd(ch::SqliteStore& store) {
    store.flush();
    if (!store.unsaved()) return true;
    fmt::print(stderr, "cubeharbor: the last values could not be saved to {}: {}\n", store.path(),
               store.lastError());
    return false;
}

// Screenshots of a scripted run: one hidden window of a phone's size, made on the first shot.
class OffscreenShots {
  public:
    std::optional<std::string> take(Game& game, const std::string& file) {
        if (!window_) {
            window_ = std::make_unique<ch::SdlWindow>();
            ch::WindowOptions wo;
            wo.logicalSize = {Game::kScreenWidth, Game::kScreenHeight};
            wo.offscreen = true;
            wo.pixelSize = {450, 800};
            if (!window_->open(wo)) {
                std::string e = window_->error();
                window_.reset();
                return "no off-screen window for screenshots: " + e;
            }
            renderer_ = std::make_unique<ch::SceneRenderer>(window_->renderer());
        }
        renderer_->draw(game.engine());
        if (!window_->saveScreenshot(file))
            return fmt::format("the screenshot {} could not be written", file);
        return std::nullopt;
    }
    ~OffscreenShots() {
        renderer_.reset();
        window_.reset();
    }

  private:
    std::unique_ptr<ch::SdlWindow> window_;
    std::unique_ptr<ch::SceneRenderer> renderer_;
};

// A check of an option's text: digits only, in T's range (CLI11 alone would let "-1" wrap
// around into an unsigned number).
template <class T>
CLI::Validator wholeNumber(const char* what) {
    return CLI::Validator(
        [what](const std::string& text) {
            T n{};
            const char* end = text.data() + text.size();
            const auto [at, ec] = std::from_chars(text.data(), end, n);
            const bool digits =
                !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
            if (digits && ec == std::errc() && at == end) return std::string();
            return fmt::format("\"{}\" is not {} (a whole number from 0 to {})", text, what,
                               std::numeric_limits<T>::max());
        },
        "N");
}

ScreenSettings screenSettingsFrom(const Settings& settings) {
    ScreenSettings s;
    s.supportEmail = settings.support_email;
    s.displayName = settings.display_name;
    s.packageName = settings.package_name;
    s.openUrl = [](const std::string& url) {
        if (!ch::openUrl(url)) ch::Log::write("could not open " + url);
    };
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    // The software renderer's scaled copies make and free large scratch surfaces every frame;
    // with glibc's self-raising threshold they would end up kept in the heap for good.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    CLI::App app{"Cube Harbor, the merge board game"};
    app.name("cubeharbor");
    app.set_version_flag("--version", "cubeharbor " CH_APP_VERSION);
    app.failure_message([](const CLI::App*, const CLI::Error& e) {
        return fmt::format("cubeharbor: {} (--help for more)\n", e.what());
    });
    std::string dataDir, settingsPath, scriptPath, screenshot, botName, statsPath;
    bool headless = false, realtime = false, verbose = false, scriptHelp = false;
    std::optional<uint64_t> seed;
    int64_t frames = -1;
    app.add_option("--data-dir", dataDir,
                   "Folder of the save store, the settings and the log (default: the XDG "
                   "folders: ~/.local/share/cubeharbor, ~/.config/cubeharbor and "
                   "~/.local/state/cubeharbor)");
    app.add_option("--settings", settingsPath, "Settings file (JSON)");
    app.add_flag("--headless", headless, "No window, no sound: the virtual clock");
    app.add_option("--script", scriptPath, "Play a script of commands (with --headless)")
        ->check(CLI::ExistingFile);
    app.add_flag("--script-help", scriptHelp, "List the script's commands (a Markdown table)");
    app.add_option("--seed", seed, "Seed of the game's random draws")
        ->check(wholeNumber<uint64_t>("a seed"));
    app.add_flag("--verbose", verbose,
                 "Show every log line on the terminal (it shows warnings; the log file in the "
                 "data folder keeps everything)");
    app.add_flag("--realtime", realtime, "Pace the virtual clock to the wall clock (headless)");
    app.add_option("--screenshot", screenshot, "Write the last frame drawn as a BMP file");
    app.add_option("--frames", frames, "Stop after this many frames")
        ->check(wholeNumber<int64_t>("a count of frames"));
    app.add_option("--bot", botName, "Let a bot play in the window (watch, or measure)")
        ->check(CLI::IsMember(botNames()));
    app.add_option("--stats", statsPath,
                   "Write the window's frame figures (JSON) to this file when it closes");
    try {
        app.parse(argc, argv);
    } catch (const CLI::Success& e) {
        return app.exit(e);  // --help, --version
    } catch (const CLI::ParseError& e) {
        app.exit(e);
        return kScriptErrorExit;
    }
    if (scriptHelp) {
        fmt::print("{}", scriptHelpTable());
        return 0;
    }
    if (!scriptPath.empty() && !headless) {
        fmt::print(stderr, "cubeharbor: --script needs --headless\n");
        return kScriptErrorExit;
    }
    if (!scriptPath.empty() && !screenshot.empty()) {
        fmt::print(stderr, "cubeharbor: --screenshot does not go with --script\n");
        return kScriptErrorExit;
    }

    // Without its packaged documents the game could never become ready.
    if (const std::string broken = ch::checkPackagedResources(); !broken.empty()) {
        fmt::print(stderr,
                   "cubeharbor: a packaged document of the game does not read ({}); "
                   "the installation is broken\n",
                   broken);
        return 1;
    }
    std::string error;
    std::optional<ProgramSetup> data = setUpProgram(dataDir, settingsPath, error);
    if (!data) {
        fmt::print(stderr, "cubeharbor: {}\n", error);
        return kScriptErrorExit;
    }
    // One game per save: a second one on the same data folder would write over the first's.
    const ch::SaveLock::Taken saveLock = ch::SaveLock::take(data->dataFolder);
    if (saveLock.busy) {
        // A window start raises the running game's window instead, when that one can.
        std::string unraised;
        if (!headless && ch::askToRaise(data->dataFolder, kRaiseWaitMs, unraised)) {
            fmt::print(stderr,
                       "cubeharbor: Cube Harbor is already running on the save in {}{}: "
                       "its window is brought to the front\n",
                       data->dataFolder,
                       saveLock.holder > 0 ? fmt::format(" (process {})", saveLock.holder) : "");
            return 0;
        }
        const std::string text = fmt::format(
            "{}{}; close it first (or give this one another --data-dir)", saveLock.error,
            saveLock.holder > 0 ? fmt::format(" (process {})", saveLock.holder) : "");
        fmt::print(stderr, "cubeharbor: {}\n", text);
        if (!headless) ch::showMessageBox("Cube Harbor is already running", text);
        return kAlreadyRunningExit;
    }
    // The log from here on: all of it in the log's folder, warnings on the terminal. A log
    // whose folder cannot be made goes to the terminal only (the log says so there).
    if (!prepareLog(*data, error)) fmt::print(stderr, "cubeharbor: {}\n", error);
    ch::LogFile log(data->logPath, verbose);
    for (const std::string& note : data->notes) ch::Log::write(note);
    if (!saveLock.lock)
        ch::Log::warn("no lock on the save, two games could share it: " + saveLock.error);
    // A damaged store is put aside (the open logs where) and the game starts on a fresh one.
    std::unique_ptr<ch::SqliteStore> store =
        ch::SqliteStore::open(data->storePath, error, ch::SqliteStore::OnDamage::MoveAside);
    if (!store) {
        fmt::print(stderr, "cubeharbor: the save store {} cannot be opened: {}\n", data->storePath,
                   error);
        return 1;
    }

    ProgramBackend backend(*data, CH_APP_VERSION);
    const SceneSwitches switches{data->settings.need_delete, data->settings.is_test};
    const uint64_t gameSeed = seed.value_or(headless ? 1 : std::random_device{}());
    ch::LocalAdOptions adOptions;
    adOptions.fillRate = data->settings.ad_fill_rate;
    adOptions.seed = gameSeed ^ 0x5eed'ad5eULL;  // the ads' own draws, apart from the game's
    const AdSettings ads = adSettingsFrom(data->settings);
    // A window on the screen answers the next start on its save by coming to the front.
    std::unique_ptr<ch::RaiseListener> raiseListener;
    if (!headless && saveLock.lock) {
        raiseListener = ch::RaiseListener::listen(data->dataFolder, error);
        if (!raiseListener) ch::Log::warn("a second start will not raise this window: " + error);
    }
    if (!headless || !screenshot.empty()) {
        WindowRunOptions wo;
        if (raiseListener)
            wo.answerRaises = [&raiseListener](const std::function<bool()>& up) {
                raiseListener->answer(up);
            };
        wo.backend = backend.context();
        wo.switches = switches;
        wo.seed = gameSeed;
        wo.makeAdService = ch::localAdServiceMaker(adOptions);
        wo.ads = ads;
        wo.offscreen = headless;
        wo.frames = frames;
        wo.screenshot = screenshot;
        wo.bot = botName;
        wo.statsPath = statsPath;
        wo.systemClock = !headless;
        wo.screenSettings = screenSettingsFrom(data->settings);
        const int code = runWindow(*store, wo);
        backend.drain(kQuitDrainSeconds);
        return savedAtEnd(*store) ? code : (code ? code : kUnsavedExit);
    }

    GameHostOptions ho;
    ho.seed = gameSeed;
    ho.makeAdService = ch::localAdServiceMaker(adOptions);
    ho.ads = ads;
    ho.realtime = realtime || (scriptPath.empty() && frames < 0);
    ho.backend = backend.context();
    ho.switches = switches;
    ho.screenSettings = screenSettingsFrom(data->settings);
    OffscreenShots shots;
    ho.screenshot = [&shots](Game& g, const std::string& file) { return shots.take(g, file); };
    GameHost host(*store, std::move(ho));
    const int code =
        scriptPath.empty() ? runHeadless(host, frames, ho.realtime) : runScript(host, scriptPath);
    backend.drain(kQuitDrainSeconds);
    return savedAtEnd(*store) ? code : (code ? code : kUnsavedExit);
}
