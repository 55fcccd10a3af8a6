// The game's pictures, drawn by code at start-up: cube faces 1..25 (a distinct colour and
// the number), cells, the board, connector marks and plain shapes. Textures are made on
// first use and looked up by picture name; an unknown name gets a plain white square
// (tinted by the sprite's colour) so a missing picture never hides a node.
#pragma once
#include <map>
#include <string>
#include <string_view>

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;

namespace ch {

class TextRenderer;

// Picture names the art knows. Cube faces: "cube_1" .. "cube_25" (also "cube/N", "Cube N"
// and "block_N"), block skins "Blocks/N"; cells "baseCubeBgSprite" / "themeCubeBgSprite";
// "connect_up|down|left|right", "marker_gold|puzzle|cash|key", "cube_light", "cube_lizi",
// "cube_merge" (clear), "boom", "missile", "knife_cut", "baseBGSprite", "Backgroud/...",
// "cell", "board", "connect", "circle".
// The number of a cube face picture, or 0 when the name is not one.
int cubeFaceNumber(std::string_view picture);

class GeneratedArt {
  public:
    GeneratedArt(SDL_Renderer* renderer, TextRenderer* text);
    ~GeneratedArt();
    GeneratedArt(const GeneratedArt&) = delete;
    GeneratedArt& operator=(const GeneratedArt&) = delete;

    SDL_Texture* texture(const std::string& picture);
    // Screen pixels per logical pixel, rounded: 2 on a 2x screen, where the cube faces (their
    // numbers are text) are made at twice the size so they stay sharp. A change drops every
    // texture made so far (their pointers go stale); true when it did.
    bool setDetail(int detail);
    int detail() const { return detail_; }
    // The same picture in shades of grey (the game-over look).
    SDL_Texture* greyTexture(const std::string& picture);

    static constexpr int kFacePixels = 128;

  private:
    SDL_Surface* makeSurface(const std::string& picture);
    SDL_Surface* makeCubeFace(int number, bool skin);
    void dropTextures();

    SDL_Renderer* renderer_;
    TextRenderer* text_;
    std::map<std::string, SDL_Texture*> textures_;
    std::map<std::string, SDL_Texture*> greyTextures_;
    int detail_ = 1;
};

}  // namespace ch
