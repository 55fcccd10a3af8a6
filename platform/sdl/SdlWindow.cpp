#include "platform/sdl/SdlWindow.h"

#include <SDL.h>
#ifdef __EMSCRIPTEN__
#include <emscripten/html5.h>
#endif

#include <cstdio>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "engine/Input.h"
#include "platform/sdl/DisplayDensity.h"
#include "platform/sdl/PngFile.h"
#include "platform/sdl/WindowIcon.h"

namespace ch {

namespace {

// How many window units one logical pixel may take at most. X11 counts in device pixels, so
// on a dense screen (its dots an inch well above the usual 96) the board may grow by the
// screen's density (the desktop's scale); drivers that scale for high DPI count in points
// already.
float densityCap() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::string(driver) != "x11") return 1;
    const float density = x11Density().value_or(1);
    return density >= 1.25f ? std::min(density, 4.0f) : 1;
}

#ifdef __EMSCRIPTEN__
// The page's canvas in device pixels: its CSS size (set by the page's layout) times the
// device's pixel ratio (at most 2). SDL's own high-DPI path leaves the software renderer's picture
// at CSS size in a corner of the canvas, so the window itself is made this size, not resizable by
// SDL, and follows the page (pump); SDL scales pointer events from CSS pixels to it.
bool pageCanvasPixels(int& w, int& h) {
    double cssW = 0, cssH = 0;
    if (emscripten_get_element_css_size("#canvas", &cssW, &cssH) != EMSCRIPTEN_RESULT_SUCCESS ||
        cssW < 1 || cssH < 1)
        return false;
    // Up to two device pixels a CSS pixel: sharp on every phone, and a 3x screen does not
    // make every frame cost the software renderer more than twice a 2x one.
    const double ratio = std::clamp(emscripten_get_device_pixel_ratio(), 1.0, 2.0);
    w = static_cast<int>(std::lround(cssW * ratio));
    h = static_cast<int>(std::lround(cssH * ratio));
    return true;
}
#endif

}  // namespace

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
    // Fullscreen stays up when the player switches to another window (the game pauses).
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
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
            std::min({densityCap(), usable.h * 0.9f / logical_.y, usable.w * 0.9f / logical_.x});
        width = std::max(1, static_cast<int>(logical_.x * fit));
        height = std::max(1, static_cast<int>(logical_.y * fit));
    }
    Uint32 flags =
        options.offscreen ? SDL_WINDOW_HIDDEN : SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
#ifdef __EMSCRIPTEN__
    if (!options.offscreen && pageCanvasPixels(width, height)) flags = 0;
#endif
    window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED,
                               SDL_WINDOWPOS_CENTERED, width, height, flags);
    if (!window_) {
        error_ = std::string("the window could not be made: ") + SDL_GetError();
        return false;
    }
    setWindowIcon(window_);
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_) {
        error_ = std::string("no renderer: ") + SDL_GetError();
        return false;
    }
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    // Text input is on only while a field has the focus (setTextInput).
    SDL_StopTextInput();
    // Drawing and mouse events use the logical size; SDL letterboxes and scales both.
    SDL_RenderSetLogicalSize(renderer_, static_cast<int>(logical_.x), static_cast<int>(logical_.y));
    return true;
}

void SdlWindow::followPage() {
#ifdef __EMSCRIPTEN__
    int w = 0, h = 0, now = 0, nowH = 0;
    if (!window_ || !pageCanvasPixels(w, h)) return;
    SDL_GetWindowSize(window_, &now, &nowH);
    if (w != now || h != nowH) SDL_SetWindowSize(window_, w, h);  // queues a size change
#endif
}

bool SdlWindow::pump(Input& input) {
    followPage();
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
                if (e.window.event == SDL_WINDOWEVENT_MINIMIZED) minimized_ = true;
                if (e.window.event == SDL_WINDOWEVENT_RESTORED ||
                    e.window.event == SDL_WINDOWEVENT_MAXIMIZED)
                    minimized_ = false;
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) focused_ = false;
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) focused_ = true;
                break;
            case SDL_KEYDOWN:
                if (e.key.keysym.sym == SDLK_ESCAPE) ++escapes_;
                if (e.key.repeat == 0 &&
                    (e.key.keysym.sym == SDLK_F11 ||
                     (e.key.keysym.sym == SDLK_RETURN && (e.key.keysym.mod & KMOD_ALT) != 0)))
                    setFullscreen(!fullscreen());
                if (!textInput_) countMuteKey(e.key);  // an "m" typed into a field is a letter
                if (textInput_) typingKey(e.key.keysym.sym, e.key.keysym.mod, input);
                break;
            case SDL_TEXTINPUT:
                if (textInput_) input.typeText(e.text.text);
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.button == SDL_BUTTON_LEFT) {
                    ++presses_;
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

void SdlWindow::setTextInput(bool on) {
    if (on == textInput_) return;
    textInput_ = on;
    if (on)
        SDL_StartTextInput();
    else
        SDL_StopTextInput();
}

// The keys a text field reads besides the typed characters (SDL_TEXTINPUT): backspace,
// Enter, and Ctrl+V (Cmd+V) pasting the clipboard.
void SdlWindow::typingKey(int key, int mods, Input& input) {
    if (key == SDLK_BACKSPACE) {
        input.typeKey(TextEdit::Kind::Backspace);
    } else if (key == SDLK_RETURN || key == SDLK_KP_ENTER) {
        input.typeKey(TextEdit::Kind::Enter);
    } else if (key == SDLK_v && (mods & (KMOD_CTRL | KMOD_GUI))) {
        if (char* clip = SDL_GetClipboardText()) {
            input.typeText(clip);
            SDL_free(clip);
        }
    }
}

std::optional<bool> SdlWindow::takeAwayChange() {
    const bool away = minimized_ || (focusCounts_ && !focused_);
    if (away == awayReported_) return std::nullopt;
    awayReported_ = away;
    return away;
}

bool SdlWindow::fullscreen() const {
    return window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
}

void SdlWindow::setFullscreen(bool on) {
    // The browser's page owns fullscreen there (its button, the browser's own key).
    if (!window_ || on == fullscreen()) return;
#ifndef __EMSCRIPTEN__
    if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0)
        exposed_ = true;
#endif
}

float SdlWindow::pixelDensity() const {
    if (!window_ || !renderer_) return 1;
    int w = 0, h = 0, pw = 0, ph = 0;
    SDL_GetWindowSize(window_, &w, &h);
    if (SDL_GetRendererOutputSize(renderer_, &pw, &ph) != 0 || w <= 0) return 1;
    return static_cast<float>(pw) / static_cast<float>(w);
}

bool SdlWindow::takeExposed() {
    const bool was = exposed_;
    exposed_ = false;
    return was;
}

bool SdlWindow::raise() {
    if (!window_) return false;
    if (SDL_GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED) SDL_RestoreWindow(window_);
    SDL_ShowWindow(window_);
    SDL_RaiseWindow(window_);
    // Where no window manager hands it over on a raise (or one leaves that to us).
    SDL_SetWindowInputFocus(window_);
    return true;
}

void SdlWindow::waitForEvent(int ms) {
    if (ms > 0) SDL_WaitEventTimeout(nullptr, ms);
}

void SdlWindow::present() {
    SDL_RenderPresent(renderer_);
}

bool showMessageBox(const std::string& title, const std::string& text) {
    return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, title.c_str(), text.c_str(),
                                    nullptr) == 0;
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
