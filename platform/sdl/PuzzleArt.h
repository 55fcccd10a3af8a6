// The collection's pictures, painted by code: the puzzle pictures ("PuzzleImage/ID", a
// harbour at dusk, a mountain lake, an abstract of waves and discs, a lighthouse at night),
// their pieces ("PuzzleImage/ID#x,y,side", a square of the picture with y from its bottom),
// the empty frames ("PuzzleFrame/N") and a theme's board background ("Backgroud/BG_ID").
#pragma once
#include <string>

struct SDL_Surface;

namespace ch {

inline constexpr int kPuzzlePixels = 600;  // the side of every puzzle picture

// A new surface for one of those names, or nullptr when the name is none of them.
SDL_Surface* makePuzzleSurface(const std::string& picture);

}  // namespace ch
