// The sweeping highlight ("_LightOffset"): a soft bright diagonal band added over a picture,
// kept inside the picture's rectangle.
#pragma once

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_FRect;

namespace ch {

class LightBand {
  public:
    explicit LightBand(SDL_Renderer* renderer) : renderer_(renderer) {}
    ~LightBand();
    LightBand(const LightBand&) = delete;
    LightBand& operator=(const LightBand&) = delete;

    // offset: the band's centre across the picture, 0 at its left edge, 1 at its right.
    void draw(const SDL_FRect& picture, float offset, float alpha);

  private:
    SDL_Texture* texture();

    SDL_Renderer* renderer_;
    SDL_Texture* band_ = nullptr;
    bool failed_ = false;
};

}  // namespace ch
