/*
 * Plays whole games with a bot on a game host without screens and turns them into figures,
 * comparisons and a JSON report. simulate() expands a plan into runs and gives the games to child
 * processes, where playGame() drives a GameRun, or the days player, and encodeGame() packs the
 * outcome as text. The parent unpacks those answers with decodeGame() in task order, and
 * reportJson() later reduces them to summaries, paired comparisons and sweep bands. Pairing goes
 * by position: game i has the same seed in all runs, and a game stopped in one run is dropped from
 * all, so the runs' game lists stay aligned.
 */
#include "app/sim/Simulator.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <iostream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/bots/Bots.h"
#include "app/cubeharbor/GameHost.h"
#include "app/cubeharbor/ScriptRunner.h"
#include "app/scene/Game.h"
#include "app/scene/PlayWatch.h"
#include "app/sim/ConfigFields.h"
#include "app/sim/Curves.h"
#include "app/sim/DaysReport.h"
#include "app/sim/Invariants.h"
#include "app/sim/Stats.h"
#include "app/sim/StopSignals.h"
#include "app/sim/Verdicts.h"
#include "app/sim/Workers.h"
#include "backend/PackagedResources.h"
#include "board/CubeManager.h"
#include "engine/Log.h"
#include "storage/MemoryStore.h"
#include "storage/SaveDataManger.h"

namespace {

// Bounds the described violations, not the counted ones. It applies twice: to one game in its
// child process and again when the parent merges a run's games.
constexpr size_t kViolationsShown = 10;
// The index in summaryFigures() before which the two ending counts are written. Nine entries,
// virtual_seconds to cash_cubes, come first, so a figure inserted among those would shift the
// endings in the report.
constexpr size_t kFiguresBeforeEndings = 9;
constexpr int kFramesPerSecond = 60;
// 3600 frames. The violation text in play() states this bound as 60 s, so the two change together.
constexpr int kSettleFrames = 60 * kFramesPerSecond;
constexpr int kIdleFrames = kFramesPerSecond / 2;  // time let pass when the bot sees no move
constexpr int kGameOverFrames = 5 * kFramesPerSecond;

// What the game asked of the screens and the economy since the last look.
struct Offers {
    bool knifeGuide = false, clockGuide = false, bomb = false, revive = false, gameOver = false;
};

// One game from first start to its ending, with its own store, bot and host. Member order matters:
// random_ is initialised from seed_, and runner_, which was given host_ and sink_, is declared
// last of the three and so destroyed first. The host's callback captures this, so the object must
// stay where it was built.
class GameRun {
  public:
    // The bot draws from the game's seed XORed with a constant: repeatable for the same game, yet
    // not started from the very seed the host gets.
    GameRun(const SimOptions& options, int index, SimResult& result)
        : options_(options),
          index_(index),
          result_(result),
          seed_(gameSeed(options.seed, index)),
          save_(store_),
          random_(seed_ ^ 0x5851F42D4C957F2Dull),
          bot_(makeBot(options.bot)) {
        // A player past the new-player guide: normal boards from the first game on.
        save_.SetBool("new_user", true);
        GameHostOptions ho;
        ho.seed = seed_;
        ho.configDocument = options.configDocument;
        ho.screens = false;  // bots play the bare board; what the screens are asked is counted
        // A relaunched game starts with nothing seen.
        ho.onBuilt = [this](Game& game) {
            // Clearing loses no totals on a relaunch, because play() has already called scan() in
            // the same turn of its loop.
            watch_.counts = {};
            watch_.watch(game);
        };
        // The host works on the same store_ that save_ wraps, which is how the flag set above
        // reaches the game and how the final gold is read back.
        host_ = std::make_unique<GameHost>(store_, std::move(ho));
        runner_ = std::make_unique<ScriptRunner>(*host_, sink_);
    }

    // Each turn of the loop lets the board rest, takes the offers, reads the board, and then does
    // one thing: ends, revives, waits, uses a skill, relaunches or moves. After anything that
    // changes the board it starts over, so the board read at the top is not used stale.
    GameFigures play() {
        // The simulated player plays the bare board and never sees an ad; the game program's
        // local ad service must not fill either (a relaunch fills again).
        trace(
            fmt::format("# game {} of a simulator run\nseed {}\nscreens off\nstore set "
                        "new_user true as bool\nad fill 0",
                        index_, seed_));
        trace(fmt::format("start {}", options_.level));
        host_->start(options_.level);
        // Virtual frames, not real time: 30 minutes give 30 * 60 * 60 = 108000.
        const int64_t limit = static_cast<int64_t>(options_.maxMinutes * 60 * kFramesPerSecond);
        int nextResume = options_.resumeEvery;
        while (true) {
            // The result is judged only after the offers below, so a board kept busy by a revive,
            // a panel or a skill guide is not reported as failing to rest.
            const bool rested = settle();
            // scan() empties the counters, so an offer not acted on in this turn is gone in the
            // next.
            const Offers offers = scan();
            const BoardView board = host_->game().board();
            noteBoardMax(board.nowMax);
            if (offers.revive || offers.gameOver) gameOverWaits_ = 0;
            // The revive is looked at before the game-over panel, so it wins when both were asked
            // for since the last look. Without skills the player declines it, and the game ends
            // there.
            if (offers.revive) {
                if (options_.skills) {
                    trace("revive");
                    host_->revive();
                    continue;
                }
                figures_.ended = "game_over";
                break;
            }
            if (offers.gameOver) {
                figures_.ended = "game_over";
                break;
            }
            if (board.gameOver) {
                // The game-over routine shows its panel after the board turns grey.
                if (++gameOverWaits_ * kIdleFrames > kGameOverFrames) {
                    violation("game over but neither the revive nor the game-over panel came");
                    figures_.ended = "game_over";
                    break;
                }
                frames(kIdleFrames);
                continue;
            }
            // The guide's skill pop-ups wait for a tap, which uses the skill for free.
            if (offers.knifeGuide) tapSkillGuide("knife");
            if (offers.clockGuide) tapSkillGuide("clock");
            if (offers.bomb && options_.skills) {
                trace("bomb");
                host_->bomb();
            }
            // A used skill changes the board, so it must settle and be read again before checks or
            // a move. A bomb offer without skills falls through to a normal move.
            if (offers.knifeGuide || offers.clockGuide || (offers.bomb && options_.skills))
                continue;

            if (rested) {
                check(board);
                // Rises can jump past several marks between two rests, so the next mark is stepped
                // beyond the current count and one relaunch covers them. With resumeEvery 5 and 12
                // rises at the first rest, nextResume goes 5, 10, 15.
                if (options_.resumeEvery > 0 && figures_.rises >= nextResume) {
                    relaunch(board);
                    while (nextResume <= figures_.rises) nextResume += options_.resumeEvery;
                    continue;
                }
            } else {
                // Reported, but the game goes on: the limit is still tested and the bot still
                // moves. The resting-board rules are skipped, since they hold for a board at rest.
                violation("the board did not come to rest within 60 s");
            }
            // Tested once a turn, after offers and checks, so a game may run somewhat past its
            // limit but is not cut in the middle of a move.
            if (host_->frames() >= limit) {
                figures_.ended = "time_limit";
                break;
            }
            move(board);
        }
        scan();
        const BoardView last = host_->game().board();
        noteBoardMax(last.nowMax);
        figures_.virtualSeconds = static_cast<double>(host_->frames()) / kFramesPerSecond;
        figures_.nowMax = last.nowMax;
        figures_.topCubes = last.maxNumberCount;
        figures_.score = last.score;
        // Gold comes from the store rather than from the board view, so it is the saved amount.
        figures_.gold = save_.GetInt("gold");
        figures_.seed = seed_;
        return figures_;
    }

  private:
    // The replay script of a traced game: `cubeharbor --headless --script` plays it again.
    void trace(const std::string& line) {
        // Input sent to the host in this class has a matching line traced just before it; new
        // input needs one too, or the replay drifts from the game. The default traceGame of -1
        // matches no index.
        if (options_.traceGame == index_) std::cerr << line << '\n';
    }

    // Reading the board only: the game plays the same with or without it.
    void noteBoardMax(int nowMax) {
        // Keeps boardMax strictly rising through the list: maxima of 5, 5, 7, 6 leave entries for
        // 5 and 7. The empty list lets the starting value in.
        if (!figures_.milestones.empty() && figures_.milestones.back().boardMax >= nowMax) return;
        figures_.milestones.push_back(
            {nowMax, static_cast<double>(host_->frames()) / kFramesPerSecond, figures_.rises});
    }

    void frames(int n) {
        // Written in seconds, so 30 frames become "wait 0.5".
        trace(fmt::format("wait {}", static_cast<double>(n) / kFramesPerSecond));
        for (int i = 0; i < n; ++i) host_->tick();
    }

    bool settle() {
        trace("settle");
        // Looks before it ticks, so a board already at rest costs no virtual time; the check after
        // the loop covers the last tick.
        for (int i = 0; i < kSettleFrames; ++i) {
            if (host_->settled()) return true;
            host_->tick();
        }
        return host_->settled();
    }

    Offers scan() {
        host_->game();  // built when first needed, and watched from then on
        // Copied and then zeroed, so each event is added to the totals once. The totals live in
        // figures_ and thus survive a relaunch, which clears the watch counters.
        const PlayCounts seen = watch_.counts;
        watch_.counts = {};
        figures_.merges += seen.merges;
        figures_.rises += seen.rises;
        figures_.cashCubes += seen.cashCubes;
        Offers o;
        o.knifeGuide = seen.knifeGuides > 0;
        o.clockGuide = seen.clockGuides > 0;
        o.bomb = seen.bombOffers > 0;
        o.revive = seen.revives > 0;
        o.gameOver = seen.gameOvers > 0;
        return o;
    }

    void tapSkillGuide(const std::string& skill) {
        trace("guide " + skill);
        host_->tapSkillGuide(skill);
    }

    // Expects a board at rest, read in the same turn. The stored snapshot and the live game are
    // both held against that one view.
    void check(const BoardView& board) {
        const StoredSnapshot snapshot = readSnapshot(store_);
        // Before the first save of a game there is no snapshot to compare.
        const bool compare = snapshot.haveSave || figures_.rises > 0;
        for (const std::string& v : checkRestingBoard(board, compare ? &snapshot : nullptr))
            violation(v);
        if (!compare) return;
        for (const std::string& v : checkLiveBoard(host_->game(), board)) violation(v);
    }

    // The store outlives the restart, so the rebuilt board must match the one at rest before it.
    // Differences are reported, and the game continues from the rebuilt board.
    void relaunch(const BoardView& before) {
        trace(fmt::format("restart-app\nad fill 0\nstart {}", options_.level));
        host_->restartApp();
        host_->start(options_.level);
        for (const std::string& v : compareRebuilt(before, host_->game().board()))
            violation("after a relaunch: " + v);
    }

    void move(const BoardView& board) {
        Game& game = host_->game();
        BoardGeometry geo;
        // The game is asked for centres up to row 8 only; higher rows are extended from there by
        // the cell pitch, so row 10 lies two pitches past row 8. The lambda refers to the local
        // game reference and is valid only during this call.
        geo.cellCenter = [&game](int col, int row) {
            if (row <= 8) return game.cellCenter(col, row);
            const ch::Vec2 top = game.cellCenter(col, 8);
            return ch::Vec2{top.x, top.y + game.cellPitch() * static_cast<float>(row - 8)};
        };
        const std::optional<BotMove> m = bot_->choose(board, geo, random_);
        if (!m) {
            // Time has to pass here: settle() does not tick a resting board, so without this wait
            // a bot that sees no move would loop forever without reaching the time limit.
            frames(kIdleFrames);
            return;
        }
        // Counted before it is played, so a violation raised by this move carries its number, and
        // a move that could not be played counts too.
        ++figures_.moves;
        // The move goes through the script runner as one press, a drag per path point and a
        // release, the same gesture the trace spells out below.
        std::vector<ScriptCommand> cmds;
        ScriptCommand press;
        press.op = ScriptOp::Press;
        press.col = m->col;
        press.row = m->row;
        cmds.push_back(press);
        for (const ch::Vec2& p : m->path) {
            ScriptCommand drag;
            drag.op = ScriptOp::DragWorld;
            drag.world = p;
            cmds.push_back(drag);
        }
        ScriptCommand release;
        release.op = ScriptOp::Release;
        cmds.push_back(release);
        // Traced before the run, so the script of a game whose process dies in this move still
        // ends with it.
        trace(fmt::format("press {} {}", m->col, m->row));
        for (const ch::Vec2& p : m->path) trace(fmt::format("drag-world {} {}", p.x, p.y));
        trace("release");
        if (auto e = runner_->run(cmds)) violation("the move could not be played: " + e->message);
    }

    // Adds to the count without bound but describes just the first ten. In the trace the text
    // follows a '#', as a comment on a "board" command.
    void violation(const std::string& what) {
        trace("board  # " + what);
        ++result_.violations;
        if (result_.firstViolations.size() < kViolationsShown) {
            result_.firstViolations.push_back(fmt::format(
                "game {} (seed {}), move {}, {:.2f} s: {}", index_, seed_, figures_.moves,
                static_cast<double>(host_->frames()) / kFramesPerSecond, what));
        }
    }

    // Held by reference, as is result_: the caller's objects must outlive the run.
    const SimOptions& options_;
    int index_;
    SimResult& result_;
    uint64_t seed_;
    ch::MemoryStore store_;
    SaveDataManger save_;
    BotRandom random_;
    std::unique_ptr<Bot> bot_;
    PlayWatch watch_;
    std::unique_ptr<GameHost> host_;
    std::ostringstream sink_;
    std::unique_ptr<ScriptRunner> runner_;
    GameFigures figures_;
    // Looks in a row that found a finished board without its panel.
    int gameOverWaits_ = 0;
};

// Three decimals: enough for the figures, and the same text on every machine.
double rounded(double x) {
    // For example, 2.71828 becomes 2718.28, then 2718, then 2.718. Used only when writing the
    // report, so means and intervals are worked out from full values.
    return std::round(x * 1000.0) / 1000.0;
}

using nlohmann::ordered_json;

// A game's figures and the rules it saw broken, as its child process answers them.
std::string encodeGame(const GameFigures& g, const SimResult& seen) {
    ordered_json j;
    // Read back by position: decodeGame() demands exactly nine values in this order, so a new
    // figure must be added in both places or the game is taken for crashed.
    j["f"] = {g.virtualSeconds, g.moves, g.merges, g.rises,    g.nowMax,
              g.topCubes,       g.score, g.gold,   g.cashCubes};
    j["ended"] = g.ended;
    j["seed"] = g.seed;
    j["violations"] = seen.violations;
    j["first"] = seen.firstViolations;
    ordered_json p = ordered_json::array();
    // Each milestone is a bare triple of maximum, seconds and rises, again matched by position in
    // decodeGame().
    for (const Milestone& m : g.milestones) p.push_back({m.boardMax, m.seconds, m.rises});
    j["p"] = p;
    if (g.days) j["d"] = encodeDays(*g.days);
    return j.dump();
}

// Returns false, with g and seen untouched, for text that does not parse or lacks the nine
// figures. The parser is told not to throw, so a broken answer from a child becomes a crashed game
// in simulate() and does not end the run.
bool decodeGame(const std::string& text, GameFigures& g, SimResult& seen) {
    const ordered_json j = ordered_json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.contains("f") || j["f"].size() != 9) return false;
    const auto& f = j["f"];
    g.virtualSeconds = f[0].get<double>();
    g.moves = f[1].get<int>();
    g.merges = f[2].get<int>();
    g.rises = f[3].get<int>();
    g.nowMax = f[4].get<int>();
    g.topCubes = f[5].get<int>();
    g.score = f[6].get<int>();
    g.gold = f[7].get<int>();
    g.cashCubes = f[8].get<int>();
    g.ended = j["ended"].get<std::string>();
    g.seed = j["seed"].get<uint64_t>();
    seen.violations = j["violations"].get<int>();
    seen.firstViolations = j["first"].get<std::vector<std::string>>();
    // Milestones and days are optional. They are appended to g, which should therefore come in
    // fresh.
    if (j.contains("p"))
        for (const auto& m : j["p"])
            g.milestones.push_back({m[0].get<int>(), m[1].get<double>(), m[2].get<int>()});
    if (j.contains("d")) g.days = decodeDays(j["d"]);
    return true;
}

// The two rates are derived here from the unrounded totals, and are 0 when no time passed or no
// move was made. Milestones are left out of the list.
ordered_json gameJson(const GameFigures& g) {
    ordered_json one;
    one["virtual_seconds"] = rounded(g.virtualSeconds);
    one["moves"] = g.moves;
    one["merges"] = g.merges;
    one["rises"] = g.rises;
    one["now_max"] = g.nowMax;
    one["top_cubes"] = g.topCubes;
    one["score"] = g.score;
    one["gold"] = g.gold;
    one["cash_cubes"] = g.cashCubes;
    one["ended"] = g.ended;
    one["seed"] = g.seed;
    one["rises_per_minute"] = rounded(g.risesPerMinute());
    one["merges_per_move"] = rounded(g.mergesPerMove());
    return one;
}

// games, summary and invariant_violations of one run, in that order.
void addRunJson(ordered_json& doc, const SimResult& result) {
    ordered_json games = ordered_json::array();
    for (const GameFigures& g : result.games) games.push_back(gameJson(g));
    doc["games"] = games;

    // Games that ended as "crashed" or "days" fall in neither count, so the two need not add up to
    // the number of games.
    int overs = 0, limits = 0;
    for (const GameFigures& g : result.games) {
        overs += g.ended == "game_over" ? 1 : 0;
        limits += g.ended == "time_limit" ? 1 : 0;
    }
    ordered_json summary;
    const std::vector<Figure>& figures = summaryFigures();
    for (size_t i = 0; i < figures.size(); ++i) {
        // The figures added later follow the endings, so earlier readers find theirs in place.
        if (i == kFiguresBeforeEndings) {
            summary["game_over"] = overs;
            summary["time_limit"] = limits;
        }
        // Recomputed from the games for each figure; crashed games take part with zeros.
        const std::vector<double> v = values(result, figures[i]);
        ordered_json s;
        s["mean"] = rounded(mean(v));
        s["median"] = rounded(percentile(v, 0.5));
        s["p10"] = rounded(percentile(v, 0.1));
        s["p90"] = rounded(percentile(v, 0.9));
        summary[figures[i].key] = s;
    }
    int crashed = 0, days = 0;
    for (const GameFigures& g : result.games) {
        crashed += g.ended == "crashed" ? 1 : 0;
        days += g.days ? 1 : 0;
    }
    // Written only when it happened, as are the days below, so a report without crashes or days
    // has no such keys.
    if (crashed > 0) summary["crashed"] = crashed;
    doc["summary"] = summary;

    ordered_json violations;
    violations["count"] = result.violations;
    violations["first"] = result.firstViolations;
    doc["invariant_violations"] = violations;
    if (days > 0) doc["days"] = daysJson(result);
}

std::string joined(const std::vector<std::string>& parts) {
    std::string s;
    for (const std::string& p : parts) s += (s.empty() ? "" : ",") + p;
    return s;
}

}  // namespace

uint64_t gameSeed(uint64_t seed, int index) {
    // The product keeps seed and index apart: with a plain sum, seed 1 game 1 and seed 2 game 0
    // would both start from 2. Unsigned overflow simply wraps. Nothing about the bot or
    // configuration enters, which is what lets runs be paired.
    BotRandom mix(seed * 0x9E3779B97F4A7C15ull + static_cast<uint64_t>(index));
    return mix.next() >> 1;  // below 2^63: fits a signed 64-bit reader too
}

GameFigures playGame(const SimOptions& options, int index, SimResult& result) {
    if (options.days > 0) {
        // A player's days: the board figures are of all its games together.
        GameFigures g;
        // The days player fills PlayerDays, and its totals are copied into the fields a bare game
        // uses, so summaries and comparisons work on both. topCubes and the milestones keep their
        // empty defaults.
        g.days = playDays(options, index, result);
        g.virtualSeconds = g.days->playedSeconds;
        g.moves = g.days->moves;
        g.merges = g.days->merges;
        g.rises = g.days->rises;
        g.cashCubes = g.days->cashCubes;
        g.nowMax = g.days->bestMax;
        g.score = g.days->bestScore;
        // The balance at the end of the last day, not a sum over the days; 0 when no day was
        // played.
        g.gold = g.days->days.empty() ? 0 : g.days->days.back().gold;
        g.ended = "days";
        g.seed = gameSeed(options.seed, index);
        return g;
    }
    GameRun run(options, index, result);
    return run.play();
}

const std::vector<Figure>& summaryFigures() {
    // Built once and shared. The lambdas capture nothing, so they convert to the plain function
    // pointer in Figure. The order here is the order in the report, and kFiguresBeforeEndings
    // counts on it.
    static const std::vector<Figure> figures = {
        {"virtual_seconds", [](const GameFigures& g) { return g.virtualSeconds; }},
        {"moves", [](const GameFigures& g) { return double(g.moves); }},
        {"merges", [](const GameFigures& g) { return double(g.merges); }},
        {"rises", [](const GameFigures& g) { return double(g.rises); }},
        {"now_max", [](const GameFigures& g) { return double(g.nowMax); }},
        {"top_cubes", [](const GameFigures& g) { return double(g.topCubes); }},
        {"score", [](const GameFigures& g) { return double(g.score); }},
        {"gold", [](const GameFigures& g) { return double(g.gold); }},
        {"cash_cubes", [](const GameFigures& g) { return double(g.cashCubes); }},
        {"rises_per_minute", [](const GameFigures& g) { return g.risesPerMinute(); }},
        {"merges_per_move", [](const GameFigures& g) { return g.mergesPerMove(); }},
    };
    return figures;
}

// One value per game, in game order, so the vectors of two runs pair up index by index.
std::vector<double> values(const SimResult& result, const Figure& figure) {
    std::vector<double> v;
    v.reserve(result.games.size());
    for (const GameFigures& g : result.games) v.push_back(figure.get(g));
    return v;
}

std::vector<SimRun> planRuns(const SimPlan& plan) {
    std::vector<SimRun> runs;
    // The returned reference points into the vector and is good only until the next add, which may
    // reallocate it.
    auto add = [&](char side, const std::string& bot) -> SimRun& {
        SimRun run;
        run.side = side;
        run.options = plan.options;
        run.options.bot = bot;
        // All runs share the game indexes, so leaving this on would trace the same index once per
        // run, mixed together on stderr.
        if (!runs.empty()) run.options.traceGame = -1;
        runs.push_back(std::move(run));
        return runs.back();
    };
    if (plan.sweep) {
        // Value by value, with the bots inside: value v with bot b is run v * bots + b, so with
        // two bots value 2, bot 1 is run 5. reportJson() finds its runs by this formula.
        for (size_t v = 0; v < plan.sweep->values.size(); ++v)
            for (const std::string& bot : plan.bots) {
                SimRun& run = add('A', bot);
                run.options.configDocument = plan.sweep->documents[v];
                run.sweepValue = plan.sweep->values[v];
            }
        return runs;
    }
    // All of A's bots come before B's, so the partner of run i is run i + bots, which reportJson()
    // relies on.
    for (char side : {'A', 'B'}) {
        if (side == 'B' && !plan.versusDocument) break;
        for (const std::string& bot : plan.bots) {
            SimRun& run = add(side, bot);
            if (side == 'B') {
                run.options.configPath = plan.versusPath;
                run.options.configDocument = plan.versusDocument;
            }
        }
    }
    return runs;
}

SimOutcome simulate(const SimPlan& plan, const std::function<void(int)>& progress) {
    SimOutcome outcome;
    std::vector<SimRun>& runs = outcome.runs;
    runs = planRuns(plan);
    const int perRun = plan.options.games;
    const int count = static_cast<int>(runs.size()) * perRun;
    // Game-major: the runs advance together, so the time left is guessed from all of them.
    auto runOf = [&](int task) { return task % static_cast<int>(runs.size()); };
    auto gameOf = [&](int task) { return task / static_cast<int>(runs.size()); };
    // Real time bounds the tool's run, never a game's: the games stay on the virtual clock.
    const auto began = std::chrono::steady_clock::now();
    bool outOfTime = false;
    // Once the time is up, outOfTime stays set; it also picks the reason given at the end. A bound
    // of 0 disables the clock.
    auto stop = [&] {
        if (stopSignal() != 0) return true;
        if (plan.maxWallMinutes > 0 && std::chrono::steady_clock::now() - began >=
                                           std::chrono::duration<double>(plan.maxWallMinutes * 60))
            outOfTime = true;
        return outOfTime;
    };
    // The lambda runs in the child process, so changes it makes to captured data do not reach the
    // parent; the returned text is the only way back.
    const std::vector<TaskOutcome> outcomes = runInChildren(
        count, plan.jobs,
        [&](int task) {
            // The game's log would bury the progress line; a traced game keeps it, as comments
            // of its replay script.
            const bool traced = runs[size_t(runOf(task))].options.traceGame == gameOf(task);
            ch::Log::setSink([traced](std::string_view line) {
                if (traced) std::cerr << "# " << line << '\n';
            });
            // Fresh for each task, so the violations sent back belong to this game alone.
            SimResult seen;
            const GameFigures g = playGame(runs[size_t(runOf(task))].options, gameOf(task), seen);
            return encodeGame(g, seen);
        },
        progress, stop);
    // A game counts when every run played it to its end.
    auto complete = [&](int index) {
        for (size_t r = 0; r < runs.size(); ++r)
            if (outcomes[size_t(index) * runs.size() + r].stopped) return false;
        return true;
    };
    // Results are collected in task order, whichever child finished first, so the number of jobs
    // does not change the report.
    for (int task = 0; task < count; ++task) {
        SimRun& run = runs[static_cast<size_t>(runOf(task))];
        SimResult& result = run.result;
        const int index = gameOf(task);
        if (!complete(index)) continue;
        const TaskOutcome& done = outcomes[static_cast<size_t>(task)];
        GameFigures g;
        SimResult seen;
        if (!done.answer || !decodeGame(*done.answer, g, seen)) {
            // A game whose process died is a fault to replay, not a reason to lose the run.
            g = GameFigures{};
            g.ended = "crashed";
            g.seed = gameSeed(run.options.seed, index);
            seen = SimResult{};
            seen.violations = 1;
            seen.firstViolations.push_back(fmt::format(
                "game {} (seed {}): its process {}; replay it with --trace-game {}", index, g.seed,
                done.answer ? "answered nothing readable" : done.failure, index));
        }
        result.games.push_back(g);
        result.violations += seen.violations;
        for (const std::string& v : seen.firstViolations)
            if (result.firstViolations.size() < kViolationsShown)
                result.firstViolations.push_back(v);
    }
    // A signal is named in preference to the time bound. The reason is dropped again below if all
    // games were collected; looking at the first run is enough, as all runs hold the same games.
    if (const int signal = stopSignal())
        outcome.stopped = signal == SIGINT ? "stopped by SIGINT (Ctrl-C)" : "stopped by SIGTERM";
    else if (outOfTime)
        outcome.stopped = fmt::format("stopped after --max-wall-minutes {}", plan.maxWallMinutes);
    // Stopped after the last game ended: nothing is missing.
    if (!outcome.stopped.empty() && !runs.empty() && int(runs[0].result.games.size()) == perRun)
        outcome.stopped.clear();
    return outcome;
}

MeanInterval meanInterval(const std::vector<double>& v, uint64_t seed) {
    // Paired against zeros, the difference B - A is the value itself: {2, 4} against {0, 0} gives
    // a mean of 3, and the interval is that of the mean.
    const PairedDifference d = pairedBootstrap(std::vector<double>(v.size(), 0.0), v, seed);
    return {d.difference, d.low, d.high};
}

std::vector<Figure> comparedFigures() {
    std::vector<Figure> figures = summaryFigures();
    // A 0 or 1 per game makes the mean a share: 3 game overs in 10 games give 0.3, and the same
    // bootstrap serves it.
    figures.push_back({"game_over_share",
                       [](const GameFigures& g) { return g.ended == "game_over" ? 1.0 : 0.0; }});
    return figures;
}

std::string comparisonMethod() {
    // The percentiles cut equal tails: a level of 0.95 gives 2.5 and 97.5.
    return fmt::format(
        "paired bootstrap: the games are resampled with their pairs kept together (the same "
        "seed under A and B), {} times; the {:g}% interval is between the percentiles {:g} and "
        "{:g} of the resampled mean difference B - A",
        kBootstrapResamples, kIntervalLevel * 100, (1 - kIntervalLevel) / 2 * 100,
        (1 + kIntervalLevel) / 2 * 100);
}

// Both runs must hold the same games in the same order, as simulate() leaves them. Each figure's
// bootstrap gets the same seed, so adding a figure does not shift the intervals of the others.
std::vector<Comparison> compareRuns(const SimRun& a, const SimRun& b, uint64_t seed) {
    std::vector<Comparison> out;
    auto add = [&](const std::string& key, const std::vector<double>& va,
                   const std::vector<double>& vb) {
        Comparison c;
        c.key = key;
        c.a = mean(va);
        c.b = mean(vb);
        const PairedDifference d = pairedBootstrap(va, vb, seed);
        c.difference = d.difference;
        c.low = d.low;
        c.high = d.high;
        out.push_back(c);
    };
    for (const Figure& f : comparedFigures()) add(f.key, values(a.result, f), values(b.result, f));
    return out;
}

std::vector<Comparison> compareDays(const SimRun& a, const SimRun& b, uint64_t seed) {
    auto fa = dayFigures(a.result), fb = dayFigures(b.result);
    alignDayFigures(fa, fb);
    std::vector<Comparison> out;
    for (size_t i = 0; i < fa.size() && i < fb.size(); ++i) {
        // Pairing needs a partner for each value and a mean needs at least one, so a figure of
        // unequal or zero length is left out rather than reported.
        if (fa[i].second.size() != fb[i].second.size() || fa[i].second.empty()) continue;
        Comparison c;
        c.key = fa[i].first;
        c.a = mean(fa[i].second);
        c.b = mean(fb[i].second);
        const PairedDifference d = pairedBootstrap(fa[i].second, fb[i].second, seed);
        c.difference = d.difference;
        c.low = d.low;
        c.high = d.high;
        out.push_back(c);
    }
    return out;
}

namespace {

ordered_json comparisonJson(const Comparison& c) {
    ordered_json f;
    f["a"] = rounded(c.a);
    f["b"] = rounded(c.b);
    f["difference"] = rounded(c.difference);
    f["ci95"] = {rounded(c.low), rounded(c.high)};
    const std::optional<PercentChange> pc = percentChange(c);
    f["change_percent"] = pc ? ordered_json(rounded(pc->change)) : ordered_json();
    f["change_percent_ci95"] =
        pc ? ordered_json({rounded(pc->low), rounded(pc->high)}) : ordered_json();
    f["good"] = goodName(goodDirection(c.key));
    f["verdict"] = verdictName(verdictOf(c));
    return f;
}

ordered_json curvesJson(const SimResult& result, double maxMinutes) {
    ordered_json curves;
    const SurvivalCurve s = survival(result, maxMinutes);
    ordered_json minutes = ordered_json::array(), share = ordered_json::array();
    // Minutes and share are parallel arrays: entry i of one belongs to entry i of the other.
    for (size_t i = 0; i < s.minutes.size(); ++i) {
        minutes.push_back(rounded(s.minutes[i]));
        share.push_back(rounded(s.share[i]));
    }
    // The JSON library turns a braced list into an object when each element is a pair that begins
    // with a string; anything else becomes an array.
    curves["survival"] = {
        {"minutes", minutes}, {"still_going", share}, {"cut_by_time_limit", rounded(s.cutShare)}};
    ordered_json steps = ordered_json::array();
    for (const ProgressionStep& p : progression(result))
        steps.push_back({{"board_max", p.boardMax},
                         {"games", p.games},
                         {"share", rounded(p.share)},
                         {"median_minutes", rounded(p.minutes)},
                         {"median_rises", rounded(p.rises)}});
    curves["progression"] = steps;
    return curves;
}

}  // namespace

std::string sweepMethod() {
    return fmt::format(
        "at each value the same seeds are played; the band is the {:g}% bootstrap interval of "
        "the mean ({} resamples); first to last is the paired difference of the last value's "
        "games against the first value's",
        kIntervalLevel * 100, kBootstrapResamples);
}

// Expects outcome.runs in the order planRuns() makes, since the versus and sweep parts find their
// runs by index.
std::string reportJson(const SimPlan& plan, const SimOutcome& outcome) {
    const std::vector<SimRun>& runs = outcome.runs;
    const SimOptions& options = plan.options;
    ordered_json doc;
    ordered_json inputs;
    inputs["games"] = options.games;
    inputs["seed"] = options.seed;
    inputs["config"] = options.configPath ? ordered_json(*options.configPath) : ordered_json();
    inputs["bot"] = joined(plan.bots);
    inputs["max_minutes"] = options.maxMinutes;
    inputs["resume_every"] = options.resumeEvery;
    inputs["skills"] = options.skills;
    inputs["level"] = options.level;
    inputs["versus"] = plan.versusPath ? ordered_json(*plan.versusPath) : ordered_json();
    // Later inputs appear only when given, so earlier runs' reports stay as they were.
    if (plan.sweep) inputs["sweep"] = plan.sweep->text;
    if (plan.maxWallMinutes > 0) inputs["max_wall_minutes"] = plan.maxWallMinutes;
    if (plan.curves) inputs["curves"] = true;
    if (options.days > 0) {
        inputs["days"] = options.days;
        inputs["sessions_a_day"] = options.sessions;
        inputs["games_a_session"] = options.gamesPerSession;
        inputs["policy"] = options.policyPath ? ordered_json(*options.policyPath)
                                              : ordered_json("the bot's own rule");
    }
    doc["inputs"] = inputs;
    if (!outcome.stopped.empty()) {
        ordered_json partial;
        partial["reason"] = outcome.stopped;
        // The first run speaks for all, because simulate() keeps only games that none of the runs
        // had stopped.
        partial["games_played"] = runs.empty() ? 0 : runs.front().result.games.size();
        doc["partial"] = partial;
    }

    // A single run is written flat, without a "runs" list, and returns here. A sweep of one value
    // with one bot also takes this path, as it has nothing to compare.
    if (runs.size() == 1) {
        addRunJson(doc, runs.front().result);
        if (plan.curves) doc["curves"] = curvesJson(runs.front().result, options.maxMinutes);
        return doc.dump(2) + "\n";
    }
    ordered_json list = ordered_json::array();
    for (const SimRun& run : runs) {
        ordered_json one;
        one["side"] = std::string(1, run.side);
        one["config"] =
            run.options.configPath ? ordered_json(*run.options.configPath) : ordered_json();
        one["bot"] = run.options.bot;
        if (run.sweepValue) one["sweep_value"] = *run.sweepValue;
        addRunJson(one, run.result);
        if (plan.curves) one["curves"] = curvesJson(run.result, options.maxMinutes);
        list.push_back(one);
    }
    doc["runs"] = list;
    if (plan.versusDocument) {
        ordered_json versus;
        versus["method"] = comparisonMethod();
        ordered_json bots;
        // With two bots, runs 0 and 1 are side A and 2 and 3 side B, so bot 1 compares runs 1 and
        // 3.
        for (size_t i = 0; i < plan.bots.size(); ++i) {
            ordered_json figures;
            for (const Comparison& c :
                 compareRuns(runs[i], runs[i + plan.bots.size()], comparisonSeed(plan)))
                figures[c.key] = comparisonJson(c);
            bots[plan.bots[i]] = figures;
        }
        versus["bots"] = bots;
        if (options.days > 0) {
            ordered_json days;
            for (size_t i = 0; i < plan.bots.size(); ++i) {
                ordered_json figures;
                for (const Comparison& c :
                     compareDays(runs[i], runs[i + plan.bots.size()], comparisonSeed(plan)))
                    figures[c.key] = comparisonJson(c);
                days[plan.bots[i]] = figures;
            }
            versus["days"] = days;
        }
        // Without a configuration document, the packaged LocationData text stands for side A in
        // this check.
        versus["differs_only_in_unread_fields"] = differOnlyInUnreadFields(
            options.configDocument ? *options.configDocument
                                   : ch::readPackagedText("LocationData").value_or(""),
            *plan.versusDocument);
        doc["versus"] = versus;
    }
    if (plan.sweep) {
        const size_t nb = plan.bots.size();
        ordered_json sweep;
        sweep["field"] = plan.sweep->field;
        sweep["values"] = plan.sweep->values;
        sweep["method"] = sweepMethod();
        ordered_json bots;
        for (size_t b = 0; b < nb; ++b) {
            ordered_json figures;
            // The first value's run against the last value's for the same bot: with 3 values and 2
            // bots, bot 1 compares run 1 with run 6 - 2 + 1 = 5.
            const std::vector<Comparison> ends =
                compareRuns(runs[b], runs[runs.size() - nb + b], comparisonSeed(plan));
            // Steps along with the loop below. compareRuns() walks the same comparedFigures()
            // list, so ends[fi] belongs to the figure at hand.
            size_t fi = 0;
            for (const Figure& f : comparedFigures()) {
                ordered_json means = ordered_json::array(), bands = ordered_json::array();
                // Means and bands get one entry per swept value, in the order of sweep["values"].
                for (size_t v = 0; v < plan.sweep->values.size(); ++v) {
                    const MeanInterval m =
                        meanInterval(values(runs[v * nb + b].result, f), comparisonSeed(plan));
                    means.push_back(rounded(m.mean));
                    bands.push_back({rounded(m.low), rounded(m.high)});
                }
                figures[f.key] = {{"mean", means},
                                  {"ci95", bands},
                                  {"first_to_last", comparisonJson(ends[fi++])}};
            }
            bots[plan.bots[b]] = figures;
        }
        sweep["bots"] = bots;
        doc["sweep"] = sweep;
    }
    return doc.dump(2) + "\n";
}
