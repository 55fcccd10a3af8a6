// A saved board drawn with the game's own art (cube faces, cells, marks, links) into a PNG.
#pragma once
#include <string>

#include "app/prefs/SavedBoard.h"

namespace prefs {

// Rows 8 (top) to 0 on the board, the incoming row below it as the game shows it (faces
// still hidden). False, with the reason, when it cannot be drawn or written.
bool writeBoardPicture(const SavedBoard& board, const std::string& path, std::string& error);

}  // namespace prefs
