// The board snapshot: writing it at rest and reading it back at the next start.
#include <fmt/format.h>

#include <algorithm>

#include "board/CubeItem.h"
#include "board/CubeManager.h"
#include "economy/GameDataManager.h"
#include "engine/Log.h"
#include "storage/Config.h"
#include "storage/SaveDataManger.h"

namespace {
using S = SaveDataManger;
}

void CubeManager::saveGameData() {
    std::vector<std::string> locations, links;
    std::vector<int32_t> numbers, golds, puzzles, cashes, keys;
    for (auto& [loc, c] : cubeItemList) {
        if (c->number == kHighestNumber) continue;
        locations.push_back(c->location);
        numbers.push_back(c->number);
        golds.push_back(c->goldOn() ? 1 : 0);
        puzzles.push_back(c->puzzleOn() ? 1 : 0);
        cashes.push_back(c->cashOn() ? 1 : 0);
        keys.push_back(c->keyOn() ? 1 : 0);
    }
    links = linkList();
    S::SetStringArray(Config::Sg_location_list, locations);
    S::SetIntArray(Config::Sg_number_list, numbers);
    S::SetIntArray(Config::Sg_isgold_list, golds);
    S::SetIntArray(Config::Sg_ispuzzle_list, puzzles);
    S::SetIntArray(Config::cash_iscash_list, cashes);
    S::SetIntArray(Config::case_iscase_list, keys);
    S::SetStringArray(Config::Sg_connect_list, links);
    S::SetInt(Config::Sg_now_max, nowMax);
    S::SetInt(Config::Sg_now_max_count, maxNumberCount);
    S::SetBool(Config::Sg_have_save, true);
    const GameDataManager* economy = GameDataManager::instance(engine());
    S::SetInt(Config::Sg_now_score, economy ? economy->score : 0);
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

std::optional<std::vector<SaveData>> CubeManager::getSaveGameData(
    std::string* why, std::vector<std::pair<Location, Location>>* links) {
    auto fail = [&](std::string reason) -> std::optional<std::vector<SaveData>> {
        if (why) *why = std::move(reason);
        return std::nullopt;
    };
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
        if (S::GetInt(key) > most) return fail("a list longer than any board: " + key);
    auto locations = S::GetStringArray(Config::Sg_location_list);
    auto numbers = S::GetIntArray(Config::Sg_number_list);
    auto golds = S::GetIntArray(Config::Sg_isgold_list);
    auto puzzles = S::GetIntArray(Config::Sg_ispuzzle_list);
    auto cashes = S::GetIntArray(Config::cash_iscash_list);
    auto keys = S::GetIntArray(Config::case_iscase_list);
    // The number and gold lists need at least one entry per location; entries past the
    // locations are never read.
    if (numbers.size() < locations.size() || golds.size() < locations.size())
        return fail("the number or gold list is shorter than the locations");
    std::vector<SaveData> out;
    std::vector<std::pair<int, int>> places;
    for (size_t i = 0; i < locations.size(); ++i) {
        auto at = board::parseLocation(locations[i]);
        if (!at || !board::isBoardPlace(at->first, at->second))
            return fail("a place off the board: " + locations[i]);
        if (std::find(places.begin(), places.end(), *at) != places.end())
            return fail("two cubes in " + locations[i]);
        if (numbers[i] < kLowestNumber || numbers[i] > kHighestNumber)
            return fail("a number outside 1..25");
        places.push_back(*at);
        SaveData d;
        d.location = board::makeLocation(at->first, at->second);
        d.number = numbers[i];
        d.isGold = golds[i] == 1;
        // A marker list of another length than the locations is not this board's.
        d.isPuzzle = puzzles.size() == locations.size() && puzzles[i] == 1;
        d.isCash = cashes.size() == locations.size() && cashes[i] == 1;
        d.isKey = keys.size() == locations.size() && keys[i] == 1;
        out.push_back(d);
    }
    // A board at rest always has its incoming row whole: six waiting cubes, one per column.
    const auto waiting = std::count_if(out.begin(), out.end(), [](const SaveData& d) {
        return board::locationY(d.location) == board::kIncomingRow && d.number != 25;
    });
    if (waiting != board::kColumns) return fail("the incoming row does not hold six cubes");
    // Links join saved neighbours, in groups of at most four distinct numbers. A link that
    // does not is dropped alone (and logged): the cubes are worth more than one link.
    auto indexOf = [&](const std::string& text) -> int {
        auto at = board::parseLocation(text);
        if (!at) return -1;
        for (size_t i = 0; i < places.size(); ++i)
            if (places[i] == *at && out[i].number != kHighestNumber) return static_cast<int>(i);
        return -1;
    };
    std::vector<int> group(out.size());
    for (size_t i = 0; i < group.size(); ++i) group[i] = static_cast<int>(i);
    auto root = [&](int i) {
        while (group[i] != i) i = group[i] = group[group[i]];
        return i;
    };
    auto members = [&](int r) {
        std::vector<int> m;
        for (size_t i = 0; i < out.size(); ++i)
            if (root(static_cast<int>(i)) == r) m.push_back(static_cast<int>(i));
        return m;
    };
    for (const std::string& link : S::GetStringArray(Config::Sg_connect_list)) {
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
        int dx = std::abs(places[a].first - places[b].first);
        int dy = std::abs(places[a].second - places[b].second);
        if (dx + dy != 1) {
            drop("the cubes are not neighbours");
            continue;
        }
        if (root(a) == root(b)) {
            drop("the cubes are in one group already");
            continue;
        }
        auto ga = members(root(a)), gb = members(root(b));
        if (ga.size() + gb.size() > 4) {
            drop("a group of more than four");
            continue;
        }
        bool same = false;
        for (int i : ga)
            for (int j : gb) same = same || out[i].number == out[j].number;
        if (same) {
            drop("equal numbers in one group");
            continue;
        }
        group[root(a)] = root(b);
        if (links) links->push_back(*ends);
    }
    // Saved at rest: every group rests on the floor row, the waiting row or a cube of another
    // group below one of its cubes.
    auto cubeAt = [&](int x, int y) -> int {
        for (size_t i = 0; i < places.size(); ++i)
            if (places[i] == std::make_pair(x, y) && out[i].number != 25)
                return static_cast<int>(i);
        return -1;
    };
    std::vector<char> rests(out.size(), 0);
    for (size_t i = 0; i < out.size(); ++i) {
        if (out[i].number == 25) continue;
        const auto [x, y] = places[i];
        const int below = cubeAt(x, y - 1);
        if (y <= 0 || (below >= 0 && root(below) != root(static_cast<int>(i))))
            rests[root(static_cast<int>(i))] = 1;
    }
    for (size_t i = 0; i < out.size(); ++i)
        if (out[i].number != 25 && !rests[root(static_cast<int>(i))])
            return fail("a cube over an empty cell: " + out[i].location);
    return out;
}
