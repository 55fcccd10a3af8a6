// The guide's spotlight: a darkening over a rectangle with a clear rectangular or round hole,
// drawn as a few filled rectangles (a round hole's corners row by row).
#pragma once
#include "engine/Math.h"

struct SDL_Renderer;
struct SDL_FRect;

namespace ch {

class HoleMask {
  public:
    explicit HoleMask(SDL_Renderer* renderer) : renderer_(renderer) {}

    // area and hole in logical pixels; a round hole is the circle inside the hole's box.
    void draw(const SDL_FRect& area, const SDL_FRect& hole, bool round, Color color);

  private:
    SDL_Renderer* renderer_;
};

}  // namespace ch
