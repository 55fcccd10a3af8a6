// The game window: SDL video set-up, a renderer with the game's logical size scaled to fit
// the screen at its own pixel density, the event pump that feeds pointer events to ch::Input
// (y flipped to the bottom-left origin), focus and fullscreen, and screenshots of the
// rendered frame.
#pragma once
#include <optional>
#include <string>

#include "engine/Math.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Surface;
struct SDL_KeyboardEvent;

namespace ch {

class Input;

// A message for a player who started the game from a desktop menu (no terminal to read);
// false when there is no display to show it on.
bool showMessageBox(const std::string& title, const std::string& text);

struct WindowOptions {
    std::string title = "Cube Harbor";
    Vec2 logicalSize{720, 1280};
    bool offscreen = false;  // no display: the offscreen video driver and the software renderer
    Vec2 pixelSize{};        // the window's size in pixels (0: the logical size, fitted)
};

class SdlWindow {
  public:
    SdlWindow() = default;
    ~SdlWindow();
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    // False (with the reason in error()) when SDL or the window cannot be set up, also when
    // a visible window is asked for and there is no display to show it on.
    bool open(const WindowOptions& options);
    const std::string& error() const { return error_; }

    SDL_Renderer* renderer() const { return renderer_; }
    Vec2 logicalSize() const { return logical_; }

    // Drains SDL's queue: pointer events go to input; returns false once the window is
    // closed. Escape presses are counted for the game (takeEscapes).
    bool pump(Input& input);
    // Presses of the player's own mouse button since the last call.
    int takePresses() {
        const int n = presses_;
        presses_ = 0;
        return n;
    }
    int takeEscapes() {
        const int n = escapes_;
        escapes_ = 0;
        return n;
    }
    // Presses of the mute key (M) since the last call.
    int takeMutePresses() {
        const int n = mutePresses_;
        mutePresses_ = 0;
        return n;
    }

    // Keyboard text for a focused input field: on while one has the focus (the on-screen
    // keyboard or input method appears where there is one).
    void setTextInput(bool on);

    // The window lost its pixels since the last call (shown, exposed, resized): the next
    // frame must be drawn even if nothing in it changed.
    bool takeExposed();
    // The player looked away (true: the window was minimised, or another window took the
    // focus) or came back (false) since the last call: on a desktop that is the app going to
    // the background and returning.
    std::optional<bool> takeAwayChange();
    // Whether another window having the focus counts as away (a bot plays on regardless).
    void setFocusCounts(bool counts) { focusCounts_ = counts; }

    // Fullscreen on the window's display, or back to the window it was (F11, Alt+Enter).
    bool fullscreen() const;
    void setFullscreen(bool on);
    // The renderer's pixels per window unit across (2 on a 2x screen that SDL scales, else 1).
    float pixelDensity() const;

    // Brings the window to the front with the keyboard focus, restored if minimised (a
    // second start on its save asked for it); false when there is no window.
    bool raise();

    // Sleeps until an event arrives or ms have passed (the event stays for pump()).
    void waitForEvent(int ms);

    void present();
    // Writes the current frame (before present): a PNG file when the name ends in ".png",
    // else a BMP file.
    bool saveScreenshot(const std::string& path);

  private:
    void typingKey(int key, int mods, Input& input);
    // In the browser: the window keeps the size of the page's canvas in device pixels.
    void followPage();

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    Vec2 logical_{};
    bool pointerDown_ = false;
    int escapes_ = 0;
    int mutePresses_ = 0;
    void countMuteKey(const SDL_KeyboardEvent& key);
    int presses_ = 0;
    bool exposed_ = true;
    bool minimized_ = false;
    bool textInput_ = false;
    bool focused_ = true;  // until told otherwise: a window that never had the focus plays on
    bool focusCounts_ = true;
    bool awayReported_ = false;
    std::string error_;
    bool sdlStarted_ = false;
};

}  // namespace ch
