// The board a save holds, read as the game reads it at start (CubeManager::getSaveGameData),
// with the pictures the game would show for it, and drawn as a text grid.
#pragma once
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "board/CubeManager.h"
#include "storage/SaveDataManger.h"

namespace prefs {

struct SavedBoard {
    std::vector<SaveData> cubes;
    std::vector<std::pair<Location, Location>> links;  // the links the game keeps
    int nowMax = 0, nowMaxCount = 0, score = 0;
    std::vector<std::string> faces;  // picture of each number 1..25 (the skins in use)
    std::string cellPicture = "baseCubeBgSprite";
};

// The saved board; none, with the reason, when the save holds no board or the game would
// refuse it (and start a new one). Links the game drops are logged as it logs them.
std::optional<SavedBoard> readSavedBoard(const SaveDataManger& save, std::string& why);

// Rows 8 (top) to 0, then the incoming row (-1): each cube its number and a mark (g gold,
// p puzzle, $ cash, k key), "-" and "|" between linked cubes, "." an empty cell.
std::string boardText(const SavedBoard& board);

}  // namespace prefs
