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

// The rules only the live game shows, at rest: the board and the hand weigh (sum of 2^n)
// what came onto the board less what the bomb, the revive and dissolving 25s took (a merge
// keeps the weight, a lost or doubled cube does not); every registered cube is drawn at its
// cell and every drawn cube is registered; the save read back by the game's own reader
// equals the board.
std::vector<std::string> checkLiveBoard(Game& game, const BoardView& board);

// Differences between a board and the board rebuilt from its save (cells, numbers, gold and
// puzzle markers, links, board maximum, 25s made and score).
std::vector<std::string> compareRebuilt(const BoardView& before, const BoardView& after);
