// The script runner's host: one Game on a store, built when first needed (so `store set`
// lines before it act as values stored before the launch) and rebuilt by `config`, `seed`
// and `restart-app`. Frames are 1/60 s of virtual time; with realtime set, each frame
// waits for the wall clock to catch up (so the back end's time-out is real seconds and
// replies arrive while the game waits).
#pragma once
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "ads/AdService.h"
#include "ads/AdSettings.h"
#include "app/cubeharbor/ScriptRunner.h"
#include "app/scene/screens/ScreenScene.h"
#include "storage/GetSystemData.h"
#include "storage/TextFile.h"

class Game;
struct BackendContext;

struct GameHostOptions {
    uint64_t seed = 1;
    std::optional<std::string> configDocument;
    bool realtime = false;
    BackendContext* backend = nullptr;  // outlives the host; none: offline
    ch::AdServiceMaker makeAdService;   // none: no ads are ever ready
    AdSettings ads;
    SceneSwitches switches;
    // Runs on every game the host builds, before anything is played on it.
    std::function<void(Game&)> onBuilt;
    // The game as the player sees it, with its screens (false: the bare board, the screens'
    // calls going to the stand-ins).
    bool screens = true;
    ScreenSettings screenSettings;
    // Renders the game's current frame into a PNG file; the error, or nothing. Set by the
    // program when it can draw (the host itself has no renderer).
    std::function<std::optional<std::string>(Game&, const std::string&)> screenshot;
};

class GameHost : public ScriptHost {
  public:
    GameHost(ch::KeyValueStore& store, GameHostOptions options);
    ~GameHost() override;

    Game& game();
    bool built() const { return game_ != nullptr; }
    // Frames ticked so far, across rebuilds (virtual time = frames / 60).
    int64_t frames() const { return frames_; }
    // Quitting: the app goes to the background (a running game pauses and reports its
    // progress) and the store is committed. Once; later calls only commit.
    void finish();
    // The limit of `start`'s wait for the start-up, in seconds of engine time.
    static constexpr double kStartWaitSeconds = 10.0;

    ch::KeyValueStore& store() override { return store_; }
    std::optional<std::string> useConfig(const std::string& path) override;
    void useSeed(uint64_t seed) override;
    void restartApp() override;
    std::optional<std::string> start(int level) override;
    void rise() override;
    void knife() override;
    void clock() override;
    void bomb() override;
    void revive() override;
    void tapSkillGuide(const std::string& skill) override;
    std::optional<std::string> useScreens(bool on) override;
    std::optional<ch::Vec2> cellScreenPoint(int col, int row) override;
    ch::Vec2 worldToScreen(ch::Vec2 world) override;
    void pointerDown(ch::Vec2 screen) override;
    void pointerMove(ch::Vec2 screen) override;
    void pointerUp(ch::Vec2 screen) override;
    void tick() override;
    bool settled() override;
    std::string boardJson() override;
    std::optional<std::string> netJson() override;
    std::optional<bool> ready() override;
    std::optional<bool> netIdle() override;
    std::optional<ch::Vec2> nodeScreenPoint(const std::string& path, std::string& error) override;
    std::optional<std::string> nodeJson(const std::string& path) override;
    std::optional<std::string> show(const std::string& panel) override;
    std::optional<std::string> screenshot(const std::string& file) override;
    std::optional<std::string> setClock(const ch::DateTime& when) override;
    std::optional<std::string> advanceClock(double seconds) override;
    // The local ad service of the game; none when the game has another service or none.
    std::optional<ScriptAdView> ad() override;
    bool setAdFill(double rate) override;

  private:
    void rebuild();

    ch::KeyValueStore& store_;
    GameHostOptions options_;
    std::unique_ptr<Game> game_;
    bool finished_ = false;
    std::chrono::steady_clock::time_point wallStart_;
    int64_t frames_ = 0;
    // Set by the script: the date the next game built starts at (a rebuild keeps the date).
    std::optional<ch::DateTime> clockStart_;
    bool clockSet_ = false;
};
