/*
 * Checks copies of one board against each other (the view, the stored snapshot, the live cubes,
 * the save as read back) and returns what disagrees as lines of text, so an empty list means
 * nothing was found. parseLoc, linkKey and markersText bring cells, links and markers to one form
 * first, and the comparisons work on those. checkRestingBoard indexes the cubes by cell, and its
 * link and group rules build on that index; readSnapshot makes the snapshot it takes. The checks
 * assume a board at rest, and a cube on its way between cells would be reported.
 */
#include "app/sim/Invariants.h"

#include <fmt/format.h>

#include <algorithm>
#include <map>
#include <set>

#include "board/CubeCreate.h"
#include "board/CubeItem.h"
#include "board/CubeManager.h"
#include "board/CubeTouch.h"
#include "board/Location.h"
#include "engine/Node.h"
#include "storage/SaveDataManger.h"

namespace {

// Ordered by x first and then y, as the default comparison takes the members in declaration order.
// The walk over groups relies on this: the first cell it meets of a group is the group's smallest.
struct Cell {
    int x = 0, y = 0;
    auto operator<=>(const Cell&) const = default;
};

std::optional<Cell> parseLoc(const std::string& loc) {
    const auto at = board::parseLocation(loc);
    if (!at) return std::nullopt;
    return Cell{at->first, at->second};
}

std::pair<std::string, std::string> splitLink(const std::string& link) {
    return board::parseLink(link).value_or(std::pair{link, std::string()});
}

// Puts the two ends in text order, so a link stored as A to B and one stored as B to A give the
// same key. The order has no meaning beyond that.
std::string linkKey(const std::string& link) {
    auto [a, b] = splitLink(link);
    return a < b ? board::makeLink(a, b) : board::makeLink(b, a);
}

std::string markersText(bool gold, bool puzzle, bool cash, bool key) {
    std::string s;
    if (gold) s += "g";
    if (puzzle) s += "p";
    if (cash) s += "c";
    if (key) s += "k";
    return s.empty() ? "-" : s;
}

}  // namespace

StoredSnapshot readSnapshot(ch::KeyValueStore& store) {
    SaveDataManger save{store};
    StoredSnapshot s;
    s.haveSave = save.GetBool("have_save");
    s.locations = save.GetStringArray("location_list");
    auto ints = [&](const char* key) {
        std::vector<int32_t> v = save.GetIntArray(key);
        return std::vector<int>(v.begin(), v.end());
    };
    s.numbers = ints("number_list");
    s.gold = ints("isgold_list");
    s.puzzle = ints("ispuzzle_list");
    s.cash = ints("iscash_list");
    // The key marker is stored under iscase_list, so the field and the stored name differ.
    s.key = ints("iscase_list");
    s.links = save.GetStringArray("connect_list");
    s.nowMax = save.GetInt("now_max");
    s.nowMaxCount = save.GetInt("now_max_count");
    s.score = save.GetInt("now_score");
    return s;
}

std::vector<std::string> checkRestingBoard(const BoardView& board, const StoredSnapshot* snapshot) {
    std::vector<std::string> out;
    // Points into board.cubes, so it holds only while the board does. Cubes outside the grid are
    // left out of it, and a link to one is then reported as well.
    std::map<Cell, const CubeView*> at;
    for (const CubeView& c : board.cubes) {
        const std::optional<Cell> cell = parseLoc(c.loc);
        if (!cell || cell->x < 0 || cell->x > 5 || cell->y < -1 || cell->y > 8) {
            out.push_back(fmt::format("cube {} stands outside the board", c.loc));
            continue;
        }
        if (c.n < kLowestNumber || c.n > kHighestNumber)
            out.push_back(fmt::format("cube {} has number {}", c.loc, c.n));
        if (!at.emplace(*cell, &c).second)
            out.push_back(fmt::format("two cubes in cell {}", c.loc));
    }
    if (!board.held.empty()) out.push_back("a group is still held at rest");

    int waiting = 0;
    for (int x = 0; x < 6; ++x) waiting += at.count({x, -1}) ? 1 : 0;
    if (waiting != 6) out.push_back(fmt::format("{} cubes wait in row -1, not 6", waiting));

    // Links: between registered neighbours, each once.
    std::map<Cell, std::vector<Cell>> linked;
    std::set<std::string> seen;
    for (const std::string& link : board.links) {
        auto [a, b] = splitLink(link);
        const auto ca = parseLoc(a), cb = parseLoc(b);
        if (!ca || !cb || !at.count(*ca) || !at.count(*cb)) {
            out.push_back(fmt::format("link {} joins a cell without a cube", link));
            continue;
        }
        // Adds the column and row distances, which must make exactly 1: from (2,3) to (2,4) gives
        // 0 + 1, a diagonal gives 2 and a link from a cell to itself 0.
        if (std::abs(ca->x - cb->x) + std::abs(ca->y - cb->y) != 1)
            out.push_back(fmt::format("link {} joins cubes that are not neighbours", link));
        if (!seen.insert(linkKey(link)).second)
            out.push_back(fmt::format("link {} is listed twice", link));
        // Stored both ways, so a group can be walked from whichever of its cells comes first.
        // Links reported as too long or listed twice are still added.
        linked[*ca].push_back(*cb);
        linked[*cb].push_back(*ca);
    }

    // Groups: size, distinct numbers, and each resting on something.
    std::set<Cell> done;
    // Collects one group at a time by following links from a cell not yet visited. done marks a
    // cell as soon as it is queued, so loops of links and repeated links end. A cube without links
    // is a group of one.
    for (const auto& [start, cube] : at) {
        if (done.count(start)) continue;
        std::vector<Cell> group{start}, todo{start};
        done.insert(start);
        while (!todo.empty()) {
            const Cell c = todo.back();
            todo.pop_back();
            for (const Cell& n : linked[c]) {
                if (done.insert(n).second) {
                    group.push_back(n);
                    todo.push_back(n);
                }
            }
        }
        // binary_search below needs the cells sorted, and the message then lists them in a steady
        // order.
        std::sort(group.begin(), group.end());
        const std::string where =
            fmt::format("{}", fmt::join(
                                  [&] {
                                      std::vector<std::string> locs;
                                      for (const Cell& c : group)
                                          locs.push_back(fmt::format("{},{}", c.x, c.y));
                                      return locs;
                                  }(),
                                  " "));
        if (group.size() > 4) out.push_back(fmt::format("group of {}: {}", group.size(), where));
        std::set<int> numbers;
        for (const Cell& c : group) {
            if (!numbers.insert(at[c]->n).second) {
                out.push_back(fmt::format("group {} holds two {}s", where, at[c]->n));
                break;
            }
        }
        // start is the group's smallest cell by x, then y, so this skips only groups whose first
        // cell waits. In a group (0,1), (1,1), (1,0), (1,-1) the start is (0,1), and the y < 0
        // test in the loop finds the waiting cube instead.
        if (start.y < 0) continue;  // the waiting row stands on its spawn points
        bool rests = false;
        for (const Cell& c : group) {
            if (c.y < 0) rests = true;  // linked to the waiting row
            const Cell below{c.x, c.y - 1};
            // A cube of the same group does not count as support, or a vertical pair would hold
            // itself up. For (2,3) linked to (2,4), the upper one is passed over and the pair
            // rests only if (2,2) holds a cube. One supported cube is enough for the whole group.
            const bool inGroup = std::binary_search(group.begin(), group.end(), below);
            if (!inGroup && (c.y == 0 || at.count(below))) rests = true;
        }
        if (!rests) {
            out.push_back(group.size() == 1 ? fmt::format("cube {} hangs over an empty cell", where)
                                            : fmt::format("group {} rests on nothing", where));
        }
    }

    if (snapshot) {
        if (!snapshot->haveSave) out.push_back("no saved game at rest");
        // The snapshot is matched by position, so this list keeps the order of board.cubes.
        // Highest-number and held cubes are left out, and the stored lists must lack them too.
        std::vector<const CubeView*> saved;
        for (const CubeView& c : board.cubes)
            if (c.n != kHighestNumber && !c.held) saved.push_back(&c);
        const StoredSnapshot& s = *snapshot;
        const size_t n = s.locations.size();
        // All the lists are read with one index below, so unequal lengths end the comparison of
        // cubes here; links and totals are still compared.
        if (s.numbers.size() != n || s.gold.size() != n || s.puzzle.size() != n ||
            s.cash.size() != n || s.key.size() != n) {
            out.push_back("the snapshot's lists differ in length");
        } else if (n != saved.size()) {
            out.push_back(
                fmt::format("the snapshot holds {} cubes, the board {}", n, saved.size()));
        } else {
            for (size_t i = 0; i < n; ++i) {
                const CubeView& c = *saved[i];
                const std::string stored =
                    fmt::format("{}={} {}", s.locations[i], s.numbers[i],
                                markersText(s.gold[i], s.puzzle[i], s.cash[i], s.key[i]));
                const std::string live = fmt::format("{}={} {}", c.loc, c.n,
                                                     markersText(c.gold, c.puzzle, c.cash, c.key));
                if (stored != live) {
                    // Only the first difference is told, since one entry out of place can shift
                    // those that follow.
                    out.push_back(
                        fmt::format("snapshot entry {} is {}, the board has {}", i, stored, live));
                    break;
                }
            }
        }
        std::set<std::string> storedLinks, liveLinks;
        for (const std::string& l : s.links) storedLinks.insert(linkKey(l));
        for (const std::string& l : board.links) liveLinks.insert(linkKey(l));
        if (storedLinks != liveLinks)
            out.push_back(fmt::format("snapshot links {} differ from the board's {}",
                                      fmt::join(storedLinks, " "), fmt::join(liveLinks, " ")));
        if (s.nowMax != board.nowMax || s.nowMaxCount != board.maxNumberCount ||
            s.score != board.score)
            out.push_back(fmt::format(
                "snapshot now_max {} / now_max_count {} / now_score {}, board {} / {} / {}",
                s.nowMax, s.nowMaxCount, s.score, board.nowMax, board.maxNumberCount, board.score));
    }
    return out;
}

std::vector<std::string> checkLiveBoard(Game& game, const BoardView& board) {
    std::vector<std::string> out;
    CubeManager& m = game.cubeManager();
    // A merge of two cubes of n into one of n + 1 leaves the sum alone: 8 + 8 for two 3s is 16 for
    // one 4. A cube lost or doubled moves the sum, even if the lists agree with each other. The
    // shift is done in 64 bits, so a board of high numbers does not overflow.
    long long weight = 0;
    for (auto& [loc, c] : m.cubeItemList) weight += 1LL << c->number;
    for (CubeItem* c : game.cubeTouch().heldGroup())
        if (c->inTouch) weight += 1LL << c->number;
    if (weight != m.weightMade - m.weightTaken)
        out.push_back(fmt::format("the board weighs {} (sum of 2^n), {} came and {} was taken",
                                  weight, m.weightMade, m.weightTaken));

    const CubeCreate& create = game.cubeCreate();
    for (auto& [loc, c] : m.cubeItemList) {
        if (c->gone) out.push_back(fmt::format("cube {} is registered but destroyed", loc));
        if (c->location != loc)
            out.push_back(
                fmt::format("cube registered at {} thinks it stands at {}", loc, c->location));
    }
    for (CubeItem* c : m.livingCubes) {
        if (c->gone) continue;
        if (c->inTouch) continue;  // in the hand
        // Asks for the cube at this location and compares pointers, so two cubes drawn in one cell
        // are caught: the lookup can return only one of them.
        if (m.getCubeitemWithLocation(c->location) != c) {
            out.push_back(
                fmt::format("cube {}={} is drawn but not registered", c->location, c->number));
            continue;
        }
        if (c->node()->parent() != m.builderNode())
            out.push_back(fmt::format("cube {} is drawn as part of another cube", c->location));
        // World positions, so a shift in a parent node shows too. Depth is not compared, and x and
        // y may be off by 0.001 for float rounding.
        const ch::Vec3 at = c->node()->worldPosition(), cell = create.cellPosition(c->location);
        if (std::abs(at.x - cell.x) > 1e-3f || std::abs(at.y - cell.y) > 1e-3f)
            out.push_back(fmt::format("cube {} is drawn at ({:.3f}, {:.3f}), not at its cell",
                                      c->location, at.x, at.y));
    }

    std::string why;
    std::vector<std::pair<Location, Location>> links;
    const auto saved =
        CubeManager::getSaveGameData(SaveDataManger::of(game.engine()), &why, &links);
    // Without a read save there is nothing to compare, so the function ends here with the reader's
    // reason as the last line.
    if (!saved) {
        out.push_back("the save does not read back: " + why);
        return out;
    }
    // Keyed by cell, so unlike in the snapshot check the order of the cubes does not matter;
    // highest-number cubes are dropped from both sides.
    std::map<std::string, std::string> live, read;
    for (const CubeView& c : board.cubes)
        if (c.n != kHighestNumber)
            live[c.loc] = fmt::format("{} {}", c.n, markersText(c.gold, c.puzzle, c.cash, c.key));
    for (const SaveData& d : *saved)
        if (d.number != kHighestNumber)
            read[d.location] = fmt::format("{} {}", d.number,
                                           markersText(d.isGold, d.isPuzzle, d.isCash, d.isKey));
    if (live != read) {
        std::vector<std::string> diffs;
        for (const auto& [loc, v] : live)
            if (!read.count(loc) || read[loc] != v)
                diffs.push_back(fmt::format("{} {} read as {}", loc, v,
                                            read.count(loc) ? read[loc] : "nothing"));
        for (const auto& [loc, v] : read)
            if (!live.count(loc))
                diffs.push_back(fmt::format("{} {} read, not on the board", loc, v));
        out.push_back(fmt::format("the save read back differs: {}", fmt::join(diffs, "; ")));
    }
    std::set<std::string> readLinks, liveLinks;
    for (const auto& [a, b] : links) readLinks.insert(linkKey(board::makeLink(a, b)));
    for (const std::string& l : board.links) liveLinks.insert(linkKey(l));
    if (readLinks != liveLinks)
        out.push_back(fmt::format("the save's links read back {} differ from the board's {}",
                                  fmt::join(readLinks, " "), fmt::join(liveLinks, " ")));
    return out;
}

std::vector<std::string> compareRebuilt(const BoardView& before, const BoardView& after) {
    std::vector<std::string> out;
    auto cells = [](const BoardView& b) {
        std::map<std::string, std::string> m;
        // Cash and key are passed as false on both sides, so a difference in those markers alone
        // is not reported.
        for (const CubeView& c : b.cubes)
            if (c.n != kHighestNumber)
                m[c.loc] = fmt::format("{} {}", c.n, markersText(c.gold, c.puzzle, false, false));
        return m;
    };
    const auto a = cells(before), b = cells(after);
    if (a != b) {
        std::vector<std::string> diffs;
        for (const auto& [loc, v] : a) {
            auto it = b.find(loc);
            if (it == b.end()) {
                diffs.push_back(fmt::format("{} {} lost", loc, v));
            } else if (it->second != v) {
                diffs.push_back(fmt::format("{} {} became {}", loc, v, it->second));
            }
        }
        for (const auto& [loc, v] : b)
            if (!a.count(loc)) diffs.push_back(fmt::format("{} {} appeared", loc, v));
        out.push_back(fmt::format("rebuilt cubes differ: {}", fmt::join(diffs, "; ")));
    }
    std::set<std::string> la, lb;
    for (const std::string& l : before.links) la.insert(linkKey(l));
    for (const std::string& l : after.links) lb.insert(linkKey(l));
    if (la != lb)
        out.push_back(
            fmt::format("rebuilt links {} differ from {}", fmt::join(lb, " "), fmt::join(la, " ")));
    if (before.nowMax != after.nowMax || before.maxNumberCount != after.maxNumberCount ||
        before.score != after.score)
        out.push_back(fmt::format("rebuilt nowMax {} / 25s {} / score {}, before {} / {} / {}",
                                  after.nowMax, after.maxNumberCount, after.score, before.nowMax,
                                  before.maxNumberCount, before.score));
    return out;
}
