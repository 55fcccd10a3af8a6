// cubeharbor-sim: bots play whole games headless and report the figures as one JSON document,
// and as a page of charts when asked.
#include <fmt/format.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <fstream>
#include <iostream>

#include "app/bots/Bots.h"
#include "app/cubeharbor/GameHost.h"
#include "app/cubeharbor/ScriptRunner.h"
#include "app/scene/Game.h"
#include "app/sim/HtmlReport.h"
#include "app/sim/Progress.h"
#include "app/sim/Simulator.h"
#include "app/sim/Workers.h"
#include "storage/MemoryStore.h"
#include "storage/Settings.h"

namespace {

// The document's text, refused when it does not read: the game would silently fall back to
// the packaged default, and the figures would be of the wrong configuration.
std::optional<std::string> readConfig(const std::string& path) {
    std::optional<std::string> text = readTextFile(path);
    if (!text) {
        fmt::print(stderr, "cubeharbor-sim: the configuration document {} cannot be read\n", path);
        return std::nullopt;
    }
    ch::MemoryStore probeStore;
    Game probe(&probeStore, 1, text);
    if (!probe.configError().empty()) {
        fmt::print(stderr, "cubeharbor-sim: the configuration document {} does not read: {}\n",
                   path, probe.configError());
        return std::nullopt;
    }
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Cube Harbor balance simulator: bots play whole games and report figures"};
    SimPlan plan;
    SimOptions& o = plan.options;
    std::string config, versus, dataDir, settings;
    plan.jobs = availableCores();
    app.add_option("--games", o.games, "Games to play")->check(CLI::Range(0, 1000000));
    app.add_option("--seed", o.seed, "Seed of the run (each game's seed derives from it)");
    app.add_option("--config", config, "Configuration document to play with")
        ->check(CLI::ExistingFile);
    app.add_option("--versus", versus,
                   "A second configuration document: the same games under both, compared")
        ->check(CLI::ExistingFile);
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
    // Every program takes these; games run on an in-memory store, so nothing is written.
    app.add_option("--data-dir", dataDir, "Accepted for symmetry; games use an in-memory store");
    app.add_option("--settings", settings, "Settings file (JSON)");
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        app.exit(e);
        return 2;
    }
    if (!settings.empty()) {
        std::string error;
        if (!Settings::load(settings, error)) {
            fmt::print(stderr, "cubeharbor-sim: {}\n", error);
            return 2;
        }
    }
    // Each bot once, in the order given.
    std::vector<std::string> bots;
    for (const std::string& b : plan.bots)
        if (std::find(bots.begin(), bots.end(), b) == bots.end()) bots.push_back(b);
    plan.bots = bots;
    o.bot = plan.bots.front();
    if (!config.empty()) {
        o.configPath = config;
        o.configDocument = readConfig(config);
        if (!o.configDocument) return 2;
    }
    if (!versus.empty()) {
        plan.versusPath = versus;
        plan.versusDocument = readConfig(versus);
        if (!plan.versusDocument) return 2;
    }
    // Refused before the games, not after them: a long run is not lost to a bad path.
    std::ofstream report;
    if (!reportPath.empty()) {
        if (const std::string why = reportHtmlUnavailable(); !why.empty()) {
            fmt::print(stderr, "cubeharbor-sim: --report: {}\n", why);
            return 2;
        }
        report.open(reportPath, std::ios::binary | std::ios::trunc);
        if (!report) {
            fmt::print(stderr, "cubeharbor-sim: the report {} cannot be written\n", reportPath);
            return 2;
        }
    }
    ProgressLine progress(totalGames(plan), ::isatty(STDERR_FILENO) && o.traceGame < 0);
    const std::vector<SimRun> runs = simulate(plan, [&](int done) { progress.update(done); });
    progress.finish();
    std::cout << reportJson(plan, runs);
    if (report.is_open()) {
        report << reportHtml(plan, runs);
        report.close();
        if (!report) {
            fmt::print(stderr, "cubeharbor-sim: the report {} could not be written in full\n",
                       reportPath);
            return 1;
        }
    }
    return 0;
}
