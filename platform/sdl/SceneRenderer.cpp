#include "platform/sdl/SceneRenderer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "platform/sdl/CubePalette.h"
#include "platform/sdl/DrawList.h"
#include "platform/sdl/GeneratedArt.h"
#include "platform/sdl/HoleMask.h"
#include "platform/sdl/LightBand.h"
#include "platform/sdl/ScreenDim.h"
#include "platform/sdl/TextRenderer.h"
#include "platform/sdl/TurnedCopies.h"
#include "platform/sdl/UiArt.h"

namespace ch {

namespace {
Uint8 byte(float f) {
    return static_cast<Uint8>(std::lround(std::clamp(f, 0.0f, 1.0f) * 255));
}
}  // namespace

SceneRenderer::SceneRenderer(SDL_Renderer* renderer)
    : renderer_(renderer),
      text_(std::make_unique<TextRenderer>(renderer)),
      art_(std::make_unique<GeneratedArt>(renderer, text_.get())),
      turned_(std::make_unique<TurnedCopies>(renderer)),
      light_(std::make_unique<LightBand>(renderer)),
      holes_(std::make_unique<HoleMask>(renderer)) {}

SceneRenderer::~SceneRenderer() {
    if (static_) SDL_DestroyTexture(static_);
    for (auto& [key, scaled] : scaled_)
        if (scaled.texture) SDL_DestroyTexture(scaled.texture);
}

size_t SceneRenderer::scaledCopies() const {
    size_t n = 0;
    for (const auto& [key, scaled] : scaled_) n += scaled.texture != nullptr;
    return n;
}

void SceneRenderer::forgetOldScaled() {
    // Pictures not drawn for two seconds of frames give their memory back.
    constexpr uint64_t kKeepFrames = 120;
    for (auto it = scaled_.begin(); it != scaled_.end();) {
        if (it->second.lastFrame + kKeepFrames < frame_) {
            if (it->second.texture) SDL_DestroyTexture(it->second.texture);
            it = scaled_.erase(it);
        } else {
            ++it;
        }
    }
}

SDL_Texture* SceneRenderer::atDrawnSize(SDL_Texture* src, const SDL_Rect*& srcRect,
                                        const SDL_FRect& dst) {
    int tw = 0, th = 0;
    SDL_QueryTexture(src, nullptr, nullptr, &tw, &th);
    const SDL_Rect part = srcRect ? *srcRect : SDL_Rect{0, 0, tw, th};
    float scaleX = 1, scaleY = 1;
    SDL_RenderGetScale(renderer_, &scaleX, &scaleY);
    // The pixel size SDL will give the copy (it scales, then cuts to whole pixels).
    const int w = static_cast<int>(dst.w * scaleX), h = static_cast<int>(dst.h * scaleY);
    if (w <= 0 || h <= 0 || (w == part.w && h == part.h)) return src;
    Scaled& scaled = scaled_[ScaledKey{src, part.x, part.y, part.w, part.h, w, h}];
    const bool askedBefore = scaled.lastFrame != 0 && scaled.lastFrame < frame_;
    scaled.lastFrame = frame_;
    if (!scaled.texture && askedBefore) {
        // Made once: the picture scaled into a texture of the pixels it covers.
        SDL_Texture* target = SDL_GetRenderTarget(renderer_);
        SDL_Texture* made =
            SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
        if (made && SDL_SetRenderTarget(renderer_, made) == 0) {
            SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
            SDL_RenderClear(renderer_);
            SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
            SDL_GetTextureBlendMode(src, &mode);
            SDL_SetTextureBlendMode(src, SDL_BLENDMODE_NONE);
            SDL_SetTextureColorMod(src, 255, 255, 255);
            SDL_SetTextureAlphaMod(src, 255);
            SDL_RenderCopy(renderer_, src, &part, nullptr);
            SDL_SetTextureBlendMode(src, mode);
            SDL_SetTextureBlendMode(made, SDL_BLENDMODE_BLEND);
            // Copied one to one, or only turned: the turn without smoothing costs half, and
            // the pictures that turn (glows, rays) are soft anyway.
            SDL_SetTextureScaleMode(made, SDL_ScaleModeNearest);
            SDL_SetRenderTarget(renderer_, target);
            // Back on a texture target, its scale has to be set again.
            if (target) SDL_RenderSetScale(renderer_, scaleX, scaleY);
            scaled.texture = made;
        } else if (made) {
            SDL_DestroyTexture(made);
        }
    }
    if (!scaled.texture) return src;
    srcRect = nullptr;
    return scaled.texture;
}

void SceneRenderer::copyScaled(SDL_Texture* src, const SDL_Rect* srcRect, const SDL_FRect& dst,
                               const Color& color) {
    SDL_Texture* from = atDrawnSize(src, srcRect, dst);
    SDL_SetTextureColorMod(from, byte(color.r), byte(color.g), byte(color.b));
    SDL_SetTextureAlphaMod(from, byte(color.a));
    SDL_RenderCopyF(renderer_, from, srcRect, &dst);
}

int SceneRenderer::draw(Engine& engine) {
    return draw(engine, collectDrawList(engine.root(), engine.sortingLayers()));
}

void SceneRenderer::followPixelDensity() {
    float sx = 1, sy = 1;
    SDL_RenderGetScale(renderer_, &sx, &sy);
    // Faces at twice the size from 1.3 screen pixels a logical pixel on: a face of about 110
    // logical pixels then covers more than the 128 of the plain one.
    if (!art_->setDetail(sy >= 1.3f ? static_cast<int>(std::lround(std::max(2.0f, sy))) : 1))
        return;
    // The scaled copies name pictures that are gone.
    for (auto& [key, scaled] : scaled_)
        if (scaled.texture) SDL_DestroyTexture(scaled.texture);
    scaled_.clear();
    staticValid_ = false;
}

int SceneRenderer::draw(Engine& engine, const std::vector<DrawItem>& items) {
    return drawClipped(engine, items, nullptr);
}

int SceneRenderer::drawArea(Engine& engine, const std::vector<DrawItem>& items,
                            const SDL_Rect& area) {
    return drawClipped(engine, items, &area);
}

int SceneRenderer::drawClipped(Engine& engine, const std::vector<DrawItem>& items,
                               const SDL_Rect* area) {
    ++frame_;
    followPixelDensity();
    if (frame_ % 60 == 0) forgetOldScaled();
    turned_->beginFrame();
    int lastStatic = -1;
    const std::vector<std::string>& layers = engine.sortingLayers();
    for (size_t i = 0; i < layers.size(); ++i)
        if (layers[i] == kLastStaticLayer) lastStatic = static_cast<int>(i);
    size_t staticCount = 0;
    while (staticCount < items.size() && items[staticCount].kind == DrawItem::Kind::Sprite &&
           items[staticCount].layerIndex <= lastStatic)
        ++staticCount;

    SDL_SetRenderDrawColor(renderer_, kWindowBackground.r, kWindowBackground.g, kWindowBackground.b,
                           255);
    if (area) {
        // Everything is drawn as usual, and SDL keeps all of it inside the area.
        SDL_RenderSetClipRect(renderer_, area);
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
        SDL_RenderFillRect(renderer_, area);
    } else {
        SDL_RenderClear(renderer_);
    }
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
        if (i >= first) drawWithEffects(items[i], engine);
    }
    if (area) SDL_RenderSetClipRect(renderer_, nullptr);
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
        if (items[i].color.a > 0) drawWithEffects(items[i], engine);
    SDL_SetRenderTarget(renderer_, nullptr);
    staticItems_.assign(items.begin(), items.begin() + static_cast<std::ptrdiff_t>(count));
    staticValid_ = true;
    ++staticRedraws_;
    return true;
}

// A focused field's caret: a thin bar as tall as a capital, a little space after the text (so
// it is not read as a last "l"), in the text's colour at full strength (the placeholder's
// fading does not reach it).
void SceneRenderer::drawCaret(float x, float y, float px, Color color) {
    const SDL_FRect bar{x + px * 0.14f, y - px * 0.42f, std::max(2.0f, px * 0.05f), px * 0.84f};
    SDL_SetRenderDrawColor(renderer_, byte(color.r), byte(color.g), byte(color.b), 255);
    SDL_RenderFillRectF(renderer_, &bar);
}

void SceneRenderer::drawItem(const DrawItem& item, Engine& engine) {
    const Camera& camera = engine.camera();
    const float screenH = camera.screenSize().y;
    const float pixelsPerUnit = screenH / camera.viewHeight();
    const Vec2 at = camera.worldToScreen(item.center);
    const float x = at.x, y = screenH - at.y;  // SDL's y runs down
    if (item.kind == DrawItem::Kind::Text) {
        // A text shrunk to nothing (a pop-up closing) is not drawn at the smallest size.
        if (item.fontSize * pixelsPerUnit < 3) return;
        const int px =
            std::clamp(static_cast<int>(std::lround(item.fontSize * pixelsPerUnit)), 4, 200);
        // Rasterised at the screen's own pixel size (twice the logical size on a 2x screen),
        // so the line is copied one to one instead of scaled and blurred.
        float sx = 1, sy = 1;
        SDL_RenderGetScale(renderer_, &sx, &sy);
        if (sx <= 0 || sy <= 0) sx = sy = 1;
        const int devicePx =
            std::clamp(static_cast<int>(std::lround(item.fontSize * pixelsPerUnit * sy)), 4, 600);
        // Lines split at line feeds, centred on the node as a block.
        std::vector<std::string> lines;
        size_t from = 0;
        for (size_t nl; (nl = item.picture.find('\n', from)) != std::string::npos; from = nl + 1)
            lines.push_back(item.picture.substr(from, nl - from));
        lines.push_back(item.picture.substr(from));
        const float step = static_cast<float>(px) * 1.2f;
        float ly = y - step * static_cast<float>(lines.size() - 1) / 2;
        float lineEnd = x, lastY = ly;
        for (const std::string& line : lines) {
            SDL_Texture* tex = line.empty() ? nullptr : text_->texture(line, devicePx, true);
            const float halfBox = std::fabs(item.size.x) * pixelsPerUnit / 2;
            lineEnd = item.align == TextAlign::Left    ? x - halfBox
                      : item.align == TextAlign::Right ? x + halfBox
                                                       : x;
            if (tex) {
                int tw = 0, th = 0;
                SDL_QueryTexture(tex, nullptr, nullptr, &tw, &th);
                // In logical units; the hundredth keeps SDL's cut to whole pixels at tw.
                const float w = (static_cast<float>(tw) + 0.01f) / sx;
                const float h = (static_cast<float>(th) + 0.01f) / sy;
                const float left = item.align == TextAlign::Left    ? x - halfBox
                                   : item.align == TextAlign::Right ? x + halfBox - w
                                                                    : x - w / 2.0f;
                const SDL_FRect dst{left, ly - h / 2.0f, w, h};
                copyScaled(tex, nullptr, dst, item.color);
                lineEnd = left + w;
            }
            lastY = ly;
            ly += step;
        }
        if (item.caret) drawCaret(lineEnd, lastY, static_cast<float>(px), item.color);
        return;
    }
    if (item.kind == DrawItem::Kind::Image) {
        const UiSlice slice = uiSlice(item.picture);
        if (slice.border > 0) {
            drawSliced(item, slice, x, y, pixelsPerUnit);
            return;
        }
    }
    if (item.picture == kPlainPicture && item.rotation == 0 && drawPlain(item, x, y, pixelsPerUnit))
        return;
    SDL_Texture* tex = art_->texture(item.picture);
    if (!tex) return;
    const float w = std::fabs(item.size.x) * pixelsPerUnit;
    const float h = std::fabs(item.size.y) * pixelsPerUnit;
    // A dissolving cube fades out; a greyed one is overlaid with its grey variant.
    const float alpha = item.color.a * (1 - item.clip);
    SDL_FRect dst{x - w / 2, y - h / 2, w, h};
    SDL_Rect src{0, 0, 0, 0};
    const SDL_Rect* srcRect = nullptr;
    if (item.fill < 1) {
        // A filled image (a bar) shows its left part.
        if (item.fill <= 0) return;
        int tw = 0, th = 0;
        SDL_QueryTexture(tex, nullptr, nullptr, &tw, &th);
        src = {0, 0, std::max(1, static_cast<int>(std::lround(tw * item.fill))), th};
        srcRect = &src;
        dst.w = w * item.fill;
    }
    int flip = SDL_FLIP_NONE;
    if (item.size.x < 0) flip |= SDL_FLIP_HORIZONTAL;
    if (item.size.y < 0) flip |= SDL_FLIP_VERTICAL;
    auto copy = [&](SDL_Texture* t, float a) {
        SDL_SetTextureColorMod(t, byte(item.color.r), byte(item.color.g), byte(item.color.b));
        SDL_SetTextureAlphaMod(t, byte(a));
        // The plain copy is the renderer's fast path; rotation and mirroring need the other.
        if (item.rotation == 0 && flip == SDL_FLIP_NONE) {
            copyScaled(t, srcRect, dst, {item.color.r, item.color.g, item.color.b, a});
            return;
        }
        // Turned or mirrored: from a kept turned copy, else through SDL's own turn (from the
        // copy at the drawn size, so only the turn is left to do).
        const SDL_Color tint{byte(item.color.r), byte(item.color.g), byte(item.color.b), byte(a)};
        if (turned_->draw(t, srcRect, dst, -item.rotation, static_cast<SDL_RendererFlip>(flip),
                          tint))
            return;
        const SDL_Rect* part = srcRect;
        SDL_Texture* from = atDrawnSize(t, part, dst);
        SDL_SetTextureColorMod(from, byte(item.color.r), byte(item.color.g), byte(item.color.b));
        SDL_SetTextureAlphaMod(from, byte(a));
        SDL_RenderCopyExF(renderer_, from, part, &dst, -item.rotation, nullptr,
                          static_cast<SDL_RendererFlip>(flip));
    };
    copy(tex, alpha);
    if (item.shine >= -0.3f && item.rotation == 0 && !srcRect) {
        // A bright band of the picture itself, added on top, sweeping left to right.
        int tw = 0, th = 0;
        SDL_QueryTexture(tex, nullptr, nullptr, &tw, &th);
        const float centre = (item.shine + 0.3f) / 0.6f, half = 0.09f;
        const float from = std::max(0.0f, centre - half), to = std::min(1.0f, centre + half);
        if (to > from && tw > 0) {
            const SDL_Rect band{static_cast<int>(from * tw), 0,
                                std::max(1, static_cast<int>((to - from) * tw)), th};
            const SDL_FRect bandDst{dst.x + from * dst.w, dst.y, (to - from) * dst.w, dst.h};
            // Straight from the picture: the band lasts a second, not worth a scaled copy.
            SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_ADD);
            SDL_SetTextureColorMod(tex, 255, 255, 255);
            SDL_SetTextureAlphaMod(tex, byte(alpha * 0.8f));
            SDL_RenderCopyF(renderer_, tex, &band, &bandDst);
            SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
        }
    }
    if (item.grey > 0)
        if (SDL_Texture* grey = art_->greyTexture(item.picture)) copy(grey, alpha * item.grey);
}

bool SceneRenderer::drawPlain(const DrawItem& item, float x, float y, float pixelsPerUnit) {
    // A plain white picture tinted is a filled rectangle: SDL fills and blends a colour far
    // faster than it copies a tinted texture (the dimming behind every pop-up is one).
    const float alpha = item.color.a * (1 - item.clip);
    const float w = std::fabs(item.size.x) * pixelsPerUnit * std::clamp(item.fill, 0.0f, 1.0f);
    const float h = std::fabs(item.size.y) * pixelsPerUnit;
    const float left = x - std::fabs(item.size.x) * pixelsPerUnit / 2;
    if (w <= 0 || h <= 0 || alpha <= 0) return true;
    const SDL_FRect dst{left, y - h / 2, w, h};
    const SDL_Color colour{byte(item.color.r), byte(item.color.g), byte(item.color.b), byte(alpha)};
    if (dimWholeScreen(renderer_, dst, colour)) return true;
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer_, byte(item.color.r), byte(item.color.g), byte(item.color.b),
                           byte(alpha));
    return SDL_RenderFillRectF(renderer_, &dst) == 0;
}

void SceneRenderer::drawSliced(const DrawItem& item, const UiSlice& slice, float x, float y,
                               float pixelsPerUnit) {
    SDL_Texture* tex = art_->texture(item.picture);
    if (!tex) return;
    const float w = std::fabs(item.size.x) * pixelsPerUnit;
    const float h = std::fabs(item.size.y) * pixelsPerUnit;
    if (w < 1 || h < 1) return;
    int tw = 0, th = 0;
    SDL_QueryTexture(tex, nullptr, nullptr, &tw, &th);
    // Screen pixels per canvas unit: the canvas is 720 units wide.
    const float canvasPx = pixelsPerUnit / 128.0f;
    float corner = slice.pill ? h / 2 : slice.cornerPixels * canvasPx;
    corner = std::min({corner, w / 2, h / 2});
    const float shownW = item.fill < 1 ? std::max(2 * corner, w * item.fill) : w;
    if (item.fill <= 0) return;
    const float b = static_cast<float>(slice.border);
    const float sx[4] = {0, b, tw - b, static_cast<float>(tw)};
    const float sy[4] = {0, b, th - b, static_cast<float>(th)};
    // Whole pixels, so neighbouring slices neither gap nor overlap.
    const float left = std::round(x - w / 2), top = std::round(y - h / 2);
    const float cr = std::round(corner);
    const float right = std::round(x - w / 2 + shownW), bottom = std::round(y + h / 2);
    const float dx[4] = {left, left + cr, right - cr, right};
    const float dy[4] = {top, top + cr, bottom - cr, bottom};
    Color c = item.color;
    if (item.grey > 0) {
        // Greyed (a locked card, a button the player cannot pay for).
        const float l = (c.r * 0.299f + c.g * 0.587f + c.b * 0.114f) * 0.85f;
        c = {c.r + (l - c.r) * item.grey, c.g + (l - c.g) * item.grey, c.b + (l - c.b) * item.grey,
             c.a};
    }
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            const SDL_Rect src{static_cast<int>(sx[j]), static_cast<int>(sy[i]),
                               static_cast<int>(sx[j + 1] - sx[j]),
                               static_cast<int>(sy[i + 1] - sy[i])};
            // Inner slices reach two pixels under their neighbours: the renderer's scaling to
            // the window would otherwise leave hairline gaps between them.
            const int x0 = static_cast<int>(dx[j]), y0 = static_cast<int>(dy[i]);
            const int x1 = static_cast<int>(dx[j + 1]) + (j < 2 ? 2 : 0);
            const int y1 = static_cast<int>(dy[i + 1]) + (i < 2 ? 2 : 0);
            const SDL_Rect dst{x0, y0, x1 - x0, y1 - y0};
            if (src.w <= 0 || src.h <= 0 || dst.w <= 0 || dst.h <= 0) continue;
            copyScaled(tex, &src,
                       SDL_FRect{static_cast<float>(dst.x), static_cast<float>(dst.y),
                                 static_cast<float>(dst.w), static_cast<float>(dst.h)},
                       c);
        }
}

}  // namespace ch
