/*
 * Turns a picture name into a newly painted surface, which the caller must free. The name's prefix
 * picks an empty frame, a dimmed background or a puzzle picture, whole or cut to a square piece.
 * Scenes are plain functions from a position to a colour, sampled once per output pixel with no
 * shared state, so pieces painted separately match where they meet. Within a scene later steps
 * paint over earlier ones, so the order of the statements is the depth order. An unknown prefix, a
 * malformed cut or a failed allocation gives nullptr.
 */
#include "platform/sdl/PuzzleArt.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

namespace ch {

namespace {

struct Col {
    float r, g, b;
};
// The clamp lets gradients run past their end: a t of 1.5 simply holds colour b.
Col mix(Col a, Col b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}
// 1 inside, 0 outside, a pixel-wide soft edge (d is a signed distance in picture units).
float inside(float d) {
    // On the edge itself the result is 0.5; half a picture pixel inwards it reaches 1, half a
    // pixel outwards 0.
    return std::clamp(0.5f - d * kPuzzlePixels, 0.0f, 1.0f);
}
// A repeatable scatter value from 0 up to 1. It must depend on its arguments alone: all pixels of
// one house or disc ask with the same cell numbers and have to get the same answer.
float hash(float x, float y) {
    const float h = std::sin(x * 127.1f + y * 311.7f) * 43758.547f;
    return h - std::floor(h);
}

// u across, v down, both 0..1.
using Painter = std::function<Col(float u, float v)>;

Col harbourDusk(float u, float v) {
    const float horizon = 0.55f;
    Col c;
    if (v < horizon) {
        // The last argument is 1 at the top and 0 at the horizon, so the violet is overhead and
        // the orange low down.
        c = mix({0.98f, 0.62f, 0.36f}, {0.42f, 0.3f, 0.62f}, 1 - v / horizon);
        const float sun = std::hypot(u - 0.68f, v - 0.44f) - 0.09f;
        c = mix(c, {1.0f, 0.88f, 0.55f}, inside(sun));
        // The glow is 0.35 on the disc and fades with distance: 0.1 away from its edge it is down
        // to about 0.09.
        c = mix(c, {1.0f, 0.8f, 0.5f}, 0.35f * std::exp(-std::max(0.0f, sun) * 14));
        // Houses along the quay: a row of coloured fronts with pointed roofs.
        const float cell = std::floor(u * 9);
        const float local = u * 9 - cell;
        const float height = 0.1f + 0.05f * hash(cell, 2);
        // v grows downwards, so subtracting raises the roof: 0.04 above the wall at the middle of
        // the cell, nothing at its sides.
        const float roof = horizon - height - 0.04f * (1 - std::fabs(local - 0.5f) * 2);
        if (u < 0.5f && v > roof && local > 0.06f && local < 0.94f) {
            const Col fronts[] = {{0.93f, 0.45f, 0.38f},
                                  {0.98f, 0.8f, 0.4f},
                                  {0.4f, 0.66f, 0.8f},
                                  {0.95f, 0.95f, 0.9f},
                                  {0.55f, 0.75f, 0.5f}};
            // Houses stand only where u is below 0.5, so cell runs from 0 to 4 and neighbours
            // differ in colour.
            c = fronts[static_cast<int>(cell) % 5];
            if (v < horizon - height) c = {0.55f, 0.25f, 0.25f};
            const float wx = std::fmod(local * 3, 1.0f), wy = std::fmod((v - roof) * 40, 1.0f);
            if (v > horizon - height + 0.02f && wx > 0.35f && wx < 0.65f && wy > 0.3f && wy < 0.7f)
                c = {1.0f, 0.85f, 0.5f};
        }
    } else {
        const float d = (v - horizon) / (1 - horizon);
        c = mix({0.32f, 0.3f, 0.55f}, {0.12f, 0.18f, 0.38f}, d);
        // The sun's path on the water, broken by ripples.
        const float ripple = std::sin(v * 180 + std::sin(u * 30) * 2);
        // The path widens towards the viewer: its spread is 0.05 at the horizon and 0.17 at the
        // bottom edge.
        const float path = std::exp(-std::pow((u - 0.68f) / (0.05f + d * 0.12f), 2.0f));
        if (ripple > 0.2f) c = mix(c, {1.0f, 0.75f, 0.45f}, path * 0.9f);
        // A boat with a red sail on the water.
        const float hull =
            std::max(std::fabs(u - 0.3f) - 0.09f + (v - 0.7f) * 0.8f, std::fabs(v - 0.72f) - 0.02f);
        c = mix(c, {0.2f, 0.12f, 0.16f}, inside(hull));
        const float sail = std::max({0.3f - u, v - 0.69f, (u - 0.3f) * 1.6f - (0.69f - v)});
        if (v < 0.7f && v > 0.55f) c = mix(c, {0.92f, 0.3f, 0.28f}, inside(sail));
    }
    // Painted after both branches because it straddles the horizon at 0.55 and must cover the feet
    // of the houses.
    if (v >= 0.52f && v < 0.56f && u < 0.5f) c = {0.3f, 0.2f, 0.22f};  // the quay
    return c;
}

Col mountainLake(float u, float v) {
    Col c = mix({0.55f, 0.8f, 0.98f}, {0.85f, 0.94f, 1.0f}, v / 0.5f);
    // Two ranges of peaks, the far one paler, snow above a line.
    auto ridge = [](float u, float base, float height, float freq, float seed) {
        float h = 0;
        for (int k = 1; k <= 3; ++k)
            h += std::fabs(std::sin(u * freq * k + seed * k)) / static_cast<float>(k);
        // The three terms add up to at most about 1.83, so dividing by 1.8 keeps the highest peak
        // roughly height above base.
        return base - height * h / 1.8f;
    };
    const float far = ridge(u, 0.5f, 0.3f, 3.1f, 1.3f);
    if (v > far) c = v < far + 0.05f ? Col{0.95f, 0.97f, 1.0f} : Col{0.55f, 0.6f, 0.75f};
    // Also read by the lake below, which needs the same ridge line for its reflection.
    const float near = ridge(u, 0.58f, 0.2f, 4.3f, 0.4f);
    if (v > near) c = v < near + 0.04f ? Col{0.98f, 0.98f, 1.0f} : Col{0.38f, 0.46f, 0.6f};
    if (v > 0.56f) c = mix({0.35f, 0.65f, 0.35f}, {0.22f, 0.5f, 0.3f}, (v - 0.56f) * 8);
    // Pines on the shore.
    const float cell = std::floor(u * 14), local = u * 14 - cell;
    const float top = 0.5f + 0.05f * hash(cell, 7);
    // Each tree is a triangle in its own cell, its half-width growing by 3.5 cell widths per unit
    // of v below the tip.
    if (v > top && v < 0.64f && std::fabs(local - 0.5f) < (v - top) * 3.5f) c = {0.1f, 0.32f, 0.2f};
    if (v > 0.64f) {
        // The lake mirrors the range, darker, with soft ripples.
        const float mirror = 1.28f - v;
        Col sky = mix({0.3f, 0.55f, 0.8f}, {0.2f, 0.42f, 0.7f}, (v - 0.64f) * 3);
        if (mirror > near) sky = mix(sky, {0.3f, 0.36f, 0.5f}, 0.6f);
        const float ripple = 0.06f * std::sin(v * 220 + std::sin(u * 20) * 3);
        c = mix(sky, {0.9f, 0.95f, 1.0f}, std::max(0.0f, ripple));
    }
    return c;
}

Col wavesAndDiscs(float u, float v) {
    const Col palette[] = {{0.98f, 0.5f, 0.45f},
                           {0.99f, 0.78f, 0.45f},
                           {0.3f, 0.7f, 0.68f},
                           {0.2f, 0.36f, 0.55f},
                           {0.96f, 0.92f, 0.84f}};
    // Bands of waves, each its own colour.
    const float wave = v * 7 + 0.35f * std::sin(u * 12.566f + std::floor(v * 7) * 1.7f);
    // Near the top edge the sine can pull wave below zero, where the remainder would be -1; such
    // pixels take colour 0 so the index stays in the palette. Bands use the first four colours.
    Col c = palette[static_cast<int>(std::floor(wave)) % 4 < 0
                        ? 0
                        : static_cast<int>(std::floor(wave)) % 4];
    // Discs on a loose grid, with a ring each.
    const float gx = u * 4, gy = v * 4;
    const float cx = std::floor(gx) + 0.5f, cy = std::floor(gy) + 0.5f;
    // The radius stays below 0.34 of a cell and the ring reaches at most 0.095 further, so neither
    // crosses into the next cell, where the pixels would be computed for another disc.
    const float r = 0.22f + 0.12f * hash(cx, cy);
    const float d = std::hypot(gx - cx, gy - cy);
    if (hash(cy, cx) > 0.35f) {
        if (d < r) c = palette[(static_cast<int>(cx * 3 + cy)) % 5];
        if (std::fabs(d - r - 0.07f) < 0.025f) c = palette[4];
    }
    return c;
}

Col lighthouseNight(float u, float v) {
    const Col sky = mix({0.05f, 0.07f, 0.2f}, {0.2f, 0.22f, 0.45f}, v / 0.62f);
    Col c = sky;
    // One small square in about a hundred is a star. Stars come before the moon and the beam so
    // that both can cover them.
    if (hash(std::floor(u * 200), std::floor(v * 200)) > 0.99f && v < 0.55f) c = {1, 1, 0.9f};
    // A crescent: the moon's disc less a disc of sky beside it.
    const float moon = inside(std::hypot(u - 0.2f, v - 0.18f) - 0.06f) *
                       (1 - inside(std::hypot(u - 0.225f, v - 0.165f) - 0.05f));
    c = mix(c, {0.98f, 0.96f, 0.82f}, moon);
    // The beam from the lamp, a wedge to the left.
    const float lampX = 0.72f, lampY = 0.3f;
    // The angle is zero straight left of the lamp, and the beam spans 0.12 radians either side.
    // Its strength falls from 0.45 at the lamp to about 0.13 at the left edge.
    const float angle = std::atan2(v - lampY, lampX - u);
    if (u < lampX && std::fabs(angle) < 0.12f)
        c = mix(c, {1.0f, 0.95f, 0.65f}, 0.45f * (1 - (lampX - u)));
    // Rocks, the tower in red and white bands, its lamp.
    const float rock = 0.62f - 0.05f * std::sin(u * 9) - 0.03f * std::sin(u * 23);
    if (v > rock && u > 0.45f) c = {0.12f, 0.12f, 0.18f};
    const float half = 0.045f + (v - 0.3f) * 0.09f;
    if (v > 0.32f && v < rock + 0.02f && std::fabs(u - lampX) < half)
        c = static_cast<int>((v - 0.32f) * 22) % 2 ? Col{0.95f, 0.95f, 0.95f}
                                                   : Col{0.85f, 0.22f, 0.22f};
    if (std::fabs(u - lampX) < 0.05f && v > 0.26f && v < 0.32f) c = {1.0f, 0.92f, 0.5f};
    if (std::fabs(u - lampX) < 0.065f && v > 0.24f && v < 0.26f) c = {0.15f, 0.15f, 0.2f};
    // The sea comes after the rocks and the tower so that it covers their lower parts.
    if (v > 0.62f && (u <= 0.45f || v > rock)) {
        const float d = (v - 0.62f) / 0.38f;
        c = mix({0.12f, 0.18f, 0.4f}, {0.04f, 0.06f, 0.16f}, d);
        if (std::sin(v * 160 + std::sin(u * 25) * 2) > 0.7f)
            c = mix(c, {0.5f, 0.6f, 0.9f}, 0.4f * (1 - d));
        if (std::fabs(u - 0.2f) < 0.04f + d * 0.1f && std::sin(v * 200) > 0.3f)
            c = mix(c, {0.98f, 0.96f, 0.82f}, 0.5f);
    }
    return c;
}

Painter painterFor(const std::string& id) {
    if (id == "theme_1") return harbourDusk;
    if (id == "theme_2") return mountainLake;
    if (id == "theme_3") return wavesAndDiscs;
    if (id == "theme_4") return lighthouseNight;
    // Pictures the packaged list does not name: the waves, turned by the id.
    const float shift = static_cast<float>(std::hash<std::string>{}(id) % 100) / 100.0f;
    // Wrapping u leaves no seam: two full waves and four disc columns fit the width exactly.
    return [shift](float u, float v) { return wavesAndDiscs(std::fmod(u + shift, 1.0f), v); };
}

SDL_Surface* paint(int w, int h, const std::function<Col(float, float)>& f) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s) return nullptr;
    SDL_LockSurface(s);
    auto* px = static_cast<Uint32*>(s->pixels);
    const int stride = s->pitch / 4;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Samples pixel centres: a width of 2 asks for u 0.25 and 0.75, so f gets no exact 0
            // or 1 from here.
            const Col c = f((x + 0.5f) / w, (y + 0.5f) / h);
            auto b = [](float v) {
                return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
            };
            px[y * stride + x] = SDL_MapRGBA(s->format, b(c.r), b(c.g), b(c.b), 255);
        }
    SDL_UnlockSurface(s);
    return s;
}

// The empty frame: a soft panel with the slots of an n x n cut.
SDL_Surface* frame(int n) {
    const int side = 256;
    return paint(side, side, [n](float u, float v) {
        const float gu = std::fmod(u * n, 1.0f), gv = std::fmod(v * n, 1.0f);
        const float edge = std::min({gu, 1 - gu, gv, 1 - gv});
        Col c = mix({0.9f, 0.88f, 0.96f}, {0.8f, 0.78f, 0.9f}, v);
        // edge is measured in slots, so scaling by n keeps the line the same share of the panel:
        // with n 4 it is 0.1 of a slot, about 6 of the 256 pixels on each side of a cut.
        if (edge < 0.025f * n) c = {0.68f, 0.64f, 0.82f};
        return c;
    });
}

}  // namespace

SDL_Surface* makePuzzleSurface(const std::string& picture) {
    // A count that is missing, unreadable or below 2 becomes 2.
    if (picture.rfind("PuzzleFrame/", 0) == 0)
        return frame(std::max(2, std::atoi(picture.c_str() + 12)));
    if (picture.rfind("Backgroud/BG_", 0) == 0) {
        // The picture behind the board: its middle at the board's shape, dimmed so the cubes
        // stay the first thing seen.
        const Painter p = painterFor(picture.substr(13));
        const float aspect = 5.4f / 8.0f;
        return paint(270, 400, [p, aspect](float u, float v) {
            // Narrows the sampled width to about 0.16..0.84, the same shape as the 270 by 400
            // surface, so the square scene is cropped at the sides and not squeezed.
            const Col c = p(0.5f + (u - 0.5f) * aspect, v);
            return mix(c, {0.08f, 0.09f, 0.16f}, 0.35f);
        });
    }
    if (picture.rfind("PuzzleImage/", 0) != 0) return nullptr;
    const std::string rest = picture.substr(12);
    const size_t hashAt = rest.find('#');
    // Without a '#' hashAt is npos and substr takes the whole rest as the id.
    const Painter p = painterFor(rest.substr(0, hashAt));
    if (hashAt == std::string::npos) return paint(kPuzzlePixels, kPuzzlePixels, p);
    int x = 0, y = 0, side = 0;
    if (std::sscanf(rest.c_str() + hashAt + 1, "%d,%d,%d", &x, &y, &side) != 3 || side <= 0)
        return nullptr;
    // y counts from the picture's bottom edge; the surface's rows run down.
    const float k = 1.0f / kPuzzlePixels;
    // A piece with y 0 gets top = kPuzzlePixels - side, the lowest rows of the picture.
    const float top = static_cast<float>(kPuzzlePixels - y - side);
    // Large pieces are sampled more coarsely, not cropped: a side of 512 gives 256 pixels with a
    // step of 2, a side of 100 keeps a step of 1.
    const int out = std::min(side, 256);
    const float step = static_cast<float>(side) / out;
    return paint(out, out, [&](float u, float v) {
        return p((x + u * out * step) * k, (top + v * out * step) * k);
    });
}

}  // namespace ch
