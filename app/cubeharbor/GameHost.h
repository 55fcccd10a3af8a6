// The script runner's host: one Game on a store, built when first needed (so `store set`
// lines before it act as values stored before the launch) and rebuilt by `config`, `seed`
// and `restart-app`. Frames are 1/60 s of virtual time; with realtime set, each frame
// waits for the wall clock to catch up.
#pragma once
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/cubeharbor/ScriptRunner.h"

class Game;

struct GameHostOptions {
    uint64_t seed = 1;
    std::optional<std::string> configDocument;
    bool realtime = false;
};

class GameHost : public ScriptHost {
  public:
    // Optional back-end probes: the `net` line and the start-up's readiness.
    using NetProbe = std::function<std::string(Game&)>;
    using ReadyProbe = std::function<bool(Game&)>;

    GameHost(ch::KeyValueStore& store, GameHostOptions options);
    ~GameHost() override;

    void setNetProbe(NetProbe probe) { netProbe_ = std::move(probe); }
    void setReadyProbe(ReadyProbe probe) { readyProbe_ = std::move(probe); }

    Game& game();
    bool built() const { return game_ != nullptr; }
    // Frames ticked so far, across rebuilds (virtual time = frames / 60).
    int64_t frames() const { return frames_; }
    // Commits the store (on quit).
    void finish();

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

  private:
    void rebuild();

    ch::KeyValueStore& store_;
    GameHostOptions options_;
    std::unique_ptr<Game> game_;
    NetProbe netProbe_;
    ReadyProbe readyProbe_;
    std::chrono::steady_clock::time_point wallStart_;
    int64_t frames_ = 0;
};

// Reads a whole file; none when it cannot be read.
std::optional<std::string> readTextFile(const std::string& path);
