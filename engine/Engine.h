// The headless engine core: owns the scene tree and every facility, and runs one frame per
// tick(dt). Nothing here reads the real clock.
//
// Frame order of one tick:
//   1. input events latched (pressed / released this frame); interface clicks dispatched
//   2. fixed physics steps of 0.02 s (accumulated); each step: fixedUpdate of active
//      behaviours, then the world step, then its queued contact / trigger notices in order
//   3. start (first time) and update of every active behaviour, in creation order
//   4. timers due
//   5. tweens advance; completions fire in (finish time, start order)
//   6. end-of-frame callbacks
//   7. deferred destroys (onDisable / onDestroy, children first) and frame-end hooks
//      (the store commits the frame's writes)
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Calendar.h"
#include "engine/Input.h"
#include "engine/Node.h"
#include "engine/Random.h"
#include "engine/Timers.h"

namespace ch {

class TweenManager;
class PhysicsWorld;

struct EngineOptions {
    uint64_t seed = 1;
    double fixedStep = 0.02;
    Vec2 screenSize{720, 1280};
};

class Engine {
public:
    explicit Engine(EngineOptions options = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    Node& root() { return *root_; }
    Node* find(std::string_view path) { return root_->find(path); }

    void tick(double dt);

    double time() const { return static_cast<double>(timeMicros_) / 1e6; }
    int64_t timeMicros() const { return timeMicros_; }
    uint64_t frameCount() const { return frame_; }

    Timers& timers() { return timers_; }
    TweenManager& tweens() { return *tweens_; }
    PhysicsWorld& physics() { return *physics_; }
    Input& input() { return input_; }
    Camera& camera() { return camera_; }
    Random& random() { return random_; }
    Calendar& calendar() { return *calendar_; }
    void setCalendar(std::unique_ptr<Calendar> calendar) { calendar_ = std::move(calendar); }

    // Runs after each frame's destroys (the store commit hangs here).
    void addFrameEndHook(std::function<void()> hook) { frameEndHooks_.push_back(std::move(hook)); }

    // Drawing order of sprites: later layers are drawn on top.
    std::vector<std::string> sortingLayers{"Default", "bg", "cube", "select", "ui"};

private:
    friend class Node;
    friend class Behaviour;
    uint64_t nextNodeId_ = 1;
    int64_t timeMicros_ = 0;
    int64_t physicsAccumulator_ = 0;
    uint64_t frame_ = 0;
    EngineOptions options_;
    Timers timers_;
    Input input_;
    Camera camera_;
    Random random_;
    std::unique_ptr<Calendar> calendar_;
    std::unique_ptr<TweenManager> tweens_;
    std::unique_ptr<PhysicsWorld> physics_;
    std::vector<std::function<void()>> frameEndHooks_;
    std::unique_ptr<Node> root_;
};

}  // namespace ch
