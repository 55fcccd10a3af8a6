// cubeharbor-sim: bots play whole games headless and report the figures as one JSON document,
// and as a page of charts when asked.
#include <fmt/format.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <charconv>
#include <fstream>
#include <iostream>

#include "app/bots/Bots.h"
#include "app/cubeharbor/GameHost.h"
#include "app/cubeharbor/ScriptRunner.h"
#include "app/scene/Game.h"
#include "app/sim/HtmlReport.h"
#include "app/sim/Progress.h"
#include "app/sim/Simulator.h"
#include "app/sim/StopSignals.h"
#include "app/sim/Sweep.h"
#include "app/sim/Workers.h"
#include "backend/PackagedCheck.h"
#include "backend/PackagedResources.h"
#include "engine/Log.h"
#include "storage/MemoryStore.h"
#include "storage/Settings.h"

namespace {

// Why the game would not apply the document, or empty. The game's own log line of it is kept
// quiet: the caller says it once, with the program's name.
std::string documentError(const std::string& text) {
    // The sink is shared by the whole process, so the previous one is kept and put back before
    // returning.
    const ch::Log::LeveledSink previous = ch::Log::setSink([](std::string_view) {});
    ch::MemoryStore probeStore;
    std::string error;
    {
        // The inner scope ends the probe game while the log is still quiet and after its error has
        // been copied out. The store is declared before it because the game is given its address
        // and must not outlive it.
        Game probe(&probeStore, 1, text);
        error = probe.configError();
    }
    ch::Log::setSink(previous);
    return error;
}

// The document's text, refused when it does not read: the game would silently fall back to
// the packaged default, and the figures would be of the wrong configuration.
std::optional<std::string> readConfig(const std::string& path) {
    std::optional<std::string> text = readTextFile(path);
    if (!text) {
        fmt::print(stderr, "cubeharbor-sim: the configuration document {} cannot be read\n", path);
        return std::nullopt;
    }
    // Tried on a throwaway game, so the test is the game's own reading of the document and not a
    // second set of rules kept here.
    if (const std::string error = documentError(*text); !error.empty()) {
        fmt::print(stderr, "cubeharbor-sim: the configuration document {} does not read: {}\n",
                   path, error);
        return std::nullopt;
    }
    return text;
}

// A whole number from lo to hi, all of the text: "-1", "abc" and "3x" are refused (a
// negative seed would silently wrap around).
std::optional<uint64_t> wholeNumber(const std::string& option, const std::string& text, uint64_t lo,
                                    uint64_t hi) {
    uint64_t v = 0;
    const char* end = text.data() + text.size();
    // from_chars takes no sign or leading space for an unsigned type, so "-1" fails at once. "3x"
    // does parse, as 3, but leaves at on the x, which the comparison with end catches. A number
    // too large for 64 bits comes back as an error in ec.
    const auto [at, ec] = std::from_chars(text.data(), end, v);
    if (text.empty() || ec != std::errc() || at != end || v < lo || v > hi) {
        fmt::print(stderr, "cubeharbor-sim: {} {}: expected a whole number from {} to {}\n", option,
                   text, lo, hi);
        return std::nullopt;
    }
    return v;
}

#ifndef CH_APP_VERSION
// Used when the build does not define the version, so --version still prints something.
#define CH_APP_VERSION "unknown"
#endif

}  // namespace

// Works in a fixed order: parse the options, check them and the documents they name, open the
// report, play, then write. A problem with the options is thus reported before a game is played.
// Exit codes: 0 for a finished run, 1 for a broken installation or a report not written in full, 2
// for options or input files refused, 128 plus the signal for a run stopped by one.
int main(int argc, char** argv) {
    CLI::App app{"Cube Harbor balance simulator: bots play whole games and report figures"};
    SimPlan plan;
    SimOptions& o = plan.options;
    // The numbers among these are taken as text and go through wholeNumber after parsing. An empty
    // text is treated as an option not given, and leaves the plan's own default in place.
    std::string config, versus, dataDir, settings, gamesText, seedText, sweepText;
    // Set before parsing, so --jobs can replace it.
    plan.jobs = availableCores();
    app.set_version_flag("--version", std::string("cubeharbor-sim ") + CH_APP_VERSION);
    app.add_option("--games", gamesText, "Games to play per run (1 to 1000000; default 10)");
    app.add_option("--seed", seedText,
                   "Seed of the run, a whole number from 0 (each game's seed derives from it)");
    app.add_option("--config", config, "Configuration document to play with")
        ->check(CLI::ExistingFile);
    app.add_option("--versus", versus,
                   "A second configuration document: the same games under both, compared")
        ->check(CLI::ExistingFile);
    // The delimiter splits "greedy,random" into two entries, and each is checked against the known
    // names. Repeats are still let through here and dropped further down.
    app.add_option("--bot", plan.bots, "The player: random or greedy, or both (greedy,random)")
        ->delimiter(',')
        ->check(CLI::IsMember(botNames()));
    app.add_option("--max-minutes", o.maxMinutes, "Virtual minutes per game at most")
        ->check(CLI::Range(0.0, 100000.0));
    app.add_option("--resume-every", o.resumeEvery,
                   "Relaunch from the store every K rises and compare the rebuilt board")
        ->check(CLI::Range(0, 1000000));
    app.add_flag("--skills", o.skills, "Use the bomb and revive when offered");
    app.add_option("--level", o.level, "Starting board maximum (5, 10 or 15)")
        ->check(CLI::IsMember({5, 10, 15}));
    app.add_option("--trace-game", o.traceGame,
                   "Write game I's replay script (for cubeharbor --script) to stderr "
                   "(of the first configuration and bot)");
    std::string reportPath;
    app.add_option("--report", reportPath, "Also write the run as one page of charts (HTML)");
    app.add_option("--jobs", plan.jobs, "Games played at once (default: the cores there are)")
        ->check(CLI::Range(1, 4096));
    app.add_option("--sweep", sweepText,
                   "FIELD=FROM:TO:STEP: play the same games at each value of one field of the "
                   "configuration (e.g. Init.interval=8:16:1) and chart each figure against it");
    app.add_flag("--curves", plan.curves,
                 "Add each run's survival and progression curves to the JSON");
    app.add_option("--max-wall-minutes", plan.maxWallMinutes,
                   "Real minutes at most; then the games played so far are written, marked "
                   "partial (as on Ctrl-C or SIGTERM)")
        ->check(CLI::Range(0.0, 1e6));
    std::string daysText, sessionsText, sessionGamesText, policyPath;
    app.add_option("--days", daysText,
                   "Play each player's N days through the game with its screens and economy "
                   "(1 to 365): --games is then the number of players");
    app.add_option("--sessions-a-day", sessionsText,
                   "App starts a day with --days, spread over 08:00 to 22:00 (default 3)");
    app.add_option("--games-a-session", sessionGamesText,
                   "Games played each app start with --days (default 3)");
    app.add_option("--policy", policyPath,
                   "JSON file: how offers are answered with --days, chances per offer kind "
                   "({\"cash_reward\": {\"plain\": 0.5, \"video\": 0.5}}) or \"bot\"; "
                   "default: the bot's own rule (the video wherever there is one)");
    // Every program takes these; games run on an in-memory store, so nothing is written.
    app.add_option("--data-dir", dataDir, "Accepted for symmetry; games use an in-memory store");
    app.add_option("--settings", settings, "Settings file (JSON)");
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // The library reports --help and --version by throwing as well, with exit code 0; app.exit
        // prints their text. Real mistakes go on to the program's own message and code 2.
        if (e.get_exit_code() == 0) return app.exit(e);  // --help, --version
        fmt::print(stderr, "cubeharbor-sim: {}\ncubeharbor-sim: see --help for the options\n",
                   e.what());
        return 2;
    }
    // Without the game's documents every game would sit on an empty board until the time limit
    // and the figures would read as a real run.
    if (const std::string broken = ch::checkPackagedResources(); !broken.empty()) {
        fmt::print(stderr,
                   "cubeharbor-sim: a packaged document of the game does not read ({}); "
                   "the installation is broken\n",
                   broken);
        return 1;
    }
    if (!gamesText.empty()) {
        const auto games = wholeNumber("--games", gamesText, 1, 1000000);
        if (!games) return 2;
        // The upper limit given to wholeNumber keeps this cast to int in range, as it does for the
        // counts below.
        o.games = static_cast<int>(*games);
    }
    if (!seedText.empty()) {
        // The whole unsigned 64-bit range is open to seeds, so no cast is needed.
        const auto seed = wholeNumber("--seed", seedText, 0, UINT64_MAX);
        if (!seed) return 2;
        o.seed = *seed;
    }
    if (!daysText.empty()) {
        // The lower limit of 1 leaves 0 free to mean single games, which the checks below rely on.
        const auto days = wholeNumber("--days", daysText, 1, 365);
        if (!days) return 2;
        o.days = static_cast<int>(*days);
    }
    if (!sessionsText.empty()) {
        const auto n = wholeNumber("--sessions-a-day", sessionsText, 1, 12);
        if (!n) return 2;
        o.sessions = static_cast<int>(*n);
    }
    if (!sessionGamesText.empty()) {
        const auto n = wholeNumber("--games-a-session", sessionGamesText, 1, 100);
        if (!n) return 2;
        o.gamesPerSession = static_cast<int>(*n);
    }
    // Refused instead of ignored: without days these options would change nothing, and the figures
    // would look as if they had.
    if (o.days == 0 &&
        (!sessionsText.empty() || !sessionGamesText.empty() || !policyPath.empty())) {
        fmt::print(stderr,
                   "cubeharbor-sim: --sessions-a-day, --games-a-session and --policy shape a "
                   "player's days: give --days too\n");
        return 2;
    }
    // The opposite case, options that belong to single games. Resuming counts as asked for above
    // 0, tracing from 0 up, since game 0 can be traced.
    if (o.days > 0 && (plan.curves || o.resumeEvery > 0 || o.traceGame >= 0)) {
        fmt::print(stderr,
                   "cubeharbor-sim: --days plays whole days; --curves, --resume-every and "
                   "--trace-game are for single games\n");
        return 2;
    }
    if (!policyPath.empty()) {
        const std::optional<std::string> text = readTextFile(policyPath);
        if (!text) {
            fmt::print(stderr, "cubeharbor-sim: the policy {} cannot be read\n", policyPath);
            return 2;
        }
        std::string error;
        // The path goes along with the text; an empty result means the policy was refused, with
        // the reason in error.
        o.policy = parseDayPolicy(policyPath, *text, error);
        if (!o.policy) {
            fmt::print(stderr, "cubeharbor-sim: {}\n", error);
            return 2;
        }
        o.policyPath = policyPath;
    }
    if (!settings.empty()) {
        std::string error;
        // Loaded before any document is tried on a game and before the run, so both come after the
        // settings are in place.
        if (!Settings::load(settings, error)) {
            fmt::print(stderr, "cubeharbor-sim: {}\n", error);
            return 2;
        }
    }
    // Each bot once, in the order given.
    std::vector<std::string> bots;
    // A linear search and not a set, which would sort the names: "random,greedy,random" becomes
    // random, greedy.
    for (const std::string& b : plan.bots)
        if (std::find(bots.begin(), bots.end(), b) == bots.end()) bots.push_back(b);
    plan.bots = bots;
    // front() needs at least one bot in the list. The options carry a single bot, so they get the
    // first.
    o.bot = plan.bots.front();
    if (!config.empty()) {
        o.configPath = config;
        // Read before the sweep is handled, because the sweep takes this document as its base.
        o.configDocument = readConfig(config);
        if (!o.configDocument) return 2;
    }
    if (!versus.empty()) {
        plan.versusPath = versus;
        plan.versusDocument = readConfig(versus);
        if (!plan.versusDocument) return 2;
    }
    if (!sweepText.empty()) {
        if (plan.versusDocument) {
            fmt::print(stderr,
                       "cubeharbor-sim: --sweep and --versus: one at a time (a sweep plays the "
                       "--config document at each value)\n");
            return 2;
        }
        std::string error;
        std::optional<Sweep> sweep = parseSweep(sweepText, error);
        // Without --config the sweep varies the packaged document.
        const std::optional<std::string> base =
            o.configDocument ? o.configDocument : ch::readPackagedText("LocationData");
        // The returned bool is not needed: a failure leaves its message in error, which the next
        // line tests together with a failed parse.
        if (sweep && base) makeSweepDocuments(*sweep, *base, error);
        if (!sweep || !error.empty()) {
            fmt::print(stderr, "cubeharbor-sim: {}\n", error);
            return 2;
        }
        // Each value's document must read as the game reads it, or that run would play the
        // packaged default instead.
        for (size_t v = 0; v < sweep->values.size(); ++v) {
            // One trial game per value, so 8:16:1 makes nine. A field can be a valid number and
            // still give a document the game refuses at some values only.
            if (const std::string error = documentError(sweep->documents[v]); !error.empty()) {
                fmt::print(stderr,
                           "cubeharbor-sim: --sweep {}: at {} the document does not read: {}\n",
                           sweepText, sweep->values[v], error);
                return 2;
            }
        }
        // Handed to the plan only after every value has passed.
        plan.sweep = std::move(sweep);
    }
    // Refused before the games, not after them: a long run is not lost to a bad path.
    std::ofstream report;
    if (!reportPath.empty()) {
        if (const std::string why = reportHtmlUnavailable(); !why.empty()) {
            fmt::print(stderr, "cubeharbor-sim: --report: {}\n", why);
            return 2;
        }
        // Opening empties an existing file at once, so this comes after the option checks: a
        // mistyped option does not cost the last report. Binary mode keeps the line ends as
        // written.
        report.open(reportPath, std::ios::binary | std::ios::trunc);
        if (!report) {
            fmt::print(stderr, "cubeharbor-sim: the report {} cannot be written\n", reportPath);
            return 2;
        }
    }
    // Needs the finished plan for its total, so it comes after the bots and the sweep are settled.
    // The trace script goes to stderr too, so the flag is false while a game is traced, as it is
    // when stderr is not a terminal.
    ProgressLine progress(totalGames(plan), ::isatty(STDERR_FILENO) && o.traceGame < 0);
    // Ctrl-C and SIGTERM end the games, not the run: what was played is still written.
    catchStopSignals();
    const SimOutcome outcome = simulate(plan, [&](int done) { progress.update(done); });
    progress.finish();
    // Set for any early end the simulation reports, not only a signal. The count is taken from the
    // first run, or is 0 when there is none.
    if (!outcome.stopped.empty())
        fmt::print(stderr, "cubeharbor-sim: {}: writing the {} games per run played so far\n",
                   outcome.stopped,
                   outcome.runs.empty() ? 0 : outcome.runs.front().result.games.size());
    // The JSON goes out before the report, so a failure to write the page does not lose the
    // figures. The program's own messages go to stderr, which leaves stdout fit for a pipe.
    std::cout << reportJson(plan, outcome);
    std::cout.flush();
    if (report.is_open()) {
        report << reportHtml(plan, outcome);
        // Closing flushes what is still buffered, so a full disk may show only now; the stream is
        // therefore tested after the close and not before.
        report.close();
        if (!report) {
            fmt::print(stderr, "cubeharbor-sim: the report {} could not be written in full\n",
                       reportPath);
            // This failure wins over the signal code below when both apply.
            return 1;
        }
    }
    // Stopped by a signal: the shell's convention, so a script sees the run was cut short.
    if (const int signal = stopSignal()) return 128 + signal;
    return 0;
}
