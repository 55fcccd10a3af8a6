// The present of a frame drawn in part: only the changed rectangle of the window's pixels goes
// to the screen (a desktop window through SDL's rectangle update; in the page straight to the
// canvas, where SDL's own present converts and uploads the whole canvas every frame).
#pragma once

struct SDL_Renderer;

namespace ch {

struct AreaRect;

// Shows the part area (logical pixels) of what the renderer drew into its window; false
// when it cannot (the caller then presents the whole frame).
bool presentPart(SDL_Renderer* renderer, const AreaRect& area);
// Shows the whole frame the same way, where that is cheaper than SDL's own present (the page);
// false when the caller should present through SDL.
bool presentAll(SDL_Renderer* renderer);

}  // namespace ch
