// Turned and mirrored pictures drawn from one kept texture each: the picture at its drawn
// pixel size is read back once, and turned by our own nearest-pixel loop into that texture
// only when its angle or tint changes. The tint is coloured into the turned pixels, so the copy
// to the screen is a plain blend (a tinted copy takes SDL's slow per-pixel path); a new angle
// drawn into the window by the software renderer is blended there in the pass that turns it.
// SDL's own turned copy makes, fills and frees surfaces of the picture's size on every call.
#pragma once
#include <cstdint>
#include <map>
#include <vector>

#include <SDL.h>

namespace ch {

class TurnedCopies {
  public:
    explicit TurnedCopies(SDL_Renderer* renderer) : renderer_(renderer) {}
    ~TurnedCopies();
    TurnedCopies(const TurnedCopies&) = delete;
    TurnedCopies& operator=(const TurnedCopies&) = delete;

    // Draws src (or its part) into dst (renderer coordinates) turned clockwise on screen by
    // degrees about dst's centre, mirrored by flip (before the turn, as SDL does), tinted by
    // colour and alpha. False when it cannot (the caller then draws it through SDL).
    bool draw(SDL_Texture* src, const SDL_Rect* part, const SDL_FRect& dst, double degrees,
              SDL_RendererFlip flip, SDL_Color tint);
    // Call once a frame, before drawing it: copies not drawn for a while are let go.
    void beginFrame();

    size_t kept() const { return kept_.size(); }
    // How often pixels were turned (a picture that keeps its angle is not turned again).
    int64_t turns() const { return turns_; }

  private:
    struct Key {
        SDL_Texture* source;
        int sx, sy, sw, sh;  // the part of the source
        int w, h;            // pixels drawn
        int flip;
        int nth;  // the same picture drawn several times in a frame keeps a copy per drawing
        auto operator<=>(const Key&) const = default;
    };
    struct Kept {
        std::vector<uint32_t> pixels;  // the picture at its drawn size, mirrored, ARGB
        std::vector<uint32_t> shaded;  // the same, tinted by shadedTint
        uint32_t shadedTint = 0;
        SDL_Texture* turned = nullptr;
        int side = 0;      // the kept texture is side x side (the picture's diagonal)
        SDL_Rect shown{};  // the part of the turned box the last turn filled (on the screen)
        double degrees = 0;
        uint32_t tint = 0;  // the tint the last turn was coloured with, as ARGB
        bool hasTurn = false;
        uint64_t lastFrame = 0;
    };
    bool readBack(SDL_Texture* src, const SDL_Rect& part, int w, int h, int flip, Kept& kept);
    // Where a turn is blended onto the window as well: the window's pixels, the part of them
    // drawn in, and where the shown part's top left pixel lands.
    struct Onto {
        SDL_Surface* surface = nullptr;
        SDL_Rect clip{};
        int x = 0, y = 0;
    };
    bool turn(Kept& kept, int w, int h, double degrees, uint32_t tint, const SDL_Rect& shown,
              const Onto* onto = nullptr);
    // The turned picture's box (w x h pixels turned by degrees) and the kept texture's side.
    struct Box {
        int w, h, side;
    };
    static Box boxOf(int w, int h, double degrees);

    SDL_Renderer* renderer_;
    std::map<Key, Kept> kept_;
    std::map<Key, int> drawnThisFrame_;
    uint64_t frame_ = 1;
    int64_t turns_ = 0;
};

}  // namespace ch
