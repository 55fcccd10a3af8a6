// The interface's pictures, drawn by code: rounded panels and buttons (drawn as nine
// slices so corners keep their shape at any size), pills, circles, rays and the icons of
// the screens. Names start with "ui/" or "icon/".
#pragma once
#include <string>

struct SDL_Surface;

namespace ch {

// How a picture stretches: border > 0 draws it in nine slices with corners of `border`
// texture pixels; pill corners take half the drawn height.
struct UiSlice {
    int border = 0;
    bool pill = false;
    float cornerPixels = 0;  // corner size on screen (canvas units) when not a pill
};

UiSlice uiSlice(const std::string& picture);
// A new surface for an interface picture, or nullptr when the name is not one.
SDL_Surface* makeUiSurface(const std::string& picture);

}  // namespace ch
