// Where the window points during the new-player guide: the cube the current step takes and
// the column that accepts it. The guide's own hint screens replace this once they exist.
#pragma once
#include "engine/Math.h"

class Game;

struct GuideHint {
    bool show = false;
    bool cubeShown = false;  // false while no cube of the step is on the board
    ch::Vec2 cube;           // world centre of the cube to take
    ch::Vec2 columnBottom;   // world centres of rows 0 and 8 of the accepting column
    ch::Vec2 columnTop;
    float cellSize = 0;  // world distance between neighbouring cells
};

GuideHint currentGuideHint(Game& game);
