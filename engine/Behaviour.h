// A game component on a node, with the lifecycle the game relies on:
// awake (on creation), onEnable / onDisable (every show / hide), start (once, before the
// first update), update, fixedUpdate (every physics step), onDestroy.
// Timers started through a behaviour are owned by it: hiding or destroying it stops them, and
// none start while it is inactive. Tweens whose target is the behaviour die with it.
// The full order of calls within a frame is written at the top of Engine.h.
#pragma once
#include <cstddef>
#include <functional>
#include <string>

#include "engine/Timers.h"

namespace ch {

class Node;
class Engine;

class Behaviour {
  public:
    virtual ~Behaviour() = default;

    Node* node() const { return node_; }
    Engine& engine() const;
    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    bool isActiveAndEnabled() const;  // enabled, not destroyed, node active in the hierarchy
    bool started() const { return started_; }

    // Lifecycle hooks.
    virtual void awake() {}
    virtual void onEnable() {}
    virtual void start() {}
    virtual void update(float /*dt*/) {}
    virtual void fixedUpdate(float /*dt*/) {}
    virtual void onDisable() {}
    virtual void onDestroy() {}

    // Timed routines owned by this behaviour (see Timers).
    TimerId after(double seconds, std::function<void()> fn, std::string name = {});
    TimerId nextFrame(std::function<void()> fn, std::string name = {});
    TimerId endOfFrame(std::function<void()> fn, std::string name = {});
    TimerId every(double seconds, std::function<void()> fn, std::string name = {});
    void stopTimer(const std::string& name);
    void stopTimer(TimerId id);
    void stopAllTimers();
    bool timerRunning(const std::string& name) const;

  private:
    friend class Node;
    friend class Engine;
    Node* node_ = nullptr;
    bool enabled_ = true;
    bool started_ = false;
    bool awoken_ = false;
    bool enabledNotified_ = false;  // onEnable ran without a matching onDisable
    bool destroyed_ = false;        // torn down: onDestroy has run or is running
    size_t registryIndex_ = 0;      // slot in the engine's creation-ordered list
};

}  // namespace ch
