#include "platform/sdl/ScreenDim.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace ch {

namespace {
// SDL's blend arithmetic: a product of two bytes scaled back to a byte.
unsigned mul(unsigned a, unsigned b) {
    return a * b / 255;
}
using Bytes = uint8_t __attribute__((vector_size(16)));
using Lanes = uint16_t __attribute__((vector_size(32)));

}  // namespace

SDL_Surface* windowPixels(SDL_Renderer* renderer, SDL_Rect& clip) {
    if (SDL_GetRenderTarget(renderer)) return nullptr;
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0 || !(info.flags & SDL_RENDERER_SOFTWARE))
        return nullptr;
    SDL_Window* window = SDL_RenderGetWindow(renderer);
    SDL_Surface* surface = window ? SDL_GetWindowSurface(window) : nullptr;
    if (!surface || !surface->pixels || SDL_MUSTLOCK(surface)) return nullptr;
    const Uint32 format = surface->format->format;
    if (format != SDL_PIXELFORMAT_ARGB8888 && format != SDL_PIXELFORMAT_RGB888) return nullptr;
    float sx = 1, sy = 1;
    SDL_RenderGetScale(renderer, &sx, &sy);
    SDL_Rect view{};
    SDL_RenderGetViewport(renderer, &view);
    // Only a viewport that is the whole window (no bars beside it).
    const float viewW = static_cast<float>(view.w) * sx, viewH = static_cast<float>(view.h) * sy;
    if (view.x != 0 || view.y != 0 || std::fabs(viewW - static_cast<float>(surface->w)) > 0.01f ||
        std::fabs(viewH - static_cast<float>(surface->h)) > 0.01f)
        return nullptr;
    // SDL keeps a drawing in part inside the clip rectangle it sets on the surface for each
    // drawing; a point that changes nothing makes it set the current one, and what was queued
    // before lands first.
    Uint8 r = 0, g = 0, b = 0, a = 0;
    SDL_BlendMode mode = SDL_BLENDMODE_NONE;
    SDL_GetRenderDrawColor(renderer, &r, &g, &b, &a);
    SDL_GetRenderDrawBlendMode(renderer, &mode);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 0);
    SDL_RenderDrawPoint(renderer, 0, 0);
    SDL_RenderFlush(renderer);
    SDL_SetRenderDrawColor(renderer, r, g, b, a);
    SDL_SetRenderDrawBlendMode(renderer, mode);
    const SDL_Rect all{0, 0, surface->w, surface->h};
    if (!SDL_IntersectRect(&surface->clip_rect, &all, &clip)) clip = {0, 0, 0, 0};
    return surface;
}

// The software renderer blends a translucent fill through a generic per-pixel routine; the
// dim behind every pop-up covers the whole screen each frame, so it is worth doing here with
// the same arithmetic, in steps the compiler makes vector instructions of.
bool dimWholeScreen(SDL_Renderer* renderer, const SDL_FRect& dst, const SDL_Color& colour) {
    if (colour.a == 0 || colour.a == 255) return false;
    float sx = 1, sy = 1;
    SDL_RenderGetScale(renderer, &sx, &sy);
    int ow = 0, oh = 0;
    SDL_GetRendererOutputSize(renderer, &ow, &oh);
    // A fill over all of the window in the pixels SDL would fill (it cuts towards zero).
    const int fx = static_cast<int>(dst.x * sx), fy = static_cast<int>(dst.y * sy);
    const int fw = std::max(static_cast<int>(dst.w * sx), 1);
    const int fh = std::max(static_cast<int>(dst.h * sy), 1);
    if (fx > 0 || fy > 0 || fx + fw < ow || fy + fh < oh) return false;
    SDL_Rect clip{};
    SDL_Surface* surface = windowPixels(renderer, clip);
    if (!surface || surface->w != ow || surface->h != oh) return false;
    const bool withAlpha = surface->format->format == SDL_PIXELFORMAT_ARGB8888;
    const int x0 = clip.x, y0 = clip.y, x1 = clip.x + clip.w, y1 = clip.y + clip.h;
    if (x1 <= x0 || y1 <= y0) return true;
    // Four pixels a step, each byte in a 16-bit lane; the bytes of a pixel are blue, green,
    // red and alpha (none in RGB888, which SDL writes as 0).
    const unsigned a = colour.a, inva = 255 - a;
    const uint16_t addPixel[4] = {
        static_cast<uint16_t>(mul(colour.b, a)), static_cast<uint16_t>(mul(colour.g, a)),
        static_cast<uint16_t>(mul(colour.r, a)), static_cast<uint16_t>(withAlpha ? a : 0)};
    Lanes keep{}, add{};
    for (int i = 0; i < 16; ++i) {
        keep[i] = static_cast<uint16_t>(i % 4 == 3 && !withAlpha ? 0 : inva);
        add[i] = addPixel[i % 4];
    }
    for (int y = y0; y < y1; ++y) {
        uint8_t* px = static_cast<uint8_t*>(surface->pixels) +
                      static_cast<ptrdiff_t>(y) * surface->pitch + static_cast<ptrdiff_t>(x0) * 4;
        const int count = x1 - x0;
        int x = 0;
        for (; x + 4 <= count; x += 4, px += 16) {
            Bytes b;
            std::memcpy(&b, px, sizeof b);
            // mul(keep, byte) + add in every lane: x / 255 is (x + 1 + (x >> 8)) >> 8 for
            // every product of two bytes, and fits the lane.
            const Lanes x = __builtin_convertvector(b, Lanes) * keep;
            b = __builtin_convertvector(((x + 1 + (x >> 8)) >> 8) + add, Bytes);
            std::memcpy(px, &b, sizeof b);
        }
        for (; x < count; ++x, px += 4)
            for (int c = 0; c < 4; ++c) px[c] = static_cast<uint8_t>(mul(keep[c], px[c]) + add[c]);
    }
    return true;
}

}  // namespace ch
