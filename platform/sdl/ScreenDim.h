// Drawing straight in the window's pixels where SDL's software paths are slow: a translucent
// colour over the whole screen.
#pragma once

struct SDL_Renderer;
struct SDL_Rect;
struct SDL_FRect;
struct SDL_Color;
struct SDL_Surface;

namespace ch {

// The window's own pixels, to draw in them straight: what was queued has landed, and clip is
// the part of them SDL keeps drawings in (the part drawn, or the whole window). nullptr unless
// the software renderer draws into the window (ARGB8888 or RGB888) with a viewport on all of it.
SDL_Surface* windowPixels(SDL_Renderer* renderer, SDL_Rect& clip);

// Blends colour over dst (renderer coordinates) as SDL_BLENDMODE_BLEND does, when dst covers
// the whole screen and windowPixels has them. False when it does not apply: the caller then
// fills through SDL.
bool dimWholeScreen(SDL_Renderer* renderer, const SDL_FRect& dst, const SDL_Color& colour);

}  // namespace ch
