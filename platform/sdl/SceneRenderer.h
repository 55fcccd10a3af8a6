// Draws one frame of the engine's scene: sprites by sorting layer and order, then the
// interface's images and texts, all placed by the main camera. The sprites of the static
// layers (the board's background and cells) are drawn once into a texture of the screen's
// pixel size and copied from it while they stay the same.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "platform/sdl/DrawList.h"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Rect;
struct SDL_FRect;

namespace ch {

class Engine;
class GeneratedArt;
class HoleMask;
class LightBand;
class TextRenderer;
class TurnedCopies;
struct UiSlice;

class SceneRenderer {
  public:
    explicit SceneRenderer(SDL_Renderer* renderer);
    ~SceneRenderer();

    // Clears to the window colour and draws the scene (does not present); answers the
    // number of items drawn.
    int draw(Engine& engine);
    int draw(Engine& engine, const std::vector<DrawItem>& items);
    // The same, drawing only the part of the screen in area (logical pixels) over what the
    // last frame left there (see ChangedArea).
    int drawArea(Engine& engine, const std::vector<DrawItem>& items, const SDL_Rect& area);
    // Sorting layers up to and including this one are static (drawn through the cache).
    static constexpr const char* kLastStaticLayer = "bg";
    // How often the static layers were drawn into the cache (for tests and figures).
    int staticRedraws() const { return staticRedraws_; }
    TextRenderer& text() { return *text_; }
    GeneratedArt& art() { return *art_; }

    // Pictures kept at the pixel size they are drawn at (for tests and figures).
    size_t scaledCopies() const;

  private:
    // Copies src (or its part srcRect) to dst (renderer coordinates) tinted by colour. A
    // picture drawn at the same pixel size in two frames running is scaled once into a
    // texture of that size and copied one to one from then on: a scaled copy costs the
    // software renderer scratch surfaces and a stretch every frame.
    void copyScaled(SDL_Texture* src, const SDL_Rect* srcRect, const SDL_FRect& dst,
                    const Color& color);
    // The texture to copy src (or its part srcRect) from to fill dst: the copy at the drawn
    // size once there is one (srcRect then becomes nullptr), else src itself.
    SDL_Texture* atDrawnSize(SDL_Texture* src, const SDL_Rect*& srcRect, const SDL_FRect& dst);
    void forgetOldScaled();
    // Makes the art at the detail the window's current pixel density asks for.
    void followPixelDensity();
    int drawClipped(Engine& engine, const std::vector<DrawItem>& items, const SDL_Rect* area);
    void drawItem(const DrawItem& item, Engine& engine);
    // drawItem and what the item's effects add: the highlight band, letter-spaced text
    // (SceneRendererEffects.cpp).
    void drawWithEffects(const DrawItem& item, Engine& engine);
    void drawLight(const DrawItem& item, Engine& engine);
    void drawHoleMask(const DrawItem& item, Engine& engine);
    void drawSpacedText(const DrawItem& item, Engine& engine);
    void drawCaret(float x, float y, float px, Color color);
    void drawSliced(const DrawItem& item, const UiSlice& slice, float x, float y,
                    float pixelsPerUnit);
    // The plain picture as a filled rectangle; false when SDL cannot fill it.
    bool drawPlain(const DrawItem& item, float x, float y, float pixelsPerUnit);
    static constexpr const char* kPlainPicture = "ui/plain";
    // The cached static layers as the screen's pixels; false when no cache can be made
    // (the caller then draws the items directly).
    bool refreshStaticLayers(Engine& engine, const std::vector<DrawItem>& items, size_t count);

    SDL_Renderer* renderer_;
    SDL_Texture* static_ = nullptr;
    int staticW_ = 0, staticH_ = 0;
    std::vector<DrawItem> staticItems_;
    bool staticValid_ = false;
    int staticRedraws_ = 0;
    struct ScaledKey {
        SDL_Texture* source;
        int sx, sy, sw, sh;  // the part of the source
        int w, h;            // pixels drawn
        auto operator<=>(const ScaledKey&) const = default;
    };
    struct Scaled {
        SDL_Texture* texture = nullptr;  // nullptr: asked for once, not made yet
        uint64_t lastFrame = 0;
    };
    std::map<ScaledKey, Scaled> scaled_;
    uint64_t frame_ = 0;
    std::unique_ptr<TextRenderer> text_;
    std::unique_ptr<GeneratedArt> art_;
    std::unique_ptr<TurnedCopies> turned_;
    std::unique_ptr<LightBand> light_;
    std::unique_ptr<HoleMask> holes_;
};

}  // namespace ch
