/*
 * Writes a surface through libpng's simplified API from a temporary 24-bit copy, so alpha is
 * dropped and the caller's surface stays as it was.
 */
#include "platform/sdl/PngFile.h"

#include <SDL.h>

#ifndef __EMSCRIPTEN__
#include <png.h>
#endif

#include <cstring>

namespace ch {

bool savePng(SDL_Surface* surface, const std::string& path, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
#ifdef __EMSCRIPTEN__
    (void)surface;
    (void)path;
    return fail("the browser build writes no PNG files");
#else
    SDL_Surface* rgb = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGB24, 0);
    if (!rgb) return fail(SDL_GetError());
    png_image image;
    // libpng expects a zeroed structure with its version set before the write call.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(rgb->w);
    image.height = static_cast<png_uint_32>(rgb->h);
    image.format = PNG_FORMAT_RGB;
    SDL_LockSurface(rgb);
    // The pitch is passed because SDL may pad rows: five RGB pixels take 15 bytes but can sit in a
    // 16-byte row.
    const int written =
        png_image_write_to_file(&image, path.c_str(), 0, rgb->pixels, rgb->pitch, nullptr);
    SDL_UnlockSurface(rgb);
    SDL_FreeSurface(rgb);
    if (!written) {
        const std::string why = image.message;
        png_image_free(&image);
        return fail(why);
    }
    return true;
#endif
}

}  // namespace ch
