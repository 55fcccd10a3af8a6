// Text drawing with SDL2_ttf: fonts opened once per pixel size, strings rendered to
// textures (a small cache keeps the textures of recent strings).
#pragma once
#include <map>
#include <string>
#include <tuple>

#include "engine/Math.h"

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;
typedef struct _TTF_Font TTF_Font;

namespace ch {

inline constexpr const char* kDefaultFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
inline constexpr const char* kBoldFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
// The face of the Chinese texts (the daily tasks' titles), which the others lack.
inline constexpr const char* kCjkFontPath = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
// The rounder face of the screens and the cubes' numbers, when installed.
inline constexpr const char* kRoundFontPath =
    "/usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf";

class TextRenderer {
  public:
    explicit TextRenderer(SDL_Renderer* renderer);
    ~TextRenderer();
    TextRenderer(const TextRenderer&) = delete;
    TextRenderer& operator=(const TextRenderer&) = delete;

    // False when SDL2_ttf or the font cannot be loaded; text is then not drawn.
    bool ready() const { return ready_; }

    // White text on transparent; the caller owns the surface. nullptr on failure.
    SDL_Surface* renderSurface(const std::string& text, int pixelSize, bool bold);
    // Draws text centred on (x, y) in renderer coordinates (top-left origin).
    void drawCentered(const std::string& text, float x, float y, int pixelSize, Color color,
                      bool bold = false);
    // The line's white texture (cached; owned here), or nullptr.
    SDL_Texture* texture(const std::string& text, int pixelSize, bool bold);

  private:
    TTF_Font* font(int pixelSize, bool bold);
    // The face text is drawn in: f, or the Chinese face when f lacks one of its characters.
    TTF_Font* faceFor(TTF_Font* f, const std::string& text, int pixelSize, bool bold);

    SDL_Renderer* renderer_;
    bool ready_ = false;
    std::map<std::pair<int, bool>, TTF_Font*> fonts_;
    std::map<std::pair<int, bool>, TTF_Font*> cjkFonts_;
    std::map<std::tuple<std::string, int, bool>, SDL_Texture*> textures_;
};

}  // namespace ch
