/*
 * Keeps waiting callbacks in one list and runs them in two separate passes, one for timed entries
 * and one for the end of the frame. The starting calls all go through add, which stamps an entry
 * with its due time and frame; the passes compare these stamps with now_ and frame_, so the engine
 * must set both first. Stopping a timer, or running a one-shot, only clears its live flag. Dead
 * entries are erased by compact when a pass ends, which lets callbacks start and stop timers
 * during it.
 */
#include "engine/Timers.h"

#include <algorithm>
#include <cmath>

#include "engine/Behaviour.h"
#include "engine/Log.h"
#include "engine/Micros.h"

namespace ch {

TimerId Timers::add(const Behaviour* owner, Kind kind, int64_t delay, int64_t interval,
                    std::function<void()> fn, std::string name) {
    if (!fn) return 0;
    if (owner && !owner->isActiveAndEnabled()) {
        Log::write("timer not started: its behaviour is not active" +
                   (name.empty() ? std::string() : " (" + name + ")"));
        // Ids start at 1, so the 0 answered here matches no entry: stop(0) does nothing and
        // running(0) is false.
        return 0;
    }
    // The end-of-frame pass of the frame being run has already begun: wait for the next one.
    uint64_t made = frame_;
    if (kind == Kind::EndOfFrame && endOfFramePassDone_) made = frame_ + 1;
    const TimerId id = nextId_++;
    entries_.push_back(
        Entry{id, owner, std::move(name), now_ + delay, interval, kind, made, std::move(fn)});
    return id;
}

TimerId Timers::after(const Behaviour* owner, double seconds, std::function<void()> fn,
                      std::string name) {
    return add(owner, Kind::Timed, toMicros(seconds), 0, std::move(fn), std::move(name));
}

TimerId Timers::nextFrame(const Behaviour* owner, std::function<void()> fn, std::string name) {
    return add(owner, Kind::Timed, 0, 0, std::move(fn), std::move(name));
}

TimerId Timers::endOfFrame(const Behaviour* owner, std::function<void()> fn, std::string name) {
    return add(owner, Kind::EndOfFrame, 0, 0, std::move(fn), std::move(name));
}

TimerId Timers::every(const Behaviour* owner, double seconds, std::function<void()> fn,
                      std::string name) {
    // A zero interval would mean "every pass"; one microsecond gives exactly that.
    const int64_t interval = std::max<int64_t>(1, toMicros(seconds));
    return add(owner, Kind::Timed, interval, interval, std::move(fn), std::move(name));
}

void Timers::stop(TimerId id) {
    for (auto& e : entries_)
        if (e.id == id) e.live = false;
}

void Timers::stop(const Behaviour* owner, const std::string& name) {
    for (auto& e : entries_)
        if (e.owner == owner && e.name == name) e.live = false;
}

void Timers::stopAll(const Behaviour* owner) {
    // Without this check a null owner would match, and stop, every timer that belongs to nobody.
    if (!owner) return;
    for (auto& e : entries_)
        if (e.owner == owner) e.live = false;
}

bool Timers::running(TimerId id) const {
    for (const auto& e : entries_)
        if (e.id == id) return e.live;
    return false;
}

bool Timers::running(const Behaviour* owner, const std::string& name) const {
    for (const auto& e : entries_)
        if (e.live && e.owner == owner && e.name == name) return true;
    return false;
}

size_t Timers::count() const {
    return static_cast<size_t>(
        std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return e.live; }));
}

void Timers::runDue(int64_t nowMicros) {
    now_ = nowMicros;
    struct Due {
        int64_t due;
        TimerId id;
        size_t index;
    };
    // The due list is fixed before the first callback runs, so timers started by callbacks cannot
    // join this pass.
    std::vector<Due> due;
    for (size_t i = 0; i < entries_.size(); ++i) {
        const Entry& e = entries_[i];
        if (e.live && e.kind == Kind::Timed && e.frameMade < frame_ && e.due <= now_)
            due.push_back({e.due, e.id, i});
    }
    std::sort(due.begin(), due.end(), [](const Due& a, const Due& b) {
        return a.due != b.due ? a.due < b.due : a.id < b.id;
    });
    // Entries may grow during callbacks (indices stay valid: nothing is erased until the end).
    for (const Due& d : due) {
        Entry& e = entries_[d.index];
        if (!e.live) continue;
        if (e.interval > 0) {
            // Moves due to the first beat after now_ and keeps the rhythm: due 100, interval 30
            // and now 175 give 100 + (75 / 30 + 1) * 30 = 190, passing over 130 and 160.
            e.due += ((now_ - e.due) / e.interval + 1) * e.interval;  // missed beats skipped
            auto fn = e.fn;  // the vector may reallocate while it runs
            fn();
        } else {
            // Cleared before the call, so the callback already sees its own timer as not running.
            // The entry must not be touched after fn(), which may have grown the list.
            e.live = false;
            auto fn = std::move(e.fn);
            fn();
        }
    }
    compact();
}

void Timers::runEndOfFrame() {
    endOfFramePassDone_ = true;
    // Entries added by callbacks lie beyond this bound; add has also stamped them with the next
    // frame, because the flag above is already set.
    const size_t bound = entries_.size();
    for (size_t i = 0; i < bound; ++i) {
        Entry& e = entries_[i];
        if (!e.live || e.kind != Kind::EndOfFrame || e.frameMade > frame_) continue;
        e.live = false;
        auto fn = std::move(e.fn);
        fn();
    }
    compact();
}

void Timers::compact() {
    std::erase_if(entries_, [](const Entry& e) { return !e.live; });
}

}  // namespace ch
