// cubeharbor-sim: bots play whole games headless and report the figures as one JSON document.
#include <fmt/format.h>

#include <CLI/CLI.hpp>
#include <iostream>

#include "app/cubeharbor/GameHost.h"
#include "app/cubeharbor/ScriptRunner.h"
#include "app/scene/Game.h"
#include "app/sim/Bots.h"
#include "app/sim/Simulator.h"
#include "storage/MemoryStore.h"
#include "storage/Settings.h"

int main(int argc, char** argv) {
    CLI::App app{"Cube Harbor balance simulator: bots play whole games and report figures"};
    SimOptions o;
    std::string config, dataDir, settings;
    app.add_option("--games", o.games, "Games to play")->check(CLI::Range(0, 1000000));
    app.add_option("--seed", o.seed, "Seed of the run (each game's seed derives from it)");
    app.add_option("--config", config, "Configuration document to play with")
        ->check(CLI::ExistingFile);
    app.add_option("--bot", o.bot, "The player: random or greedy")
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
                   "Write game I's replay script (for cubeharbor --script) to stderr");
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
    if (!config.empty()) {
        o.configPath = config;
        o.configDocument = readTextFile(config);
        if (!o.configDocument) {
            fmt::print(stderr, "cubeharbor-sim: the configuration document {} cannot be read\n",
                       config);
            return 2;
        }
        // A document that does not read would silently fall back to the default: refuse it.
        ch::MemoryStore probeStore;
        Game probe(&probeStore, 1, o.configDocument);
        if (!probe.configError().empty()) {
            fmt::print(stderr, "cubeharbor-sim: the configuration document {} does not read: {}\n",
                       config, probe.configError());
            return 2;
        }
    }
    const SimResult result = simulate(o);
    std::cout << reportJson(o, result);
    return 0;
}
