// The balance simulator: whole games played by a bot through the real input path, with the
// board's rules checked after every rest, and the figures of every game.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/sim/DayPlayer.h"
#include "app/sim/DayPolicy.h"
#include "app/sim/Sweep.h"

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
    // A player's days with the screens and the economy instead of bare games (0: games).
    int days = 0;
    int sessions = 3;         // app starts a day
    int gamesPerSession = 3;  // games a session
    std::optional<std::string> policyPath;
    std::optional<DayPolicy> policy;  // none: the bot's own rule
};

// The first moment a game's board maximum reached a value.
struct Milestone {
    int boardMax = 0;
    double seconds = 0;  // virtual
    int rises = 0;
};

struct GameFigures {
    double virtualSeconds = 0;
    int moves = 0, merges = 0, rises = 0, nowMax = 0, topCubes = 0, score = 0, gold = 0,
        cashCubes = 0;
    std::string ended;  // "game_over" or "time_limit"; "crashed" when its process died
    uint64_t seed = 0;
    std::vector<Milestone> milestones;  // one per rise of the board maximum, the start first
    std::optional<PlayerDays> days;     // a player's days (--days), its totals above

    double minutes() const { return virtualSeconds / 60; }
    double risesPerMinute() const { return virtualSeconds > 0 ? rises / minutes() : 0; }
    double mergesPerMove() const { return moves > 0 ? double(merges) / moves : 0; }
};

struct SimResult {
    std::vector<GameFigures> games;
    int violations = 0;
    std::vector<std::string> firstViolations;  // the first few, described
};

// The seed of game `index` of a run seeded with `seed`.
uint64_t gameSeed(uint64_t seed, int index);

GameFigures playGame(const SimOptions& options, int index, SimResult& result);

// A run of the program: every bot under the configuration and, given a versus document,
// under that one too, with the same game seeds everywhere.
struct SimPlan {
    SimOptions options;  // the configuration and the first bot
    std::vector<std::string> bots{"greedy"};
    std::optional<std::string> versusPath, versusDocument;
    std::optional<Sweep> sweep;  // a run per value and bot, all under the configuration
    int jobs = 1;                // games played at once; never changes what is reported
    double maxWallMinutes = 0;   // real minutes before the run stops and writes; 0: no bound
    bool curves = false;         // the JSON has each run's survival and progression curves
};

// One configuration with one bot, and its games.
struct SimRun {
    char side = 'A';  // 'A': the configuration, 'B': the versus document
    SimOptions options;
    SimResult result;
    std::optional<double> sweepValue;  // the swept field's value in this run's document
};

// What a run of the program played. A stopped run holds the games that every one of its
// runs finished (the same seeds everywhere, so the pairs still hold).
struct SimOutcome {
    std::vector<SimRun> runs;
    std::string stopped;  // empty when every game was played; else why not
};

// The runs of a plan, A's bots first, then B's, or each sweep value's bots in turn; results
// still empty. Only the first run traces.
std::vector<SimRun> planRuns(const SimPlan& plan);
// Plays every game of every run, each in a fresh child process, `plan.jobs` at once, until
// done, stopped by SIGINT or SIGTERM (see StopSignals.h), or out of real time.
SimOutcome simulate(const SimPlan& plan, const std::function<void(int done)>& progress = {});
inline int totalGames(const SimPlan& plan) {
    return static_cast<int>(planRuns(plan).size()) * plan.options.games;
}

// A figure of every game, as the summaries and comparisons list them.
struct Figure {
    const char* key;
    double (*get)(const GameFigures&);
};
const std::vector<Figure>& summaryFigures();
std::vector<double> values(const SimResult& result, const Figure& figure);

// A run against the same bot's run under the versus document, figure by figure (and the
// share of games that ended in a game over), B minus A with its interval.
struct Comparison {
    std::string key;
    double a = 0, b = 0;  // the means
    double difference = 0, low = 0, high = 0;
};
std::vector<Comparison> compareRuns(const SimRun& a, const SimRun& b, uint64_t seed);
// The economy figures of two runs' players' days, each player's totals paired.
std::vector<Comparison> compareDays(const SimRun& a, const SimRun& b, uint64_t seed);
// The interval's resampling draws from the run's seed: the same run, the same interval.
inline uint64_t comparisonSeed(const SimPlan& plan) {
    return plan.options.seed ^ 0xB0075712A9ull;
}
std::string comparisonMethod();
std::string sweepMethod();

// The report as one JSON document. One run: inputs, games, summary and invariant
// violations. Several: inputs, the runs (each with those three) and the comparisons.
// A stopped run also says so ("partial"); a sweep adds each figure against the value.
std::string reportJson(const SimPlan& plan, const SimOutcome& outcome);

// A run's figure by figure mean with its interval (bootstrap of the mean), for sweeps.
struct MeanInterval {
    double mean = 0, low = 0, high = 0;
};
MeanInterval meanInterval(const std::vector<double>& values, uint64_t seed);

// The figures compared between runs: the summary's and the share of games ended by a game
// over.
std::vector<Figure> comparedFigures();
