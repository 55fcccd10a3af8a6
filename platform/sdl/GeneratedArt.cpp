#include "platform/sdl/GeneratedArt.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cmath>

#include "platform/sdl/CubePalette.h"
#include "platform/sdl/TextRenderer.h"

namespace ch {

namespace {

Uint32 pack(SDL_Surface* s, Rgb c, Uint8 a) {
    return SDL_MapRGBA(s->format, c.r, c.g, c.b, a);
}

Rgb shade(Rgb c, float f) {
    auto ch = [f](uint8_t v) {
        const float out = f >= 1 ? v + (255 - v) * (f - 1) : v * f;
        return static_cast<uint8_t>(std::clamp(std::lround(out), 0L, 255L));
    };
    return {ch(c.r), ch(c.g), ch(c.b)};
}

// Coverage (0..1) of pixel (x, y) by a rounded rectangle inset by `inset`, radius r.
float roundedCoverage(int x, int y, int w, int h, float inset, float r) {
    const float px = x + 0.5f, py = y + 0.5f;
    const float left = inset + r, right = w - inset - r, top = inset + r, bottom = h - inset - r;
    const float dx = px < left ? left - px : (px > right ? px - right : 0);
    const float dy = py < top ? top - py : (py > bottom ? py - bottom : 0);
    const float d = std::sqrt(dx * dx + dy * dy) - r;
    return std::clamp(0.5f - d, 0.0f, 1.0f);
}

// Fills a rounded rectangle: body colour with a lighter top band and a darker rim.
void paintRounded(SDL_Surface* s, Rgb body, float radius, float rim, bool bevel) {
    SDL_LockSurface(s);
    auto* pixels = static_cast<Uint32*>(s->pixels);
    const int stride = s->pitch / 4;
    for (int y = 0; y < s->h; ++y) {
        for (int x = 0; x < s->w; ++x) {
            const float outer = roundedCoverage(x, y, s->w, s->h, 0, radius);
            if (outer <= 0) {
                pixels[y * stride + x] = pack(s, body, 0);
                continue;
            }
            const float inner =
                roundedCoverage(x, y, s->w, s->h, rim, std::max(1.0f, radius - rim));
            Rgb c = inner > 0.5f ? body : shade(body, 0.65f);
            if (bevel && inner > 0.5f && y < s->h * 0.45f) c = shade(body, 1.12f);
            pixels[y * stride + x] = pack(s, c, static_cast<Uint8>(std::lround(outer * 255)));
        }
    }
    SDL_UnlockSurface(s);
}

SDL_Surface* newSurface(int w, int h) {
    return SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
}

bool startsWithNoCase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
    return true;
}

}  // namespace

int cubeFaceNumber(std::string_view picture) {
    std::string_view rest;
    for (std::string_view prefix : {"cube", "block"}) {
        if (startsWithNoCase(picture, prefix)) {
            rest = picture.substr(prefix.size());
            break;
        }
    }
    if (rest.empty()) return 0;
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
    for (auto& [name, tex] : textures_)
        if (tex) SDL_DestroyTexture(tex);
}

SDL_Texture* GeneratedArt::texture(const std::string& picture) {
    if (auto it = textures_.find(picture); it != textures_.end()) return it->second;
    SDL_Surface* surface = makeSurface(picture);
    SDL_Texture* tex = surface ? SDL_CreateTextureFromSurface(renderer_, surface) : nullptr;
    if (surface) SDL_FreeSurface(surface);
    if (tex) SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    textures_[picture] = tex;
    return tex;
}

SDL_Surface* GeneratedArt::makeCubeFace(int number) {
    SDL_Surface* s = newSurface(kFacePixels, kFacePixels);
    if (!s) return nullptr;
    const Rgb face = cubeFaceColor(number);
    paintRounded(s, face, 22, 6, true);
    const std::string label = std::to_string(number);
    SDL_Surface* digits =
        text_ ? text_->renderSurface(label, label.size() > 1 ? 60 : 72, true) : nullptr;
    if (digits) {
        const Rgb ink = cubeTextColor(face);
        SDL_SetSurfaceBlendMode(digits, SDL_BLENDMODE_BLEND);
        SDL_Rect at{(kFacePixels - digits->w) / 2, (kFacePixels - digits->h) / 2, digits->w,
                    digits->h};
        // A soft shadow under the digits, then the digits.
        SDL_SetSurfaceColorMod(digits, 0, 0, 0);
        SDL_SetSurfaceAlphaMod(digits, 90);
        SDL_Rect shadow{at.x + 3, at.y + 3, at.w, at.h};
        SDL_BlitSurface(digits, nullptr, s, &shadow);
        SDL_SetSurfaceColorMod(digits, ink.r, ink.g, ink.b);
        SDL_SetSurfaceAlphaMod(digits, 255);
        SDL_BlitSurface(digits, nullptr, s, &at);
        SDL_FreeSurface(digits);
    }
    return s;
}

SDL_Surface* GeneratedArt::makeSurface(const std::string& picture) {
    if (const int n = cubeFaceNumber(picture)) return makeCubeFace(n);
    SDL_Surface* s = nullptr;
    if (picture == "cell") {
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
        s = newSurface(16, 16);
        if (s) SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 255, 255, 255, 255));
    }
    return s;
}

}  // namespace ch
