/*
 * Paints the interface's pictures in memory from distance functions, without reading image files.
 * makeUiSurface() picks a routine by picture name; the routine lays shapes on a Painter canvas
 * from back to front, and Painter::surface() converts the result to an ARGB surface that the
 * caller has to free. Names starting with "icon/" go through icon(), which looks up a painter in
 * kIcons and gives it a fresh 128-pixel canvas. Shapes are combined on their distances: min joins
 * them, max intersects them, subtracting a number grows a shape and adding one shrinks it.
 * uiSlice() is keyed by the same names and its numbers belong to the sizes painted here, so the
 * two change together.
 */
#include "platform/sdl/UiArt.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <string_view>
#include <vector>

namespace ch {

namespace {

// Channels run from 0 to 1. Colours handed to Painter are straight, while the pixels Painter
// stores in the same struct are multiplied by their alpha; the two forms must not be mixed.
struct Rgba {
    float r = 1, g = 1, b = 1, a = 1;
};

constexpr float kPi = 3.14159265f;

// Signed distance helpers (negative inside), in texture pixels.
float sdCircle(float x, float y, float cx, float cy, float r) {
    return std::hypot(x - cx, y - cy) - r;
}
// hw and hh are half sizes up to the outer edge, corners included, and r is the corner radius. The
// distance is taken to a box smaller by r and r is taken off again, which rounds the corners
// without enlarging the box: at x = cx + hw, y = cy, qx is r and the result 0. With r equal to
// both half sizes the box is a disc, with r equal to the smaller one a pill. Keep r within both
// half sizes, or the shape shrinks.
float sdBox(float x, float y, float cx, float cy, float hw, float hh, float r) {
    const float qx = std::fabs(x - cx) - hw + r, qy = std::fabs(y - cy) - hh + r;
    const float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
    // Outside the smaller box the first term measures and the second is 0. Inside it ox and oy are
    // 0, and the larger of the two negative offsets gives the depth to the nearest side.
    return std::hypot(ox, oy) + std::min(std::max(qx, qy), 0.0f) - r;
}
// A line with round ends. w is half its thickness, so 6 draws a stroke 12 pixels wide and reaches
// 6 pixels past both end points.
float sdSegment(float x, float y, float ax, float ay, float bx, float by, float w) {
    const float px = x - ax, py = y - ay, dx = bx - ax, dy = by - ay;
    const float len2 = dx * dx + dy * dy;
    // Clamping t keeps the nearest point on the segment, which is what rounds the ends. If both
    // ends coincide, t is 0 and the shape is a disc of radius w instead of a division by zero.
    const float t = len2 > 0 ? std::clamp((px * dx + py * dy) / len2, 0.0f, 1.0f) : 0;
    return std::hypot(px - dx * t, py - dy * t) - w;
}
using Pt = std::array<float, 2>;
// The distance is that to the nearest edge, and its sign comes from counting edge crossings, so
// concave outlines such as stars work and the points may run either way round. Neighbouring points
// must differ, since an edge of no length would divide zero by zero. An empty list gives 1e9, far
// outside, and paints nothing.
float sdPolygon(float x, float y, const std::vector<Pt>& v) {
    float d = 1e9f;
    bool inside = false;
    for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i++) {
        const float ex = v[j][0] - v[i][0], ey = v[j][1] - v[i][1];
        const float wx = x - v[i][0], wy = y - v[i][1];
        const float t = std::clamp((wx * ex + wy * ey) / (ex * ex + ey * ey), 0.0f, 1.0f);
        d = std::min(d, std::hypot(wx - ex * t, wy - ey * t));
        // A ray to the right of the point flips inside at each edge it crosses. The first test
        // demands that the edge's ends lie on different sides of y, so the division after it
        // cannot meet a zero height.
        if ((v[i][1] > y) != (v[j][1] > y) &&
            x < (v[j][0] - v[i][0]) * (y - v[i][1]) / (v[j][1] - v[i][1]) + v[i][0])
            inside = !inside;
    }
    return inside ? -d : d;
}

// A picture painted layer by layer: each layer is a shape (distance function) in a colour,
// composited over what is there with anti-aliased edges.
class Painter {
  public:
    // Pixels are kept row by row, (x, y) at y * w + x. They are cleared explicitly because a
    // default Rgba is opaque white.
    Painter(int w, int h) : w_(w), h_(h), px_(static_cast<size_t>(w * h), Rgba{0, 0, 0, 0}) {}
    using Shape = std::function<float(float, float)>;

    // Lays one colour over what earlier calls painted, so the order of calls is the order of
    // layers. Shapes may reach past the canvas; just the pixels on it are looked at.
    void fill(const Shape& shape, Rgba c) {
        for (int y = 0; y < h_; ++y)
            for (int x = 0; x < w_; ++x) {
                // The half pixel moves the sample to the pixel's centre, so a shape from 0 to 64
                // covers exactly 64 pixels.
                const float d = shape(x + 0.5f, y + 0.5f);
                // The edge is softened over one pixel: a distance of -0.5 or less covers the pixel
                // fully, 0 covers half of it and 0.5 or more leaves it alone. This relies on
                // distances being in pixels; a shape scaled otherwise would get a blurred or
                // jagged edge.
                const float cover = std::clamp(0.5f - d, 0.0f, 1.0f);
                if (cover <= 0) continue;
                blend(px_[static_cast<size_t>(y * w_ + x)], c, cover);
            }
    }
    // Vertical gradient inside the shape, from top colour to bottom colour.
    void gradient(const Shape& shape, Rgba top, Rgba bottom) {
        for (int y = 0; y < h_; ++y) {
            // The gradient runs over the height of the canvas, not of the shape. In the 112-pixel
            // button the face ends at row 103, where t is 103 / 111 = 0.93, so its lowest grey is
            // 237 and not the 236 asked for. The canvas needs at least two rows, or this divides
            // zero by zero.
            const float t = static_cast<float>(y) / static_cast<float>(h_ - 1);
            const Rgba c{top.r + (bottom.r - top.r) * t, top.g + (bottom.g - top.g) * t,
                         top.b + (bottom.b - top.b) * t, top.a + (bottom.a - top.a) * t};
            for (int x = 0; x < w_; ++x) {
                const float cover = std::clamp(0.5f - shape(x + 0.5f, y + 0.5f), 0.0f, 1.0f);
                if (cover > 0) blend(px_[static_cast<size_t>(y * w_ + x)], c, cover);
            }
        }
    }
    // A soft spot of light: full strength at the centre, nothing from radius r on. The square
    // makes it fall off fast, so halfway out t is 0.5 and a quarter of the colour's alpha is left.
    void radial(float cx, float cy, float r, Rgba c) {
        for (int y = 0; y < h_; ++y)
            for (int x = 0; x < w_; ++x) {
                const float t = 1 - std::hypot(x + 0.5f - cx, y + 0.5f - cy) / r;
                if (t > 0) blend(px_[static_cast<size_t>(y * w_ + x)], c, t * t);
            }
    }

    // Makes a new surface at each call and keeps no pointer to it, so freeing it is the caller's
    // task. Gives nullptr when SDL cannot create one. The canvas itself is unchanged and could be
    // painted further.
    SDL_Surface* surface() const {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w_, h_, 32, SDL_PIXELFORMAT_ARGB8888);
        if (!s) return nullptr;
        SDL_LockSurface(s);
        for (int y = 0; y < h_; ++y) {
            // The pitch is in bytes and may be more than 4 * w_, so the row is found on a byte
            // pointer before the cast.
            auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
            for (int x = 0; x < w_; ++x) {
                const Rgba& p = px_[static_cast<size_t>(y * w_ + x)];
                auto b = [](float v) {
                    return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
                };
                // Stored premultiplied; SDL wants straight alpha.
                const float a = p.a;
                // A white edge pixel covered by half is stored as 0.5 in each channel; k is then
                // 2, which brings the colour back to 255 with an alpha of 128. Without this, soft
                // edges would come out dark. An empty pixel has no colour to restore, and 0 avoids
                // dividing by its alpha.
                const float k = a > 0 ? 1 / a : 0;
                row[x] = SDL_MapRGBA(s->format, b(p.r * k), b(p.g * k), b(p.b * k), b(a));
            }
        }
        SDL_UnlockSurface(s);
        return s;
    }

  private:
    // The usual "over" rule, with c straight and dst premultiplied. Two half-transparent layers
    // add up to 0.5 + 0.5 * 0.5 = 0.75 alpha, so stacked translucent shapes get denser but never
    // pass 1.
    static void blend(Rgba& dst, Rgba c, float cover) {
        const float a = c.a * cover;
        dst.r = c.r * a + dst.r * (1 - a);
        dst.g = c.g * a + dst.g * (1 - a);
        dst.b = c.b * a + dst.b * (1 - a);
        dst.a = a + dst.a * (1 - a);
    }
    int w_, h_;
    std::vector<Rgba> px_{};
};

// Takes the colour channels as 0 to 255 but alpha as 0 to 1, so half transparent is 0.5f and not
// 128.
Rgba rgb(int r, int g, int b, float a = 1) {
    return {r / 255.0f, g / 255.0f, b / 255.0f, a};
}
const Rgba kWhite{1, 1, 1, 1};
const Rgba kShadow{0, 0, 0, 0.22f};

std::vector<Pt> star(float cx, float cy, float outer, float inner) {
    std::vector<Pt> v;
    // Ten points, 36 degrees apart, take the outer and the inner radius in turn. The first angle
    // is -90 degrees, which is straight up because y runs down, so a tip points upwards.
    for (int i = 0; i < 10; ++i) {
        const float r = i % 2 == 0 ? outer : inner;
        const float a = -kPi / 2 + static_cast<float>(i) * kPi / 5;
        v.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    return v;
}

// An arc of a ring between two angles (radians, clockwise from +x on screen).
float sdArc(float x, float y, float cx, float cy, float r, float w, float a0, float a1) {
    // atan2 gives -pi to pi, and the loop lifts the angle by full turns until it is at least a0.
    // For an arc from pi to 2 pi, the upper half, a point straight above the centre starts at -pi
    // / 2, becomes 3 pi / 2 and counts as within. The angle is never lowered, so a0 must not be
    // below -pi, and a1 must not be below a0.
    float a = std::atan2(y - cy, x - cx);
    while (a < a0) a += 2 * kPi;
    if (a <= a1) return std::fabs(std::hypot(x - cx, y - cy) - r) - w;
    // Beyond the arc's ends the nearer end point counts, which gives the stroke round caps of
    // radius w, like those of sdSegment(). An arc and a segment that share a point and a w
    // therefore join without a notch.
    const float e0x = cx + r * std::cos(a0), e0y = cy + r * std::sin(a0);
    const float e1x = cx + r * std::cos(a1), e1y = cy + r * std::sin(a1);
    return std::min(std::hypot(x - e0x, y - e0y), std::hypot(x - e1x, y - e1y)) - w;
}

using P = Painter;

// Rounded panel with a soft lip at the bottom (buttons) or flat (panels).
SDL_Surface* rounded(int size, float radius, bool lip) {
    // The radius must not exceed half the size. The corners painted here have to agree with the
    // slice numbers in uiSlice() for the same picture.
    P p(size, size);
    const float s = static_cast<float>(size);
    if (lip) {
        // The grey shape fills the whole square. The lighter face after it is 8 pixels shorter at
        // the bottom, since its centre and half height are both 4 less, and the strip of grey left
        // over is the lip.
        p.fill([&](float x, float y) { return sdBox(x, y, s / 2, s / 2, s / 2, s / 2, radius); },
               rgb(200, 200, 200));
        p.gradient([&](float x,
                       float y) { return sdBox(x, y, s / 2, s / 2 - 4, s / 2, s / 2 - 4, radius); },
                   kWhite, rgb(236, 236, 236));
        // A faint white bar near the top, from y = 9 to 19 and 10 pixels in from each side, reads
        // as a shine. It comes last because it has to lie over the face.
        p.fill([&](float x, float y) { return sdBox(x, y, s / 2, 14, s / 2 - 10, 5, 5); },
               Rgba{1, 1, 1, 0.35f});
    } else {
        p.fill([&](float x, float y) { return sdBox(x, y, s / 2, s / 2, s / 2, s / 2, radius); },
               kWhite);
    }
    return p.surface();
}

// Two notes on a beam, for the music switch on and off.
float musicNote(float x, float y) {
    // The coordinates are fixed for a 128-pixel canvas. Each stem stands 14 pixels right of its
    // head's centre, inside the head's radius of 17, so head and stem join into one outline and
    // the shadow is cast by the whole note.
    return std::min({sdCircle(x, y, 44, 94, 17), sdCircle(x, y, 92, 82, 17),
                     sdSegment(x, y, 58, 94, 58, 30, 6), sdSegment(x, y, 106, 82, 106, 20, 6),
                     sdSegment(x, y, 58, 30, 106, 20, 8)});
}

// One painter per icon: the whole 128-pixel canvas and its centre.
using IconPainter = void (*)(P& p, float c);

// A shape with its drop shadow under it.
void shadowed(P& p, const P::Shape& shape, Rgba color) {
    // Asking the shape about y - 4 moves it 4 pixels down. The shadow has to go first so that the
    // shape covers it, and an opaque colour leaves just the lower rim showing. Joined parts should
    // come as one shape: with a call for each, the later part would cast its shadow on the
    // earlier.
    p.fill([&](float x, float y) { return shape(x, y - 4); }, kShadow);
    p.fill(shape, color);
}

// A key lying flat: the ring on the left, the blade with two teeth to the right.
void paintKey(P& p, float c, Rgba edge, Rgba face) {
    // grow moves the outline out by that many pixels, so one description serves for edge and face.
    // The ring is a circle of radius 17 made 8 thick to both sides, from 9 to 25; with grow at 3
    // it runs from 6 to 28. The hole thus gets an edge as well.
    auto shape = [&](float x, float y, float grow) {
        return std::min({std::fabs(sdCircle(x, y, 36, c, 17)) - 8 - grow,
                         sdSegment(x, y, 58, c, 112, c, 7 + grow),
                         sdBox(x, y, 100, c + 14, 6 + grow, 10 + grow, 2),
                         sdBox(x, y, 84, c + 12, 5 + grow, 8 + grow, 2)});
    };
    p.fill([&](float x, float y) { return shape(x, y - 4, 3); }, kShadow);
    p.fill([&](float x, float y) { return shape(x, y, 3); }, edge);
    p.fill([&](float x, float y) { return shape(x, y, 0); }, face);
}
// A shop character: a round head over a rounded body, two eyes and a smile, and what
// tells it apart drawn on top by the caller.
void paintBuddy(P& p, float c, Rgba skin, Rgba body) {
    // Everything here is placed for a 128-pixel canvas. The body spans y = 84 to 124 and the head
    // 30 to 94, so the head goes second and covers the body's top edge.
    shadowed(
        p, [&](float x, float y) { return sdBox(x, y, c, 104, 34, 20, 16); }, body);
    shadowed(
        p, [&](float x, float y) { return sdCircle(x, y, c, 62, 32); }, skin);
    for (float ex : {c - 12, c + 12})
        p.fill([&](float x, float y) { return sdCircle(x, y, ex, 60, 5); }, rgb(40, 44, 60));
    // Angles grow clockwise from the right, so 0.15 pi to 0.85 pi is the lower part of the circle,
    // which makes the mouth smile. Angles between pi and 2 pi would turn it down.
    p.fill([&](float x, float y) { return sdArc(x, y, c, 70, 10, 2.5f, kPi * 0.15f, kPi * 0.85f); },
           rgb(40, 44, 60));
    for (float ex : {c - 22, c + 22})
        p.fill([&](float x, float y) { return sdCircle(x, y, ex, 72, 5); },
               rgb(255, 140, 140, 0.5f));
}

// A cut gem, bigger and in a pile for the larger rewards.
void paintGems(P& p, float c, int count, Rgba edge, Rgba face) {
    // Offsets from the middle gem, in order of use: centre, left, right, below. count must lie
    // between 1 and 4, as it indexes this table.
    const float places[4][2] = {{0, 0}, {-26, 14}, {26, 14}, {0, 26}};
    // Counting down paints the centre gem last, in front of its neighbours. With a count of 2 the
    // left gem comes first and the centre one overlaps it.
    for (int i = count - 1; i >= 0; --i) {
        const float gx = c + places[i][0], gy = c - 6 + places[i][1];
        const float r = count == 1 ? 40 : 30;
        auto gem = [&](float x, float y) {
            return sdPolygon(x, y,
                             {{gx - r, gy - r * 0.3f},
                              {gx - r * 0.5f, gy - r * 0.8f},
                              {gx + r * 0.5f, gy - r * 0.8f},
                              {gx + r, gy - r * 0.3f},
                              {gx, gy + r}});
        };
        shadowed(p, gem, edge);
        // Adding 5 to the distance pulls the outline in by 5 pixels, which leaves the darker gem
        // under it visible as a rim.
        p.fill([&](float x, float y) { return gem(x, y) + 5; }, face);
        p.fill(
            [&](float x, float y) {
                return sdPolygon(x, y,
                                 {{gx - r * 0.4f, gy - r * 0.6f},
                                  {gx, gy - r * 0.6f},
                                  {gx - r * 0.5f, gy - r * 0.2f}});
            },
            Rgba{1, 1, 1, 0.6f});
    }
}

// One row of the table of icons. The name holds no copy of its text, so it has to come from
// something that lives as long as the table, such as a literal. The painter is a plain function
// pointer, so its lambda cannot capture; what it needs comes in as p and c.
struct NamedPainter {
    std::string_view name;
    IconPainter paint;
};

// Every icon of the interface by name ("icon/" + name).
const NamedPainter kIcons[] = {
    {"coin",
     [](P& p, float c) {
         // The dark disc lies 4 pixels lower and shows as the coin's thickness. It ends at y = 64
         // + 4 + 56 = 124, still on the canvas.
         p.fill([&](float x, float y) { return sdCircle(x, y, c, c + 4, 56); }, rgb(196, 120, 10));
         p.fill([&](float x, float y) { return sdCircle(x, y, c, c, 56); }, rgb(255, 190, 40));
         p.fill([&](float x, float y) { return sdCircle(x, y, c, c, 44); }, rgb(255, 214, 84));
         p.fill([&](float x, float y) { return sdBox(x, y, c, c, 9, 26, 6); }, rgb(222, 148, 20));
         p.fill([&](float x, float y) { return sdCircle(x, y, c - 22, c - 22, 10); },
                Rgba{1, 1, 1, 0.55f});
     }},
    {"cash",
     [](P& p, float c) {
         p.fill([&](float x, float y) { return sdBox(x, y, c, c + 4, 58, 36, 10); },
                rgb(24, 120, 60));
         p.fill([&](float x, float y) { return sdBox(x, y, c, c, 58, 36, 10); }, rgb(60, 190, 100));
         p.fill([&](float x, float y) { return sdBox(x, y, c, c, 48, 26, 6); }, rgb(110, 216, 140));
         p.fill([&](float x, float y) { return sdCircle(x, y, c, c, 16); }, rgb(40, 150, 80));
     }},
    // A puzzle piece (the fragments): a square with a knob on top and on the right.
    {"piece",
     [](P& p, float c) {
         // The square sits 6 pixels left of and below the centre, to leave room for the knobs
         // above and to the right. Their centres lie just outside its sides, so about half of each
         // disc sticks out.
         auto piece = [c](float x, float y) {
             return std::min({sdBox(x, y, c - 6, c + 6, 36, 36, 8),
                              sdCircle(x, y, c - 6, c - 38, 15),
                              sdCircle(x, y, c + 38, c + 6, 15)});
         };
         shadowed(p, piece, rgb(150, 96, 230));
         p.fill([&](float x, float y) { return sdBox(x, y, c - 6, c - 4, 24, 14, 7); },
                Rgba{1, 1, 1, 0.3f});
     }},
    // The same note with a dollar sign, for dollar payouts.
    {"cash_us",
     [](P& p, float c) {
         p.fill([&](float x, float y) { return sdBox(x, y, c, c + 4, 58, 36, 10); },
                rgb(24, 120, 60));
         p.fill([&](float x, float y) { return sdBox(x, y, c, c, 58, 36, 10); }, rgb(60, 190, 100));
         p.fill([&](float x, float y) { return sdBox(x, y, c, c, 48, 26, 6); }, rgb(110, 216, 140));
         p.fill(
             [&](float x, float y) {
                 // Two arcs make the S. The upper one starts at its lowest point and runs over the
                 // left to the top right; the lower one starts at its highest point and runs over
                 // the right to the bottom left. They meet at c + 1 and c - 1, close enough for
                 // strokes 7 pixels thick to merge.
                 return std::min({sdArc(x, y, c, c - 8, 9, 3.5f, kPi / 2, kPi * 1.75f),
                                  sdArc(x, y, c, c + 8, 9, 3.5f, -kPi / 2, kPi * 0.75f),
                                  sdSegment(x, y, c, c - 24, c, c + 24, 2.5f)});
             },
             rgb(24, 110, 55));
     }},
    // The bomb's missile: a fireball in its glow, with a hot core and two sparks.
    {"fireball",
     [](P& p, float c) {
         // The two translucent discs build the glow: where they overlap the alpha is 0.6 + 0.25 *
         // 0.4 = 0.7, outside that it stays 0.25. The opaque discs that follow get smaller and
         // lighter and move up and left, so the hot core looks off centre.
         p.fill([&](float x, float y) { return sdCircle(x, y, c, c, 60); },
                rgb(255, 120, 30, 0.25f));
         p.fill([&](float x, float y) { return sdCircle(x, y, c, c, 46); },
                rgb(255, 110, 30, 0.6f));
         p.fill([&](float x, float y) { return sdCircle(x, y, c, c, 36); }, rgb(250, 90, 40));
         p.fill([&](float x, float y) { return sdCircle(x, y, c - 4, c - 4, 26); },
                rgb(255, 180, 50));
         p.fill([&](float x, float y) { return sdCircle(x, y, c - 8, c - 8, 15); },
                rgb(255, 240, 170));
         p.fill([&](float x, float y) { return sdPolygon(x, y, star(c + 38, c - 36, 11, 4)); },
                rgb(255, 230, 120));
         p.fill([&](float x, float y) { return sdPolygon(x, y, star(c - 40, c + 34, 8, 3)); },
                rgb(255, 200, 90));
     }},
    {"pause",
     [](P& p, float c) {
         shadowed(
             p, [&](float x, float y) { return sdBox(x, y, c - 18, c, 11, 36, 6); }, kWhite);
         shadowed(
             p, [&](float x, float y) { return sdBox(x, y, c + 18, c, 11, 36, 6); }, kWhite);
     }},
    {"up",
     [](P& p, float c) {
         shadowed(
             p,
             [&](float x, float y) {
                 // Taking 4 off a polygon's distance widens it by 4 pixels and rounds its corners,
                 // so the tip at y = 18 is drawn from y = 14. The shaft starts at y = 58, inside
                 // the head, and the two become one shape.
                 return std::min(sdPolygon(x, y, {{c, 18}, {c + 40, 64}, {c - 40, 64}}) - 4,
                                 sdBox(x, y, c, 84, 14, 26, 4));
             },
             kWhite);
     }},
    {"play",
     [](P& p, float c) {
         shadowed(
             p,
             [&](float x, float y) {
                 return sdPolygon(x, y, {{44, 26}, {104, c}, {44, 102}}) - 6;
             },
             kWhite);
     }},
    {"close",
     [](P& p, float) {
         shadowed(
             p,
             [&](float x, float y) {
                 return std::min(sdSegment(x, y, 36, 36, 92, 92, 10),
                                 sdSegment(x, y, 92, 36, 36, 92, 10));
             },
             kWhite);
     }},
    {"knife",
     [](P& p, float) {
         // Painted from the handle upwards: the grey collar covers the handle's upper end, the
         // blade covers the collar, and the thin shine lies on the blade.
         p.fill([&](float x, float y) { return sdSegment(x, y, 30, 100, 54, 76, 13); },
                rgb(150, 86, 40));
         p.fill([&](float x, float y) { return sdSegment(x, y, 50, 80, 62, 68, 15); },
                rgb(90, 96, 110));
         p.fill(
             [&](float x, float y) {
                 return sdPolygon(x, y, {{58, 58}, {104, 14}, {112, 22}, {74, 78}}) - 3;
             },
             rgb(226, 232, 240));
         p.fill([&](float x, float y) { return sdSegment(x, y, 66, 64, 104, 22, 3); },
                Rgba{1, 1, 1, 0.9f});
     }},
    {"clock",
     [](P& p, float c) {
         p.fill([&](float x, float y) { return sdCircle(x, y, c, c + 4, 52); }, kShadow);
         p.fill([&](float x, float y) { return sdCircle(x, y, c, c, 52); }, rgb(255, 255, 255));
         // The ring reaches from radius 41 to 51 and leaves one pixel of the white disc outside
         // it.
         p.fill([&](float x, float y) { return std::fabs(sdCircle(x, y, c, c, 46)) - 5; },
                rgb(60, 110, 200));
         p.fill([&](float x, float y) { return sdSegment(x, y, c, c, c, c - 30, 5); },
                rgb(40, 50, 70));
         p.fill([&](float x, float y) { return sdSegment(x, y, c, c, c + 22, c + 8, 5); },
                rgb(40, 50, 70));
         // Both hands start at the centre; this hub is wider than their half thickness of 5 and
         // hides the joint, so it is painted after them.
         p.fill([&](float x, float y) { return sdCircle(x, y, c, c, 7); }, rgb(230, 70, 60));
     }},
    {"bomb",
     [](P& p, float c) {
         p.fill([&](float x, float y) { return sdCircle(x, y, c - 6, c + 12, 44); },
                rgb(46, 50, 64));
         p.fill([&](float x, float y) { return sdCircle(x, y, c - 22, c - 4, 12); },
                Rgba{1, 1, 1, 0.35f});
         p.fill([&](float x, float y) { return sdBox(x, y, c + 22, c - 26, 12, 10, 3); },
                rgb(90, 96, 110));
         // The quarter arc leaves the cap at (92, 34) and rises to (108, 18), where the spark is
         // painted over its end. -pi is the lowest start sdArc() can take.
         p.fill(
             [&](float x, float y) { return sdArc(x, y, c + 44, c - 30, 16, 3, -kPi, -kPi / 2); },
             rgb(200, 160, 110));
         p.fill([&](float x, float y) { return sdPolygon(x, y, star(c + 46, c - 48, 16, 7)); },
                rgb(255, 180, 40));
     }},
    {"star",
     [](P& p, float c) {
         // The centre lies 4 pixels below the canvas's: an upright star reaches 58 pixels up but
         // about 47 down, so this balances the margins. The shadow is the same star another 4
         // pixels lower.
         p.fill([&](float x, float y) { return sdPolygon(x, y, star(c, c + 8, 58, 26)) - 3; },
                kShadow);
         p.fill([&](float x, float y) { return sdPolygon(x, y, star(c, c + 4, 58, 26)) - 3; },
                kWhite);
     }},
    {"music", [](P& p, float) { shadowed(p, musicNote, kWhite); }},
    {"music_off",
     [](P& p, float) {
         shadowed(p, musicNote, kWhite);
         // The slash, with a dark edge so it reads over the note.
         p.fill([&](float x, float y) { return sdSegment(x, y, 18, 18, 110, 110, 10); },
                rgb(40, 30, 60));
         p.fill([&](float x, float y) { return sdSegment(x, y, 18, 18, 110, 110, 6); }, kWhite);
     }},
    {"sound",
     [](P& p, float c) {
         shadowed(
             p,
             [&](float x, float y) {
                 // The two waves share the centre (74, c) and open 60 degrees up and down from the
                 // right. The outer one ends at x = 74 + 40 + 5 = 119.
                 return std::min(
                     {sdPolygon(x, y,
                                {{20, 48}, {44, 48}, {72, 22}, {72, 106}, {44, 80}, {20, 80}}) -
                          3,
                      sdArc(x, y, 74, c, 22, 5, -kPi / 3, kPi / 3),
                      sdArc(x, y, 74, c, 40, 5, -kPi / 3, kPi / 3)});
             },
             kWhite);
     }},
    {"mute",
     [](P& p, float) {
         shadowed(
             p,
             [&](float x, float y) {
                 // The speaker has the same points as the one in "sound", so it stays in place
                 // when one icon replaces the other; change both together.
                 return std::min(
                     {sdPolygon(x, y,
                                {{20, 48}, {44, 48}, {72, 22}, {72, 106}, {44, 80}, {20, 80}}) -
                          3,
                      sdSegment(x, y, 84, 48, 112, 80, 6), sdSegment(x, y, 112, 48, 84, 80, 6)});
             },
             kWhite);
     }},
    {"home",
     [](P& p, float c) {
         shadowed(
             p,
             [&](float x, float y) {
                 return std::min(sdPolygon(x, y, {{c, 16}, {112, 62}, {16, 62}}) - 4,
                                 sdBox(x, y, c, 84, 34, 28, 4));
             },
             kWhite);
         p.fill([&](float x, float y) { return sdBox(x, y, c, 94, 10, 18, 3); },
                rgb(0, 0, 0, 0.3f));
     }},
    {"restart",
     [](P& p, float c) {
         shadowed(
             p,
             [&](float x, float y) {
                 // The arc covers 1.65 pi, about 297 degrees, which leaves its gap at the top. The
                 // arrowhead is placed over the arc's start, near (80, 36), and points right into
                 // the turn.
                 return std::min(sdArc(x, y, c, c + 4, 36, 8, -kPi * 0.35f, kPi * 1.3f),
                                 sdPolygon(x, y, {{c + 14, 10}, {c + 50, 30}, {c + 14, 52}}) - 2);
             },
             kWhite);
     }},
    {"lock",
     [](P& p, float c) {
         // The half ring ends at y = 52, where two straight legs of the same thickness go on down
         // to 64. The body starts at y = 54 and comes later, so it hides the round ends of the
         // legs.
         p.fill([&](float x, float y) { return sdArc(x, y, c, 52, 24, 8, -kPi, 0); },
                rgb(200, 206, 220));
         p.fill([&](float x, float y) { return sdSegment(x, y, c - 24, 52, c - 24, 64, 8); },
                rgb(200, 206, 220));
         p.fill([&](float x, float y) { return sdSegment(x, y, c + 24, 52, c + 24, 64, 8); },
                rgb(200, 206, 220));
         p.fill([&](float x, float y) { return sdBox(x, y, c, 86, 40, 32, 10); },
                rgb(255, 196, 50));
         p.fill([&](float x, float y) { return sdCircle(x, y, c, 82, 8); }, rgb(150, 100, 20));
     }},
    {"video",
     [](P& p, float c) {
         p.fill([&](float x, float y) { return sdBox(x, y, c - 8, c + 4, 44, 34, 12); }, kShadow);
         p.fill([&](float x, float y) { return sdBox(x, y, c - 8, c, 44, 34, 12); }, kWhite);
         p.fill(
             [&](float x, float y) {
                 return sdPolygon(x, y, {{c + 40, c}, {116, c - 26}, {116, c + 26}}) - 3;
             },
             kWhite);
         p.fill(
             [&](float x, float y) {
                 return sdPolygon(x, y, {{c - 20, c - 18}, {c + 10, c}, {c - 20, c + 18}}) - 2;
             },
             rgb(220, 60, 120));
     }},
    {"hand",
     [](P& p, float) {
         const Rgba skin = rgb(255, 222, 190), edge = rgb(120, 80, 60);
         // grow is added to a half thickness or taken off a finished distance; both move the edge
         // out equally. The pass with 4 in the dark colour followed by the one with 0 leaves an
         // outline of 4 pixels.
         auto handShape = [&](float x, float y, float grow) {
             return std::min({sdSegment(x, y, 52, 20, 52, 70, 12 + grow),
                              sdBox(x, y, 66, 88, 30, 28, 14) - grow,
                              sdSegment(x, y, 74, 62, 74, 78, 11 + grow),
                              sdSegment(x, y, 94, 68, 94, 84, 10 + grow)});
         };
         p.fill([&](float x, float y) { return handShape(x, y, 4); }, edge);
         p.fill([&](float x, float y) { return handShape(x, y, 0); }, skin);
     }},
    {"crown",
     [](P& p, float c) {
         shadowed(
             p,
             [&](float x, float y) {
                 return sdPolygon(x, y,
                                  {{18, 92},
                                   {14, 36},
                                   {42, 62},
                                   {c, 24},
                                   {86, 62},
                                   {114, 36},
                                   {110, 92}}) -
                        4;
             },
             kWhite);
     }},
    {"heart",
     [](P& p, float c) {
         shadowed(
             p,
             [&](float x, float y) {
                 // The triangle's top corners, widened by 2, reach x = 18 and 110, the same as the
                 // outer sides of the two discs, so the outline passes from lobes to point without
                 // a step.
                 return std::min({sdCircle(x, y, 44, 48, 26), sdCircle(x, y, 84, 48, 26),
                                  sdPolygon(x, y, {{20, 60}, {108, 60}, {c, 112}}) - 2});
             },
             kWhite);
     }},
    {"check",
     [](P& p, float) {
         shadowed(
             p,
             [&](float x, float y) {
                 return std::min(sdSegment(x, y, 30, 66, 54, 90, 10),
                                 sdSegment(x, y, 54, 90, 100, 38, 10));
             },
             kWhite);
     }},
    {"gift",
     [](P& p, float c) {
         p.fill([&](float x, float y) { return sdBox(x, y, c, 80, 44, 34, 8); }, rgb(230, 80, 110));
         p.fill([&](float x, float y) { return sdBox(x, y, c, 46, 50, 12, 6); },
                rgb(250, 110, 140));
         p.fill([&](float x, float y) { return sdBox(x, y, c, 76, 9, 42, 2); }, rgb(255, 214, 84));
     }},
    {"key", [](P& p, float c) { paintKey(p, c, rgb(196, 120, 10), rgb(255, 200, 60)); }},
    {"key_used",
     [](P& p, float c) { paintKey(p, c, rgb(92, 100, 124), rgb(150, 158, 180, 0.9f)); }},
    {"case",
     [](P& p, float c) {
         const Rgba wood = rgb(190, 110, 50), dark = rgb(120, 62, 26), band = rgb(255, 196, 50);
         shadowed(
             p, [&](float x, float y) { return sdBox(x, y, c, 78, 50, 32, 10); }, dark);
         // The order builds the chest: the lid after the box, so that it covers the box's top,
         // then the bands from y = 22 to 106 over both, and the clasp and keyhole over the bands.
         p.fill([&](float x, float y) { return sdBox(x, y, c, 80, 46, 26, 8); }, wood);
         p.fill([&](float x, float y) { return sdBox(x, y, c, 42, 52, 20, 14); }, dark);
         p.fill([&](float x, float y) { return sdBox(x, y, c, 42, 48, 16, 12); },
                rgb(214, 130, 64));
         for (float bx : {c - 30, c + 30})
             p.fill([&](float x, float y) { return sdBox(x, y, bx, 64, 6, 42, 2); }, band);
         p.fill([&](float x, float y) { return sdBox(x, y, c, 64, 14, 16, 4); }, band);
         p.fill(
             [&](float x, float y) {
                 return std::min(sdCircle(x, y, c, 60, 4), sdSegment(x, y, c, 60, c, 70, 2));
             },
             dark);
     }},
    {"case_open",
     [](P& p, float c) {
         const Rgba wood = rgb(190, 110, 50), dark = rgb(120, 62, 26), band = rgb(255, 196, 50);
         // The glow is laid down first; lid and chest then cover its middle, and the light is seen
         // around and between them.
         p.radial(c, 58, 64, rgb(255, 236, 140, 0.9f));
         p.fill([&](float x, float y) { return sdBox(x, y, c, 24, 46, 14, 10); }, dark);
         p.fill([&](float x, float y) { return sdBox(x, y, c, 26, 42, 10, 8); }, rgb(150, 84, 38));
         shadowed(
             p, [&](float x, float y) { return sdBox(x, y, c, 84, 50, 28, 10); }, dark);
         p.fill([&](float x, float y) { return sdBox(x, y, c, 60, 44, 6, 3); }, rgb(70, 34, 12));
         p.fill([&](float x, float y) { return sdBox(x, y, c, 88, 46, 22, 8); }, wood);
         for (float bx : {c - 30, c + 30})
             p.fill([&](float x, float y) { return sdBox(x, y, bx, 84, 6, 28, 2); }, band);
     }},
    {"trophy",
     [](P& p, float c) {
         shadowed(
             p,
             [&](float x, float y) {
                 // The handles are half rings centred just outside the cup's sides, the left one
                 // open to the right and the right one to the left, so their ends meet the cup.
                 return std::min({sdBox(x, y, c, 46, 32, 30, 14), sdBox(x, y, c, 104, 26, 8, 3),
                                  sdSegment(x, y, c, 70, c, 100, 8),
                                  sdArc(x, y, c - 34, 46, 14, 5, kPi / 2, kPi * 1.5f),
                                  sdArc(x, y, c + 34, 46, 14, 5, -kPi / 2, kPi / 2)});
             },
             kWhite);
     }},
    // The daily tasks: a clipboard with a ticked line and two to do.
    {"tasks",
     [](P& p, float c) {
         p.fill([&](float x, float y) { return sdBox(x, y, c, c + 10, 42, 50, 8); },
                rgb(180, 120, 60));
         p.fill([&](float x, float y) { return sdBox(x, y, c, c + 12, 34, 42, 4); },
                rgb(255, 250, 240));
         p.fill([&](float x, float y) { return sdBox(x, y, c, 26, 20, 9, 4); }, rgb(120, 130, 150));
         p.fill(
             [&](float x, float y) {
                 return std::min(sdSegment(x, y, c - 22, 56, c - 14, 64, 4),
                                 sdSegment(x, y, c - 14, 64, c - 2, 48, 4));
             },
             rgb(60, 190, 100));
         p.fill([&](float x, float y) { return sdBox(x, y, c + 12, 56, 12, 4, 2); },
                rgb(120, 130, 150));
         for (float row : {80.0f, 100.0f})
             p.fill([&](float x, float y) { return sdBox(x, y, c, row, 22, 4, 2); },
                    rgb(120, 130, 150));
     }},

    // The item shop's rewards: gems, more for the bigger ones.
    {"shop_gems_1",
     [](P& p, float c) { paintGems(p, c, 1, rgb(30, 120, 200), rgb(90, 190, 255)); }},
    {"shop_gems_2",
     [](P& p, float c) { paintGems(p, c, 2, rgb(30, 120, 200), rgb(90, 190, 255)); }},
    {"shop_gems_3",
     [](P& p, float c) { paintGems(p, c, 3, rgb(120, 50, 190), rgb(190, 120, 255)); }},
    {"shop_gems_4",
     [](P& p, float c) { paintGems(p, c, 4, rgb(190, 40, 110), rgb(255, 110, 170)); }},
    // The shop's characters.
    {"shop_char_1",  // the harbour captain: a white cap with a blue band
     [](P& p, float c) {
         paintBuddy(p, c, rgb(255, 214, 180), rgb(40, 80, 160));
         // The hat goes over the head paintBuddy() has just painted, whose top is at y = 30: the
         // cap from 24 to 44, then the band from 38 to 46, then the badge.
         p.fill([&](float x, float y) { return sdBox(x, y, c, 34, 34, 10, 6); }, kWhite);
         p.fill([&](float x, float y) { return sdBox(x, y, c, 42, 36, 4, 2); }, rgb(40, 80, 160));
         p.fill([&](float x, float y) { return sdCircle(x, y, c, 34, 5); }, rgb(255, 200, 40));
     }},
    {"shop_char_2",  // the gardener: green hair and a leaf
     [](P& p, float c) {
         paintBuddy(p, c, rgb(250, 220, 190), rgb(120, 90, 60));
         p.fill(
             [&](float x, float y) { return sdArc(x, y, c, 60, 32, 7, kPi * 1.05f, kPi * 1.95f); },
             rgb(70, 160, 70));
         p.fill([&](float x, float y) { return sdCircle(x, y, c + 10, 22, 10); },
                rgb(110, 210, 90));
         p.fill([&](float x, float y) { return sdSegment(x, y, c + 4, 30, c + 14, 18, 2); },
                rgb(40, 110, 40));
     }},
    {"shop_char_3",  // the pilot: a round helmet with a visor
     [](P& p, float c) {
         paintBuddy(p, c, rgb(255, 224, 196), rgb(230, 90, 60));
         p.fill([&](float x, float y) { return sdArc(x, y, c, 62, 34, 6, kPi, kPi * 2); },
                rgb(240, 240, 250));
         // The visor keeps an alpha of 0.8, so a little of the face under it shows through.
         p.fill([&](float x, float y) { return sdBox(x, y, c, 46, 22, 6, 4); },
                rgb(120, 200, 255, 0.8f));
     }},
    {"shop_char_4",  // the robot: a square head and an antenna
     [](P& p, float c) {
         // This head is square, so the figure is built here without paintBuddy(). Body and head
         // keep about the same places as there, and the row of characters lines up.
         shadowed(
             p, [&](float x, float y) { return sdBox(x, y, c, 104, 32, 20, 6); },
             rgb(150, 160, 175));
         shadowed(
             p, [&](float x, float y) { return sdBox(x, y, c, 60, 30, 26, 8); }, rgb(200, 120, 70));
         p.fill([&](float x, float y) { return sdSegment(x, y, c, 34, c, 16, 3); },
                rgb(120, 120, 130));
         p.fill([&](float x, float y) { return sdCircle(x, y, c, 14, 6); }, rgb(255, 80, 80));
         for (float ex : {c - 12, c + 12})
             p.fill([&](float x, float y) { return sdCircle(x, y, ex, 56, 7); },
                    rgb(120, 230, 255));
         p.fill([&](float x, float y) { return sdBox(x, y, c, 74, 14, 3, 2); }, rgb(60, 50, 50));
     }},
    {"shop_char_5",  // the night fox: orange with pointed ears
     [](P& p, float c) {
         // Here ex is a side, -1 or 1, that mirrors one ear to the other. The ears come before
         // paintBuddy() so that the head covers their lower corners.
         for (float ex : {-1.0f, 1.0f})
             shadowed(
                 p,
                 [&](float x, float y) {
                     return sdPolygon(x, y,
                                      {{c + ex * 12, 40}, {c + ex * 34, 16}, {c + ex * 32, 52}});
                 },
                 rgb(240, 130, 40));
         paintBuddy(p, c, rgb(250, 150, 60), rgb(60, 60, 110));
         // This disc around (c, 76) covers the smile paintBuddy() left there but stays clear of
         // the eyes and cheeks. The nose then goes on top.
         p.fill([&](float x, float y) { return sdCircle(x, y, c, 76, 12); }, rgb(255, 240, 225));
         p.fill([&](float x, float y) { return sdCircle(x, y, c, 70, 4); }, rgb(40, 44, 60));
     }},
    {"shop_char_6",  // the racer: a red helmet with a lightning stripe
     [](P& p, float c) {
         paintBuddy(p, c, rgb(255, 218, 186), rgb(250, 200, 30));
         p.fill([&](float x, float y) { return sdArc(x, y, c, 62, 32, 9, kPi, kPi * 2); },
                rgb(220, 50, 50));
         p.fill(
             [&](float x, float y) {
                 return sdPolygon(x, y,
                                  {{c - 4, 24},
                                   {c + 8, 24},
                                   {c + 2, 36},
                                   {c + 10, 36},
                                   {c - 6, 52},
                                   {c - 2, 40},
                                   {c - 10, 40}});
             },
             rgb(255, 230, 60));
     }},
    {"shop_char_7",  // the diver: a mask and a snorkel
     [](P& p, float c) {
         paintBuddy(p, c, rgb(245, 210, 180), rgb(30, 160, 170));
         // The absolute value turns the box into a frame 3 pixels thick to each side of its
         // outline. The glass after it reaches one pixel under that frame's inner edge's line, so
         // no gap of skin shows, and at half alpha the eyes stay visible.
         p.fill([&](float x, float y) { return std::fabs(sdBox(x, y, c, 60, 24, 11, 8)) - 3; },
                rgb(255, 120, 60));
         p.fill([&](float x, float y) { return sdBox(x, y, c, 60, 22, 9, 7); },
                rgb(140, 220, 255, 0.5f));
         p.fill([&](float x, float y) { return sdSegment(x, y, c + 32, 64, c + 32, 22, 4); },
                rgb(255, 200, 40));
     }},
    {"shop_char_8",  // the little knight: a grey helm with a red plume
     [](P& p, float c) {
         paintBuddy(p, c, rgb(255, 220, 190), rgb(200, 50, 60));
         p.fill([&](float x, float y) { return sdArc(x, y, c, 62, 32, 8, kPi, kPi * 2); },
                rgb(170, 180, 195));
         p.fill([&](float x, float y) { return sdBox(x, y, c, 36, 3, 14, 2); }, rgb(170, 180, 195));
         p.fill([&](float x, float y) { return sdCircle(x, y, c + 4, 18, 10); }, rgb(230, 60, 70));
     }},
    // The shop's props.
    {"shop_prop_1",  // a wand with a star
     [](P& p, float c) {
         shadowed(
             p, [&](float x, float y) { return sdSegment(x, y, c - 30, c + 40, c + 8, c - 2, 6); },
             rgb(140, 90, 50));
         shadowed(
             p,
             [&](float x, float y) {
                 // In this lambda the local star hides the function of that name. Its tips are 30
                 // and its notches 13 pixels from (c + 16, c - 14), with the first tip straight
                 // up, over the upper end of the stick.
                 std::vector<Pt> star;
                 for (int i = 0; i < 10; ++i) {
                     const float a = -kPi / 2 + static_cast<float>(i) * kPi / 5;
                     const float r = i % 2 ? 13 : 30;
                     star.push_back({c + 16 + r * std::cos(a), c - 14 + r * std::sin(a)});
                 }
                 return sdPolygon(x, y, star);
             },
             rgb(255, 200, 40));
     }},
    {"shop_prop_2",  // a board on wheels with a little flame
     [](P& p, float c) {
         p.fill(
             [&](float x, float y) {
                 return sdPolygon(x, y, {{c - 56, c + 4}, {c - 76, c - 4}, {c - 76, c + 14}});
             },
             rgb(255, 140, 40));
         shadowed(
             p, [&](float x, float y) { return sdBox(x, y, c, c, 50, 10, 10); }, rgb(80, 160, 230));
         for (float wx : {c - 30, c + 30})
             shadowed(
                 p, [&](float x, float y) { return sdCircle(x, y, wx, c + 20, 10); },
                 rgb(60, 60, 70));
     }},
    {"shop_prop_3",  // a jelly hat
     [](P& p, float c) {
         shadowed(
             p, [&](float x, float y) { return sdBox(x, y, c, c + 26, 50, 10, 8); },
             rgb(200, 60, 160));
         shadowed(
             p,
             [&](float x, float y) {
                 // The disc is cut by a half plane: y - (c + 20) is negative above that line, and
                 // max keeps what lies in both. What is left is a dome whose flat side rests on
                 // the brim, which spans c + 16 to c + 36.
                 return std::max(sdCircle(x, y, c, c + 20, 38), y - (c + 20));
             },
             rgb(255, 110, 200));
         p.fill([&](float x, float y) { return sdCircle(x, y, c - 14, c - 4, 7); },
                Rgba{1, 1, 1, 0.6f});
     }},
    {"shop_prop_4",  // a sword with a comet tail
     [](P& p, float c) {
         // The translucent tail goes first, so that the blade and its shadow lie over it.
         p.fill(
             [&](float x, float y) { return sdSegment(x, y, c - 10, c - 10, c + 40, c - 50, 10); },
             rgb(120, 200, 255, 0.4f));
         shadowed(
             p,
             [&](float x, float y) { return sdSegment(x, y, c - 20, c + 20, c + 30, c - 34, 7); },
             rgb(220, 230, 245));
         shadowed(
             p, [&](float x, float y) { return sdSegment(x, y, c - 34, c + 6, c - 6, c + 34, 6); },
             rgb(255, 190, 40));
         shadowed(
             p,
             [&](float x, float y) { return sdSegment(x, y, c - 22, c + 22, c - 40, c + 40, 6); },
             rgb(140, 90, 50));
     }},
    {"shop_prop_5",  // two soft wings
     [](P& p, float c) {
         for (float s : {-1.0f, 1.0f})
             shadowed(
                 p,
                 [&](float x, float y) {
                     // s mirrors the three joined discs to the other side. The wings stop 4 pixels
                     // short of the centre line on either side, and the small disc painted
                     // afterwards bridges that gap.
                     return std::min({sdCircle(x, y, c + s * 26, c - 10, 22),
                                      sdCircle(x, y, c + s * 40, c + 10, 18),
                                      sdCircle(x, y, c + s * 20, c + 18, 16)});
                 },
                 rgb(235, 245, 255));
         p.fill([&](float x, float y) { return sdCircle(x, y, c, c + 4, 8); }, rgb(150, 190, 240));
     }},
    {"shop_prop_6",  // a shield of four coloured squares
     [](P& p, float c) {
         shadowed(
             p,
             [&](float x, float y) {
                 return sdPolygon(x, y,
                                  {{c - 44, c - 44},
                                   {c + 44, c - 44},
                                   {c + 44, c + 4},
                                   {c, c + 50},
                                   {c - 44, c + 4}});
             },
             rgb(90, 100, 120));
         const Rgba tiles[] = {rgb(255, 90, 90), rgb(90, 200, 120), rgb(90, 150, 255),
                               rgb(255, 200, 60)};
         for (int i = 0; i < 4; ++i) {
             // i % 2 picks the column and i / 2, a whole-number division, the row: i = 2 gives tx
             // = 48 and ty = 74, the lower left tile.
             const float tx = c + (i % 2 ? 16 : -16), ty = c - 20 + (i / 2 ? 30 : 0);
             p.fill([&](float x, float y) { return sdBox(x, y, tx, ty, 13, 13, 3); }, tiles[i]);
         }
     }},
    {"shop_prop_7",  // a lantern glowing sea green
     [](P& p, float c) {
         // The faint glow and the ring of the handle come before the body, which covers the ring's
         // lowest part at y = 36 to 39 and makes it look attached.
         p.fill([&](float x, float y) { return sdCircle(x, y, c, c + 6, 52); },
                rgb(80, 230, 200, 0.25f));
         p.fill([&](float x, float y) { return std::fabs(sdCircle(x, y, c, c - 40, 12)) - 3; },
                rgb(90, 80, 70));
         shadowed(
             p, [&](float x, float y) { return sdBox(x, y, c, c + 8, 28, 36, 12); },
             rgb(90, 80, 70));
         p.fill([&](float x, float y) { return sdBox(x, y, c, c + 8, 20, 28, 8); },
                rgb(120, 255, 220));
     }},
    {"shop_prop_8",  // a backpack with a spring on the side
     [](P& p, float c) {
         shadowed(
             p, [&](float x, float y) { return sdBox(x, y, c, c + 8, 38, 44, 14); },
             rgb(230, 140, 50));
         p.fill([&](float x, float y) { return sdBox(x, y, c, c + 24, 26, 16, 6); },
                rgb(200, 110, 30));
         p.fill([&](float x, float y) { return std::fabs(sdCircle(x, y, c, c - 36, 14)) - 3; },
                rgb(160, 90, 30));
         // Three short slanted strokes, 14 pixels apart and just outside the bag's right side at c
         // + 38, suggest the coils.
         for (float gy : {c - 4, c + 10, c + 24})
             p.fill(
                 [&](float x, float y) { return sdSegment(x, y, c + 40, gy, c + 52, gy + 7, 3); },
                 rgb(150, 160, 175));
     }},
    // A jigsaw piece: the fragments of the shop's items.
    {"shop_piece",
     [](P& p, float c) {
         auto piece = [&](float x, float y) {
             return std::min({sdBox(x, y, c, c + 6, 36, 36, 8), sdCircle(x, y, c, c - 36, 14),
                              sdCircle(x, y, c + 42, c + 6, 14)});
         };
         shadowed(p, piece, rgb(150, 90, 230));
         // Adding 6 to a union shrinks each part by itself. The square's top moves down to c - 24
         // and the upper knob's lower edge up to c - 28, so the light colour forms a square and
         // two separate discs with a little of the darker one between them.
         p.fill([&](float x, float y) { return piece(x, y) + 6; }, rgb(190, 140, 255));
     }},
    // Follow-up tasks of the shop: merging, playing, watching.
    {"shop_task_merge",
     [](P& p, float c) {
         shadowed(
             p, [&](float x, float y) { return sdBox(x, y, c - 22, c, 20, 20, 6); },
             rgb(90, 150, 255));
         shadowed(
             p, [&](float x, float y) { return sdBox(x, y, c + 22, c, 20, 20, 6); },
             rgb(90, 150, 255));
         // The tiles leave a gap of 4 pixels at the centre. The plus reaches 9 pixels each way, so
         // it lies across both, and it has to be painted after them.
         p.fill(
             [&](float x, float y) {
                 return std::min(sdSegment(x, y, c - 6, c, c + 6, c, 3),
                                 sdSegment(x, y, c, c - 6, c, c + 6, 3));
             },
             kWhite);
     }},
    {"shop_task_game",
     [](P& p, float c) {
         shadowed(
             p, [&](float x, float y) { return sdCircle(x, y, c, c, 46); }, rgb(60, 190, 100));
         p.fill(
             [&](float x, float y) {
                 return sdPolygon(x, y, {{c - 14, c - 22}, {c + 24, c}, {c - 14, c + 22}});
             },
             kWhite);
     }},
    {"question",  // the shop's rules
     [](P& p, float c) {
         shadowed(
             p,
             [&](float x, float y) {
                 // The hook runs from the left over the top to 0.4 pi past the right, which is
                 // near (c + 6, 65), just where the stem begins with the same thickness. The stem
                 // ends at y = 86 and the dot starts at 90.
                 return std::min({sdArc(x, y, c, 46, 20, 8, kPi, kPi * 2.4f),
                                  sdSegment(x, y, c + 6, 65, c, 78, 8), sdCircle(x, y, c, 99, 9)});
             },
             kWhite);
     }},
    {"shop_task_video",
     [](P& p, float c) {
         shadowed(
             p, [&](float x, float y) { return sdBox(x, y, c - 8, c, 38, 28, 8); },
             rgb(230, 90, 70));
         p.fill(
             [&](float x, float y) {
                 return sdPolygon(x, y, {{c + 30, c}, {c + 54, c - 20}, {c + 54, c + 20}});
             },
             rgb(230, 90, 70));
         p.fill([&](float x, float y) { return sdCircle(x, y, c - 8, c, 10); }, kWhite);
     }},
};

SDL_Surface* icon(const std::string& name) {
    // The painters mix positions relative to c with fixed ones such as 44 or 104, so this size
    // cannot change without redrawing them.
    const int N = 128;
    for (const NamedPainter& icon : kIcons) {
        // The whole name has to match, case included. The first match is painted, so a second
        // entry of the same name would never be reached.
        if (icon.name != name) continue;
        P p(N, N);
        icon.paint(p, N / 2.0f);
        return p.surface();
    }
    // An unknown name is no error here: the caller gets nullptr and has to check for it.
    return nullptr;
}

SDL_Surface* rays() {
    const int N = 256;
    P p(N, N);
    const float c = N / 2.0f;
    for (int i = 0; i < 12; ++i) {
        // Rays start every 30 degrees. da is about 8.2 degrees to each side, so a ray is some 16.4
        // degrees wide and the gap after it 13.6.
        const float a = static_cast<float>(i) * kPi / 6;
        const float da = kPi / 22;
        const float r = c;
        p.fill(
            [&](float x, float y) {
                return sdPolygon(x, y,
                                 {{c, c},
                                  {c + r * std::cos(a - da), c + r * std::sin(a - da)},
                                  {c + r * std::cos(a + da), c + r * std::sin(a + da)}});
            },
            Rgba{1, 1, 1, 0.5f});
    }
    // Fade towards the rim.
    P out(N, N);
    SDL_Surface* s = p.surface();
    if (!s) return nullptr;
    SDL_LockSurface(s);
    for (int y = 0; y < N; ++y) {
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < N; ++x) {
            Uint8 r, g, b, a;
            // Reading and writing go through the surface's format, so the byte order need not be
            // known here. The colours are straight alpha by now, and scaling alpha alone fades a
            // ray without darkening it.
            SDL_GetRGBA(row[x], s->format, &r, &g, &b, &a);
            // 1 at the centre, 0 at the rim and kept at 0 in the corners beyond it. A ray pixel
            // with alpha 128 that lies 64 pixels out gets t = 0.5 and ends at 64.
            const float t = std::clamp(1 - std::hypot(x - c, y - c) / c, 0.0f, 1.0f);
            row[x] = SDL_MapRGBA(s->format, r, g, b, static_cast<Uint8>(a * t));
        }
    }
    SDL_UnlockSurface(s);
    return s;
}

// The lucky wheel's face: eight sectors, the first centred at the top, in two alternating
// colours with thin spokes between them.
SDL_Surface* wheel() {
    const int N = 512;
    // The rim stays 2 pixels inside the canvas, which leaves room for its soft edge.
    const float c = N / 2.0f, r = c - 2;
    P p(N, N);
    // This disc gives the sectors with even numbers their colour; the loop after it paints just
    // the odd ones.
    p.fill([&](float x, float y) { return sdCircle(x, y, c, c, r); }, rgb(252, 244, 226));
    for (int i = 1; i < 8; i += 2) {
        // Sector i is centred at i * 45 - 90 degrees, so sector 0 is at the top and the numbers go
        // clockwise. da is half a sector, 22.5 degrees.
        const float a = static_cast<float>(i) * kPi / 4 - kPi / 2, da = kPi / 8;
        std::vector<Pt> wedge{{c, c}};
        // Nine points follow the outer arc. They lie 8 pixels beyond the rim, so even the middle
        // of the straight edge between two of them, about 261.7 from the centre, is outside the
        // radius of 254.
        for (int k = 0; k <= 8; ++k) {
            const float t = a - da + 2 * da * static_cast<float>(k) / 8;
            wedge.push_back({c + (r + 8) * std::cos(t), c + (r + 8) * std::sin(t)});
        }
        // Intersecting with the disc cuts the wedge back to the true circle, so its many-sided
        // outer edge is never seen.
        p.fill([&](float x,
                   float y) { return std::max(sdPolygon(x, y, wedge), sdCircle(x, y, c, c, r)); },
               rgb(255, 206, 112));
    }
    for (int i = 0; i < 8; ++i) {
        // Half a sector further on than the centres, so the spokes lie on the borders; the first
        // is at -67.5 degrees, right of the top sector. They are painted last and hide the seams
        // between the colours.
        const float t = static_cast<float>(i) * kPi / 4 - kPi / 2 + kPi / 8;
        p.fill(
            [&](float x, float y) {
                return sdSegment(x, y, c, c, c + r * std::cos(t), c + r * std::sin(t), 2.5f);
            },
            rgb(214, 140, 40));
    }
    return p.surface();
}

}  // namespace

// For the rounded squares and the button the first number equals the corner radius that
// makeUiSurface() paints, 32 and 40. For the pills it is the radius of their end discs, 32, on
// either side of the middle column. Names not listed get a default UiSlice.
UiSlice uiSlice(const std::string& picture) {
    if (picture == "ui/round") return {32, false, 26};
    if (picture == "ui/round_small") return {32, false, 14};
    if (picture == "ui/button") return {40, false, 28};
    if (picture == "ui/pill" || picture == "ui/pill_button") return {32, true, 0};
    return {};
}

// The returned surface belongs to the caller. nullptr means an unknown name or a surface SDL could
// not create, and the two cannot be told apart here. Nothing is cached: asking twice paints twice.
SDL_Surface* makeUiSurface(const std::string& picture) {
    // Both names give the same pixels; they differ in the last number uiSlice() returns, 26
    // against 14.
    if (picture == "ui/round" || picture == "ui/round_small") return rounded(96, 32, false);
    if (picture == "ui/button") return rounded(112, 40, true);
    // Pills: two half discs and a middle column of 4 pixels the slices stretch.
    if (picture == "ui/pill") {
        P p(68, 64);
        p.fill([](float x, float y) { return sdBox(x, y, 34, 32, 34, 32, 32); }, kWhite);
        return p.surface();
    }
    if (picture == "ui/pill_button") {
        P p(68, 64);
        p.fill([](float x, float y) { return sdBox(x, y, 34, 32, 34, 32, 32); },
               rgb(196, 196, 196));
        // The face is 58 pixels high on a base of 64, so 6 pixels of grey show below it. Its
        // radius is 29, half its own height, which keeps the ends round.
        p.gradient([](float x, float y) { return sdBox(x, y, 34, 29, 34, 29, 29); }, kWhite,
                   rgb(236, 236, 236));
        p.fill([](float x, float y) { return sdBox(x, y, 34, 15, 24, 5, 5); },
               Rgba{1, 1, 1, 0.35f});
        return p.surface();
    }
    if (picture == "ui/circle") {
        P p(128, 128);
        // A radius of 63 leaves one pixel free on each side, so the soft edge is not cut off by
        // the canvas.
        p.fill([](float x, float y) { return sdCircle(x, y, 64, 64, 63); }, kWhite);
        return p.surface();
    }
    if (picture == "ui/circle_button") {
        P p(128, 128);
        p.fill([](float x, float y) { return sdCircle(x, y, 64, 64, 63); }, rgb(200, 200, 200));
        // Base and face both start at y = 1, but the face ends at 119 and the base at 127. The
        // grey is thus thickest at the bottom and thins out towards the top.
        p.gradient([](float x, float y) { return sdCircle(x, y, 64, 60, 59); }, kWhite,
                   rgb(236, 236, 236));
        p.fill([](float x, float y) { return sdBox(x, y, 64, 26, 30, 8, 8); },
               Rgba{1, 1, 1, 0.35f});
        return p.surface();
    }
    if (picture == "ui/ring") {
        P p(128, 128);
        // A band from radius 50 to 62: the absolute value measures from the circle of 56, and 6 is
        // half the band's width.
        p.fill([](float x, float y) { return std::fabs(sdCircle(x, y, 64, 64, 56)) - 6; }, kWhite);
        return p.surface();
    }
    if (picture == "ui/glow") {
        P p(128, 128);
        // The light reaches zero at 64, just where the canvas ends, so no hard border shows.
        p.radial(64, 64, 64, kWhite);
        return p.surface();
    }
    if (picture == "ui/rays") return rays();
    if (picture == "ui/wheel") return wheel();
    // rfind with position 0 tests for the prefix at the start alone and does not search further.
    // The five characters are then dropped, so "icon/coin" looks up "coin".
    if (picture.rfind("icon/", 0) == 0) return icon(picture.substr(5));
    return nullptr;
}

}  // namespace ch
