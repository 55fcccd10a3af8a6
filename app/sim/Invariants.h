// The rules a board at rest must keep, checked by the simulator after every rest: one cube
// per cell, nothing hanging over a gap, six cubes waiting, links between neighbours only,
// small groups of distinct numbers, and the stored snapshot equal to the board.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "app/scene/Game.h"

namespace ch {
class KeyValueStore;
}

// The board snapshot as stored (the save's parallel lists and values).
struct StoredSnapshot {
    bool haveSave = false;
    std::vector<std::string> locations;
    std::vector<int> numbers, gold, puzzle, cash, key;
    std::vector<std::string> links;
    int nowMax = 0, nowMaxCount = 0, score = 0;
};

StoredSnapshot readSnapshot(ch::KeyValueStore& store);

// Each broken rule, described. The snapshot is compared when given.
std::vector<std::string> checkRestingBoard(const BoardView& board, const StoredSnapshot* snapshot);

// Differences between a board and the board rebuilt from its save (cells, numbers, gold and
// puzzle markers, links, board maximum, 25s made and score).
std::vector<std::string> compareRebuilt(const BoardView& before, const BoardView& after);
