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

SceneRenderer::~SceneRenderer() {
    if (static_) SDL_DestroyTexture(static_);
}

int SceneRenderer::draw(Engine& engine) {
    return draw(engine, collectDrawList(engine.root(), engine.sortingLayers));
}

int SceneRenderer::draw(Engine& engine, const std::vector<DrawItem>& items) {
    int lastStatic = -1;
    for (size_t i = 0; i < engine.sortingLayers.size(); ++i)
        if (engine.sortingLayers[i] == kLastStaticLayer) lastStatic = static_cast<int>(i);
    size_t staticCount = 0;
    while (staticCount < items.size() && items[staticCount].kind == DrawItem::Kind::Sprite &&
           items[staticCount].layerIndex <= lastStatic)
        ++staticCount;

    SDL_SetRenderDrawColor(renderer_, kWindowBackground.r, kWindowBackground.g, kWindowBackground.b,
                           255);
    SDL_RenderClear(renderer_);
    size_t first = 0;
    if (staticCount > 0 && refreshStaticLayers(engine, items, staticCount)) {
        int lw = 0, lh = 0;
        SDL_RenderGetLogicalSize(renderer_, &lw, &lh);
        const SDL_Rect all{0, 0, lw, lh};
        SDL_RenderCopy(renderer_, static_, nullptr, &all);
        first = staticCount;
    }
    int drawn = 0;
    for (size_t i = 0; i < items.size(); ++i) {
        if (items[i].color.a <= 0) continue;
        ++drawn;
        if (i >= first) drawItem(items[i], engine);
    }
    return drawn;
}

bool SceneRenderer::refreshStaticLayers(Engine& engine, const std::vector<DrawItem>& items,
                                        size_t count) {
    int lw = 0, lh = 0;
    float sx = 1, sy = 1;
    SDL_RenderGetLogicalSize(renderer_, &lw, &lh);
    SDL_RenderGetScale(renderer_, &sx, &sy);
    if (lw <= 0 || lh <= 0) return false;
    // The size SDL gives the logical screen in pixels, so the copy back is one to one.
    const int w = std::max(1, static_cast<int>(static_cast<float>(lw) * sx));
    const int h = std::max(1, static_cast<int>(static_cast<float>(lh) * sy));
    if (!static_ || w != staticW_ || h != staticH_) {
        if (static_) SDL_DestroyTexture(static_);
        static_ =
            SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
        staticW_ = w, staticH_ = h;
        staticValid_ = false;
        if (!static_) return false;
        // Opaque: the copy replaces the screen's pixels instead of blending over them.
        SDL_SetTextureBlendMode(static_, SDL_BLENDMODE_NONE);
    }
    const bool same = staticValid_ && staticItems_.size() == count &&
                      std::equal(staticItems_.begin(), staticItems_.end(), items.begin());
    if (same) return true;
    if (SDL_SetRenderTarget(renderer_, static_) != 0) return false;
    SDL_RenderSetScale(renderer_, sx, sy);
    SDL_SetRenderDrawColor(renderer_, kWindowBackground.r, kWindowBackground.g, kWindowBackground.b,
                           255);
    SDL_RenderClear(renderer_);
    for (size_t i = 0; i < count; ++i)
        if (items[i].color.a > 0) drawItem(items[i], engine);
    SDL_SetRenderTarget(renderer_, nullptr);
    staticItems_.assign(items.begin(), items.begin() + static_cast<std::ptrdiff_t>(count));
    staticValid_ = true;
    ++staticRedraws_;
    return true;
}

void SceneRenderer::drawItem(const DrawItem& item, Engine& engine) {
    const Camera& camera = engine.camera();
    const float screenH = camera.screenSize().y;
    const float pixelsPerUnit = screenH / camera.viewHeight();
    const Vec2 at = camera.worldToScreen(item.center);
    const float x = at.x, y = screenH - at.y;  // SDL's y runs down
    if (item.kind == DrawItem::Kind::Text) {
        const int px = static_cast<int>(std::lround(item.fontSize * pixelsPerUnit));
        text_->drawCentered(item.picture, x, y, std::clamp(px, 4, 200), item.color);
        return;
    }
    SDL_Texture* tex = art_->texture(item.picture);
    if (!tex) return;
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
        // The plain copy is the renderer's fast path; rotation and mirroring need the other.
        if (item.rotation == 0 && flip == SDL_FLIP_NONE)
            SDL_RenderCopyF(renderer_, t, nullptr, &dst);
        else
            SDL_RenderCopyExF(renderer_, t, nullptr, &dst, -item.rotation, nullptr,
                              static_cast<SDL_RendererFlip>(flip));
    };
    copy(tex, alpha);
    if (item.grey > 0)
        if (SDL_Texture* grey = art_->greyTexture(item.picture)) copy(grey, alpha * item.grey);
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
