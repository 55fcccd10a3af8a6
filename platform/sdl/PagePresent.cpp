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
// The rectangle of the window's pixels into the canvas image SDL keeps (its first present
// made it), opaque, and only that rectangle put on the canvas. 0 when SDL's image is not there.
EM_JS(int, ch_put_canvas_part, (const void* pixels, int pitch, int width, int height, int x,
                                int y, int w, int h), {
    const SDL2 = Module["SDL2"];
    if (!SDL2 || !SDL2.image || SDL2.w !== width || SDL2.h !== height || !SDL2.data32) return 0;
    const data32 = SDL2.data32;
    for (let row = y; row < y + h; ++row) {
        const src = (pixels + row * pitch) >> 2;
        const dst = row * width + x;
        data32.set(HEAP32.subarray(src + x, src + x + w), dst);
        for (let i = dst; i < dst + w; ++i) data32[i] |= 0xff000000;
    }
    SDL2.ctx.putImageData(SDL2.image, 0, 0, x, y, w, h);
    return 1;
});
// clang-format on

}  // namespace

namespace ch {

// SDL's own present of a web window uploads the whole canvas whatever rectangles it is given.
bool presentPart(SDL_Renderer* renderer, const AreaRect& area) {
    SDL_Window* window = nullptr;
    SDL_Surface* surface = nullptr;
    SDL_Rect r{};
    if (!pixelsUnder(renderer, area, window, surface, r)) return false;
    if (r.w == 0 || r.h == 0) return true;  // nothing on the screen changed
    return ch_put_canvas_part(surface->pixels, surface->pitch, surface->w, surface->h, r.x, r.y,
                              r.w, r.h) != 0;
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

}  // namespace ch

#endif
