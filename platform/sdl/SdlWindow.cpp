#include "platform/sdl/SdlWindow.h"

#include <SDL.h>
#include <zlib.h>

#include <cstdio>

#include <algorithm>
#include <utility>

#include "engine/Input.h"

namespace ch {

SdlWindow::~SdlWindow() {
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    if (sdlStarted_) SDL_Quit();
}

bool SdlWindow::open(const WindowOptions& options) {
    logical_ = options.logicalSize;
    if (options.offscreen) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    // The software renderer writes straight into the window's framebuffer: no OpenGL
    // context behind it (that costs a texture upload per frame and a driver's memory).
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error_ = std::string("SDL video could not start: ") + SDL_GetError();
        return false;
    }
    sdlStarted_ = true;
    // With no display SDL falls back to its offscreen driver: a window nobody can see.
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if (!options.offscreen && (driver == "offscreen" || driver == "dummy")) {
        error_ =
            "no display to open the window on (neither DISPLAY nor WAYLAND_DISPLAY leads "
            "to one); --headless runs the game without a window";
        return false;
    }

    // Scale the phone-shaped window to fit the display (keeping room for the desktop's bars).
    int width = static_cast<int>(logical_.x), height = static_cast<int>(logical_.y);
    if (options.pixelSize.x > 0 && options.pixelSize.y > 0) {
        width = static_cast<int>(options.pixelSize.x);
        height = static_cast<int>(options.pixelSize.y);
    }
    SDL_Rect usable;
    if (!options.offscreen && options.pixelSize.x <= 0 &&
        SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.h > 0) {
        const float fit =
            std::min({1.0f, usable.h * 0.9f / logical_.y, usable.w * 0.9f / logical_.x});
        width = std::max(1, static_cast<int>(logical_.x * fit));
        height = std::max(1, static_cast<int>(logical_.y * fit));
    }
    window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED,
                               SDL_WINDOWPOS_CENTERED, width, height,
                               options.offscreen ? SDL_WINDOW_HIDDEN : SDL_WINDOW_RESIZABLE);
    if (!window_) {
        error_ = std::string("the window could not be made: ") + SDL_GetError();
        return false;
    }
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_) {
        error_ = std::string("no renderer: ") + SDL_GetError();
        return false;
    }
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    // Drawing and mouse events use the logical size; SDL letterboxes and scales both.
    SDL_RenderSetLogicalSize(renderer_, static_cast<int>(logical_.x), static_cast<int>(logical_.y));
    return true;
}

bool SdlWindow::pump(Input& input) {
    bool open = true;
    SDL_Event e;
    auto flip = [this](int x, int y) {
        return Vec2{static_cast<float>(x), logical_.y - static_cast<float>(y)};
    };
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                open = false;
                break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
                    e.window.event == SDL_WINDOWEVENT_SHOWN ||
                    e.window.event == SDL_WINDOWEVENT_RESTORED ||
                    e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                    exposed_ = true;
                if (e.window.event == SDL_WINDOWEVENT_MINIMIZED && !minimized_) {
                    minimized_ = true;
                    awayChange_ =
                        !awayChange_ || !*awayChange_ ? std::optional<bool>(true) : std::nullopt;
                }
                if ((e.window.event == SDL_WINDOWEVENT_RESTORED ||
                     e.window.event == SDL_WINDOWEVENT_MAXIMIZED) &&
                    minimized_) {
                    minimized_ = false;
                    awayChange_ =
                        !awayChange_ || *awayChange_ ? std::optional<bool>(false) : std::nullopt;
                }
                break;
            case SDL_KEYDOWN:
                if (e.key.keysym.sym == SDLK_ESCAPE) ++escapes_;
                countMuteKey(e.key);
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.button == SDL_BUTTON_LEFT) {
                    pointerDown_ = true;
                    input.pointerDown(flip(e.button.x, e.button.y));
                }
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.button == SDL_BUTTON_LEFT && pointerDown_) {
                    pointerDown_ = false;
                    input.pointerUp(flip(e.button.x, e.button.y));
                }
                break;
            case SDL_MOUSEMOTION:
                input.pointerMove(flip(e.motion.x, e.motion.y));
                break;
            default:
                break;
        }
    }
    return open;
}

std::optional<bool> SdlWindow::takeAwayChange() {
    return std::exchange(awayChange_, std::nullopt);
}

bool SdlWindow::takeExposed() {
    const bool was = exposed_;
    exposed_ = false;
    return was;
}

void SdlWindow::waitForEvent(int ms) {
    if (ms > 0) SDL_WaitEventTimeout(nullptr, ms);
}

void SdlWindow::present() {
    SDL_RenderPresent(renderer_);
}

namespace {

void putBigEndian(std::string& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((v >> shift) & 0xFF);
}

void chunk(std::string& out, const char* type, const std::string& data) {
    putBigEndian(out, static_cast<uint32_t>(data.size()));
    std::string body(type, 4);
    body += data;
    out += body;
    putBigEndian(out, static_cast<uint32_t>(
                          crc32(0, reinterpret_cast<const Bytef*>(body.data()), body.size())));
}

}  // namespace

bool savePng(SDL_Surface* surface, const std::string& path) {
    SDL_Surface* rgb = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGB24, 0);
    if (!rgb) return false;
    std::string raw;
    raw.reserve(static_cast<size_t>(rgb->h) * (rgb->w * 3 + 1));
    for (int y = 0; y < rgb->h; ++y) {
        raw += '\0';  // no filter
        raw.append(static_cast<const char*>(rgb->pixels) + y * rgb->pitch, rgb->w * 3);
    }
    std::string header;
    putBigEndian(header, static_cast<uint32_t>(rgb->w));
    putBigEndian(header, static_cast<uint32_t>(rgb->h));
    header += std::string("\x08\x02\x00\x00\x00", 5);  // 8-bit RGB
    SDL_FreeSurface(rgb);
    uLongf packedSize = compressBound(raw.size());
    std::string packed(packedSize, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
                  reinterpret_cast<const Bytef*>(raw.data()), raw.size(), 6) != Z_OK)
        return false;
    packed.resize(packedSize);
    std::string file("\x89PNG\r\n\x1a\n", 8);
    chunk(file, "IHDR", header);
    chunk(file, "IDAT", packed);
    chunk(file, "IEND", {});
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(file.data(), 1, file.size(), f) == file.size();
    return std::fclose(f) == 0 && ok;
}

bool SdlWindow::saveScreenshot(const std::string& path) {
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0) return false;
    SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!shot) return false;
    // Read the whole output, letterbox included, not only the logical viewport.
    SDL_RenderSetLogicalSize(renderer_, 0, 0);
    SDL_RenderSetScale(renderer_, 1, 1);
    SDL_RenderSetViewport(renderer_, nullptr);
    const bool read = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888,
                                           shot->pixels, shot->pitch) == 0;
    SDL_RenderSetLogicalSize(renderer_, static_cast<int>(logical_.x), static_cast<int>(logical_.y));
    const bool png = path.size() > 4 && path.compare(path.size() - 4, 4, ".png") == 0;
    const bool saved = read && (png ? savePng(shot, path) : SDL_SaveBMP(shot, path.c_str()) == 0);
    SDL_FreeSurface(shot);
    return saved;
}

void SdlWindow::countMuteKey(const SDL_KeyboardEvent& key) {
    // M alone (a held key repeats: one press is one toggle).
    if (key.keysym.sym == SDLK_m && key.repeat == 0 &&
        (key.keysym.mod & (KMOD_CTRL | KMOD_ALT | KMOD_GUI)) == 0)
        ++mutePresses_;
}

}  // namespace ch
