// The board snapshot: writing it at rest and reading it back at the next start.
#include <fmt/format.h>

#include <algorithm>

#include "board/CubeItem.h"
#include "board/CubeManager.h"
#include "board/CubeTouch.h"
#include "economy/GameDataManager.h"
#include "engine/Log.h"
#include "storage/Config.h"
#include "storage/SaveDataManger.h"

namespace {
using board::makeLocation;
}  // namespace

namespace {
// Each link once, the partner's location first, of the cubes saved at the given places.
std::vector<std::string> linksOf(const std::vector<std::pair<CubeItem*, Location>>& saved) {
    std::vector<std::string> links;
    auto placeOf = [&](CubeItem* c) -> const Location* {
        for (const auto& [cube, at] : saved)
            if (cube == c) return &at;
        return nullptr;
    };
    for (const auto& [c, at] : saved)
        for (CubeItem* p : c->connectList) {
            const Location* pat = placeOf(p);
            if (!pat) continue;  // links of an unsaved cube are not saved
            std::string t1 = board::makeLink(*pat, at);
            std::string t2 = board::makeLink(at, *pat);
            if (std::find(links.begin(), links.end(), t1) == links.end() &&
                std::find(links.begin(), links.end(), t2) == links.end())
                links.push_back(t1);
        }
    return links;
}
}  // namespace

std::vector<std::pair<CubeItem*, Location>> CubeManager::handPlaces() const {
    std::vector<std::pair<CubeItem*, Location>> out;
    CubeTouch* touch = CubeTouch::instance(engine());
    if (!touch) return out;
    std::vector<CubeItem*> hand = touch->heldGroup();
    std::erase_if(hand, [](CubeItem* c) { return !c->inTouch; });  // put down already
    if (hand.empty()) return out;
    // Where they were lifted from; when the column has fallen into those cells, the lowest
    // free cells above them, where the group rests on what fell in.
    for (int up = 0; up < board::kRows; ++up) {
        bool fits = true;
        for (CubeItem* c : hand) {
            const int x = getLocationX(c->location), y = getLocationY(c->location) + up;
            fits = fits && board::isCell(x, y) && !getCubeitemWithLocation(makeLocation(x, y));
        }
        if (!fits) continue;
        for (CubeItem* c : hand) out.push_back({c, getLocation(0, up, c->location)});
        return out;
    }
    return out;
}

void CubeManager::saveGameData() {
    const SaveDataManger save = SaveDataManger::of(engine());
    std::vector<std::pair<CubeItem*, Location>> saved;
    for (auto& [loc, c] : cubeItemList)
        if (c->number != kHighestNumber) saved.push_back({c, c->location});
    // A kill or a quit while a group is held must not lose it.
    for (auto& entry : handPlaces())
        if (entry.first->number != kHighestNumber) saved.push_back(entry);
    std::vector<std::string> locations;
    std::vector<int32_t> numbers, golds, puzzles, cashes, keys;
    for (const auto& [c, at] : saved) {
        locations.push_back(at);
        numbers.push_back(c->number);
        golds.push_back(c->goldOn() ? 1 : 0);
        puzzles.push_back(c->puzzleOn() ? 1 : 0);
        cashes.push_back(c->cashOn() ? 1 : 0);
        keys.push_back(c->keyOn() ? 1 : 0);
    }
    std::vector<std::string> links = linksOf(saved);
    // Only what changed since the last save is written (a save is one merge or one rise
    // away from the last). The store must still hold what this game last wrote: another
    // store, or a count that differs, makes a whole write.
    LastSave& last = lastSave_;
    const bool known = last.store == &save.store() &&
                       save.GetInt(Config::Sg_location_list + "StringArray") ==
                           static_cast<int32_t>(last.locations.size()) &&
                       save.GetInt(Config::Sg_number_list + "IntArray") ==
                           static_cast<int32_t>(last.numbers.size()) &&
                       save.GetInt(Config::Sg_connect_list + "StringArray") ==
                           static_cast<int32_t>(last.links.size());
    auto before = [&](const auto& v) { return known ? &v : nullptr; };
    save.SetStringArray(Config::Sg_location_list, locations, before(last.locations));
    save.SetIntArray(Config::Sg_number_list, numbers, before(last.numbers));
    save.SetIntArray(Config::Sg_isgold_list, golds, before(last.golds));
    save.SetIntArray(Config::Sg_ispuzzle_list, puzzles, before(last.puzzles));
    save.SetIntArray(Config::cash_iscash_list, cashes, before(last.cashes));
    save.SetIntArray(Config::case_iscase_list, keys, before(last.keys));
    save.SetStringArray(Config::Sg_connect_list, links, before(last.links));
    last.store = &save.store();
    last.locations = std::move(locations);
    last.numbers = std::move(numbers);
    last.golds = std::move(golds);
    last.puzzles = std::move(puzzles);
    last.cashes = std::move(cashes);
    last.keys = std::move(keys);
    last.links = std::move(links);
    save.SetInt(Config::Sg_now_max, nowMax);
    save.SetInt(Config::Sg_now_max_count, maxNumberCount);
    save.SetBool(Config::Sg_have_save, true);
    const GameDataManager* economy = GameDataManager::instance(engine());
    save.SetInt(Config::Sg_now_score, economy ? economy->score : 0);
}

std::vector<std::string> CubeManager::linkList() const {
    std::vector<std::string> links;
    for (auto& [loc, c] : cubeItemList) {
        for (CubeItem* p : c->connectList) {
            std::string t1 = board::makeLink(p->location, c->location);
            std::string t2 = board::makeLink(c->location, p->location);
            if (std::find(links.begin(), links.end(), t1) == links.end() &&
                std::find(links.begin(), links.end(), t2) == links.end())
                links.push_back(t1);
        }
    }
    return links;
}

namespace {

// A saved board as it is read: its cubes, their places, and the groups their links make (a
// union-find over the cubes' indexes).
struct ReadBoard {
    std::vector<SaveData> cubes;
    std::vector<std::pair<int, int>> places;
    std::vector<int> group;

    int root(int i) {
        while (group[i] != i) i = group[i] = group[group[i]];
        return i;
    }
    std::vector<int> members(int r) {
        std::vector<int> m;
        for (size_t i = 0; i < cubes.size(); ++i)
            if (root(static_cast<int>(i)) == r) m.push_back(static_cast<int>(i));
        return m;
    }
    // The cube (not a dissolving 25) at a place, or -1.
    int cubeAt(std::pair<int, int> at) const {
        for (size_t i = 0; i < places.size(); ++i)
            if (places[i] == at && cubes[i].number != kHighestNumber) return static_cast<int>(i);
        return -1;
    }
};

// The cubes: every list within a board's size, one cube per place on the board, numbers
// 1..25, the incoming row whole. The reason it is refused, or nothing.
std::optional<std::string> readCubes(const SaveDataManger& save, ReadBoard& board) {
    // A board holds at most 60 cubes (54 cells and the incoming row), and links join them in
    // groups of four at most; a count past that is a damaged save, refused before its
    // elements are read (a count in the billions would otherwise exhaust memory).
    constexpr int32_t kMaxSavedCubes = 60, kMaxSavedLinks = 2 * kMaxSavedCubes;
    const std::pair<std::string, int32_t> counts[] = {
        {Config::Sg_location_list + "StringArray", kMaxSavedCubes},
        {Config::Sg_number_list + "IntArray", kMaxSavedCubes},
        {Config::Sg_isgold_list + "IntArray", kMaxSavedCubes},
        {Config::Sg_ispuzzle_list + "IntArray", kMaxSavedCubes},
        {Config::cash_iscash_list + "IntArray", kMaxSavedCubes},
        {Config::case_iscase_list + "IntArray", kMaxSavedCubes},
        {Config::Sg_connect_list + "StringArray", kMaxSavedLinks},
    };
    for (const auto& [key, most] : counts)
        if (save.GetInt(key) > most) return "a list longer than any board: " + key;
    auto locations = save.GetStringArray(Config::Sg_location_list);
    auto numbers = save.GetIntArray(Config::Sg_number_list);
    auto golds = save.GetIntArray(Config::Sg_isgold_list);
    auto puzzles = save.GetIntArray(Config::Sg_ispuzzle_list);
    auto cashes = save.GetIntArray(Config::cash_iscash_list);
    auto keys = save.GetIntArray(Config::case_iscase_list);
    // The number and gold lists need at least one entry per location; entries past the
    // locations are never read.
    if (numbers.size() < locations.size() || golds.size() < locations.size())
        return std::string("the number or gold list is shorter than the locations");
    for (size_t i = 0; i < locations.size(); ++i) {
        auto at = board::parseLocation(locations[i]);
        if (!at || !board::isBoardPlace(at->first, at->second))
            return "a place off the board: " + locations[i];
        if (std::find(board.places.begin(), board.places.end(), *at) != board.places.end())
            return "two cubes in " + locations[i];
        if (numbers[i] < kLowestNumber || numbers[i] > kHighestNumber)
            return std::string("a number outside 1..25");
        board.places.push_back(*at);
        SaveData d;
        d.location = board::makeLocation(at->first, at->second);
        d.number = numbers[i];
        d.isGold = golds[i] == 1;
        // A marker list of another length than the locations is not this board's.
        d.isPuzzle = puzzles.size() == locations.size() && puzzles[i] == 1;
        d.isCash = cashes.size() == locations.size() && cashes[i] == 1;
        d.isKey = keys.size() == locations.size() && keys[i] == 1;
        board.cubes.push_back(d);
    }
    // A board at rest always has its incoming row whole: six waiting cubes, one per column.
    const auto waiting =
        std::count_if(board.cubes.begin(), board.cubes.end(), [](const SaveData& d) {
            return board::locationY(d.location) == board::kIncomingRow &&
                   d.number != kHighestNumber;
        });
    if (waiting != board::kColumns) return std::string("the incoming row does not hold six cubes");
    return std::nullopt;
}

// The links: each joins saved neighbours, in groups of at most four distinct numbers. A link
// that does not is dropped alone (and logged): the cubes are worth more than one link.
void readLinks(const SaveDataManger& save, ReadBoard& board,
               std::vector<std::pair<Location, Location>>* links) {
    board.group.resize(board.cubes.size());
    for (size_t i = 0; i < board.group.size(); ++i) board.group[i] = static_cast<int>(i);
    auto indexOf = [&](const std::string& text) -> int {
        auto at = board::parseLocation(text);
        return at ? board.cubeAt(*at) : -1;
    };
    for (const std::string& link : save.GetStringArray(Config::Sg_connect_list)) {
        auto drop = [&](const char* reason) {
            ch::Log::warn(fmt::format("CubeManager: saved link {} dropped ({})", link, reason));
        };
        auto ends = board::parseLink(link);
        if (!ends) {
            drop("malformed");
            continue;
        }
        int a = indexOf(ends->first), b = indexOf(ends->second);
        if (a < 0 || b < 0) {
            drop("no saved cube at one end");
            continue;
        }
        int dx = std::abs(board.places[a].first - board.places[b].first);
        int dy = std::abs(board.places[a].second - board.places[b].second);
        if (dx + dy != 1) {
            drop("the cubes are not neighbours");
            continue;
        }
        if (board.root(a) == board.root(b)) {
            drop("the cubes are in one group already");
            continue;
        }
        auto ga = board.members(board.root(a)), gb = board.members(board.root(b));
        if (ga.size() + gb.size() > 4) {
            drop("a group of more than four");
            continue;
        }
        bool same = false;
        for (int i : ga)
            for (int j : gb) same = same || board.cubes[i].number == board.cubes[j].number;
        if (same) {
            drop("equal numbers in one group");
            continue;
        }
        board.group[board.root(a)] = board.root(b);
        if (links) links->push_back(*ends);
    }
}

// Saved at rest: every group rests on the floor row, the waiting row or a cube of another
// group below one of its cubes. The cube that floats, or nothing.
std::optional<std::string> checkAtRest(ReadBoard& board) {
    const auto& cubes = board.cubes;
    std::vector<char> rests(cubes.size(), 0);
    for (size_t i = 0; i < cubes.size(); ++i) {
        if (cubes[i].number == kHighestNumber) continue;
        const auto [x, y] = board.places[i];
        const int below = board.cubeAt({x, y - 1});
        const int r = board.root(static_cast<int>(i));
        if (y <= 0 || (below >= 0 && board.root(below) != r)) rests[r] = 1;
    }
    for (size_t i = 0; i < cubes.size(); ++i)
        if (cubes[i].number != kHighestNumber && !rests[board.root(static_cast<int>(i))])
            return "a cube over an empty cell: " + cubes[i].location;
    return std::nullopt;
}

}  // namespace

std::optional<std::vector<SaveData>> CubeManager::getSaveGameData(
    const SaveDataManger& save, std::string* why,
    std::vector<std::pair<Location, Location>>* links) {
    ReadBoard board;
    std::optional<std::string> refused = readCubes(save, board);
    if (!refused) {
        readLinks(save, board, links);
        refused = checkAtRest(board);
    }
    if (refused) {
        if (why) *why = std::move(*refused);
        return std::nullopt;
    }
    return std::move(board.cubes);
}
