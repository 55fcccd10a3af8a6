// Drives the whole game headless like a player: a fresh Game on an in-memory store with a
// fixed seed; boards set up cube by cube; press, drag in small steps and release at world
// points or cells; time advanced frame by frame.
#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "app/scene/Game.h"
#include "board/CubeCreate.h"
#include "board/CubeItem.h"
#include "board/CubeManager.h"
#include "board/CubeTouch.h"
#include "storage/MemoryStore.h"
#include "tests/harness/RecordingOutlets.h"

// The packaged configuration with its tuning record changed by edit.
std::string configWith(const std::function<void(nlohmann::json& init, nlohmann::json& data)>& edit);

class Harness {
  public:
    // guideDone: the new-player guide counts as finished (the usual game).
    explicit Harness(uint64_t seed = 7, std::optional<std::string> config = std::nullopt,
                     bool guideDone = true);

    ch::MemoryStore store;
    RecordingOutlets recorder;  // outlives the game, which calls it until its last object goes
    std::unique_ptr<Game> game;

    Game& g() { return *game; }
    CubeManager& board() { return game->cubeManager(); }
    RecordingOutlets& calls() { return recorder; }
    // The app closes and starts again on the same store (recorded like the first game).
    void relaunch();

    // A level started and played (countdown running).
    void play(int startMax = 5);
    // An empty board (cubes destroyed, countdown untouched).
    void clearBoard();
    // The countdown stands still while touches still work (for board set-ups).
    void stopClock() {
        board().isTimeStart = false;
        board().isPause = false;
    }
    // A cube placed at a cell (or spawn point for row -1), no markers.
    CubeItem* place(int x, int y, int n);
    void link(int x1, int y1, int x2, int y2);
    // Two 24s on the floor, so a merge elsewhere never leaves the board without a pair
    // (which would make it rise).
    void keepPair(int x1, int x2) {
        place(x1, 0, 24);
        place(x2, 0, 24);
    }
    CubeItem* at(int x, int y);
    // Numbers of a column from row 0 up, "-" for an empty cell, up to the highest cube.
    std::string column(int x);

    ch::Vec2 cell(int x, int y) { return game->cellCenter(x, y); }
    void press(ch::Vec2 world);
    void dragTo(ch::Vec2 world, float step = 0.1f);  // one move per frame
    void release();
    // Press the cube at (x, y), drag it to the world point, release and let the board settle.
    void move(int x, int y, ch::Vec2 to);

    void frames(int n = 1);
    void advance(double seconds) { game->advance(seconds); }
    bool settle(double maxSeconds = 30) { return game->settle(maxSeconds); }

  private:
    ch::Vec2 pointer_{};
};
