// PNG files through libpng (the font library loads it already): screenshots and pictures.
#pragma once
#include <string>

struct SDL_Surface;

namespace ch {

// Writes a surface as an 8-bit RGB PNG file; false, with the reason in error when given, if
// it cannot (the browser build has no PNG writer).
bool savePng(SDL_Surface* surface, const std::string& path, std::string* error = nullptr);

}  // namespace ch
