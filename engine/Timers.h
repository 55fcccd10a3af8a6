// Timed routines: run a function after some engine seconds, on the next frame, at the end of
// this frame, or repeatedly. Each timer has an owner (a behaviour, or nullptr for timers that
// belong to nobody) and an optional name.
//
// Rules the game relies on:
// - a stopped timer never runs (also when stopped by an earlier callback of the same pass);
// - due timers of one pass run in (due time, creation order);
// - a timer never runs in the frame it was made: after(0) and nextFrame run in the next
//   frame's timers pass; after(s) runs in the first pass of a later frame whose engine time is
//   at least (time made + s); a timer made by a timer callback therefore waits for a later pass;
// - endOfFrame runs in the end-of-frame pass of the frame it was made in, unless made during
//   that pass or after it (then the next frame's);
// - every(s) runs at most once a pass, at made + s, made + 2s, ... (missed beats are skipped);
// - a behaviour that is hidden, disabled or destroyed loses its timers, and a timer is not
//   started for an owner that is not active and enabled (the call logs a line and answers 0);
// - names are not unique: stop(owner, name) stops every timer of that owner with that name.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace ch {

class Behaviour;
using TimerId = uint64_t;  // 0 is "none"

class Timers {
  public:
    TimerId after(const Behaviour* owner, double seconds, std::function<void()> fn,
                  std::string name = {});
    TimerId nextFrame(const Behaviour* owner, std::function<void()> fn, std::string name = {});
    TimerId endOfFrame(const Behaviour* owner, std::function<void()> fn, std::string name = {});
    TimerId every(const Behaviour* owner, double seconds, std::function<void()> fn,
                  std::string name = {});
    void stop(TimerId id);
    void stop(const Behaviour* owner, const std::string& name);
    void stopAll(const Behaviour* owner);
    bool running(TimerId id) const;
    bool running(const Behaviour* owner, const std::string& name) const;
    size_t count() const;  // timers still waiting

    // Driven by the engine: setFrame / setNow at the start of every tick, then the passes.
    void runDue(int64_t nowMicros);
    void runEndOfFrame();
    void setNow(int64_t nowMicros) { now_ = nowMicros; }
    void setFrame(uint64_t frame) {
        frame_ = frame;
        endOfFramePassDone_ = false;
    }

  private:
    enum class Kind { Timed, EndOfFrame };
    struct Entry {
        TimerId id;
        const Behaviour* owner;
        std::string name;
        int64_t due;       // micros
        int64_t interval;  // micros, > 0 for repeating
        Kind kind;
        uint64_t frameMade;
        std::function<void()> fn;
        bool live = true;
    };
    TimerId add(const Behaviour* owner, Kind kind, int64_t delay, int64_t interval,
                std::function<void()> fn, std::string name);
    void compact();

    std::vector<Entry> entries_;
    TimerId nextId_ = 1;
    int64_t now_ = 0;
    uint64_t frame_ = 0;
    bool endOfFramePassDone_ = false;  // this frame's end-of-frame pass has begun
};

}  // namespace ch
