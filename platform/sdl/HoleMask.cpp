#include "platform/sdl/HoleMask.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace ch {

namespace {
Uint8 byte(float v) {
    return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
}

// Edges on whole pixels of the output, so the bands meet with no seam at any scale (SDL
// cuts a scaled rectangle's place and size to whole pixels each on its own) and a redraw
// in part matches a whole one.
struct Box {
    int x0, y0, x1, y1;
};

struct Grid {
    float sx = 1, sy = 1;  // output pixels per logical pixel
    Box pixels(const SDL_FRect& r) const {
        return {static_cast<int>(std::lround(r.x * sx)), static_cast<int>(std::lround(r.y * sy)),
                static_cast<int>(std::lround((r.x + r.w) * sx)),
                static_cast<int>(std::lround((r.y + r.h) * sy))};
    }
    // Back to logical units, a hair past each pixel so the cut lands on it.
    SDL_FRect logical(int x0, int y0, int x1, int y1) const {
        return {(static_cast<float>(x0) + 0.01f) / sx, (static_cast<float>(y0) + 0.01f) / sy,
                (static_cast<float>(x1 - x0) + 0.02f) / sx,
                (static_cast<float>(y1 - y0) + 0.02f) / sy};
    }
};
}  // namespace

void HoleMask::draw(const SDL_FRect& area, const SDL_FRect& hole, bool round, Color color) {
    if (color.a <= 0) return;
    Grid g;
    SDL_RenderGetScale(renderer_, &g.sx, &g.sy);
    if (g.sx <= 0 || g.sy <= 0) g.sx = g.sy = 1;
    // Only the viewport shows; a band starting left of it would be cut one pixel off (SDL
    // cuts towards zero).
    SDL_Rect view{};
    SDL_RenderGetViewport(renderer_, &view);
    const float left = std::max(area.x, 0.0f), top = std::max(area.y, 0.0f);
    const SDL_FRect shown{left, top, std::min(area.x + area.w, static_cast<float>(view.w)) - left,
                          std::min(area.y + area.h, static_cast<float>(view.h)) - top};
    if (shown.w <= 0 || shown.h <= 0) return;
    const Box a = g.pixels(shown);
    const Box h = g.pixels(hole);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer_, byte(color.r), byte(color.g), byte(color.b), byte(color.a));
    // The four bands around the hole's box, each kept inside the area.
    const int hx0 = std::clamp(h.x0, a.x0, a.x1), hx1 = std::clamp(h.x1, a.x0, a.x1);
    const int hy0 = std::clamp(h.y0, a.y0, a.y1), hy1 = std::clamp(h.y1, a.y0, a.y1);
    const Box bands[] = {{a.x0, a.y0, a.x1, hy0},
                         {a.x0, hy1, a.x1, a.y1},
                         {a.x0, hy0, hx0, hy1},
                         {hx1, hy0, a.x1, hy1}};
    for (const Box& b : bands) {
        if (b.x1 <= b.x0 || b.y1 <= b.y0) continue;
        const SDL_FRect r = g.logical(b.x0, b.y0, b.x1, b.y1);
        SDL_RenderFillRectF(renderer_, &r);
    }
    if (!round || h.x1 <= h.x0 || h.y1 <= h.y0) return;
    // The corners of the hole's box, row by row: left and right of the circle.
    const float cx = (static_cast<float>(h.x0) + static_cast<float>(h.x1)) / 2;
    const float cy = (static_cast<float>(h.y0) + static_cast<float>(h.y1)) / 2;
    const float rx = static_cast<float>(h.x1 - h.x0) / 2, ry = static_cast<float>(h.y1 - h.y0) / 2;
    std::vector<SDL_FRect> rows;
    for (int y = hy0; y < hy1; ++y) {
        const float dy = (static_cast<float>(y) + 0.5f - cy) / ry;
        const float half = dy * dy < 1 ? rx * std::sqrt(1 - dy * dy) : 0;
        const int l = std::clamp(static_cast<int>(std::lround(cx - half)), hx0, hx1);
        const int r = std::clamp(static_cast<int>(std::lround(cx + half)), hx0, hx1);
        if (l > hx0) rows.push_back(g.logical(hx0, y, l, y + 1));
        if (r < hx1) rows.push_back(g.logical(r, y, hx1, y + 1));
    }
    if (!rows.empty()) SDL_RenderFillRectsF(renderer_, rows.data(), static_cast<int>(rows.size()));
}

}  // namespace ch
