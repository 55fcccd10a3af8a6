// The `board` line of scripted runs: the board and the running values as one JSON object.
#pragma once
#include <string>

struct BoardView;

// {"cubes":[{"loc","n","markers"}],"links":[["a","b"]],"held":[...],"nowMax",...}
std::string boardJson(const BoardView& view);
