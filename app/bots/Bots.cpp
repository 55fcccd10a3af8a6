/*
 * Picks one move for a simulated player from a view of the board. Each choice builds a new Grid,
 * selects a cube and a column from it, and has carry() lay out the finger's path. The random bot
 * takes any cube; the greedy one scores pairs of equal cubes and otherwise uncovers a column.
 * Random choices are drawn from the caller's BotRandom, and the bots keep no state between moves.
 */
#include "app/bots/Bots.h"

#include <algorithm>
#include <map>
#include <set>

#include "board/Location.h"
#include "engine/Random.h"

namespace {

struct Cube {
    int x = 0, y = 0, n = 0;
    int group = -1;
};

// The board as a grid, with the groups of linked cubes numbered.
struct Grid {
    std::map<std::pair<int, int>, Cube> cubes;  // (x, y) → cube, rows 0..8 only
    std::map<std::pair<int, int>, std::vector<std::pair<int, int>>> links;

    explicit Grid(const BoardView& view) {
        for (const CubeView& c : view.cubes) {
            const auto at = board::parseLocation(c.loc);
            // Held cubes, unreadable locations and rows below 0 stay out of the grid, so no bot
            // picks them.
            if (!at || c.held) continue;
            const auto [x, y] = *at;
            if (y >= 0) cubes[{x, y}] = Cube{x, y, c.n};
        }
        for (const std::string& l : view.links) {
            const auto ends = board::parseLink(l);
            if (!ends) continue;
            const auto a = board::parseLocation(ends->first);
            const auto b = board::parseLocation(ends->second);
            if (!a || !b) continue;
            // Stored in both directions, so lone() sees the link from either end, even when the
            // other end is not in the grid.
            links[*a].push_back(*b);
            links[*b].push_back(*a);
        }
        // Flood fill: each cube still at -1 opens a new group, and every linked cube reached from
        // it takes the same number. Numbering a cube before it is queued keeps a ring of links
        // from looping forever.
        int next = 0;
        for (auto& [at, cube] : cubes) {
            if (cube.group >= 0) continue;
            std::vector<std::pair<int, int>> todo{at};
            cube.group = next;
            while (!todo.empty()) {
                const auto c = todo.back();
                todo.pop_back();
                for (const auto& n : links[c]) {
                    auto it = cubes.find(n);
                    if (it != cubes.end() && it->second.group < 0) {
                        it->second.group = next;
                        todo.push_back(n);
                    }
                }
            }
            ++next;
        }
    }

    bool has(int x, int y) const { return cubes.count({x, y}) > 0; }
    // Takes the highest occupied row and ignores gaps: cubes in rows 0 and 3 give 4, an empty
    // column gives 0.
    int height(int x) const {  // first free row from the top of the column's stack
        int top = -1;
        for (const auto& [at, c] : cubes)
            if (at.first == x) top = std::max(top, at.second);
        return top + 1;
    }
    bool lone(const Cube& c) const {
        auto it = links.find({c.x, c.y});
        // The numbering above leaves empty entries for cubes without links, so an empty list means
        // lone just as a missing one does.
        return it == links.end() || it->second.empty();
    }
    bool clearAbove(const Cube& c) const { return height(c.x) == c.y + 1; }
};

// Up out of the column, across above the stacks, then down onto the target point.
std::vector<ch::Vec2> carry(const Grid& g, const BoardGeometry& geo, const Cube& from, int toX,
                            ch::Vec2 target) {
    // The crossing row clears the cube's own row and every column passed, both ends included. From
    // row 2 over stacks of heights 3, 5 and 1 it is 5; row 9 is the limit.
    int over = from.y + 1;
    const int lo = std::min(from.x, toX), hi = std::max(from.x, toX);
    for (int x = lo; x <= hi; ++x) over = std::max(over, g.height(x));
    over = std::min(over, 9);
    std::vector<ch::Vec2> path;
    path.push_back(geo.cellCenter(from.x, over));
    path.push_back(geo.cellCenter(toX, over));
    path.push_back(target);
    return path;
}

class RandomBot : public Bot {
  public:
    std::optional<BotMove> choose(const BoardView& board, const BoardGeometry& geo,
                                  BotRandom& random) override {
        Grid g(board);
        // An empty grid must stop here, since below() cannot draw from zero cubes.
        if (g.cubes.empty()) return std::nullopt;
        auto it = g.cubes.begin();
        std::advance(it, random.below(static_cast<int>(g.cubes.size())));
        const Cube& c = it->second;
        const int toX = random.below(6);
        BotMove m;
        m.col = c.x;
        m.row = c.y;
        // Releases one row above the first free one, so a stack of height 3 gives row 4. The
        // column drawn may be the cube's own.
        const int land = std::min(g.height(toX) + 1, 9);
        m.path = carry(g, geo, c, toX, geo.cellCenter(toX, land));
        return m;
    }
};

class GreedyBot : public Bot {
  public:
    std::optional<BotMove> choose(const BoardView& board, const BoardGeometry& geo,
                                  BotRandom& random) override {
        Grid g(board);
        // Candidates: a lone cube with nothing above it, carried onto an equal cube with
        // nothing above it (the target's top is free, so the carried cube reaches it).
        struct Pick {
            const Cube* from;
            const Cube* to;
            int score;
        };
        std::vector<Pick> picks;
        for (const auto& [a, from] : g.cubes) {
            if (!g.lone(from) || !g.clearAbove(from)) continue;
            for (const auto& [b, to] : g.cubes) {
                if (a == b || to.n != from.n || !g.clearAbove(to)) continue;
                if (to.x == from.x) continue;  // stacked equals merge on their own
                // The number outweighs the distance, which is at most 5 on six columns: a 7
                // carried five columns scores 65, a 6 carried one column 59.
                int score = from.n * 10 - std::abs(to.x - from.x);
                // The pointers refer into g.cubes, which does not change while the picks are in
                // use.
                picks.push_back({&from, &to, score});
            }
        }
        if (!picks.empty()) {
            const int best =
                std::max_element(picks.begin(), picks.end(), [](const Pick& p, const Pick& q) {
                    return p.score < q.score;
                })->score;
            // Equal best scores are settled by a draw. Two lone cubes form a pick in each
            // direction, so which of them moves is drawn too.
            std::vector<Pick> top;
            for (const Pick& p : picks)
                if (p.score == best) top.push_back(p);
            const Pick& p = top[random.below(static_cast<int>(top.size()))];
            BotMove m;
            m.col = p.from->x;
            m.row = p.from->y;
            m.aimsAtMerge = true;
            m.path = carry(g, geo, *p.from, p.to->x, geo.cellCenter(p.to->x, p.to->y));
            return m;
        }
        // No equal pair reachable: move a lone top cube onto the shortest other column,
        // which uncovers the cube under it.
        std::vector<const Cube*> tops;
        // A cube in row 0 has nothing under it to uncover.
        for (const auto& [a, c] : g.cubes)
            if (g.lone(c) && g.clearAbove(c) && c.y > 0) tops.push_back(&c);
        if (tops.empty()) return std::nullopt;
        const Cube& c = *tops[random.below(static_cast<int>(tops.size()))];
        int toX = -1;
        // The strict comparison leaves ties with the leftmost column: heights 4, 2, 2 choose the
        // second.
        for (int x = 0; x < 6; ++x)
            if (x != c.x && (toX < 0 || g.height(x) < g.height(toX))) toX = x;
        // With even the shortest other column at height 8 or more, the bot passes.
        if (toX < 0 || g.height(toX) >= 8) return std::nullopt;
        BotMove m;
        m.col = c.x;
        m.row = c.y;
        m.path = carry(g, geo, c, toX, geo.cellCenter(toX, std::min(g.height(toX) + 1, 9)));
        return m;
    }
};

}  // namespace

uint64_t BotRandom::next() {
    return ch::splitmix64(state_);
}

int BotRandom::below(int n) {
    // The remainder lies in 0 to n - 1. n must not be 0, which would divide by zero.
    return static_cast<int>(next() % static_cast<uint64_t>(n));
}

const std::vector<std::string>& botNames() {
    static const std::vector<std::string> names{"random", "greedy"};
    return names;
}

// An unknown name gives null, so callers must check. A new bot needs its name here and in
// botNames().
std::unique_ptr<Bot> makeBot(const std::string& name) {
    if (name == "random") return std::make_unique<RandomBot>();
    if (name == "greedy") return std::make_unique<GreedyBot>();
    return nullptr;
}
