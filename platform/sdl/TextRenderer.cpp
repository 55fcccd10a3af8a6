/*
 * Turns strings into textures and draws them centred on a point. drawCentered() asks texture() for
 * the string; a miss goes through renderSurface(), where font() and faceFor() choose the face, and
 * the result is uploaded and kept. Text is rendered white, so one cached texture serves any
 * colour: the tint is set at draw time. Faces stay open until the destructor, while textures can
 * also go when the cache fills up.
 */
#include "platform/sdl/TextRenderer.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>

#include "engine/Log.h"
#include "engine/TextLayout.h"
#include "platform/sdl/FontFiles.h"

namespace ch {

namespace {
constexpr size_t kMaxCachedTextures = 512;
}

TextRenderer::TextRenderer(SDL_Renderer* renderer) : renderer_(renderer) {
    // A failed start leaves ready_ false, and renderSurface() then returns nullptr before it
    // touches a font.
    if (TTF_WasInit() == 0 && TTF_Init() != 0) {
        Log::write(std::string("text disabled: ") + TTF_GetError());
        return;
    }
    ready_ = font(32, false) != nullptr;
}

// The renderer must outlive this object, because SDL_DestroyRenderer() frees the textures made
// from it. Fonts are closed before TTF_Quit().
TextRenderer::~TextRenderer() {
    for (auto& [key, tex] : textures_) SDL_DestroyTexture(tex);
    for (auto& [key, f] : fonts_)
        if (f) TTF_CloseFont(f);
    for (auto& [key, f] : cjkFonts_)
        if (f) TTF_CloseFont(f);
    if (TTF_WasInit() != 0) TTF_Quit();
}

TTF_Font* TextRenderer::font(int pixelSize, bool bold) {
    const auto key = std::make_pair(pixelSize, bold);
    if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
    TTF_Font* f =
        bold ? TTF_OpenFont(findFont("Comfortaa", "Bold", kRoundFontPath).c_str(), pixelSize)
             : nullptr;
    if (!f)
        f = TTF_OpenFont(bold ? findFont("DejaVu Sans", "Bold", kBoldFontPath).c_str()
                              : findFont("DejaVu Sans", "Book", kDefaultFontPath).c_str(),
                         pixelSize);
    if (!f) Log::write(std::string("font not loaded: ") + TTF_GetError());
    // A failed load is stored as nullptr too, so it is tried and logged once per size and weight,
    // not at each draw.
    fonts_[key] = f;
    return f;
}

TTF_Font* TextRenderer::faceFor(TTF_Font* f, const std::string& text, int pixelSize, bool bold) {
    bool missing = false;
    // ASCII is taken as present in f; one missing character beyond it moves the whole string to
    // the other face.
    for (char32_t c : decodeUtf8(text))
        if (c >= 0x80 && !TTF_GlyphIsProvided32(f, static_cast<Uint32>(c))) {
            missing = true;
            break;
        }
    if (!missing) return f;
    // A line is drawn in one face: the Chinese one has the Latin letters and digits too.
    const auto key = std::make_pair(pixelSize, bold);
    auto it = cjkFonts_.find(key);
    if (it == cjkFonts_.end()) {
        TTF_Font* cjk = TTF_OpenFont(
            findFont("WenQuanYi Micro Hei", "Regular", kCjkFontPath).c_str(), pixelSize);
        if (!cjk)
            Log::write(std::string("no face for Chinese text, it shows as boxes: ") +
                       TTF_GetError());
        else if (bold)
            TTF_SetFontStyle(cjk, TTF_STYLE_BOLD);  // it has no bold face of its own
        it = cjkFonts_.emplace(key, cjk).first;
    }
    // Without the Chinese face the text still draws in f, with boxes for what f lacks.
    return it->second ? it->second : f;
}

SDL_Surface* TextRenderer::renderSurface(const std::string& text, int pixelSize, bool bold) {
    if (!ready_ || text.empty()) return nullptr;
    TTF_Font* f = font(pixelSize, bold);
    if (!f) return nullptr;
    f = faceFor(f, text, pixelSize, bold);
    return TTF_RenderUTF8_Blended(f, text.c_str(), SDL_Color{255, 255, 255, 255});
}

SDL_Texture* TextRenderer::texture(const std::string& text, int pixelSize, bool bold) {
    const auto key = std::make_tuple(text, pixelSize, bold);
    if (auto it = textures_.find(key); it != textures_.end()) return it->second;
    // At 512 entries the whole cache is emptied, so a pointer returned earlier may be destroyed by
    // this call. Use a texture before asking for the next one.
    if (textures_.size() >= kMaxCachedTextures) {
        for (auto& [k, tex] : textures_) SDL_DestroyTexture(tex);
        textures_.clear();
    }
    SDL_Surface* surface = renderSurface(text, pixelSize, bold);
    if (!surface) return nullptr;
    SDL_Texture* tex = SDL_CreateTextureFromSurface(renderer_, surface);
    SDL_FreeSurface(surface);
    if (tex) textures_[key] = tex;
    return tex;
}

void TextRenderer::drawCentered(const std::string& text, float x, float y, int pixelSize,
                                Color color, bool bold) {
    if (pixelSize < 4) return;
    SDL_Texture* tex = texture(text, pixelSize, bold);
    if (!tex) return;
    int w = 0, h = 0;
    SDL_QueryTexture(tex, nullptr, nullptr, &w, &h);
    auto byte = [](float f) {
        return static_cast<Uint8>(std::lround(std::clamp(f, 0.0f, 1.0f) * 255));
    };
    // The texture is shared between draws, so its colour and alpha are set again each time.
    SDL_SetTextureColorMod(tex, byte(color.r), byte(color.g), byte(color.b));
    SDL_SetTextureAlphaMod(tex, byte(color.a));
    SDL_FRect dst{x - w / 2.0f, y - h / 2.0f, static_cast<float>(w), static_cast<float>(h)};
    SDL_RenderCopyF(renderer_, tex, nullptr, &dst);
}

}  // namespace ch
