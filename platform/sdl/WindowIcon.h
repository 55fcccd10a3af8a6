// The window's icon, drawn by code after the desktop icon (app/desktop/cubeharbor.svg): three
// numbered cubes on the dark board.
#pragma once

struct SDL_Surface;
struct SDL_Window;

namespace ch {

// A square ARGB picture of the icon, size pixels wide; the caller frees it.
SDL_Surface* makeWindowIcon(int size = 128);
// Gives the window its icon (the title bar, the task switcher).
void setWindowIcon(SDL_Window* window);

}  // namespace ch
