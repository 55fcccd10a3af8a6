#include "app/sim/Simulator.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/bots/Bots.h"
#include "app/cubeharbor/GameHost.h"
#include "app/cubeharbor/ScriptRunner.h"
#include "app/scene/Game.h"
#include "app/scene/PlayWatch.h"
#include "app/sim/Invariants.h"
#include "app/sim/Stats.h"
#include "app/sim/Workers.h"
#include "board/CubeManager.h"
#include "engine/Log.h"
#include "storage/MemoryStore.h"
#include "storage/SaveDataManger.h"

namespace {

constexpr size_t kViolationsShown = 10;
constexpr size_t kFiguresBeforeEndings = 9;
constexpr int kFramesPerSecond = 60;
constexpr int kSettleFrames = 60 * kFramesPerSecond;
constexpr int kIdleFrames = kFramesPerSecond / 2;  // time let pass when the bot sees no move
constexpr int kGameOverFrames = 5 * kFramesPerSecond;

// What the game asked of the screens and the economy since the last look.
struct Offers {
    bool knifeGuide = false, clockGuide = false, bomb = false, revive = false, gameOver = false;
};

class GameRun {
  public:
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
            watch_.counts = {};
            watch_.watch(game);
        };
        host_ = std::make_unique<GameHost>(store_, std::move(ho));
        runner_ = std::make_unique<ScriptRunner>(*host_, sink_);
    }

    GameFigures play() {
        // The simulated player plays the bare board and never sees an ad; the game program's
        // local ad service must not fill either (a relaunch fills again).
        trace(
            fmt::format("# game {} of a simulator run\nseed {}\nscreens off\nstore set "
                        "new_user true as bool\nad fill 0",
                        index_, seed_));
        trace(fmt::format("start {}", options_.level));
        host_->start(options_.level);
        const int64_t limit = static_cast<int64_t>(options_.maxMinutes * 60 * kFramesPerSecond);
        int nextResume = options_.resumeEvery;
        while (true) {
            const bool rested = settle();
            const Offers offers = scan();
            const BoardView board = host_->game().board();
            if (offers.revive || offers.gameOver) gameOverWaits_ = 0;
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
            if (offers.knifeGuide || offers.clockGuide || (offers.bomb && options_.skills))
                continue;

            if (rested) {
                check(board);
                if (options_.resumeEvery > 0 && figures_.rises >= nextResume) {
                    relaunch(board);
                    while (nextResume <= figures_.rises) nextResume += options_.resumeEvery;
                    continue;
                }
            } else {
                violation("the board did not come to rest within 60 s");
            }
            if (host_->frames() >= limit) {
                figures_.ended = "time_limit";
                break;
            }
            move(board);
        }
        scan();
        const BoardView last = host_->game().board();
        figures_.virtualSeconds = static_cast<double>(host_->frames()) / kFramesPerSecond;
        figures_.nowMax = last.nowMax;
        figures_.topCubes = last.maxNumberCount;
        figures_.score = last.score;
        figures_.gold = save_.GetInt("gold");
        figures_.seed = seed_;
        return figures_;
    }

  private:
    // The replay script of a traced game: `cubeharbor --headless --script` plays it again.
    void trace(const std::string& line) {
        if (options_.traceGame == index_) std::cerr << line << '\n';
    }

    void frames(int n) {
        trace(fmt::format("wait {}", static_cast<double>(n) / kFramesPerSecond));
        for (int i = 0; i < n; ++i) host_->tick();
    }

    bool settle() {
        trace("settle");
        for (int i = 0; i < kSettleFrames; ++i) {
            if (host_->settled()) return true;
            host_->tick();
        }
        return host_->settled();
    }

    Offers scan() {
        host_->game();  // built when first needed, and watched from then on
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

    void check(const BoardView& board) {
        const StoredSnapshot snapshot = readSnapshot(store_);
        // Before the first save of a game there is no snapshot to compare.
        const bool compare = snapshot.haveSave || figures_.rises > 0;
        for (const std::string& v : checkRestingBoard(board, compare ? &snapshot : nullptr))
            violation(v);
        if (!compare) return;
        for (const std::string& v : checkLiveBoard(host_->game(), board)) violation(v);
    }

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
        geo.cellCenter = [&game](int col, int row) {
            if (row <= 8) return game.cellCenter(col, row);
            const ch::Vec2 top = game.cellCenter(col, 8);
            return ch::Vec2{top.x, top.y + game.cellPitch() * static_cast<float>(row - 8)};
        };
        const std::optional<BotMove> m = bot_->choose(board, geo, random_);
        if (!m) {
            frames(kIdleFrames);
            return;
        }
        ++figures_.moves;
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
        trace(fmt::format("press {} {}", m->col, m->row));
        for (const ch::Vec2& p : m->path) trace(fmt::format("drag-world {} {}", p.x, p.y));
        trace("release");
        if (auto e = runner_->run(cmds)) violation("the move could not be played: " + e->message);
    }

    void violation(const std::string& what) {
        trace("board  # " + what);
        ++result_.violations;
        if (result_.firstViolations.size() < kViolationsShown) {
            result_.firstViolations.push_back(fmt::format(
                "game {} (seed {}), move {}, {:.2f} s: {}", index_, seed_, figures_.moves,
                static_cast<double>(host_->frames()) / kFramesPerSecond, what));
        }
    }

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
    int gameOverWaits_ = 0;
};

// Three decimals: enough for the figures, and the same text on every machine.
double rounded(double x) {
    return std::round(x * 1000.0) / 1000.0;
}

using nlohmann::ordered_json;

// A game's figures and the rules it saw broken, as its child process answers them.
std::string encodeGame(const GameFigures& g, const SimResult& seen) {
    ordered_json j;
    j["f"] = {g.virtualSeconds, g.moves, g.merges, g.rises,    g.nowMax,
              g.topCubes,       g.score, g.gold,   g.cashCubes};
    j["ended"] = g.ended;
    j["seed"] = g.seed;
    j["violations"] = seen.violations;
    j["first"] = seen.firstViolations;
    return j.dump();
}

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
    return true;
}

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
        const std::vector<double> v = values(result, figures[i]);
        ordered_json s;
        s["mean"] = rounded(mean(v));
        s["median"] = rounded(percentile(v, 0.5));
        s["p10"] = rounded(percentile(v, 0.1));
        s["p90"] = rounded(percentile(v, 0.9));
        summary[figures[i].key] = s;
    }
    const int crashed = static_cast<int>(result.games.size()) - overs - limits;
    if (crashed > 0) summary["crashed"] = crashed;
    doc["summary"] = summary;

    ordered_json violations;
    violations["count"] = result.violations;
    violations["first"] = result.firstViolations;
    doc["invariant_violations"] = violations;
}

std::string joined(const std::vector<std::string>& parts) {
    std::string s;
    for (const std::string& p : parts) s += (s.empty() ? "" : ",") + p;
    return s;
}

}  // namespace

uint64_t gameSeed(uint64_t seed, int index) {
    BotRandom mix(seed * 0x9E3779B97F4A7C15ull + static_cast<uint64_t>(index));
    return mix.next() >> 1;  // below 2^63: fits a signed 64-bit reader too
}

GameFigures playGame(const SimOptions& options, int index, SimResult& result) {
    GameRun run(options, index, result);
    return run.play();
}

const std::vector<Figure>& summaryFigures() {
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

std::vector<double> values(const SimResult& result, const Figure& figure) {
    std::vector<double> v;
    v.reserve(result.games.size());
    for (const GameFigures& g : result.games) v.push_back(figure.get(g));
    return v;
}

std::vector<SimRun> planRuns(const SimPlan& plan) {
    std::vector<SimRun> runs;
    for (char side : {'A', 'B'}) {
        if (side == 'B' && !plan.versusDocument) break;
        for (const std::string& bot : plan.bots) {
            SimRun run;
            run.side = side;
            run.options = plan.options;
            run.options.bot = bot;
            if (side == 'B') {
                run.options.configPath = plan.versusPath;
                run.options.configDocument = plan.versusDocument;
            }
            if (!runs.empty()) run.options.traceGame = -1;
            runs.push_back(std::move(run));
        }
    }
    return runs;
}

std::vector<SimRun> simulate(const SimPlan& plan, const std::function<void(int)>& progress) {
    std::vector<SimRun> runs = planRuns(plan);
    const int perRun = plan.options.games;
    const int count = static_cast<int>(runs.size()) * perRun;
    // Game-major: the runs advance together, so the time left is guessed from all of them.
    auto runOf = [&](int task) { return task % static_cast<int>(runs.size()); };
    auto gameOf = [&](int task) { return task / static_cast<int>(runs.size()); };
    const std::vector<TaskOutcome> outcomes = runInChildren(
        count, plan.jobs,
        [&](int task) {
            // The game's log would bury the progress line; a traced game keeps it, as comments
            // of its replay script.
            const bool traced = runs[size_t(runOf(task))].options.traceGame == gameOf(task);
            ch::Log::setSink([traced](std::string_view line) {
                if (traced) std::cerr << "# " << line << '\n';
            });
            SimResult seen;
            const GameFigures g = playGame(runs[size_t(runOf(task))].options, gameOf(task), seen);
            return encodeGame(g, seen);
        },
        progress);
    for (int task = 0; task < count; ++task) {
        SimRun& run = runs[static_cast<size_t>(runOf(task))];
        SimResult& result = run.result;
        const int index = gameOf(task);
        const TaskOutcome& outcome = outcomes[static_cast<size_t>(task)];
        GameFigures g;
        SimResult seen;
        if (!outcome.answer || !decodeGame(*outcome.answer, g, seen)) {
            // A game whose process died is a fault to replay, not a reason to lose the run.
            g = GameFigures{};
            g.ended = "crashed";
            g.seed = gameSeed(run.options.seed, index);
            seen = SimResult{};
            seen.violations = 1;
            seen.firstViolations.push_back(fmt::format(
                "game {} (seed {}): its process {}; replay it with --trace-game {}", index, g.seed,
                outcome.answer ? "answered nothing readable" : outcome.failure, index));
        }
        result.games.push_back(g);
        result.violations += seen.violations;
        for (const std::string& v : seen.firstViolations)
            if (result.firstViolations.size() < kViolationsShown)
                result.firstViolations.push_back(v);
    }
    return runs;
}

std::string comparisonMethod() {
    return fmt::format(
        "paired bootstrap: the games are resampled with their pairs kept together (the same "
        "seed under A and B), {} times; the {:g}% interval is between the percentiles {:g} and "
        "{:g} of the resampled mean difference B - A",
        kBootstrapResamples, kIntervalLevel * 100, (1 - kIntervalLevel) / 2 * 100,
        (1 + kIntervalLevel) / 2 * 100);
}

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
    for (const Figure& f : summaryFigures()) add(f.key, values(a.result, f), values(b.result, f));
    const Figure over{"game_over_share",
                      [](const GameFigures& g) { return g.ended == "game_over" ? 1.0 : 0.0; }};
    add(over.key, values(a.result, over), values(b.result, over));
    return out;
}

std::string reportJson(const SimPlan& plan, const std::vector<SimRun>& runs) {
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
    doc["inputs"] = inputs;

    if (runs.size() == 1) {
        addRunJson(doc, runs.front().result);
        return doc.dump(2) + "\n";
    }
    ordered_json list = ordered_json::array();
    for (const SimRun& run : runs) {
        ordered_json one;
        one["side"] = std::string(1, run.side);
        one["config"] =
            run.options.configPath ? ordered_json(*run.options.configPath) : ordered_json();
        one["bot"] = run.options.bot;
        addRunJson(one, run.result);
        list.push_back(one);
    }
    doc["runs"] = list;
    if (plan.versusDocument) {
        ordered_json versus;
        versus["method"] = comparisonMethod();
        ordered_json bots;
        for (size_t i = 0; i < plan.bots.size(); ++i) {
            ordered_json figures;
            for (const Comparison& c :
                 compareRuns(runs[i], runs[i + plan.bots.size()], comparisonSeed(plan))) {
                ordered_json f;
                f["a"] = rounded(c.a);
                f["b"] = rounded(c.b);
                f["difference"] = rounded(c.difference);
                f["ci95"] = {rounded(c.low), rounded(c.high)};
                figures[c.key] = f;
            }
            bots[plan.bots[i]] = figures;
        }
        versus["bots"] = bots;
        doc["versus"] = versus;
    }
    return doc.dump(2) + "\n";
}
