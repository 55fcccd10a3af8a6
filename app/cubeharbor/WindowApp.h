// The game in a window: the SDL front end around one Game, ticking the measured frame time
// (capped) about 60 times a second and drawing a frame only when it differs from the last
// one drawn. Also the offscreen variant that renders frames of the virtual clock for
// screenshots.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/scene/screens/ScreenScene.h"

#include "ads/AdService.h"
#include "ads/AdSettings.h"

#include "storage/GetSystemData.h"

namespace ch {
class KeyValueStore;
}
struct BackendContext;
class Game;

struct WindowRunOptions {
    uint64_t seed = 1;
    std::optional<std::string> configDocument;
    bool offscreen = false;   // no display; frames of exactly 1/60 s
    int64_t frames = -1;      // stop after this many frames (-1: until closed)
    std::string screenshot;   // BMP written from the last frame drawn
    bool systemClock = true;  // the local clock follows the machine's
    ScreenSettings screenSettings;
    BackendContext* backend = nullptr;  // none: offline
    std::string bot;                    // a bot plays (one of botNames()); empty: the player
    std::string statsPath;  // frame figures written here when the window closes (FrameStats)
    ch::AdServiceMaker makeAdService;  // none: no ads are ever ready
    AdSettings ads;
    SceneSwitches switches;  // GetSystemData's need_delete and is_test
    // Called each frame with a way to raise the window: answers the requests of other starts
    // on the save (none: nobody asks).
    std::function<void(const std::function<bool()>& raise)> answerRaises;
};

// One run of the window, a frame at a time, for loops that are not ours to write (the
// browser calls a frame when it wants one).
class WindowSession {
  public:
    WindowSession(ch::KeyValueStore& store, const WindowRunOptions& options);
    ~WindowSession();
    WindowSession(const WindowSession&) = delete;
    WindowSession& operator=(const WindowSession&) = delete;

    // Opens the window and makes the game; false (the reason on stderr) when it cannot.
    bool open();
    struct Frame {
        bool goOn = true;    // false after the last frame
        bool drawn = false;  // the picture changed and was drawn
        // Only a few things changed, gently (the guide's hand and glow while the board
        // waits): the next frames may come at a lower rate and look the same.
        bool gentle = false;
    };
    // One frame: events, a tick, a drawing when something changed.
    Frame frame();
    // Sleeps until an event comes or ms pass (an idle window between frames).
    void waitForEvent(int ms);
    // The host hides the game or shows it again (a hidden browser tab, a phone turned on its
    // side): with the window's own minimising and focus, any of them sends the app to the
    // background, pausing the game and its sound, and the last of them back brings it back.
    void setHostAway(bool away);
    bool away() const;
    // Sends the game to the background and saves; the exit code of the run.
    int close();

    Game& game();

  private:
    void applyAway();

    struct Parts;
    ch::KeyValueStore& store_;
    WindowRunOptions options_;
    std::unique_ptr<Parts> p_;
};

// How soon the next frame comes, from what the last ones changed: at the full rate while
// things move; 30 a second once only gentle changes have made it for a quarter second;
// 20 a second once it has stayed the same for half a second. Input brings the full rate back.
class FramePace {
  public:
    enum class Rate { Full, Gentle, Idle };
    Rate after(const WindowSession::Frame& frame);
    void wake() { unchanged_ = gentle_ = 0; }

  private:
    int unchanged_ = 0;  // frames running that were not drawn
    int gentle_ = 0;     // frames drawn running that only changed gently
};

// 0 on a normal close; 1 when the window or a screenshot fails (the reason on stderr).
int runWindow(ch::KeyValueStore& store, const WindowRunOptions& options);
