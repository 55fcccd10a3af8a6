/*
 * Paints a square icon into a float buffer and hands it out as an SDL surface. Shapes are given in
 * a fixed 256-unit square and scaled to the wanted size, so one set of coordinates serves every
 * size. Each shape supplies a signed distance function, and one shared routine turns that distance
 * into smooth coverage and blends it over what is there. Later shapes therefore cover earlier
 * ones, and the order of drawing matters. The buffer becomes 8-bit pixels only at the end.
 */
#include "platform/sdl/WindowIcon.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace ch {

namespace {

// Channels run from 0 to 255, unlike coverage and alpha, which run from 0 to 1.
struct Paint {
    float r, g, b;
};

Paint hex(uint32_t rgb) {
    return {static_cast<float>(rgb >> 16 & 0xFF), static_cast<float>(rgb >> 8 & 0xFF),
            static_cast<float>(rgb & 0xFF)};
}

// The picture in the desktop icon's 256-unit square, as premultiplied RGBA per pixel.
class Canvas {
  public:
    Canvas(int size) : size_(size), scale_(size / 256.0f), px_(size * size * 4, 0.0f) {}

    // A rounded rectangle in icon units, edges smoothed over a pixel.
    void roundedRect(float x, float y, float w, float h, float radius, Paint paint) {
        fill(paint, x, y, x + w, y + h, [&](float px, float py) {
            const float cx = x + w / 2, cy = y + h / 2;
            // Negative inside, zero on the outline. For the 240-wide board with radius 44, the
            // middle of the left edge gives qx = 120 - 76 = 44 and qy = -76, so the result is 44 +
            // 0 - 44 = 0. The radius must not exceed half the shorter side.
            const float qx = std::fabs(px - cx) - (w / 2 - radius);
            const float qy = std::fabs(py - cy) - (h / 2 - radius);
            const float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
            return outside + std::min(std::max(qx, qy), 0.0f) - radius;
        });
    }
    // A digit of a 3x5 grid of blocks (the icon's numbers), its top left at (x, y).
    void digit(const char* rows[5], float x, float y, float block, Paint paint) {
        for (int row = 0; row < 5; ++row)
            for (int col = 0; col < 3; ++col)
                if (rows[row][col] == '#')
                    roundedRect(x + col * block, y + row * block, block, block, 1, paint);
    }
    // A triangle: the distance to it is the largest outward distance to one of its edges.
    void triangle(float ax, float ay, float bx, float by, float cx, float cy, Paint paint) {
        // The sign tells which way round the corners run, so callers may give them in either
        // order. The corners must be distinct, since each edge's length is a divisor.
        const float turn = (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
        fill(paint, std::min({ax, bx, cx}), std::min({ay, by, cy}), std::max({ax, bx, cx}),
             std::max({ay, by, cy}), [&](float px, float py) {
                 auto outward = [&](float x0, float y0, float x1, float y1) {
                     const float left = ((x1 - x0) * (py - y0) - (y1 - y0) * (px - x0)) /
                                        std::hypot(x1 - x0, y1 - y0);
                     return turn > 0 ? -left : left;
                 };
                 return std::max(
                     {outward(ax, ay, bx, by), outward(bx, by, cx, cy), outward(cx, cy, ax, ay)});
             });
    }

    SDL_Surface* surface() const {
        SDL_Surface* s =
            SDL_CreateRGBSurfaceWithFormat(0, size_, size_, 32, SDL_PIXELFORMAT_ARGB8888);
        if (!s) return nullptr;
        SDL_LockSurface(s);
        for (int y = 0; y < size_; ++y) {
            // The pitch counts bytes and may exceed the row's pixels, so the row is found in bytes
            // before the cast.
            auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
            for (int x = 0; x < size_; ++x) {
                const float* p = &px_[(y * size_ + x) * 4];
                const float a = p[3];
                // Divides the alpha back out, as the surface holds straight colour: 127.5 at alpha
                // 0.5 becomes 255. An untouched pixel has alpha 0 and must skip the division.
                auto channel = [a](float v) {
                    return static_cast<Uint8>(
                        std::lround(a > 0 ? std::clamp(v / a, 0.0f, 255.0f) : 0));
                };
                row[x] = SDL_MapRGBA(s->format, channel(p[0]), channel(p[1]), channel(p[2]),
                                     static_cast<Uint8>(std::lround(a * 255)));
            }
        }
        SDL_UnlockSurface(s);
        return s;
    }

  private:
    // Paints the pixels of the box (icon units) by the signed distance (in icon units) from
    // each pixel's centre to the shape.
    template <class Distance>
    void fill(Paint paint, float left, float top, float right, float bottom, Distance distance) {
        // The box is widened by a pixel or so for the soft edge and clipped to the picture; x1 and
        // y1 are exclusive.
        const int x0 = std::max(0, static_cast<int>(left * scale_) - 1);
        const int y0 = std::max(0, static_cast<int>(top * scale_) - 1);
        const int x1 = std::min(size_, static_cast<int>(right * scale_) + 2);
        const int y1 = std::min(size_, static_cast<int>(bottom * scale_) + 2);
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const float d = distance((x + 0.5f) / scale_, (y + 0.5f) / scale_) * scale_;
                // Full half a pixel inside the edge, none half a pixel outside, 0.5 on the edge
                // itself.
                const float cover = std::clamp(0.5f - d, 0.0f, 1.0f);
                if (cover <= 0) continue;
                float* p = &px_[(y * size_ + x) * 4];
                p[0] = paint.r * cover + p[0] * (1 - cover);
                p[1] = paint.g * cover + p[1] * (1 - cover);
                p[2] = paint.b * cover + p[2] * (1 - cover);
                p[3] = cover + p[3] * (1 - cover);
            }
    }

    int size_;
    float scale_;
    std::vector<float> px_;
};

}  // namespace

SDL_Surface* makeWindowIcon(int size) {
    Canvas c(size);
    c.roundedRect(8, 8, 240, 240, 44, hex(0x1d2540));
    c.roundedRect(24, 24, 208, 208, 32, hex(0x27335a));
    static const char* two[5] = {"###", "..#", "###", "#..", "###"};
    static const char* four[5] = {"#.#", "#.#", "###", "..#", "..#"};
    static const char* eight[5] = {"###", "#.#", "###", "#.#", "###"};
    const struct {
        float x, y;
        uint32_t face, ink;
        const char** rows;
    } cubes[] = {{40, 136, 0x2fb7a4, 0xffffff, two},
                 {132, 136, 0xf0a431, 0x1e1e28, four},
                 {86, 40, 0xd9527a, 0xffffff, eight}};
    for (const auto& cube : cubes) {
        c.roundedRect(cube.x, cube.y, 84, 84, 14, hex(cube.face));
        // The offsets centre a digit of 30 by 50 units on the 84-unit face: (84 - 30) / 2 = 27 and
        // (84 - 50) / 2 = 17.
        c.digit(cube.rows, cube.x + 27, cube.y + 17, 10, hex(cube.ink));
    }
    // Drawn last because its base, at y 120, overlaps the upper cube, which ends at 124; the tip
    // points down into the gap.
    c.triangle(128, 128, 114, 120, 142, 120, hex(0xffd640));
    return c.surface();
}

void setWindowIcon(SDL_Window* window) {
    if (SDL_Surface* icon = makeWindowIcon()) {
        SDL_SetWindowIcon(window, icon);
        // SDL keeps its own copy of the icon, so the surface can go at once.
        SDL_FreeSurface(icon);
    }
}

}  // namespace ch
