/*
 * Lays a tilted strip of additive white light over a picture's rectangle. The strip is one small
 * texture, painted on the first draw that needs it and then stretched, faded and rotated for later
 * draws. Drawing narrows the renderer's clip rectangle to the picture and puts the earlier clip
 * state back at the end, so later drawing is not cut. The texture belongs to this object, so the
 * renderer must outlive it.
 */
#include "platform/sdl/LightBand.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

namespace ch {

namespace {
constexpr int kBandW = 64, kBandH = 4;
constexpr float kTilt = 20;          // degrees from upright
constexpr float kWidthShare = 0.3f;  // of the picture's width
}  // namespace

LightBand::~LightBand() {
    if (band_) SDL_DestroyTexture(band_);
}

SDL_Texture* LightBand::texture() {
    // A failed creation is remembered, so later draws return at once instead of trying again every
    // frame.
    if (band_ || failed_) return band_;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, kBandW, kBandH, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) {
        failed_ = true;
        return nullptr;
    }
    // Brightest in the middle, fading smoothly to nothing at both edges.
    auto* px = static_cast<Uint8*>(s->pixels);
    for (int y = 0; y < kBandH; ++y)
        for (int x = 0; x < kBandW; ++x) {
            // Pixel centres mapped to -1..1: column 0 gives about -0.98 and an alpha near 0,
            // column 31 about -0.02 and an alpha of 200.
            const float t = (static_cast<float>(x) + 0.5f) / kBandW * 2 - 1;
            const float a = std::pow(std::cos(t * 1.5707963f), 2.0f);
            Uint8* p = px + y * s->pitch + x * 4;
            p[0] = p[1] = p[2] = 255;
            p[3] = static_cast<Uint8>(std::lround(a * 200));
        }
    band_ = SDL_CreateTextureFromSurface(renderer_, s);
    SDL_FreeSurface(s);
    if (!band_) {
        failed_ = true;
        return nullptr;
    }
    SDL_SetTextureBlendMode(band_, SDL_BLENDMODE_ADD);
    return band_;
}

void LightBand::draw(const SDL_FRect& picture, float offset, float alpha) {
    if (picture.w < 2 || picture.h < 2 || alpha <= 0) return;
    SDL_Texture* band = texture();
    if (!band) return;
    // The flag is kept beside the rectangle because no clipping and an empty clip are different
    // states; passing nullptr at the end turns clipping off again.
    const bool clipped = SDL_RenderIsClipEnabled(renderer_) == SDL_TRUE;
    SDL_Rect before{};
    SDL_RenderGetClipRect(renderer_, &before);
    const SDL_Rect clip{
        static_cast<int>(std::floor(picture.x)), static_cast<int>(std::floor(picture.y)),
        static_cast<int>(std::ceil(picture.w)), static_cast<int>(std::ceil(picture.h))};
    SDL_RenderSetClipRect(renderer_, &clip);
    // Tall enough to cross the whole picture when tilted.
    const float w = std::max(4.0f, picture.w * kWidthShare);
    // A 100 by 100 picture gets a strip 30 wide and 170 high. Rotation is about the strip's own
    // centre, so offset still places its middle.
    const float h = picture.h * 1.4f + w;
    const SDL_FRect dst{picture.x + picture.w * offset - w / 2, picture.y + picture.h / 2 - h / 2,
                        w, h};
    SDL_SetTextureAlphaMod(band,
                           static_cast<Uint8>(std::lround(std::clamp(alpha, 0.0f, 1.0f) * 255)));
    SDL_RenderCopyExF(renderer_, band, nullptr, &dst, kTilt, nullptr, SDL_FLIP_NONE);
    SDL_RenderSetClipRect(renderer_, clipped ? &before : nullptr);
}

}  // namespace ch
