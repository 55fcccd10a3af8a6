// Timed routines: run a function after some engine seconds, on the next frame, at the end of
// this frame, or repeatedly. Each timer has an owner (a behaviour) and an optional name.
// A stopped timer never runs. Due timers run in (due time, creation order).
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace ch {

class Behaviour;
using TimerId = uint64_t;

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
    bool running(const Behaviour* owner, const std::string& name) const;
    size_t count() const;

    // Driven by the engine.
    void runDue(int64_t nowMicros);
    void runEndOfFrame();
    void setNow(int64_t nowMicros) { now_ = nowMicros; }

private:
    struct Entry {
        TimerId id;
        const Behaviour* owner;
        std::string name;
        int64_t due;         // micros; for nextFrame: the frame after creation
        int64_t interval;    // > 0 for repeating
        int kind;            // 0 after/every, 1 next frame, 2 end of frame
        uint64_t frameMade;
        std::function<void()> fn;
        bool live = true;
    };
    std::vector<Entry> entries_;
    TimerId nextId_ = 1;
    int64_t now_ = 0;
    uint64_t frame_ = 0;
};

}  // namespace ch
