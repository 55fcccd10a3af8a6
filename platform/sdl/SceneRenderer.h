// Draws one frame of the engine's scene: sprites by sorting layer and order, then the
// interface's images and texts, all placed by the main camera. The sprites of the static
// layers (the board's background and cells) are drawn once into a texture of the screen's
// pixel size and copied from it while they stay the same.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "platform/sdl/DrawList.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace ch {

class Engine;
class GeneratedArt;
class TextRenderer;

class SceneRenderer {
  public:
    explicit SceneRenderer(SDL_Renderer* renderer);
    ~SceneRenderer();

    // Clears to the window colour and draws the scene (does not present); answers the
    // number of items drawn.
    int draw(Engine& engine);
    int draw(Engine& engine, const std::vector<DrawItem>& items);
    // Sorting layers up to and including this one are static (drawn through the cache).
    static constexpr const char* kLastStaticLayer = "bg";
    // How often the static layers were drawn into the cache (for tests and figures).
    int staticRedraws() const { return staticRedraws_; }
    // A plain title card, used while there is no scene to draw.
    void drawTitle(const std::string& title, const std::string& subtitle);
    // A dimmed band across the middle of what is drawn already, with a title and a line.
    void drawBanner(const std::string& title, const std::string& subtitle);
    // The guide's pointer: a lit column and a ring around the cube to take (screen pixels,
    // origin bottom-left, like the engine's input), with a line of text at the top.
    void drawGuideHint(Vec2 columnBottomLeft, Vec2 columnTopRight, bool ringShown, Vec2 ringCentre,
                       float ringSize, const std::string& text);

    TextRenderer& text() { return *text_; }
    GeneratedArt& art() { return *art_; }

  private:
    void drawItem(const DrawItem& item, Engine& engine);
    // The cached static layers as the screen's pixels; false when no cache can be made
    // (the caller then draws the items directly).
    bool refreshStaticLayers(Engine& engine, const std::vector<DrawItem>& items, size_t count);

    SDL_Renderer* renderer_;
    SDL_Texture* static_ = nullptr;
    int staticW_ = 0, staticH_ = 0;
    std::vector<DrawItem> staticItems_;
    bool staticValid_ = false;
    int staticRedraws_ = 0;
    std::unique_ptr<TextRenderer> text_;
    std::unique_ptr<GeneratedArt> art_;
};

}  // namespace ch
