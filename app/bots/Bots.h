// The simulator's players. A bot looks at the board and answers one move: the cube to pick
// up and the world points to carry it through before letting go; the simulator plays it
// through the script runner (press, drag in steps, release), as a finger would.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/scene/Game.h"
#include "engine/Math.h"

// A small seeded generator of the bots' own choices (the game's draws stay the game's).
class BotRandom {
  public:
    explicit BotRandom(uint64_t seed) : state_(seed) {}
    uint64_t next();
    int below(int n);  // uniform in [0, n), n > 0

  private:
    uint64_t state_;
};

struct BotMove {
    int col = 0, row = 0;        // the cube pressed
    std::vector<ch::Vec2> path;  // world points the finger passes through, the last is the release
    bool aimsAtMerge = false;
};

// The board's geometry in world units, as the bots need it.
struct BoardGeometry {
    std::function<ch::Vec2(int col, int row)> cellCenter;  // row -1..8, and above for the path
};

class Bot {
  public:
    virtual ~Bot() = default;
    // None when the bot sees nothing worth doing (the simulator then lets time pass).
    virtual std::optional<BotMove> choose(const BoardView& board, const BoardGeometry& geometry,
                                          BotRandom& random) = 0;
};

// "random": any cube of the board, dropped over any column. "greedy": carries a cube onto
// an equal one, highest numbers first, else drops it where it lands on its own number.
std::unique_ptr<Bot> makeBot(const std::string& name);
const std::vector<std::string>& botNames();
