// The headless engine core: owns the scene tree and every facility, and runs one frame per
// tick(dt). Nothing here reads the real clock (except SystemCalendar, the default calendar).
//
// Frame order of one tick:
//   0. engine time advances by dt (time() during the frame is the time at its end)
//   1. input events latched (pressed / released this frame); interface clicks dispatched
//   2. start of behaviours not yet started; then fixed physics steps of 0.02 s (accumulated in
//      integer microseconds); each step: fixedUpdate of active behaviours, then the world step,
//      then its queued contact / trigger notices in order
//   3. start of behaviours not yet started (all of them before any update), then update of
//      every active behaviour, in creation order across the whole tree
//   4. timers due
//   5. tweens advance; completions fire in (finish time, start order)
//   6. end-of-frame callbacks
//   7. deferred destroys (onDisable / onDestroy, children first) and frame-end hooks
//      (the store commits the frame's writes)
//
// Lifecycle of a behaviour:
//   awake when added (also on an inactive node); onEnable at once if its node is active in the
//   hierarchy and it is enabled, and again on every show / enable; onDisable on every hide /
//   disable / destroy of an enabled one (its timers stop right after); start once, in the next
//   start pass (steps 2 and 3) while it is active and enabled; update / fixedUpdate only after
//   start; onDestroy at the end of the frame destroy() was called in, or when the engine goes.
//   A behaviour made during step 2 starts and updates in the same frame; one made during
//   step 3 or later starts and updates in the next frame. Behaviours of a node waiting to be
//   destroyed are not started or updated any more.
//
// Structural changes are safe at any time: passes walk snapshots and skip what has gone, and
// memory is freed only in step 7 (or by ~Engine, which tears the whole scene down with
// onDisable / onDestroy while tweens, timers and physics are still alive).
//
// Interface clicks: the pointer hits the topmost raycast target under it (a button, an image
// with raycastTarget, a text with raycastTarget; topmost = last in depth-first pre-order
// among active nodes); the click goes to the nearest node with a ButtonPart at or above it,
// when that button is interactable and every CanvasGroupPart above it is interactable. A
// button is clicked when the press and the release both reach it. Drags do not cancel clicks.
// While a modal surface is up (Node::setModal, active in the hierarchy; the topmost one when
// several are) the hit test looks only inside its subtree: nodes above it in the tree and
// everything under it get no press, whatever their order. Game code that reads the pointer
// itself (the board's hand) asks pointerTaken() and leaves the pointer alone while it is true.
// Hit rectangles are the part's size times the node's lossy scale, centred on its world
// position (rotation is ignored), compared with the pointer in world units.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Calendar.h"
#include "engine/Camera.h"
#include "engine/Input.h"
#include "engine/Instances.h"
#include "engine/Micros.h"
#include "engine/Node.h"
#include "engine/Random.h"
#include "engine/Timers.h"

namespace ch {

class TweenManager;
class PhysicsWorld;
class Behaviour;

struct EngineOptions {
    uint64_t seed = 1;
    double fixedStep = 0.02;
    Vec2 screenSize{720, 1280};
    // Drawing order of sprites by their sorting layer: later layers are drawn on top.
    std::vector<std::string> sortingLayers{"Default"};
    float viewHeight = 10;                // world units the main camera shows, bottom to top
    float canvasUnitsPerWorldUnit = 128;  // the interface canvas's scale
};

class Engine {
  public:
    explicit Engine(EngineOptions options = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    Node& root() { return *root_; }
    Node* find(std::string_view path) { return root_->find(path); }

    void tick(double dt);  // dt in seconds; negative counts as 0

    double time() const { return toSeconds(timeMicros_); }
    int64_t timeMicros() const { return timeMicros_; }
    double deltaTime() const { return deltaTime_; }
    uint64_t frameCount() const { return frame_; }
    int fixedStepsThisFrame() const { return fixedStepsThisFrame_; }

    Timers& timers() { return timers_; }
    TweenManager& tweens() { return *tweens_; }
    PhysicsWorld& physics() { return *physics_; }
    Input& input() { return input_; }
    Camera& camera() { return camera_; }
    Random& random() { return random_; }
    Calendar& calendar() { return *calendar_; }
    // The "one instance" slots of this engine's managers (see OneInstance.h).
    Instances& instances() { return instances_; }
    const Instances& instances() const { return instances_; }
    void setCalendar(std::unique_ptr<Calendar> calendar) { calendar_ = std::move(calendar); }
    // Installs an EngineCalendar: the date starts at `start` and follows engine time.
    EngineCalendar& useEngineCalendar(DateTime start);

    // Interface hit tests at a screen point (see the top of this file).
    Node* raycast(Vec2 screen);   // topmost raycast target, or nullptr
    Node* buttonAt(Vec2 screen);  // the button a click there would reach, or nullptr
    Node* pressedButton() const { return pressedButton_; }  // the button the held press reached
    Node* modalSurface() const;  // the topmost modal surface up, or nullptr
    bool pointerTaken() const { return modalSurface() != nullptr; }
    // The input field that takes the keyboard's text: a press on a node with an
    // InputFieldPart (and a ButtonPart to catch the press) focuses it, a press anywhere else
    // takes the focus away, and so does its node being hidden or destroyed.
    Node* focusedField() const;
    void focusField(Node* field) { focused_ = field && field->inputField() ? field : nullptr; }

    // Behaviours alive, in creation order (a snapshot).
    std::vector<Behaviour*> behaviours() const;

    // Runs after each frame's destroys (the store commit hangs here).
    void addFrameEndHook(std::function<void()> hook) { frameEndHooks_.push_back(std::move(hook)); }

    const std::vector<std::string>& sortingLayers() const { return options_.sortingLayers; }

  private:
    friend class Node;
    friend class Behaviour;

    void registerBehaviour(Behaviour* b);
    void unregisterBehaviour(Behaviour* b);
    // Runs onEnable / onDisable so that each behaviour's notified state matches
    // isActiveAndEnabled (behaviours of the subtree, parents first).
    void reconcile(Behaviour* b);
    void reconcileSubtree(Node* n);
    void runStarts();
    void dispatchClicks();
    void applyTyping();
    Node* clickTarget(Node* hit) const;
    void processDestroys();
    // onDisable / onDestroy of every behaviour of the subtree not yet torn down, children
    // first; answers whether any ran.
    bool tearDown(Node* n);
    void forgetNode(Node* n);  // a node is being freed
    void compactRegistry();

    uint64_t nextNodeId_ = 1;
    int64_t timeMicros_ = 0;
    int64_t physicsAccumulator_ = 0;
    uint64_t frame_ = 0;
    double deltaTime_ = 0;
    int fixedStepsThisFrame_ = 0;
    EngineOptions options_;
    Timers timers_;
    Input input_;
    Camera camera_;
    Random random_;
    std::unique_ptr<Calendar> calendar_;
    std::unique_ptr<TweenManager> tweens_;
    std::unique_ptr<PhysicsWorld> physics_;
    std::vector<std::function<void()>> frameEndHooks_;
    Instances instances_;               // outlives the scene's teardown, which clears its slots
    std::vector<Behaviour*> registry_;  // creation order; nullptr where one has gone
    bool registryHoles_ = false;
    std::vector<Node*> destroyQueue_;
    std::vector<Node*>* destroying_ = nullptr;  // the queue being processed
    Node* pressedButton_ = nullptr;
    mutable Node* focused_ = nullptr;  // let go by focusedField() once hidden
    bool shuttingDown_ = false;
    int modalNodes_ = 0;  // nodes marked modal, alive (active or not); outlives root_
    std::unique_ptr<Node> root_;
};

}  // namespace ch
