#include "platform/sdl/PagePresent.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "platform/sdl/ChangedArea.h"

namespace {

// The surface's pixels under area (logical pixels), a pixel more on each side for rounding;
// false when the renderer draws elsewhere than into its window's surface.
bool pixelsUnder(SDL_Renderer* renderer, const ch::AreaRect& area, SDL_Window*& window,
                 SDL_Surface*& surface, SDL_Rect& pixels) {
    window = SDL_RenderGetWindow(renderer);
    if (!window || SDL_GetRenderTarget(renderer)) return false;
    surface = SDL_GetWindowSurface(window);
    if (!surface || surface->format->BytesPerPixel != 4) return false;
    SDL_RenderFlush(renderer);
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window, &ww, &wh);
    if (ww <= 0 || wh <= 0) return false;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    SDL_RenderLogicalToWindow(renderer, static_cast<float>(area.x), static_cast<float>(area.y), &x0,
                              &y0);
    SDL_RenderLogicalToWindow(renderer, static_cast<float>(area.x + area.w),
                              static_cast<float>(area.y + area.h), &x1, &y1);
    // Window units to the surface's pixels.
    const float sx = static_cast<float>(surface->w) / static_cast<float>(ww);
    const float sy = static_cast<float>(surface->h) / static_cast<float>(wh);
    const int px0 = std::clamp(static_cast<int>(std::floor(x0 * sx)) - 1, 0, surface->w);
    const int py0 = std::clamp(static_cast<int>(std::floor(y0 * sy)) - 1, 0, surface->h);
    const int px1 = std::clamp(static_cast<int>(std::ceil((x1 + 1) * sx)) + 1, px0, surface->w);
    const int py1 = std::clamp(static_cast<int>(std::ceil((y1 + 1) * sy)) + 1, py0, surface->h);
    pixels = {px0, py0, px1 - px0, py1 - py0};
    return true;
}

}  // namespace

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

namespace {

// clang-format off
// Puts the rectangle of the window's pixels on the canvas straight from the game's memory: an
// image over the surface's own bytes (kept while they stay where they are), so nothing is
// copied or converted on the way. The surface is R, G, B and an unused byte, which the caller
// has made opaque. 0 when there is no canvas.
EM_JS(int, ch_put_canvas_part, (const void* pixels, int width, int height, int x, int y, int w,
                                int h), {
    const canvas = Module["canvas"];
    if (!canvas) return 0;
    let put = Module.chCanvasPut;
    if (!put || put.canvas !== canvas || put.buffer !== HEAPU8.buffer || put.pixels !== pixels ||
        put.width !== width || put.height !== height) {
        const ctx = canvas.getContext("2d");
        if (!ctx) return 0;
        const bytes = new Uint8ClampedArray(HEAPU8.buffer, pixels, width * height * 4);
        put = {canvas, ctx, buffer: HEAPU8.buffer, pixels, width, height,
               image: new ImageData(bytes, width, height)};
        Module.chCanvasPut = put;
    }
    put.ctx.putImageData(put.image, 0, 0, x, y, w, h);
    return 1;
});
// clang-format on

bool putOnCanvas(SDL_Surface* surface, const SDL_Rect& r) {
    if (surface->pitch != surface->w * 4) return false;
    if (r.w == 0 || r.h == 0) return true;  // nothing on the screen changed
    // The canvas shows the fourth byte as alpha: opaque, as SDL's own present makes it.
    for (int y = r.y; y < r.y + r.h; ++y) {
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(surface->pixels) +
                                              static_cast<ptrdiff_t>(y) * surface->pitch);
        for (int x = r.x; x < r.x + r.w; ++x) row[x] |= 0xff000000u;
    }
    return ch_put_canvas_part(surface->pixels, surface->w, surface->h, r.x, r.y, r.w, r.h) != 0;
}

}  // namespace

namespace ch {

// SDL's own present of a web window converts and uploads the whole canvas through a copy
// whatever rectangles it is given.
bool presentPart(SDL_Renderer* renderer, const AreaRect& area) {
    SDL_Window* window = nullptr;
    SDL_Surface* surface = nullptr;
    SDL_Rect r{};
    if (!pixelsUnder(renderer, area, window, surface, r)) return false;
    return putOnCanvas(surface, r);
}

bool presentAll(SDL_Renderer* renderer) {
    SDL_Window* window = nullptr;
    SDL_Surface* surface = nullptr;
    SDL_Rect r{};
    if (!pixelsUnder(renderer, AreaRect{}, window, surface, r)) return false;
    return putOnCanvas(surface, SDL_Rect{0, 0, surface->w, surface->h});
}

}  // namespace ch

#else

namespace ch {

bool presentPart(SDL_Renderer* renderer, const AreaRect& area) {
    SDL_Window* window = nullptr;
    SDL_Surface* surface = nullptr;
    SDL_Rect r{};
    if (!pixelsUnder(renderer, area, window, surface, r)) return false;
    if (r.w == 0 || r.h == 0) return true;  // nothing on the screen changed
    return SDL_UpdateWindowSurfaceRects(window, &r, 1) == 0;
}

bool presentAll(SDL_Renderer*) {
    return false;
}

}  // namespace ch

#endif
