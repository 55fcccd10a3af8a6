/*
 * Runs the frame and carries out the scene's lifecycle, hit tests and deferred destroys. tick
 * drives everything: it latches input, turns clicks and typing into handler calls, walks registry_
 * for starts, fixed steps and updates, then ends with processDestroys and the hooks. Callbacks may
 * add or remove behaviours during those walks, so registry_ is walked by index, new entries go at
 * its end and removed ones leave a nullptr until compactRegistry closes the gaps. Clicks go
 * through buttonAt, which joins raycast (what is under the point) with clickTarget (which button
 * answers for it).
 */
#include "engine/Engine.h"

#include <algorithm>
#include <cmath>

#include "engine/Behaviour.h"
#include "engine/Log.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/tween/Tween.h"

namespace ch {

namespace {
// Bounds the rounds of destroys / teardowns that callbacks may start while one runs.
constexpr int kMaxRounds = 16;

void collectPreOrder(Node* n, std::vector<Node*>& out) {
    out.push_back(n);
    for (Node* c : n->children()) collectPreOrder(c, out);
}

void collectPostOrder(Node* n, std::vector<Node*>& out) {
    for (Node* c : n->children()) collectPostOrder(c, out);
    out.push_back(n);
}

// The edges count as inside. The absolute values keep a mirrored node hittable: width 2 at scale
// -1.5 gives a half width of 1.5.
bool contains(const Node& n, Vec2 size, Vec2 world) {
    const Vec3 s = n.lossyScale();
    const Vec3 c = n.worldPosition();
    const float hw = std::abs(size.x * s.x) / 2, hh = std::abs(size.y * s.y) / 2;
    return world.x >= c.x - hw && world.x <= c.x + hw && world.y >= c.y - hh && world.y <= c.y + hh;
}
}  // namespace

Engine::Engine(EngineOptions options)
    : options_(options),
      camera_(options.viewHeight, options.canvasUnitsPerWorldUnit),
      random_(options.seed),
      calendar_(std::make_unique<SystemCalendar>()),
      tweens_(std::make_unique<TweenManager>()),
      physics_(std::make_unique<PhysicsWorld>()) {
    camera_.setScreenSize(options.screenSize);
    root_.reset(new Node(this, nullptr, "root"));
}

Engine::~Engine() {
    // The scene goes first, with its callbacks, while every facility is still alive.
    shuttingDown_ = true;
    pressedButton_ = nullptr;
    // Each round tears down what the last one's callbacks added; a round that finds nothing ends
    // the loop.
    for (int round = 0; round < kMaxRounds && tearDown(root_.get()); ++round) {
    }
    destroyQueue_.clear();
    root_.reset();
}

// The returned reference is valid until the calendar is replaced, since calendar_ owns the object.
EngineCalendar& Engine::useEngineCalendar(DateTime start) {
    auto calendar = std::make_unique<EngineCalendar>([this] { return time(); }, start);
    EngineCalendar& ref = *calendar;
    calendar_ = std::move(calendar);
    return ref;
}

std::vector<Behaviour*> Engine::behaviours() const {
    std::vector<Behaviour*> out;
    for (Behaviour* b : registry_)
        if (b) out.push_back(b);
    return out;
}

void Engine::tick(double dt) {
    // Written as a negated test so that NaN becomes 0 too, as a negative dt does.
    if (!(dt > 0)) dt = 0;
    const int64_t dtMicros = toMicros(dt);
    ++frame_;
    timeMicros_ += dtMicros;
    deltaTime_ = toSeconds(dtMicros);
    timers_.setFrame(frame_);
    timers_.setNow(timeMicros_);

    // 1. Input and interface clicks.
    input_.beginFrame();
    // Clicks come before typing, so text latched in the same frame as a press goes to the field
    // that press has just focused.
    dispatchClicks();
    applyTyping();

    // 2. Fixed steps.
    runStarts();
    int64_t stepMicros = toMicros(options_.fixedStep);
    // A step that is not positive would keep the loop below from ever ending, so 0.02 s stands in
    // for it.
    if (stepMicros <= 0) stepMicros = 20000;
    const auto stepSeconds = static_cast<float>(toSeconds(stepMicros));
    // What is left over carries to the next tick: from an empty accumulator, 50000 microseconds at
    // a step of 20000 runs two steps and keeps 10000.
    physicsAccumulator_ += dtMicros;
    fixedStepsThisFrame_ = 0;
    while (physicsAccumulator_ >= stepMicros) {
        physicsAccumulator_ -= stepMicros;
        ++fixedStepsThisFrame_;
        // The count is taken before the callbacks run, so behaviours they add are not visited in
        // this pass. Indexing is needed because such an addition can reallocate registry_ and
        // would invalidate iterators.
        const size_t n = registry_.size();
        for (size_t i = 0; i < n; ++i) {
            Behaviour* b = registry_[i];
            if (b && b->started_ && b->isActiveAndEnabled() && !b->node_->destroyed())
                b->fixedUpdate(stepSeconds);
        }
        physics_->step(stepSeconds);
    }

    // 3. Start, then update, in creation order.
    runStarts();
    const auto frameSeconds = static_cast<float>(deltaTime_);
    const size_t n = registry_.size();
    for (size_t i = 0; i < n; ++i) {
        Behaviour* b = registry_[i];
        if (b && b->started_ && b->isActiveAndEnabled() && !b->node_->destroyed())
            b->update(frameSeconds);
    }

    // 4-6. Timers, tweens, end of frame.
    timers_.runDue(timeMicros_);
    tweens_->advance(dtMicros);
    timers_.runEndOfFrame();

    // 7. Destroys and frame-end hooks.
    processDestroys();
    // The size is read again on each pass, so a hook added by another hook runs in this same
    // frame.
    for (size_t i = 0; i < frameEndHooks_.size(); ++i) {
        auto hook = frameEndHooks_[i];  // a hook may add hooks
        if (hook) hook();
    }
}

void Engine::runStarts() {
    const size_t n = registry_.size();
    for (size_t i = 0; i < n; ++i) {
        Behaviour* b = registry_[i];
        if (b && !b->started_ && b->isActiveAndEnabled() && !b->node_->destroyed()) {
            // Marked before the call, so a start pass entered from within start() could not start
            // it a second time.
            b->started_ = true;
            b->start();
        }
    }
}

void Engine::registerBehaviour(Behaviour* b) {
    // The slot is remembered so that unregisterBehaviour needs no search; compactRegistry must
    // renumber it whenever entries move.
    b->registryIndex_ = registry_.size();
    registry_.push_back(b);
}

// May be called twice for one behaviour, first by tearDown and then by forgetNode. Comparing the
// pointer matters: after a compaction the old index may belong to another behaviour, which must
// keep its slot.
void Engine::unregisterBehaviour(Behaviour* b) {
    if (b->registryIndex_ < registry_.size() && registry_[b->registryIndex_] == b) {
        registry_[b->registryIndex_] = nullptr;
        registryHoles_ = true;
    }
}

// Moves entries, so it must not run while a pass is walking registry_ by index; processDestroys
// calls it last. Creation order is kept: A, nullptr, C becomes A, C, and C's index goes from 2 to
// 1.
void Engine::compactRegistry() {
    if (!registryHoles_) return;
    std::erase(registry_, nullptr);
    for (size_t i = 0; i < registry_.size(); ++i) registry_[i]->registryIndex_ = i;
    registryHoles_ = false;
}

void Engine::reconcile(Behaviour* b) {
    if (!b || !b->node_) return;
    const bool want = b->isActiveAndEnabled();
    if (want && !b->enabledNotified_) {
        // The flag changes before the callback, so a nested reconcile from inside it compares
        // against the new state and does not repeat the notice.
        b->enabledNotified_ = true;
        b->onEnable();
    } else if (!want && b->enabledNotified_) {
        b->enabledNotified_ = false;
        b->onDisable();
        // Stopped after onDisable, so timers started by that callback are stopped as well.
        timers_.stopAll(b);
    }
}

void Engine::reconcileSubtree(Node* n) {
    std::vector<Node*> nodes;
    collectPreOrder(n, nodes);
    std::vector<Behaviour*> all;
    for (Node* node : nodes)
        for (auto& b : node->behaviours_) all.push_back(b.get());
    // Nothing is freed before the end of the frame, so the snapshot stays valid; each call
    // re-reads the live state, so a callback that shows or hides again is honoured.
    for (Behaviour* b : all) reconcile(b);
}

Node* Engine::modalSurface() const {
    if (modalNodes_ == 0) return nullptr;  // the usual case: no tree walk each frame
    Node* modal = nullptr;
    std::vector<Node*> stack{root_.get()};
    // Depth-first pre-order over active nodes; the last modal one is the topmost.
    while (!stack.empty()) {
        Node* n = stack.back();
        stack.pop_back();
        // Skipping the node here skips its whole subtree, as its children are never pushed.
        if (!n->activeSelf_ || n->destroyPending_) continue;
        if (n->modal_) modal = n;
        // Pushed in reverse so that the first child is popped first, which keeps the walk in
        // drawing-tree order and lets later siblings win.
        for (auto it = n->children_.rbegin(); it != n->children_.rend(); ++it)
            stack.push_back(it->get());
    }
    return modal;
}

Node* Engine::raycast(Vec2 screen) {
    const Vec2 world = camera_.screenToWorld(screen);
    Node* hit = nullptr;
    // With a modal surface up the walk starts there, so nothing outside its subtree can be hit.
    Node* modal = modalSurface();
    std::vector<Node*> stack{modal ? modal : root_.get()};
    // Depth-first pre-order; the last hit is the topmost.
    while (!stack.empty()) {
        Node* n = stack.back();
        stack.pop_back();
        if (!n->activeSelf_ || n->destroyPending_) continue;
        bool target = false;
        if (n->button_ && contains(*n, n->button_->size, world)) target = true;
        if (!target && n->image_ && n->image_->raycastTarget &&
            contains(*n, n->image_->size, world))
            target = true;
        if (!target && n->text_ && n->text_->raycastTarget && contains(*n, n->text_->size, world))
            target = true;
        // Overwritten by each later hit. A target without a button still counts, and so can cover
        // a button that comes earlier in the walk.
        if (target) hit = n;
        for (auto it = n->children_.rbegin(); it != n->children_.rend(); ++it)
            stack.push_back(it->get());
    }
    return hit;
}

// Climbs from the hit to the nearest button. If that one is not interactable the click is lost; it
// does not pass on to a button further up. The canvas group check starts at the button's own node
// and goes up to the root.
Node* Engine::clickTarget(Node* hit) const {
    Node* button = hit;
    while (button && !button->button_) button = button->parent_;
    if (!button || !button->button_->interactable) return nullptr;
    for (Node* n = button; n; n = n->parent_)
        if (n->canvasGroup_ && !n->canvasGroup_->interactable) return nullptr;
    return button;
}

Node* Engine::buttonAt(Vec2 screen) {
    return clickTarget(raycast(screen));
}

Node* Engine::focusedField() const {
    // Hidden is let go for good: showing the field again does not bring the keyboard back.
    if (focused_ && (focused_->destroyed() || !focused_->activeInHierarchy())) focused_ = nullptr;
    return focused_;
}

// The field is looked up once, so this frame's edits all go to it, even when a submit handler
// moves the focus.
void Engine::applyTyping() {
    Node* field = focusedField();
    if (!field) return;
    InputFieldPart& part = *field->inputField();
    for (const TextEdit& edit : input_.textThisFrame()) {
        if (edit.kind == TextEdit::Kind::Typed) {
            part.insert(edit.typed);
        } else if (edit.kind == TextEdit::Kind::Backspace) {
            part.backspace();
        } else {
            const auto handlers = part.onSubmit;  // a handler may change the list
            for (const auto& h : handlers)
                if (h) h();
        }
    }
}

void Engine::dispatchClicks() {
    if (input_.pressedThisFrame()) {
        pressedButton_ = buttonAt(input_.pressPosition());
        // A press that reached no button passes nullptr, which takes the focus away.
        focusField(pressedButton_);
    }
    if (!input_.releasedThisFrame()) return;
    Node* pressed = pressedButton_;
    // Cleared before any handler runs, so each press is used for one release at most.
    pressedButton_ = nullptr;
    if (!pressed) return;
    if (Node* under = buttonAt(input_.position()); under != pressed) {
        // A finger that slid off cancels. One that stayed put still taps what it pressed when
        // the button moved from under it (a card still growing) and nothing else took its place.
        const bool stayed = input_.dragTotal().length() <= Input::kDragThresholdPixels;
        Node* modal = modalSurface();
        // The late tap needs all of this: the pointer stayed within the threshold, no button is
        // under it now, and the pressed one is still shown, still interactable and inside the
        // modal surface, if one is up.
        if (!stayed || under || !pressed->activeInHierarchy() || clickTarget(pressed) != pressed ||
            (modal && !pressed->isChildOf(modal)))
            return;
    }
    const auto handlers = pressed->button_->onClick;  // a handler may change the list
    for (const auto& h : handlers)
        if (h) h();
}

// Marks each behaviour destroyed before its callbacks, so a further call skips it. Callers repeat
// the call until it answers false, because a callback may add behaviours that this call's
// snapshots do not hold.
bool Engine::tearDown(Node* n) {
    bool any = false;
    std::vector<Node*> nodes;
    collectPostOrder(n, nodes);
    for (Node* node : nodes) {
        std::vector<Behaviour*> pending;
        for (auto& b : node->behaviours_)
            if (!b->destroyed_) pending.push_back(b.get());
        for (Behaviour* b : pending) {
            any = true;
            b->destroyed_ = true;
            if (b->enabledNotified_) {
                b->enabledNotified_ = false;
                b->onDisable();
            }
            timers_.stopAll(b);
            b->onDestroy();
            // Stops again, for timers that onDestroy itself started.
            timers_.stopAll(b);
            tweens_->killTarget(b);
            unregisterBehaviour(b);
        }
    }
    return any;
}

void Engine::processDestroys() {
    for (int round = 0; round < kMaxRounds && !destroyQueue_.empty(); ++round) {
        std::vector<Node*> queue;
        // Swapped out so that destroys requested by callbacks collect in destroyQueue_ for the
        // next round, leaving this list's length fixed.
        queue.swap(destroyQueue_);
        // Lets forgetNode blank entries of this local list when a node in it is freed.
        destroying_ = &queue;
        for (size_t i = 0; i < queue.size(); ++i) {
            Node* n = queue[i];
            if (!n) continue;  // already freed with an ancestor
            // Under another dying node: it goes with that one (in this round or the next).
            if (n->parent_ && n->parent_->destroyed()) continue;
            for (int k = 0; k < kMaxRounds && tearDown(n); ++k) {
            }
            auto& siblings = n->parent_->children_;
            auto it = std::find_if(siblings.begin(), siblings.end(),
                                   [n](auto& c) { return c.get() == n; });
            // Ownership is taken out and the slot erased before the node is freed, so the parent's
            // list holds no half-dead child while destruction runs.
            std::unique_ptr<Node> dead = std::move(*it);
            siblings.erase(it);
            dead.reset();
        }
        destroying_ = nullptr;
    }
    if (!destroyQueue_.empty())
        Log::write("destroy: callbacks keep destroying nodes; the rest waits a frame");
    compactRegistry();
}

// Drops the engine's pointers to a node being freed. Queue entries are set to nullptr and not
// erased, because processDestroys may be walking that list by index.
void Engine::forgetNode(Node* n) {
    if (pressedButton_ == n) pressedButton_ = nullptr;
    if (focused_ == n) focused_ = nullptr;
    if (n->modal_) --modalNodes_;
    std::replace(destroyQueue_.begin(), destroyQueue_.end(), n, static_cast<Node*>(nullptr));
    if (destroying_)
        std::replace(destroying_->begin(), destroying_->end(), n, static_cast<Node*>(nullptr));
    for (auto& b : n->behaviours_) {
        b->destroyed_ = true;
        timers_.stopAll(b.get());
        tweens_->killTarget(b.get());
        unregisterBehaviour(b.get());
    }
    tweens_->killNode(n);
}

}  // namespace ch
