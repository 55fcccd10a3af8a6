/*
 * Paints the game's pictures in code, by name, and keeps them as textures. A request to texture or
 * greyTexture looks in its cache first; on a miss makeSurface picks a painter by name, the surface
 * is uploaded to the renderer and then freed. Most shapes come from paintRounded, which takes its
 * smooth edges from roundedCoverage. Cube faces are painted at the current detail, and a change of
 * detail empties both caches, so pictures are made again when next asked for.
 */
#include "platform/sdl/GeneratedArt.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cmath>

#include "platform/sdl/CubePalette.h"
#include "platform/sdl/PuzzleArt.h"
#include "platform/sdl/TextRenderer.h"
#include "platform/sdl/UiArt.h"

namespace ch {

namespace {

Uint32 pack(SDL_Surface* s, Rgb c, Uint8 a) {
    return SDL_MapRGBA(s->format, c.r, c.g, c.b, a);
}

// From 1 up, f moves each channel towards white by f - 1 of the distance left; below 1 it scales
// towards black. A channel of 100 becomes 119 at 1.12 and 65 at 0.65.
Rgb shade(Rgb c, float f) {
    auto ch = [f](uint8_t v) {
        const float out = f >= 1 ? v + (255 - v) * (f - 1) : v * f;
        return static_cast<uint8_t>(std::clamp(std::lround(out), 0L, 255L));
    };
    return {ch(c.r), ch(c.g), ch(c.b)};
}

// Coverage (0..1) of pixel (x, y) by a rounded rectangle inset by `inset`, radius r.
float roundedCoverage(int x, int y, int w, int h, float inset, float r) {
    // Measured from the pixel's centre, hence the half.
    const float px = x + 0.5f, py = y + 0.5f;
    // These four bound the inner box on which the corner circles are centred. A pixel inside it
    // has dx and dy of 0.
    const float left = inset + r, right = w - inset - r, top = inset + r, bottom = h - inset - r;
    const float dx = px < left ? left - px : (px > right ? px - right : 0);
    const float dy = py < top ? top - py : (py > bottom ? py - bottom : 0);
    const float d = std::sqrt(dx * dx + dy * dy) - r;
    // d is the distance past the outline, negative inside. The edge is blended over one pixel: d =
    // 0 gives 0.5, and d = -0.5 or less gives full cover. The radius must therefore be at least
    // 0.5, or the middle would not reach 1.
    return std::clamp(0.5f - d, 0.0f, 1.0f);
}

// Fills a rounded rectangle: body colour with a lighter top band and a darker rim.
void paintRounded(SDL_Surface* s, Rgb body, float radius, float rim, bool bevel) {
    SDL_LockSurface(s);
    auto* pixels = static_cast<Uint32*>(s->pixels);
    // Pixels are walked as 32-bit values, so the surface must have 4 bytes a pixel. The row step
    // comes from the pitch, since a row may be padded beyond its width.
    const int stride = s->pitch / 4;
    for (int y = 0; y < s->h; ++y) {
        for (int x = 0; x < s->w; ++x) {
            const float outer = roundedCoverage(x, y, s->w, s->h, 0, radius);
            if (outer <= 0) {
                // Clear pixels keep the body's colour, so that smooth scaling does not mix a
                // foreign colour into the edge.
                pixels[y * stride + x] = pack(s, body, 0);
                continue;
            }
            // The same shape, moved in by the rim's width. The radius shrinks with it to keep the
            // rim even round the corners, but stays at 1 or more so that the inside still gets
            // full cover.
            const float inner =
                roundedCoverage(x, y, s->w, s->h, rim, std::max(1.0f, radius - rim));
            // Body and rim meet at a hard step; only the outer edge is blended, through its alpha.
            Rgb c = inner > 0.5f ? body : shade(body, 0.65f);
            if (bevel && inner > 0.5f && y < s->h * 0.45f) c = shade(body, 1.12f);
            pixels[y * stride + x] = pack(s, c, static_cast<Uint8>(std::lround(outer * 255)));
        }
    }
    SDL_UnlockSurface(s);
}

// Gives a surface the caller must free, or null when SDL cannot make one. The fixed 32-bit format
// is what the direct pixel loops in these painters rely on.
SDL_Surface* newSurface(int w, int h) {
    return SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
}

// Diagonal stripes over the opaque part of a face (the block skins' look).
void paintStripes(SDL_Surface* s, Rgb stripe, int detail) {
    SDL_LockSurface(s);
    auto* pixels = static_cast<Uint32*>(s->pixels);
    const int stride = s->pitch / 4;
    // One diagonal band in three is painted. At detail 1 a band is 10 wide, so pixels with x + y
    // from 30 to 39 are striped and those from 40 to 59 are not. The margin of 12 stays clear of
    // the skin's rim of 10.
    const int edge = 12 * detail, width = 10 * detail;
    for (int y = edge; y < s->h - edge; ++y)
        for (int x = edge; x < s->w - edge; ++x)
            if (((x + y) / width) % 3 == 0) pixels[y * stride + x] = pack(s, stripe, 255);
    SDL_UnlockSurface(s);
}

// A rounded outline (the hint glow, the held halo).
SDL_Surface* ring(int size, Rgb color, float width) {
    SDL_Surface* s = newSurface(size, size);
    if (!s) return nullptr;
    SDL_LockSurface(s);
    auto* pixels = static_cast<Uint32*>(s->pixels);
    const int stride = s->pitch / 4;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const float outer = roundedCoverage(x, y, size, size, 0, 22);
            // Subtracting the inner shape's cover from the outer one's leaves just the band
            // between them, smooth on both sides. A width of 8 gives an inner corner radius of 14.
            const float inner =
                roundedCoverage(x, y, size, size, width, std::max(1.0f, 22 - width));
            const float a = std::clamp(outer - inner, 0.0f, 1.0f);
            pixels[y * stride + x] = pack(s, color, static_cast<Uint8>(std::lround(a * 255)));
        }
    }
    SDL_UnlockSurface(s);
    return s;
}

// A badge in the face's top-right corner; the rest of the picture is clear.
SDL_Surface* marker(const std::string& kind) {
    const int size = GeneratedArt::kFacePixels;
    SDL_Surface* s = newSurface(size, size);
    if (!s) return nullptr;
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 0, 0, 0, 0));
    Rgb color{255, 205, 60};  // gold coin
    float radius = 18;
    // Another kind keeps the gold badge, whose radius of 18 on a side of 38 makes it almost a
    // disc.
    if (kind == "puzzle") color = {170, 90, 230}, radius = 6;
    if (kind == "cash") color = {60, 190, 90}, radius = 5;
    if (kind == "key") color = {240, 160, 40}, radius = 10;
    SDL_Surface* badge = newSurface(38, 38);
    // If the badge cannot be made, the clear picture is still a valid result.
    if (!badge) return s;
    paintRounded(badge, color, radius, 4, false);
    SDL_SetSurfaceBlendMode(badge, SDL_BLENDMODE_BLEND);
    // 44 is the badge's 38 plus a margin of 6, the same as at the top.
    SDL_Rect at{size - 44, 6, 38, 38};
    SDL_BlitSurface(badge, nullptr, s, &at);
    SDL_FreeSurface(badge);
    return s;
}

// A link mark: a bar on the edge facing the linked neighbour.
SDL_Surface* connector(const std::string& side) {
    const int size = GeneratedArt::kFacePixels;
    SDL_Surface* s = newSurface(size, size);
    if (!s) return nullptr;
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 0, 0, 0, 0));
    const bool vertical = side == "up" || side == "down";
    // A link up or down gets a wide bar lying along that edge; a link to the side gets an upright
    // one.
    SDL_Surface* bar = vertical ? newSurface(56, 14) : newSurface(14, 56);
    if (!bar) return s;
    paintRounded(bar, {245, 245, 250}, 6, 2, false);
    SDL_SetSurfaceBlendMode(bar, SDL_BLENDMODE_BLEND);
    // The bar starts in the middle and the side then moves it along one axis. With an unknown side
    // it stays in the middle.
    SDL_Rect at{(size - bar->w) / 2, (size - bar->h) / 2, bar->w, bar->h};
    if (side == "up") at.y = 0;
    if (side == "down") at.y = size - bar->h;
    if (side == "left") at.x = 0;
    if (side == "right") at.x = size - bar->w;
    SDL_BlitSurface(bar, nullptr, s, &at);
    SDL_FreeSurface(bar);
    return s;
}

// Only s is lowered, so the prefix must already be in lower case.
bool startsWithNoCase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
    return true;
}

}  // namespace

int cubeFaceNumber(std::string_view picture) {
    std::string_view rest;
    // "blocks" has to be tried before "block": otherwise "blocks_7" would leave "s_7", which is
    // not a number.
    for (std::string_view prefix : {"cube", "blocks", "block"}) {
        if (startsWithNoCase(picture, prefix)) {
            rest = picture.substr(prefix.size());
            break;
        }
    }
    if (rest.empty()) return 0;
    // One separator is dropped and up to two digits may follow: "cube_07" gives 7, while
    // "cube_wait" and "cube26" give 0.
    if (rest.front() == '_' || rest.front() == '/' || rest.front() == ' ') rest.remove_prefix(1);
    if (rest.empty() || rest.size() > 2) return 0;
    int n = 0;
    for (char c : rest) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return 0;
        n = n * 10 + (c - '0');
    }
    return n >= 1 && n <= 25 ? n : 0;
}

GeneratedArt::GeneratedArt(SDL_Renderer* renderer, TextRenderer* text)
    : renderer_(renderer), text_(text) {}

GeneratedArt::~GeneratedArt() {
    // Destroying a renderer also frees its textures, so the renderer has to outlive this object.
    // Neither the renderer nor the text renderer is released here.
    dropTextures();
}

// Texture pointers handed out earlier are invalid after this. A null entry stands for a picture
// that could not be made.
void GeneratedArt::dropTextures() {
    for (auto* made : {&textures_, &greyTextures_}) {
        for (auto& [name, tex] : *made)
            if (tex) SDL_DestroyTexture(tex);
        made->clear();
    }
}

bool GeneratedArt::setDetail(int detail) {
    // Clamped before the comparison, so asking for 5 while at 3 changes nothing. True tells the
    // caller that the textures it holds are gone.
    detail = std::clamp(detail, 1, 3);
    if (detail == detail_) return false;
    dropTextures();
    detail_ = detail;
    return true;
}

SDL_Texture* GeneratedArt::texture(const std::string& picture) {
    if (auto it = textures_.find(picture); it != textures_.end()) return it->second;
    SDL_Surface* surface = makeSurface(picture);
    SDL_Texture* tex = surface ? SDL_CreateTextureFromSurface(renderer_, surface) : nullptr;
    if (surface) SDL_FreeSurface(surface);
    if (tex) SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    // A failure is stored as null too, so it is not tried again until the caches are dropped. The
    // texture stays owned by the cache.
    textures_[picture] = tex;
    return tex;
}

SDL_Texture* GeneratedArt::greyTexture(const std::string& picture) {
    if (auto it = greyTextures_.find(picture); it != greyTextures_.end()) return it->second;
    SDL_Surface* surface = makeSurface(picture);
    SDL_Texture* tex = nullptr;
    if (surface) {
        SDL_LockSurface(surface);
        for (int y = 0; y < surface->h; ++y) {
            // The pitch counts bytes, so the row is found through a byte pointer before it is read
            // as pixels.
            auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(surface->pixels) +
                                                  y * surface->pitch);
            for (int x = 0; x < surface->w; ++x) {
                Uint8 r, g, b, a;
                SDL_GetRGBA(row[x], surface->format, &r, &g, &b, &a);
                // The weights add up to 1000, so white stays at 255, and a pure red of 200 becomes
                // 59. Alpha is kept, which leaves the outline unchanged.
                const auto l = static_cast<Uint8>((r * 299 + g * 587 + b * 114) / 1000);
                row[x] = SDL_MapRGBA(surface->format, l, l, l, a);
            }
        }
        SDL_UnlockSurface(surface);
        tex = SDL_CreateTextureFromSurface(renderer_, surface);
        SDL_FreeSurface(surface);
    }
    if (tex) SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    greyTextures_[picture] = tex;
    return tex;
}

SDL_Surface* GeneratedArt::makeCubeFace(int number, bool skin) {
    const int d = detail_;
    // Each length below is multiplied by d, so a higher detail gives the same face with more
    // pixels.
    const int size = kFacePixels * d;
    SDL_Surface* s = newSurface(size, size);
    if (!s) return nullptr;
    const Rgb face = cubeFaceColor(number);
    // A skin has tighter corners, a wider rim and stripes instead of the lighter top band.
    paintRounded(s, face, (skin ? 6.0f : 22.0f) * d, (skin ? 10.0f : 6.0f) * d, !skin);
    if (skin) paintStripes(s, shade(face, 1.1f), d);
    const std::string label = std::to_string(number);
    // Two digits are set smaller than one so that they fit the face. Without a text renderer, or
    // when rendering fails, the face stays blank.
    SDL_Surface* digits =
        text_ ? text_->renderSurface(label, (label.size() > 1 ? 60 : 72) * d, true) : nullptr;
    if (digits) {
        const Rgb ink = cubeTextColor(face);
        SDL_SetSurfaceBlendMode(digits, SDL_BLENDMODE_BLEND);
        SDL_Rect at{(size - digits->w) / 2, (size - digits->h) / 2, digits->w, digits->h};
        // A soft shadow under the digits, then the digits.
        SDL_SetSurfaceColorMod(digits, 0, 0, 0);
        SDL_SetSurfaceAlphaMod(digits, 90);
        // SDL_BlitSurface writes the clipped area back into the target rectangle, so each blit
        // gets its own and at keeps the centred place.
        SDL_Rect shadow{at.x + 3 * d, at.y + 3 * d, at.w, at.h};
        SDL_BlitSurface(digits, nullptr, s, &shadow);
        // The digits are rendered once and recoloured by modulation; the shadow's black and its
        // low alpha must be replaced before the ink is drawn.
        SDL_SetSurfaceColorMod(digits, ink.r, ink.g, ink.b);
        SDL_SetSurfaceAlphaMod(digits, 255);
        // Drawn a pixel each way too: heavy digits that read at a glance.
        for (const SDL_Point p : {SDL_Point{-1, 0}, SDL_Point{1, 0}, SDL_Point{0, -1},
                                  SDL_Point{0, 1}, SDL_Point{0, 0}}) {
            SDL_Rect to{at.x + p.x * d, at.y + p.y * d, at.w, at.h};
            SDL_BlitSurface(digits, nullptr, s, &to);
        }
        SDL_FreeSurface(digits);
    }
    return s;
}

SDL_Surface* GeneratedArt::makeSurface(const std::string& picture) {
    // A name with a cube number is settled first. Only "blocks" gives the striped skin: "block_3"
    // is painted as a plain face.
    if (const int n = cubeFaceNumber(picture))
        return makeCubeFace(n, startsWithNoCase(picture, "blocks"));
    SDL_Surface* s = nullptr;
    const int full = kFacePixels;
    if (picture.rfind("ui/", 0) == 0 || picture.rfind("icon/", 0) == 0) {
        // A null answer is not final: the name goes on through the tests below and may end as the
        // white square.
        if ((s = makeUiSurface(picture))) return s;
    }
    if ((s = makePuzzleSurface(picture))) return s;
    if (picture == "cube_wait") {
        // A cube of the incoming row: its number is drawn only when it rises.
        s = newSurface(full, full);
        if (s) {
            paintRounded(s, {92, 102, 134}, 22, 6, true);
            SDL_LockSurface(s);
            auto* pixels = static_cast<Uint32*>(s->pixels);
            const int stride = s->pitch / 4;
            for (int dot = -1; dot <= 1; ++dot) {
                const float cx = full / 2.0f + dot * 26.0f, cy = full / 2.0f;
                for (int y = 0; y < full; ++y)
                    for (int x = 0; x < full; ++x) {
                        // Distance past the edge of a dot of radius 9; the three dots stand 26
                        // pixels apart around the middle.
                        const float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy) - 9;
                        const float cover = std::clamp(0.5f - d, 0.0f, 1.0f);
                        if (cover <= 0) continue;
                        Uint8 r, g, b, a;
                        SDL_GetRGBA(pixels[y * stride + x], s->format, &r, &g, &b, &a);
                        // Even at full cover the dot takes only 80 percent of its colour: 92 mixed
                        // towards 200 gives 178.
                        auto mix = [cover](Uint8 v, int to) {
                            return static_cast<Uint8>(std::lround(v + (to - v) * cover * 0.8f));
                        };
                        pixels[y * stride + x] =
                            SDL_MapRGBA(s->format, mix(r, 200), mix(g, 208), mix(b, 232), a);
                    }
            }
            SDL_UnlockSurface(s);
        }
        return s;
    }
    if (picture == "cube_merge") {
        // The board only switches this part on and off; it draws nothing of its own.
        s = newSurface(4, 4);
        if (s) SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 0, 0, 0, 0));
    } else if (picture == "cube_light") {
        s = ring(full, {255, 246, 170}, 8);
    } else if (picture == "cube_lizi") {
        s = ring(full, {255, 255, 255}, 4);
    } else if (picture.rfind("marker_", 0) == 0) {
        // 7 and, below, 8 are the lengths of the prefixes, so the painters get the bare kind or
        // side.
        s = marker(picture.substr(7));
    } else if (picture.rfind("connect_", 0) == 0) {
        s = connector(picture.substr(8));
    } else if (picture == "baseCubeBgSprite" || picture == "themeCubeBgSprite") {
        s = newSurface(full, full);
        // Only two names reach this branch, so the first letter is enough to tell them apart.
        if (s) paintRounded(s, picture[0] == 'b' ? kCellColor : Rgb{70, 58, 96}, 16, 3, false);
        // A theme's cells let its picture show through.
        if (s && picture[0] == 't') {
            SDL_LockSurface(s);
            auto* pixels = static_cast<Uint32*>(s->pixels);
            for (int i = 0; i < s->h * (s->pitch / 4); ++i) {
                Uint8 r, g, b, a;
                SDL_GetRGBA(pixels[i], s->format, &r, &g, &b, &a);
                // Scaling the alpha keeps the smooth corners: 255 becomes 150 and 0 stays 0.
                pixels[i] = SDL_MapRGBA(s->format, r, g, b, static_cast<Uint8>(a * 150 / 255));
            }
            SDL_UnlockSurface(s);
        }
    } else if (picture == "baseBGSprite" || picture.rfind("Backgroud/", 0) == 0) {
        s = newSurface(256, 256);
        if (s) paintRounded(s, kBoardBackground, 24, 6, false);
    } else if (picture == "boom") {
        s = newSurface(full, full);
        // A radius of half the side turns the rounded square into a disc.
        if (s) paintRounded(s, {255, 140, 40}, full / 2.0f, 14, false);
    } else if (picture == "missile") {
        s = makeUiSurface("icon/fireball");
    } else if (picture == "knife_cut") {
        s = newSurface(full, 16);
        if (s) paintRounded(s, {250, 250, 255}, 8, 0, false);
    } else if (picture == "cell") {
        s = newSurface(kFacePixels, kFacePixels);
        if (s) paintRounded(s, kCellColor, 16, 3, false);
    } else if (picture == "board") {
        s = newSurface(256, 256);
        if (s) paintRounded(s, kBoardBackground, 24, 6, false);
    } else if (picture == "circle") {
        s = newSurface(kFacePixels, kFacePixels);
        if (s) paintRounded(s, {255, 255, 255}, kFacePixels / 2.0f, 0, false);
    } else if (picture == "connect") {
        s = newSurface(64, 32);
        if (s) paintRounded(s, {245, 245, 250}, 10, 3, false);
    } else {
        // A name no branch knows becomes a small opaque white square, which takes on whatever
        // colour it is modulated with.
        s = newSurface(16, 16);
        if (s) SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 255, 255, 255, 255));
    }
    return s;
}

}  // namespace ch
