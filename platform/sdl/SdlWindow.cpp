#include "platform/sdl/SdlWindow.h"

#include <SDL.h>

#include <cstdio>

#include <algorithm>
#include <utility>

#include "engine/Input.h"
#include "platform/sdl/PngFile.h"
#include "platform/sdl/WindowIcon.h"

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

}  // namespace ch
