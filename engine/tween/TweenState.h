// Internal state of one tween or sequence, shared by the manager and its handles.
// Positions are microseconds on the tween's own timeline (delay excluded).
#pragma once
#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "engine/tween/Tween.h"

namespace ch {

struct SequenceItem {
    int64_t start = 0;                  // offset in the sequence, before the child's own delay
    std::shared_ptr<TweenState> child;  // null for a callback
    std::function<void()> callback;
};

struct TweenState {
    uint64_t id = 0;
    uint64_t birth = 0;      // made during advance number `birth`: it waits for the next one
    bool zeroFirst = false;  // made between frames: its first advance counts from zero
    bool isSequence = false;

    int64_t delay = 0;
    int64_t delayLeft = 0;
    int64_t dur = 0;  // one loop of a plain tween; a sequence computes its own
    int loops = 1;    // -1 = endless
    LoopType loopType = LoopType::Restart;
    Ease ease = kDefaultEase;
    float overshoot = kDefaultOvershoot;

    bool backwards = false;
    bool fromFlag = false;
    bool paused = false;
    bool captured = false;  // start and end values read
    bool begun = false;     // delay over, timeline entered
    bool finished = false;  // reached its end; completion pending this frame
    bool completed = false;
    bool killed = false;
    bool completing = false;
    int64_t pos = 0;

    const void* target = nullptr;
    Node* node = nullptr;  // the node it animates, if any
    TweenState* parent = nullptr;

    std::function<void(bool from)> capture;
    std::function<void(float eased)> apply;
    std::function<void()> onComplete;
    std::function<void()> onUpdate;
    std::function<void()> onLoop;

    std::vector<SequenceItem> items;
    int64_t explicitEnd = 0;  // end set by intervals and callbacks
    int64_t lastStart = 0;    // where join() puts the next tween

    bool alive() const { return !killed && !completed; }

    // One loop.
    int64_t length() const {
        if (!isSequence) return dur;
        int64_t end = explicitEnd;
        for (const auto& it : items) {
            if (!it.child) continue;
            end = std::max(end, it.start + it.child->delay + it.child->total());
        }
        return end;
    }

    // Loops played; endless ones inside a sequence play once (a sequence needs an end).
    int64_t loopCount() const {
        const int64_t len = length();
        if (len <= 0) return 1;
        if (loops < 0) {
            if (parent) return 1;
            return (std::numeric_limits<int64_t>::max() / 2) / len;
        }
        return std::max(1, loops);
    }

    // All loops; a very long one saturates instead of overflowing.
    int64_t total() const {
        const int64_t len = length(), n = loopCount();
        constexpr int64_t kMax = std::numeric_limits<int64_t>::max() / 2;
        return len > 0 && n > kMax / len ? kMax : len * n;
    }
    bool endless() const { return loops < 0 && !parent && length() > 0; }
};

}  // namespace ch
