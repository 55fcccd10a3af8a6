// A translucent colour over the whole screen, blended straight in the window's pixels.
#pragma once

struct SDL_Renderer;
struct SDL_Rect;
struct SDL_FRect;
struct SDL_Color;

namespace ch {

// Blends colour over dst (renderer coordinates) as SDL_BLENDMODE_BLEND does, when dst covers
// the whole screen and the renderer is the software one drawing into the window; area is the
// clip of a drawing in part (as given to SDL_RenderSetClipRect) or nullptr. False when it does
// not apply: the caller then fills through SDL.
bool dimWholeScreen(SDL_Renderer* renderer, const SDL_FRect& dst, const SDL_Rect* area,
                    const SDL_Color& colour);

}  // namespace ch
