// The manager's private state: every tween by id, the free-running ones in start order, and
// the timeline sweep that applies values and collects the frame's callbacks.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "engine/Micros.h"
#include "engine/tween/TweenState.h"

namespace ch {

struct TweenCore {
    // A callback due in this frame; fired after every tween has been advanced.
    struct Event {
        int64_t time;  // engine time at which it fell due
        uint64_t topId;
        uint64_t serial;
        std::shared_ptr<TweenState> top;      // the free-running tween it belongs to
        std::shared_ptr<TweenState> subject;  // the tween completing, or null for a callback
        std::function<void()> callback;
        bool topCompletion = false;
    };

    struct Sweep {
        std::vector<Event>* events = nullptr;  // null: silent (no callbacks, no updates)
        std::shared_ptr<TweenState> top;
        bool silent() const { return events == nullptr; }
    };

    uint64_t nextId = 1;
    uint64_t advances = 0;
    int64_t now = 0;
    bool inAdvance = false;
    uint64_t serial = 0;
    std::map<uint64_t, std::shared_ptr<TweenState>> all;  // every live tween, sequence children too
    std::vector<std::shared_ptr<TweenState>> top;         // free-running, in start order

    std::shared_ptr<TweenState> create(bool sequence);
    std::shared_ptr<TweenState> find(uint64_t id) const;

    void step(const std::shared_ptr<TweenState>& s, int64_t dt, int64_t frameStart,
              std::vector<Event>& events);
    void begin(TweenState& s);
    void sweep(TweenState& s, int64_t from, int64_t to, int64_t absFrom, bool includeStart,
               const Sweep& sw);
    void sweepSequence(TweenState& s, int64_t from, int64_t to, int64_t absFrom, bool includeStart,
                       const Sweep& sw);
    void segment(TweenState& s, int64_t a, int64_t b, int64_t absA, bool includeStart,
                 const Sweep& sw);
    void evaluate(TweenState& s, int64_t pos);
    void emit(const Sweep& sw, int64_t time, std::shared_ptr<TweenState> subject,
              std::function<void()> callback);
    void fire(std::vector<Event>& events);

    void kill(const std::shared_ptr<TweenState>& s, bool complete);
    void markKilled(TweenState& s);
    void cleanup();
};

struct TweenManager::Impl : TweenCore {};

}  // namespace ch
