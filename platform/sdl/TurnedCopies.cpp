#include "platform/sdl/TurnedCopies.h"

#include "platform/sdl/ScreenDim.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace ch {

namespace {

// Pictures not drawn for two seconds of frames give their memory back.
constexpr uint64_t kKeepFrames = 120;
// Bigger pictures go through SDL (nothing the game draws comes near).
constexpr int kMaxSide = 4096;

// The x range [from, to) of a row where start + x * step lies in [0, length).
void narrow(double start, double step, int length, double& from, double& to) {
    if (std::fabs(step) < 1e-12) {
        if (start < 0 || start >= length) to = from;  // the whole row is outside
        return;
    }
    double a = (0 - start) / step, b = (length - start) / step;
    if (a > b) std::swap(a, b);
    from = std::max(from, a);
    to = std::min(to, b);
}

// A pixel tinted as SDL's colour and alpha modulation would tint it.
inline uint32_t modulate(uint32_t p, uint32_t tint) {
    auto channel = [](uint32_t v, uint32_t t, int shift) {
        return ((((v >> shift) & 0xFF) * ((t >> shift) & 0xFF)) / 255) << shift;
    };
    return channel(p, tint, 24) | channel(p, tint, 16) | channel(p, tint, 8) | channel(p, tint, 0);
}

// One row of a turned picture's box: the part [x0, x1) the picture covers, and where in the
// picture its first pixel looks (16.16 fixed point), moving by dx, dy a pixel.
struct Span {
    int x0, x1;
    int64_t fx, fy, dx, dy;
};

// Calls row(y, span) for each row of the shown part of the box (boxW x boxH) of a w x h
// picture turned by degrees. Each pixel of the box looks up the picture's pixel under its centre,
// turned back: source = R(-a) (x - box centre) + picture centre, y running down.
template <class Row>
void walkTurned(int w, int h, double degrees, int boxW, int boxH, const SDL_Rect& shown,
                Row&& row) {
    const double a = degrees * std::numbers::pi / 180.0;
    const double c = std::cos(a), s = std::sin(a);
    const double bcx = boxW / 2.0, bcy = boxH / 2.0;
    constexpr double kOne = 65536.0;
    for (int y = shown.y; y < shown.y + shown.h; ++y) {
        const double u0 = 0.5 - bcx, v = y + 0.5 - bcy;
        const double sx0 = u0 * c + v * s + w / 2.0, sy0 = -u0 * s + v * c + h / 2.0;
        double from = shown.x, to = shown.x + shown.w;
        narrow(sx0, c, w, from, to);
        narrow(sy0, -s, h, from, to);
        Span span{};
        span.x0 = std::clamp(static_cast<int>(std::ceil(from)), shown.x, shown.x + shown.w);
        span.x1 = std::clamp(static_cast<int>(std::ceil(to)), span.x0, shown.x + shown.w);
        span.fx = static_cast<int64_t>((sx0 + span.x0 * c) * kOne);
        span.fy = static_cast<int64_t>((sy0 - span.x0 * s) * kOne);
        span.dx = static_cast<int64_t>(c * kOne), span.dy = static_cast<int64_t>(-s * kOne);
        row(y, span);
    }
}

// p over d as SDL's software renderer blends a copied picture onto the window (RGB888): each
// product shifted down by 8 bits apart; the fourth byte, unused there, as SDL writes it.
inline uint32_t blendOver(uint32_t p, uint32_t d) {
    const uint32_t a = p >> 24;
    if (a == 0) return d;
    if (a == 255) return p;
    const uint32_t keep = 255 - a;
    auto part = [&](uint32_t s, uint32_t t) { return ((s * a) >> 8) + ((t * keep) >> 8); };
    return part(255, d >> 24) << 24 | part((p >> 16) & 0xFF, (d >> 16) & 0xFF) << 16 |
           part((p >> 8) & 0xFF, (d >> 8) & 0xFF) << 8 | part(p & 0xFF, d & 0xFF);
}

// The picture's pixel at fixed point (fx, fy): inside the span by construction; the bounds
// only guard a rounding at its ends.
inline uint32_t sample(const uint32_t* in, int w, uint32_t lastX, uint32_t lastY, int64_t fx,
                       int64_t fy) {
    const uint32_t px = std::min(static_cast<uint32_t>(fx >> 16), lastX);
    const uint32_t py = std::min(static_cast<uint32_t>(fy >> 16), lastY);
    return in[static_cast<size_t>(py) * static_cast<size_t>(w) + px];
}

}  // namespace

TurnedCopies::Box TurnedCopies::boxOf(int w, int h, double degrees) {
    const double a = degrees * std::numbers::pi / 180.0;
    const double c = std::fabs(std::cos(a)), s = std::fabs(std::sin(a));
    // Kept within one texture as big as the picture's diagonal.
    const int side = static_cast<int>(std::ceil(std::hypot(w, h))) + 2;
    // The box is as odd or even as the picture, so both share a centre to the pixel.
    auto boxSide = [side](double extent, int picture) {
        int n = static_cast<int>(std::ceil(extent - 1e-9));
        if ((n - picture) % 2 != 0) ++n;
        return std::clamp(n, 1, side);
    };
    return {boxSide(w * c + h * s, w), boxSide(w * s + h * c, h), side};
}

TurnedCopies::~TurnedCopies() {
    for (auto& [key, kept] : kept_)
        if (kept.turned) SDL_DestroyTexture(kept.turned);
}

void TurnedCopies::beginFrame() {
    ++frame_;
    drawnThisFrame_.clear();
    if (frame_ % 60 != 0) return;
    for (auto it = kept_.begin(); it != kept_.end();) {
        if (it->second.lastFrame + kKeepFrames < frame_) {
            if (it->second.turned) SDL_DestroyTexture(it->second.turned);
            it = kept_.erase(it);
        } else {
            ++it;
        }
    }
}

bool TurnedCopies::draw(SDL_Texture* src, const SDL_Rect* part, const SDL_FRect& dst,
                        double degrees, SDL_RendererFlip flip, SDL_Color tint) {
    int tw = 0, th = 0;
    if (!src || SDL_QueryTexture(src, nullptr, nullptr, &tw, &th) != 0) return false;
    const SDL_Rect whole = part ? *part : SDL_Rect{0, 0, tw, th};
    float scaleX = 1, scaleY = 1;
    SDL_RenderGetScale(renderer_, &scaleX, &scaleY);
    // The pixel size SDL would give the copy.
    const int w = static_cast<int>(dst.w * scaleX), h = static_cast<int>(dst.h * scaleY);
    if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide || whole.w <= 0 || whole.h <= 0)
        return false;
    Key key{src, whole.x, whole.y, whole.w, whole.h, w, h, static_cast<int>(flip), 0};
    key.nth = drawnThisFrame_[key]++;
    Kept& kept = kept_[key];
    kept.lastFrame = frame_;
    if (kept.pixels.empty() && !readBack(src, whole, w, h, flip, kept)) {
        kept_.erase(key);
        return false;
    }
    const uint32_t argb = (uint32_t{tint.a} << 24) | (uint32_t{tint.r} << 16) |
                          (uint32_t{tint.g} << 8) | uint32_t{tint.b};
    const Box box = boxOf(w, h, degrees);
    // Where the box lands (renderer coordinates), and the part of it on the screen: a picture
    // bigger than the screen (the pop-ups' rays) is turned only where it shows.
    const float cx = dst.x + dst.w / 2, cy = dst.y + dst.h / 2;
    const float ow = static_cast<float>(box.w) / scaleX, oh = static_cast<float>(box.h) / scaleY;
    const SDL_FRect to{cx - ow / 2, cy - oh / 2, ow, oh};
    int lw = 0, lh = 0;
    SDL_RenderGetLogicalSize(renderer_, &lw, &lh);
    if (lw <= 0 || lh <= 0) {
        SDL_GetRendererOutputSize(renderer_, &lw, &lh);
        lw = static_cast<int>(static_cast<float>(lw) / scaleX);
        lh = static_cast<int>(static_cast<float>(lh) / scaleY);
    }
    // The box's pixels [a, b) from its edge at `from` that fall on a screen this long.
    auto visible = [](float from, float screen, float scale, int pixels, int& a, int& b) {
        a = std::clamp(static_cast<int>(std::floor((0 - from) * scale)) - 1, 0, pixels);
        b = std::clamp(static_cast<int>(std::ceil((screen - from) * scale)) + 1, a, pixels);
    };
    SDL_Rect shown{};
    int x1 = 0, y1 = 0;
    visible(to.x, static_cast<float>(lw), scaleX, box.w, shown.x, x1);
    visible(to.y, static_cast<float>(lh), scaleY, box.h, shown.y, y1);
    shown.w = x1 - shown.x, shown.h = y1 - shown.y;
    if (shown.w <= 0 || shown.h <= 0) return true;  // nothing of it on the screen
    const bool same = kept.hasTurn && kept.degrees == degrees && kept.tint == argb &&
                      SDL_RectEquals(&kept.shown, &shown);
    const SDL_FRect onScreen{
        to.x + static_cast<float>(shown.x) / scaleX, to.y + static_cast<float>(shown.y) / scaleY,
        static_cast<float>(shown.w) / scaleX, static_cast<float>(shown.h) / scaleY};
    if (same) return SDL_RenderCopyF(renderer_, kept.turned, &shown, &onScreen) == 0;
    // A new turn is blended onto the window in the same pass, where SDL's copy would land it
    // (it cuts towards zero) and one to one; else it is copied through SDL as a kept one is.
    Onto onto{};
    onto.x = static_cast<int>(onScreen.x * scaleX), onto.y = static_cast<int>(onScreen.y * scaleY);
    const bool oneToOne = static_cast<int>(onScreen.w * scaleX) == shown.w &&
                          static_cast<int>(onScreen.h * scaleY) == shown.h;
    onto.surface = oneToOne ? windowPixels(renderer_, onto.clip) : nullptr;
    if (onto.surface && onto.surface->format->format != SDL_PIXELFORMAT_RGB888)
        onto.surface = nullptr;
    if (!turn(kept, w, h, degrees, argb, shown, onto.surface ? &onto : nullptr)) return false;
    if (onto.surface) return true;
    return SDL_RenderCopyF(renderer_, kept.turned, &shown, &onScreen) == 0;
}

bool TurnedCopies::readBack(SDL_Texture* src, const SDL_Rect& part, int w, int h, int flip,
                            Kept& kept) {
    SDL_Texture* target = SDL_GetRenderTarget(renderer_);
    float scaleX = 1, scaleY = 1;
    SDL_RenderGetScale(renderer_, &scaleX, &scaleY);
    SDL_Texture* sized =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
    bool ok = sized && SDL_SetRenderTarget(renderer_, sized) == 0;
    if (ok) {
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
        SDL_RenderClear(renderer_);
        SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
        Uint8 r = 255, g = 255, b = 255, a = 255;
        SDL_GetTextureBlendMode(src, &mode);
        SDL_GetTextureColorMod(src, &r, &g, &b);
        SDL_GetTextureAlphaMod(src, &a);
        SDL_SetTextureBlendMode(src, SDL_BLENDMODE_NONE);
        SDL_SetTextureColorMod(src, 255, 255, 255);
        SDL_SetTextureAlphaMod(src, 255);
        SDL_RenderCopy(renderer_, src, &part, nullptr);
        SDL_SetTextureBlendMode(src, mode);
        SDL_SetTextureColorMod(src, r, g, b);
        SDL_SetTextureAlphaMod(src, a);
        kept.pixels.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
        ok = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, kept.pixels.data(),
                                  w * 4) == 0;
        if (!ok) kept.pixels.clear();
        // Mirrored once here (SDL mirrors before it turns), so a turn only turns.
        auto at = [&](int x, int y) -> uint32_t& {
            return kept
                .pixels[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)];
        };
        if (ok && (flip & SDL_FLIP_HORIZONTAL))
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w / 2; ++x) std::swap(at(x, y), at(w - 1 - x, y));
        if (ok && (flip & SDL_FLIP_VERTICAL))
            for (int y = 0; y < h / 2; ++y)
                for (int x = 0; x < w; ++x) std::swap(at(x, y), at(x, h - 1 - y));
    }
    SDL_SetRenderTarget(renderer_, target);
    // Back on a texture target, its scale has to be set again.
    if (target) SDL_RenderSetScale(renderer_, scaleX, scaleY);
    if (sized) SDL_DestroyTexture(sized);
    return ok;
}

bool TurnedCopies::turn(Kept& kept, int w, int h, double degrees, uint32_t tint,
                        const SDL_Rect& shown, const Onto* onto) {
    const Box bounds = boxOf(w, h, degrees);
    if (!kept.turned || kept.side != bounds.side) {
        if (kept.turned) SDL_DestroyTexture(kept.turned);
        kept.turned = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                        SDL_TEXTUREACCESS_STREAMING, bounds.side, bounds.side);
        kept.side = bounds.side;
        if (!kept.turned) return false;
        SDL_SetTextureBlendMode(kept.turned, SDL_BLENDMODE_BLEND);
        SDL_SetTextureColorMod(kept.turned, 255, 255, 255);
        SDL_SetTextureAlphaMod(kept.turned, 255);
    }
    void* out = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(kept.turned, &shown, &out, &pitch) != 0) return false;
    if (kept.shaded.empty() || kept.shadedTint != tint) {
        // The tint is coloured in once, not at every turn.
        kept.shaded = kept.pixels;
        if (tint != 0xFFFFFFFFu)
            for (uint32_t& p : kept.shaded) p = modulate(p, tint);
        kept.shadedTint = tint;
    }
    const uint32_t* in = kept.shaded.data();
    const auto lastX = static_cast<uint32_t>(w - 1), lastY = static_cast<uint32_t>(h - 1);
    // Only the shown part of the box: out points at its top left corner.
    walkTurned(w, h, degrees, bounds.w, bounds.h, shown, [&](int y, Span span) {
        auto* row =
            reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(out) + (y - shown.y) * pitch) -
            shown.x;
        std::memset(row + shown.x, 0, static_cast<size_t>(span.x0 - shown.x) * 4);
        std::memset(row + span.x1, 0, static_cast<size_t>(shown.x + shown.w - span.x1) * 4);
        // The row on the window, when it is blended there too: box pixel x lands at x + dx.
        uint32_t* screen = nullptr;
        int from = span.x0, to = span.x0, dx = 0;
        if (onto) {
            const int sy = onto->y + y - shown.y;
            dx = onto->x - shown.x;
            if (sy >= onto->clip.y && sy < onto->clip.y + onto->clip.h) {
                screen =
                    reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(onto->surface->pixels) +
                                                static_cast<ptrdiff_t>(sy) * onto->surface->pitch);
                from = std::clamp(onto->clip.x - dx, span.x0, span.x1);
                to = std::clamp(onto->clip.x + onto->clip.w - dx, from, span.x1);
            }
        }
        for (int x = span.x0; x < span.x1; ++x, span.fx += span.dx, span.fy += span.dy) {
            const uint32_t p = sample(in, w, lastX, lastY, span.fx, span.fy);
            row[x] = p;
            if (screen && x >= from && x < to) screen[x + dx] = blendOver(p, screen[x + dx]);
        }
    });
    SDL_UnlockTexture(kept.turned);
    kept.shown = shown;
    kept.degrees = degrees;
    kept.tint = tint;
    kept.hasTurn = true;
    ++turns_;
    return true;
}

}  // namespace ch
