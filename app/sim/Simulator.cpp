#include "app/sim/Simulator.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/cubeharbor/GameHost.h"
#include "app/cubeharbor/ScriptRunner.h"
#include "app/scene/Game.h"
#include "app/sim/Bots.h"
#include "app/sim/Invariants.h"
#include "board/BoardOutlets.h"
#include "board/CubeManager.h"
#include "storage/MemoryStore.h"
#include "storage/SaveDataManger.h"

namespace {

constexpr size_t kViolationsShown = 10;
constexpr int kFramesPerSecond = 60;
constexpr int kSettleFrames = 60 * kFramesPerSecond;
constexpr int kIdleFrames = kFramesPerSecond / 2;  // time let pass when the bot sees no move
constexpr int kGameOverFrames = 5 * kFramesPerSecond;

bool startsWith(const std::string& s, const std::string& prefix) {
    return s.rfind(prefix, 0) == 0;
}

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
          scope_(&store_),
          random_(seed_ ^ 0x5851F42D4C957F2Dull),
          bot_(makeBot(options.bot)) {
        // A player past the new-player guide: normal boards from the first game on.
        SaveDataManger::SetBool("new_user", true);
        GameHostOptions ho;
        ho.seed = seed_;
        ho.configDocument = options.configDocument;
        host_ = std::make_unique<GameHost>(store_, std::move(ho));
        runner_ = std::make_unique<ScriptRunner>(*host_, sink_);
    }

    GameFigures play() {
        trace(fmt::format("# game {} of a simulator run\nseed {}\nstore set new_user true as bool",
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
        figures_.gold = SaveDataManger::GetInt("gold");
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
        Offers o;
        auto& calls = host_->game().recorded().calls;
        for (const std::string& c : calls) {
            if (startsWith(c, "TaskDataManager.mergeNumber ")) {
                ++figures_.merges;
            } else if (c == "SoundManager.play Puzzle_Whoosh") {
                ++figures_.rises;
            } else if (startsWith(c, "UIManager.ShowCashRewardPanel 1 ")) {
                figures_.cashCubes += std::atoi(c.c_str() + 32);
            } else if (c == "UIManager.showKnifeSkillPanel") {
                o.knifeGuide = true;
            } else if (c == "UIManager.showClockSkillPanel") {
                o.clockGuide = true;
            } else if (c == "UIManager.showBoomBubble") {
                o.bomb = true;
            } else if (c == "UIManager.showRevivePanel") {
                o.revive = true;
            } else if (c == "UIManager.showGameOverPanel") {
                o.gameOver = true;
            }
        }
        calls.clear();
        return o;
    }

    void tapSkillGuide(const std::string& skill) {
        trace("# the " + skill + " guide's tap (its resume has no script command)");
        SaveDataManger::SetBool(skill, true);
        if (skill == "knife") {
            host_->knife();
        } else {
            host_->clock();
        }
        host_->game().cubeManager().timeResume();
    }

    void check(const BoardView& board) {
        const StoredSnapshot snapshot = readSnapshot(store_);
        // Before the first save of a game there is no snapshot to compare.
        const bool compare = snapshot.haveSave || figures_.rises > 0;
        for (const std::string& v : checkRestingBoard(board, compare ? &snapshot : nullptr))
            violation(v);
    }

    void relaunch(const BoardView& before) {
        trace(fmt::format("restart-app\nstart {}", options_.level));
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
    SaveDataManger::StoreScope scope_;
    BotRandom random_;
    std::unique_ptr<Bot> bot_;
    std::unique_ptr<GameHost> host_;
    std::ostringstream sink_;
    std::unique_ptr<ScriptRunner> runner_;
    GameFigures figures_;
    int gameOverWaits_ = 0;
};

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const double rank = p * static_cast<double>(v.size() - 1);
    const size_t lo = static_cast<size_t>(std::floor(rank));
    const size_t hi = std::min(lo + 1, v.size() - 1);
    return v[lo] + (v[hi] - v[lo]) * (rank - static_cast<double>(lo));
}

// Three decimals: enough for the figures, and the same text on every machine.
double rounded(double x) {
    return std::round(x * 1000.0) / 1000.0;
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

SimResult simulate(const SimOptions& options) {
    SimResult result;
    for (int i = 0; i < options.games; ++i) result.games.push_back(playGame(options, i, result));
    return result;
}

std::string reportJson(const SimOptions& options, const SimResult& result) {
    using nlohmann::ordered_json;
    ordered_json doc;
    ordered_json inputs;
    inputs["games"] = options.games;
    inputs["seed"] = options.seed;
    inputs["config"] = options.configPath ? ordered_json(*options.configPath) : ordered_json();
    inputs["bot"] = options.bot;
    inputs["max_minutes"] = options.maxMinutes;
    inputs["resume_every"] = options.resumeEvery;
    inputs["skills"] = options.skills;
    inputs["level"] = options.level;
    doc["inputs"] = inputs;

    struct Figure {
        const char* name;
        double (*get)(const GameFigures&);
    };
    static const Figure figures[] = {
        {"virtual_seconds", [](const GameFigures& g) { return g.virtualSeconds; }},
        {"moves", [](const GameFigures& g) { return double(g.moves); }},
        {"merges", [](const GameFigures& g) { return double(g.merges); }},
        {"rises", [](const GameFigures& g) { return double(g.rises); }},
        {"now_max", [](const GameFigures& g) { return double(g.nowMax); }},
        {"top_cubes", [](const GameFigures& g) { return double(g.topCubes); }},
        {"score", [](const GameFigures& g) { return double(g.score); }},
        {"gold", [](const GameFigures& g) { return double(g.gold); }},
        {"cash_cubes", [](const GameFigures& g) { return double(g.cashCubes); }},
    };

    ordered_json games = ordered_json::array();
    for (const GameFigures& g : result.games) {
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
        games.push_back(one);
    }
    doc["games"] = games;

    ordered_json summary;
    for (const Figure& f : figures) {
        std::vector<double> v;
        for (const GameFigures& g : result.games) v.push_back(f.get(g));
        double sum = 0;
        for (double x : v) sum += x;
        ordered_json s;
        s["mean"] = rounded(v.empty() ? 0 : sum / static_cast<double>(v.size()));
        s["median"] = rounded(percentile(v, 0.5));
        s["p10"] = rounded(percentile(v, 0.1));
        s["p90"] = rounded(percentile(v, 0.9));
        summary[f.name] = s;
    }
    int overs = 0;
    for (const GameFigures& g : result.games) overs += g.ended == "game_over" ? 1 : 0;
    summary["game_over"] = overs;
    summary["time_limit"] = static_cast<int>(result.games.size()) - overs;
    doc["summary"] = summary;

    ordered_json violations;
    violations["count"] = result.violations;
    violations["first"] = result.firstViolations;
    doc["invariant_violations"] = violations;
    return doc.dump(2) + "\n";
}
