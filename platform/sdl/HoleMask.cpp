#include "platform/sdl/HoleMask.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

namespace ch {

namespace {
constexpr int kDisc = 256;

Uint8 byte(float v) {
    return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
}

// Whole pixels, so the rectangles meet edge to edge and a redraw in part matches a whole one.
struct Box {
    int x0, y0, x1, y1;
};

Box pixelsOf(const SDL_FRect& r) {
    return {static_cast<int>(std::lround(r.x)), static_cast<int>(std::lround(r.y)),
            static_cast<int>(std::lround(r.x + r.w)), static_cast<int>(std::lround(r.y + r.h))};
}
}  // namespace

HoleMask::~HoleMask() {
    if (disc_) SDL_DestroyTexture(disc_);
}

// Dark everywhere but a disc touching the square's sides, with a soft edge.
SDL_Texture* HoleMask::disc() {
    if (disc_ || failed_) return disc_;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, kDisc, kDisc, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) {
        failed_ = true;
        return nullptr;
    }
    auto* px = static_cast<Uint8*>(s->pixels);
    const float r = kDisc / 2.0f;
    for (int y = 0; y < kDisc; ++y)
        for (int x = 0; x < kDisc; ++x) {
            const float dx = static_cast<float>(x) + 0.5f - r,
                        dy = static_cast<float>(y) + 0.5f - r;
            const float d = std::sqrt(dx * dx + dy * dy);
            Uint8* p = px + y * s->pitch + x * 4;
            p[0] = p[1] = p[2] = 255;
            p[3] = byte((d - (r - 3)) / 3);
        }
    disc_ = SDL_CreateTextureFromSurface(renderer_, s);
    SDL_FreeSurface(s);
    if (!disc_) {
        failed_ = true;
        return nullptr;
    }
    SDL_SetTextureBlendMode(disc_, SDL_BLENDMODE_BLEND);
    return disc_;
}

void HoleMask::draw(const SDL_FRect& area, const SDL_FRect& hole, bool round, Color color) {
    if (color.a <= 0) return;
    const Box a = pixelsOf(area);
    const Box h = pixelsOf(hole);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer_, byte(color.r), byte(color.g), byte(color.b), byte(color.a));
    // The four bands around the hole's box, each kept inside the area.
    const int hx0 = std::clamp(h.x0, a.x0, a.x1), hx1 = std::clamp(h.x1, a.x0, a.x1);
    const int hy0 = std::clamp(h.y0, a.y0, a.y1), hy1 = std::clamp(h.y1, a.y0, a.y1);
    const SDL_Rect bands[] = {{a.x0, a.y0, a.x1 - a.x0, hy0 - a.y0},
                              {a.x0, hy1, a.x1 - a.x0, a.y1 - hy1},
                              {a.x0, hy0, hx0 - a.x0, hy1 - hy0},
                              {hx1, hy0, a.x1 - hx1, hy1 - hy0}};
    for (const SDL_Rect& b : bands)
        if (b.w > 0 && b.h > 0) SDL_RenderFillRect(renderer_, &b);
    if (!round || h.x1 <= h.x0 || h.y1 <= h.y0) return;
    SDL_Texture* t = disc();
    if (!t) return;
    // The corners of the hole's box are dark too; the box may reach past the area.
    const bool clipped = SDL_RenderIsClipEnabled(renderer_) == SDL_TRUE;
    SDL_Rect before{};
    SDL_RenderGetClipRect(renderer_, &before);
    SDL_Rect inside{a.x0, a.y0, a.x1 - a.x0, a.y1 - a.y0};
    if (clipped) SDL_IntersectRect(&before, &inside, &inside);
    SDL_RenderSetClipRect(renderer_, &inside);
    SDL_SetTextureColorMod(t, byte(color.r), byte(color.g), byte(color.b));
    SDL_SetTextureAlphaMod(t, byte(color.a));
    const SDL_Rect dst{h.x0, h.y0, h.x1 - h.x0, h.y1 - h.y0};
    SDL_RenderCopy(renderer_, t, nullptr, &dst);
    SDL_RenderSetClipRect(renderer_, clipped ? &before : nullptr);
}

}  // namespace ch
