#include "platform/sdl/SceneRenderer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "platform/sdl/CubePalette.h"
#include "platform/sdl/DrawList.h"
#include "platform/sdl/GeneratedArt.h"
#include "platform/sdl/TextRenderer.h"

namespace ch {

namespace {
Uint8 byte(float f) {
    return static_cast<Uint8>(std::lround(std::clamp(f, 0.0f, 1.0f) * 255));
}
}  // namespace

SceneRenderer::SceneRenderer(SDL_Renderer* renderer)
    : renderer_(renderer),
      text_(std::make_unique<TextRenderer>(renderer)),
      art_(std::make_unique<GeneratedArt>(renderer, text_.get())) {}

SceneRenderer::~SceneRenderer() = default;

int SceneRenderer::draw(Engine& engine) {
    SDL_SetRenderDrawColor(renderer_, kWindowBackground.r, kWindowBackground.g, kWindowBackground.b,
                           255);
    SDL_RenderClear(renderer_);
    const Camera& camera = engine.camera();
    const float screenH = camera.screenSize().y;
    const float pixelsPerUnit = screenH / camera.viewHeight();
    int drawn = 0;
    for (const DrawItem& item : collectDrawList(engine.root(), engine.sortingLayers)) {
        if (item.color.a <= 0) continue;
        ++drawn;
        const Vec2 at = camera.worldToScreen(item.center);
        const float x = at.x, y = screenH - at.y;  // SDL's y runs down
        if (item.kind == DrawItem::Kind::Text) {
            const int px = static_cast<int>(std::lround(item.fontSize * pixelsPerUnit));
            text_->drawCentered(item.picture, x, y, std::clamp(px, 4, 200), item.color);
            continue;
        }
        SDL_Texture* tex = art_->texture(item.picture);
        if (!tex) continue;
        const float w = std::fabs(item.size.x) * pixelsPerUnit;
        const float h = std::fabs(item.size.y) * pixelsPerUnit;
        // A dissolving cube fades out; a greyed one is overlaid with its grey variant.
        const float alpha = item.color.a * (1 - item.clip);
        SDL_FRect dst{x - w / 2, y - h / 2, w, h};
        int flip = SDL_FLIP_NONE;
        if (item.size.x < 0) flip |= SDL_FLIP_HORIZONTAL;
        if (item.size.y < 0) flip |= SDL_FLIP_VERTICAL;
        auto copy = [&](SDL_Texture* t, float a) {
            SDL_SetTextureColorMod(t, byte(item.color.r), byte(item.color.g), byte(item.color.b));
            SDL_SetTextureAlphaMod(t, byte(a));
            SDL_RenderCopyExF(renderer_, t, nullptr, &dst, -item.rotation, nullptr,
                              static_cast<SDL_RendererFlip>(flip));
        };
        copy(tex, alpha);
        if (item.grey > 0)
            if (SDL_Texture* grey = art_->greyTexture(item.picture)) copy(grey, alpha * item.grey);
    }
    return drawn;
}

void SceneRenderer::drawTitle(const std::string& title, const std::string& subtitle) {
    SDL_SetRenderDrawColor(renderer_, kWindowBackground.r, kWindowBackground.g, kWindowBackground.b,
                           255);
    SDL_RenderClear(renderer_);
    int w = 720, h = 1280;
    SDL_RenderGetLogicalSize(renderer_, &w, &h);
    text_->drawCentered(title, w / 2.0f, h * 0.4f, 72, {1, 1, 1, 1}, true);
    if (!subtitle.empty())
        text_->drawCentered(subtitle, w / 2.0f, h * 0.4f + 90, 32, {0.7f, 0.75f, 0.9f, 1});
}

void SceneRenderer::drawGuideHint(Vec2 columnBottomLeft, Vec2 columnTopRight, bool ringShown,
                                  Vec2 ringCentre, float ringSize, const std::string& text) {
    int w = 720, h = 1280;
    SDL_RenderGetLogicalSize(renderer_, &w, &h);
    const float H = static_cast<float>(h);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer_, 255, 255, 255, 40);
    const SDL_FRect column{columnBottomLeft.x, H - columnTopRight.y,
                           columnTopRight.x - columnBottomLeft.x,
                           columnTopRight.y - columnBottomLeft.y};
    SDL_RenderFillRectF(renderer_, &column);
    if (ringShown) {
        SDL_SetRenderDrawColor(renderer_, 255, 214, 64, 255);
        for (int i = 0; i < 5; ++i) {
            const float s = ringSize + 2.0f * static_cast<float>(i);
            const SDL_FRect ring{ringCentre.x - s / 2, H - ringCentre.y - s / 2, s, s};
            SDL_RenderDrawRectF(renderer_, &ring);
        }
    }
    text_->drawCentered(text, w / 2.0f, H * 0.06f, 30, {1, 0.9f, 0.5f, 1});
}

void SceneRenderer::drawBanner(const std::string& title, const std::string& subtitle) {
    int w = 720, h = 1280;
    SDL_RenderGetLogicalSize(renderer_, &w, &h);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 170);
    const SDL_FRect band{0, h * 0.36f, static_cast<float>(w), h * 0.16f};
    SDL_RenderFillRectF(renderer_, &band);
    text_->drawCentered(title, w / 2.0f, h * 0.41f, 64, {1, 1, 1, 1}, true);
    if (!subtitle.empty())
        text_->drawCentered(subtitle, w / 2.0f, h * 0.41f + 80, 32, {0.8f, 0.85f, 1, 1});
}

}  // namespace ch
