// The script runner of `cubeharbor --headless --script FILE`: reads one command a line
// ('#' starts a comment), then plays them against a ScriptHost on the virtual clock. Lines
// that print write one line of JSON. A bad line stops the run before anything is played;
// a command that fails while playing stops it there. Both report "LINE: message" and the
// program exits with kScriptErrorExit.
#pragma once
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Calendar.h"
#include "engine/Math.h"
#include "storage/StoreValueText.h"

namespace ch {
class KeyValueStore;
}

inline constexpr int kScriptErrorExit = 2;

// One command of the language as the help and the README list it.
struct ScriptCommandInfo {
    std::string name;
    std::string usage;   // "press COL ROW"
    std::string effect;  // one sentence
};
std::vector<ScriptCommandInfo> scriptCommands();
// The commands as a Markdown table (`cubeharbor --script-help`, the README).
std::string scriptHelpTable();

enum class ScriptOp {
    StoreSet,
    StoreGet,
    Config,
    Seed,
    Start,
    Rise,
    Knife,
    Clock,
    Bomb,
    Revive,
    GuideTap,
    Screens,
    Press,
    Drag,
    Release,
    PressWorld,
    DragWorld,
    Wait,
    Settle,
    Board,
    RestartApp,
    Net,
    WaitReady,
    WaitNet,
    Ad,
    AdWatch,
    AdCloseEarly,
    AdFill,
    Tap,
    NodeInfo,
    Screenshot,
    Frames,
    Show,
    ClockSet,
    ClockAdvance,
};

struct ScriptCommand {
    ScriptOp op = ScriptOp::Board;
    int line = 0;
    // store set / get
    std::string key;
    std::vector<std::string> values;
    std::string kind;  // empty: store set infers int / float / string; store get reads the slot
    // config
    std::string path;
    // seed
    uint64_t seed = 0;
    // start
    int level = 0;
    // press / drag (cells)
    int col = 0, row = 0;
    // press-world / drag-world
    ch::Vec2 world;
    // wait, frames: whole frames of 1/60 s
    int frames = 0;
    // tap, node: a node path (or its last parts); show: a pop-up's name
    std::string nodePath;
    // ad fill
    double rate = 0;
    // clock-set: the local date-time; clock-advance: seconds
    ch::DateTime when;
    double seconds = 0;
};

// The ad service as a script sees it.
struct ScriptAdView {
    bool rewardedLoaded = false, interstitialLoaded = false;
    bool onScreen = false;
    std::string kind;        // "rewarded" or "interstitial" while one is on screen
    std::string placement;   // the placement text it was shown with
    double secondsLeft = 0;  // of a rewarded countdown
    int rewardedShows = 0, interstitialShows = 0;
    std::optional<ch::Vec2> closeButton;  // screen pixels of the card's close button
    bool rewardPending = false;           // the gateway still waits for a video's reward or close
};

struct ScriptError {
    int line = 0;  // 0: not tied to a line
    std::string message;
    std::string text() const;
};

struct ParsedScript {
    std::vector<ScriptCommand> commands;
    std::optional<ScriptError> error;
};

// The value kinds of stored values, as the store inspector names them.
const std::vector<std::string>& storeValueKinds();
bool isArrayKind(std::string_view kind);
// The stored-value kind of a script's "as KIND" (none: the raw slot).
ValueKind storeKind(const std::string& name);

ParsedScript parseScript(std::string_view text);

// What the runner drives: one game on the virtual clock, rebuilt on demand.
class ScriptHost {
  public:
    virtual ~ScriptHost() = default;
    static constexpr double kFrame = 1.0 / 60.0;

    virtual ch::KeyValueStore& store() = 0;
    // Rebuilds the game with this configuration document / seed (as a relaunch does).
    virtual std::optional<std::string> useConfig(const std::string& path) = 0;
    virtual void useSeed(uint64_t seed) = 0;
    virtual void restartApp() = 0;

    virtual std::optional<std::string> start(int level) = 0;
    virtual void rise() = 0;
    virtual void knife() = 0;
    virtual void clock() = 0;
    virtual void bomb() = 0;
    virtual void revive() = 0;
    // The game from now on with its screens or as the bare board (a rebuild, as `seed`).
    virtual std::optional<std::string> useScreens(bool /*on*/) {
        return std::string("screens cannot be switched in this build");
    }
    // The tap on a skill's guide pop-up ("knife" or "clock").
    virtual void tapSkillGuide(const std::string& skill) = 0;

    // Screen pixels (origin bottom-left) of a cell's centre, or of a column's spawn point
    // for row -1; none when the board is not built.
    virtual std::optional<ch::Vec2> cellScreenPoint(int col, int row) = 0;
    virtual ch::Vec2 worldToScreen(ch::Vec2 world) = 0;
    virtual void pointerDown(ch::Vec2 screen) = 0;
    virtual void pointerMove(ch::Vec2 screen) = 0;
    virtual void pointerUp(ch::Vec2 screen) = 0;
    // One frame of kFrame seconds.
    virtual void tick() = 0;
    virtual bool settled() = 0;
    // One line of JSON, without the newline.
    virtual std::string boardJson() = 0;
    // The network state line and the readiness of the start-up; none when not available.
    virtual std::optional<std::string> netJson() = 0;
    virtual std::optional<bool> ready() = 0;
    // No request to the back end is in flight; none when not available.
    virtual std::optional<bool> netIdle() { return std::nullopt; }
    // The ad service; none when the build has none.
    virtual std::optional<ScriptAdView> ad() { return std::nullopt; }
    virtual bool setAdFill(double /*rate*/) { return false; }
    // Screen pixels of the centre of the one active node whose path ends with `path`; an
    // error when there is none or more than one.
    virtual std::optional<ch::Vec2> nodeScreenPoint(const std::string& /*path*/,
                                                    std::string& error) {
        error = "tap is not available in this build";
        return std::nullopt;
    }
    // One line of JSON about the node whose path ends with `path`.
    virtual std::optional<std::string> nodeJson(const std::string& /*path*/) {
        return std::nullopt;
    }
    // Opens a pop-up the way the game does; the error, or nothing.
    virtual std::optional<std::string> show(const std::string& /*panel*/) {
        return std::string("show is not available in this build");
    }
    // The game's calendar jumps to `when` / moves on by `seconds`, then follows the virtual
    // clock again; it holds across relaunches. The error, or nothing.
    virtual std::optional<std::string> setClock(const ch::DateTime& /*when*/) {
        return std::string("the clock cannot be set in this build");
    }
    virtual std::optional<std::string> advanceClock(double /*seconds*/) {
        return std::string("the clock cannot be set in this build");
    }
    // Renders the current frame off-screen into a PNG file; the error, or nothing.
    virtual std::optional<std::string> screenshot(const std::string& /*file*/) {
        return std::string("screenshot is not available in this build");
    }
};

class ScriptRunner {
  public:
    // A drag moves the pointer at most this far each frame (a brisk finger).
    static constexpr float kDragStepPixels = 16.0f;
    // Frames ticked after a drag reaches its point, so the held body catches up.
    static constexpr int kDragSettleFrames = 3;
    static constexpr double kSettleLimitSeconds = 60.0;
    // The loading screen's limit: the start-up gives up after 3 s of waiting for the
    // configuration, so 10 s leaves room for the login and the fetch themselves.
    static constexpr double kReadyLimitSeconds = 10.0;
    static constexpr double kNetLimitSeconds = 10.0;
    // A card's countdown, and the gateway's answer after a close, are waited for this long.
    static constexpr double kAdLimitSeconds = 120.0;

    ScriptRunner(ScriptHost& host, std::ostream& out) : host_(host), out_(out) {}

    // Plays every command; the first failure stops the run and is returned.
    std::optional<ScriptError> run(const std::vector<ScriptCommand>& commands);

  private:
    std::optional<std::string> play(const ScriptCommand& c);
    std::optional<std::string> storeSet(const ScriptCommand& c);
    std::optional<std::string> storeGet(const ScriptCommand& c);
    void dragTo(ch::Vec2 target);
    void ticks(int frames);
    std::optional<std::string> closeAd(bool watch);
    std::string adJson(const ScriptAdView& v) const;

    ScriptHost& host_;
    std::ostream& out_;
    ch::Vec2 pointer_{};
};
