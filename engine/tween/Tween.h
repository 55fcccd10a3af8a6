// Value animation on engine time: tweens and sequences with delays, easing, loops, playing
// backwards, completion callbacks and kill / pause by target.
//
// Guarantees the game relies on:
// - time is integer microseconds of engine time, so paused games and tests are exact;
// - a tween made during a frame starts advancing on the next frame: its time zero is the
//   frame it was made in. One made between advances (in an update, a timer, a test) begins at
//   the next advance, which counts zero for it; one made inside an advance (a completion or
//   onUpdate) is left out of that advance and runs the whole of the next one;
// - every tween's value for the frame is written before any completion of that frame runs;
// - completions in one frame fire in (finish time, start order): equal-length tweens started
//   in the same frame complete in the order they were started;
// - a killed tween never runs its completion (unless killed with complete = true), also when
//   it is killed by another completion of the same frame;
// - callbacks may create, kill and pause tweens and destroy nodes; onUpdate runs right after
//   its tween's value is written.
//
// Choices:
// - start values are read when a tween starts (after its delay); from() reads them at once
//   and shows the from-value at once, so a delayed from-tween waits at its starting point;
// - fade drives a canvas group if the node has one, else the image, the sprite, then the text
//   colour; color drives the image, the sprite, then the text; both stay within [0, 1];
// - shakes use the node's local position / rotation / scale and a generator of their own,
//   seeded by the tween's id, so they never draw from the game's random source;
// - a sequence runs its timeline linearly (easing belongs to the tweens inside it), plays an
//   endless nested tween once, and tweens inside it ignore pause / play; killTarget and
//   killNode also reach tweens inside sequences (the sequence goes on without them), while
//   pauseTarget / playTarget act on free-running tweens and sequences only;
// - kill(true) of an endless tween ends it at the end of its current lap.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/Math.h"
#include "engine/tween/Ease.h"

namespace ch {

class Node;
class TweenManager;
struct TweenState;

enum class LoopType { Restart, Yoyo };

// A light handle; all setters return the handle so calls chain. Setting a property of a
// tween that has already been killed or has completed does nothing.
class Tween {
  public:
    Tween() = default;
    Tween& setDelay(double seconds);
    Tween& setEase(Ease ease, float overshoot = kDefaultOvershoot);
    Tween& setLoops(int loops, LoopType type = LoopType::Restart);  // -1 = endless
    Tween& onComplete(std::function<void()> fn);
    Tween& onUpdate(std::function<void()> fn);
    // After every finished lap of a free-running tween (the last one too, before onComplete).
    Tween& onLoopComplete(std::function<void()> fn);
    Tween& setTarget(const void* target);  // for kill / pause by target
    Tween& from();                         // play from the end value to the current one
    Tween& playBackwards();
    Tween& pause();
    Tween& play();
    void kill(bool complete = false);
    bool active() const;      // neither killed nor completed
    double duration() const;  // one loop, without delay
    uint64_t id() const { return id_; }

  private:
    friend class TweenManager;
    friend class Sequence;
    Tween(TweenManager* m, uint64_t id) : manager_(m), id_(id) {}
    TweenManager* manager_ = nullptr;
    uint64_t id_ = 0;
};

// A sequence owns the tweens put into it; they no longer run on their own.
class Sequence : public Tween {
  public:
    Sequence() = default;
    Sequence& append(Tween t);
    Sequence& join(Tween t);  // starts with the last appended one
    Sequence& insert(double atSeconds, Tween t);
    Sequence& appendInterval(double seconds);
    Sequence& prependInterval(double seconds);
    Sequence& appendCallback(std::function<void()> fn);
    Sequence& insertCallback(double atSeconds, std::function<void()> fn);

  private:
    friend class TweenManager;
    Sequence(TweenManager* m, uint64_t id) : Tween(m, id) {}
};

class TweenManager {
  public:
    TweenManager();
    ~TweenManager();

    // Node tweens (the node is the target). Start values are taken when the tween starts
    // (after its delay).
    Tween move(Node* n, Vec3 to, double seconds);  // world position
    Tween localMove(Node* n, Vec3 to, double seconds);
    Tween anchorMove(Node* n, Vec2 to, double seconds);  // interface position (local x, y)
    Tween scale(Node* n, Vec3 to, double seconds);
    Tween rotate(Node* n, float toDegrees, double seconds);  // local z, any value
    Tween fade(Node* n, float toAlpha, double seconds);      // sprite, image or canvas group
    Tween color(Node* n, Color to, double seconds);          // sprite or image
    Tween fill(Node* n, float toFill, double seconds);       // image fill amount
    Tween jump(Node* n, Vec3 to, float power, int jumps, double seconds);
    Tween shakePosition(Node* n, double seconds, float strength, int vibrato = 10);
    Tween shakeRotation(Node* n, double seconds, float strength, int vibrato = 10);
    Tween shakeScale(Node* n, double seconds, float strength, int vibrato = 10);
    // Generic value tween from getter() to `to`.
    Tween value(std::function<float()> getter, std::function<void(float)> setter, float to,
                double seconds);
    Tween valueFromTo(float from, float to, std::function<void(float)> setter, double seconds);
    Sequence sequence();

    // Engine calls this once per frame with the frame's length.
    void advance(int64_t dtMicros);

    int killTarget(const void* target, bool complete = false);
    int pauseTarget(const void* target);
    int playTarget(const void* target);
    // Every tween that animates this node (the engine calls it when a node is destroyed).
    void killNode(const Node* n);
    size_t activeCount() const;
    // Running tweens that will end by themselves (not endless loops, not paused): none means
    // every animation in flight has finished.
    size_t endingCount() const;
    bool isTweening(const void* target) const;

  private:
    friend class Tween;
    friend class Sequence;
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace ch
