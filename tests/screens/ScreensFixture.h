// The game with its screens, headless on a memory store, driven like a player: taps on
// nodes by path, presses and drags on cells, frames of 1/60 s. Calls out of the game are
// recorded (and passed on), so tests see the events the screens send.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/scene/Game.h"
#include "engine/Engine.h"
#include "engine/Node.h"
#include "storage/MemoryStore.h"
#include "storage/SaveDataManger.h"
#include "tests/harness/Harness.h"
#include "tests/harness/RecordingOutlets.h"

class ScreensTest : public ::testing::Test {
  protected:
    ch::MemoryStore store;
    SaveDataManger save{store};
    std::unique_ptr<Game> game;
    RecordingOutlets recorder;

    // Values stored before the launch.
    void stored(const std::function<void()>& set) { set(); }
    void launch(std::optional<std::string> config = std::nullopt) {
        GameOptions o;
        o.seed = 3;
        o.screens = true;
        o.configDocument = std::move(config);
        game = std::make_unique<Game>(&store, std::move(o));
        recorder.record(*game);
    }
    void relaunch() {
        Game::restart(game);
        recorder.record(*game);
    }
    // Launched and past the loading screen.
    void launchLoaded(std::optional<std::string> config = std::nullopt) {
        launch(std::move(config));
        for (int i = 0; i < 600 && !game->loaded(); ++i) frames(1);
        ASSERT_TRUE(game->loaded());
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) game->tick(Game::kFrame);
    }
    void seconds(double s) { frames(static_cast<int>(s * 60 + 0.5)); }
    // Advances until every animation that ends by itself has ended (pop-ups opened or closed,
    // coins landed), a frame at least; fails the test after `limit` seconds.
    void untilStill(double limit = 10) {
        for (int i = 0; i < static_cast<int>(limit * 60); ++i) {
            frames(1);
            if (game->engine().tweens().endingCount() == 0) return;
        }
        ADD_FAILURE() << "animations still running after " << limit << " s";
    }
    // Advances until the node is shown (or hidden); fails the test after `limit` seconds.
    void untilShown(const std::string& path, bool wanted = true, double limit = 10) {
        for (int i = 0; i < static_cast<int>(limit * 60); ++i) {
            if (shown(path) == wanted) return;
            frames(1);
        }
        ADD_FAILURE() << path << (wanted ? " not shown" : " still shown") << " after " << limit
                      << " s";
    }
    void untilHidden(const std::string& path, double limit = 10) { untilShown(path, false, limit); }

    ch::Node* node(const std::string& path) {
        ch::Node* n = game->engine().root().find("game/Canvas/" + path);
        if (!n) n = game->engine().root().find("game/Canvas/WindowGroup/" + path);
        if (!n) n = game->engine().root().find(path);
        return n;
    }
    bool shown(const std::string& path) {
        ch::Node* n = node(path);
        return n && n->activeInHierarchy();
    }
    std::string text(const std::string& path) {
        ch::Node* n = node(path);
        return n && n->text() ? n->text()->text : "<none>";
    }
    // Press and release on the node's centre, as a finger would.
    void tap(const std::string& path) {
        ch::Node* n = node(path);
        ASSERT_NE(n, nullptr) << path;
        const ch::Vec2 at = game->worldToScreen(n->worldPosition().xy());
        game->pointerDownScreen(at);
        frames(1);
        game->pointerUpScreen(at);
        frames(1);
    }
    // Carries the cube at (x, y) over row 3 into a column and lets it fall.
    void carry(int x, int y, int column) {
        game->pointerDown(game->cellCenter(x, y));
        frames(1);
        for (ch::Vec2 to : {game->cellCenter(x, 3), game->cellCenter(column, 3)}) {
            const ch::Vec2 from = game->screenToWorld(game->engine().input().position());
            for (int i = 1; i <= 12; ++i) {
                game->pointerMove(from + (to - from) * (static_cast<float>(i) / 12));
                frames(1);
            }
        }
        frames(3);
        game->pointerUp(game->cellCenter(column, 3));
        frames(1);
        game->settle();
    }
    int gold() { return save.GetInt("gold"); }
    int calls(const std::string& prefix) const { return recorder.count(prefix); }
};
