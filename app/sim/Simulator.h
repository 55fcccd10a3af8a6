// The balance simulator: whole games played by a bot through the real input path, with the
// board's rules checked after every rest, and the figures of every game.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct SimOptions {
    int games = 10;
    uint64_t seed = 1;
    std::optional<std::string> configPath;
    std::optional<std::string> configDocument;
    std::string bot = "greedy";
    double maxMinutes = 30;  // virtual minutes per game
    int resumeEvery = 0;     // relaunch every K rises; 0: never
    bool skills = false;
    int level = 5;
    int traceGame = -1;  // write this game's replay script to stderr
};

struct GameFigures {
    double virtualSeconds = 0;
    int moves = 0, merges = 0, rises = 0, nowMax = 0, topCubes = 0, score = 0, gold = 0,
        cashCubes = 0;
    std::string ended;  // "game_over" or "time_limit"
};

struct SimResult {
    std::vector<GameFigures> games;
    int violations = 0;
    std::vector<std::string> firstViolations;  // the first few, described
};

// The seed of game `index` of a run seeded with `seed`.
uint64_t gameSeed(uint64_t seed, int index);

GameFigures playGame(const SimOptions& options, int index, SimResult& result);
SimResult simulate(const SimOptions& options);
// The report: inputs, games, summary and invariant violations, as one JSON document.
std::string reportJson(const SimOptions& options, const SimResult& result);
