// Draws one frame of the engine's scene: sprites by sorting layer and order, then the
// interface's images and texts, all placed by the main camera.
#pragma once
#include <memory>
#include <string>

#include "engine/Math.h"

struct SDL_Renderer;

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
    SDL_Renderer* renderer_;
    std::unique_ptr<TextRenderer> text_;
    std::unique_ptr<GeneratedArt> art_;
};

}  // namespace ch
