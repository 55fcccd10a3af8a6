/*
 * Loads a board from a save and prints it as a text grid. The cubes and links come from the game's
 * own loader, so a board the game would refuse is refused here too; the totals and picture names
 * are read beside them. The text is then built cell by cell, with small searches over the cube and
 * link lists in place of an index. The save is only read.
 */
#include "app/prefs/SavedBoard.h"

#include <algorithm>

#include <fmt/format.h>

#include "board/Location.h"
#include "storage/Config.h"

namespace prefs {

namespace {

// Returns a pointer into b.cubes, valid while that vector is unchanged, or null for an empty cell.
const SaveData* cubeAt(const SavedBoard& b, int x, int y) {
    for (const SaveData& c : b.cubes)
        if (board::locationX(c.location) == x && board::locationY(c.location) == y) return &c;
    return nullptr;
}

// The two ends of a link may be stored in either order, so both orders are tried.
bool linked(const SavedBoard& b, int x1, int y1, int x2, int y2) {
    const Location p = board::makeLocation(x1, y1), q = board::makeLocation(x2, y2);
    return std::any_of(b.links.begin(), b.links.end(), [&](const auto& l) {
        return (l.first == p && l.second == q) || (l.first == q && l.second == p);
    });
}

// The grid has room for one character, so the first flag that is set wins: a gold cube with a key
// shows g here, while the picture draws both markers.
char mark(const SaveData& c) {
    if (c.isPuzzle) return 'p';
    if (c.isGold) return 'g';
    if (c.isCash) return '$';
    if (c.isKey) return 'k';
    return ' ';
}

}  // namespace

std::optional<SavedBoard> readSavedBoard(const SaveDataManger& save, std::string& why) {
    if (!save.GetBool(Config::Sg_have_save)) {
        why = "the save holds no board (the next game starts a new one)";
        return std::nullopt;
    }
    SavedBoard b;
    std::string refused;
    // The loader fills the refusal text and the links through these pointers while it returns the
    // cubes.
    auto cubes = CubeManager::getSaveGameData(save, &refused, &b.links);
    if (!cubes) {
        why = fmt::format("the game would refuse the saved board and start a new one: {}", refused);
        return std::nullopt;
    }
    b.cubes = std::move(*cubes);
    b.nowMax = save.GetInt(Config::Sg_now_max);
    b.nowMaxCount = save.GetInt(Config::Sg_now_max_count);
    b.score = save.GetInt(Config::Sg_now_score);
    // The faces as CubeManager::refreshCubeSkin chooses them.
    const std::vector<int32_t> unlocked = save.GetIntArray(Config::bl_unlock_list);
    const bool skins = save.GetBool(Config::bl_useskin);
    for (int n = 1; n <= kHighestNumber; ++n) {
        // The unlock list counts from 0: an entry of 4 gives number 5 the picture "Blocks/5".
        // Without that entry, or with skins off, it is "cube_5".
        const bool skin =
            skins && std::find(unlocked.begin(), unlocked.end(), n - 1) != unlocked.end();
        b.faces.push_back((skin ? "Blocks/" : "cube_") + std::to_string(n));
    }
    const std::string use = save.GetString(Config::pz_use);
    if (!use.empty() && use != "base") b.cellPicture = "themeCubeBgSprite";
    return b;
}

std::string boardText(const SavedBoard& b) {
    std::string out = fmt::format("highest {} (made {} times), score {}, {} cubes, {} links\n",
                                  b.nowMax, b.nowMaxCount, b.score, b.cubes.size(), b.links.size());
    for (int y = board::kTopRow; y >= board::kIncomingRow; --y) {
        if (y == board::kIncomingRow) out += "incoming:\n";
        std::string line = fmt::format("{:>2} ", y);
        for (int x = 0; x < board::kColumns; ++x) {
            const SaveData* c = cubeAt(b, x, y);
            // Filled or empty, a cell takes three characters, and the separator makes four, which
            // keeps the columns aligned.
            line += c ? fmt::format("{:>2}{}", c->number, mark(*c)) : std::string(" . ");
            if (x + 1 < board::kColumns) line += linked(b, x, y, x + 1, y) ? '-' : ' ';
        }
        while (!line.empty() && line.back() == ' ') line.pop_back();
        out += line + "\n";
        // The links down to the row below, under the numbers they join.
        if (y > 0) {
            // After the three-character row label, column x has its last digit at 4 + 4x. For
            // column 2 the cell starts at 11, and the digit and the bar both stand at 12.
            std::string joins(3 + 4 * board::kColumns, ' ');
            bool any = false;
            for (int x = 0; x < board::kColumns; ++x)
                if (linked(b, x, y, x, y - 1)) joins[4 + 4 * x] = '|', any = true;
            while (!joins.empty() && joins.back() == ' ') joins.pop_back();
            if (any) out += joins + "\n";
        }
    }
    out += "(g gold coin, p puzzle piece, $ cash, k key; - and | join linked cubes)\n";
    return out;
}

}  // namespace prefs
