/*
 * Runs the tweens frame by frame. Each advance() steps the free-running tweens; step() uses up the
 * delay, works out the new position and hands the span to sweep(), which applies values and walks
 * a sequence's children recursively. Callbacks met on the way are queued as events, and fire()
 * runs them in time order once every tween has moved; onUpdate is the exception and runs inside
 * the sweep. cleanup() then drops what has ended. Completion is therefore split in two: step()
 * sets finished, fire() sets completed.
 */
#include <algorithm>
#include <cmath>

#include "engine/tween/TweenImpl.h"

namespace ch {

TweenManager::TweenManager() : impl_(std::make_unique<Impl>()) {}
TweenManager::~TweenManager() = default;

// Puts the new tween in both all and top. One that later joins a sequence stays in top, told apart
// by its parent, until cleanup() takes it out.
std::shared_ptr<TweenState> TweenCore::create(bool sequence) {
    auto s = std::make_shared<TweenState>();
    s->id = nextId++;
    s->isSequence = sequence;
    if (sequence) s->ease = Ease::Linear;
    // A tween made by a callback is stamped with the current advance and gets its first full dt in
    // the next one. One made between frames has its first step count zero time, so its start value
    // is shown before it moves.
    if (inAdvance) {
        s->birth = advances;
    } else {
        s->birth = 0;
        s->zeroFirst = true;
    }
    all[s->id] = s;
    top.push_back(s);
    return s;
}

std::shared_ptr<TweenState> TweenCore::find(uint64_t id) const {
    auto it = all.find(id);
    return it == all.end() ? nullptr : it->second;
}

// Enters the timeline once the delay is over. Start values are captured here, not at creation, so
// they reflect whatever ran during the delay.
void TweenCore::begin(TweenState& s) {
    s.begun = true;
    s.delayLeft = 0;
    if (!s.isSequence) {
        if (!s.captured && s.capture) s.capture(s.fromFlag);
        s.captured = true;
        s.pos = s.backwards ? s.total() : 0;
        return;
    }
    s.pos = s.backwards ? s.total() : 0;
    if (s.backwards) {
        // Settle every child at the point the backward run starts from, in forward order, so
        // each child's start values are the ones it would have had playing forwards.
        const int64_t len = s.length();
        const int64_t n = s.loopCount();
        // A yoyo with an even loop count ends back at local 0: with 2 loops, lap 1 is the odd,
        // mirrored one. A backward run then starts from local 0 instead of len.
        const bool startsAtLoopStart = s.loopType == LoopType::Yoyo && (n - 1) % 2 == 1;
        segment(s, 0, startsAtLoopStart ? 0 : len, 0, true, Sweep{});
    }
}

// Turns a position on the whole timeline into an eased fraction of one loop. It captures first if
// begin() never ran for this tween, as for a sequence's child.
void TweenCore::evaluate(TweenState& s, int64_t pos) {
    if (!s.captured) {
        if (s.capture) s.capture(s.fromFlag);
        s.captured = true;
    }
    if (!s.apply) return;
    float frac = 1;
    const int64_t len = s.dur;
    if (len > 0) {
        const int64_t n = s.loopCount();
        // The -1 makes a boundary belong to the loop that ends there. With len 100, pos 100 gives
        // k 0 and fraction 1, while pos 101 gives k 1 and 0.01. A zero duration skips this and
        // applies the end value.
        const int64_t k = pos <= 0 ? 0 : std::min((pos - 1) / len, n - 1);
        const int64_t local = std::clamp<int64_t>(pos - k * len, 0, len);
        frac = static_cast<float>(static_cast<double>(local) / static_cast<double>(len));
        if (s.loopType == LoopType::Yoyo && k % 2 == 1) frac = 1 - frac;
    }
    s.apply(evaluateEase(s.ease, frac, s.overshoot));
}

// Empty callbacks are dropped here, so fire() can call what it gets without a test. serial records
// the order of queuing and breaks ties there.
void TweenCore::emit(const Sweep& sw, int64_t time, std::shared_ptr<TweenState> subject,
                     std::function<void()> callback) {
    if (sw.silent() || !callback) return;
    sw.events->push_back(
        Event{time, sw.top->id, serial++, sw.top, std::move(subject), std::move(callback), false});
}

void TweenCore::sweep(TweenState& s, int64_t from, int64_t to, int64_t absFrom, bool includeStart,
                      const Sweep& sw) {
    if (s.killed) return;
    if (s.isSequence)
        sweepSequence(s, from, to, absFrom, includeStart, sw);
    else
        evaluate(s, to);
    if (!sw.silent() && s.onUpdate && !s.killed) {
        // Run from a copy, so the handler may replace or clear onUpdate while it is executing.
        auto fn = s.onUpdate;
        fn();
    }
}

// Cuts the span from..to into laps and gives segment() local times for each. absA carries the
// engine time at which each piece starts, so callbacks in different laps still sort correctly.
void TweenCore::sweepSequence(TweenState& s, int64_t from, int64_t to, int64_t absFrom,
                              bool includeStart, const Sweep& sw) {
    const int64_t len = s.length();
    if (len <= 0) {
        segment(s, 0, 0, absFrom, includeStart, sw);
        return;
    }
    const int64_t n = s.loopCount();
    const bool yoyo = s.loopType == LoopType::Yoyo;
    const Sweep quiet{};
    if (to >= from) {
        const int64_t k0 = std::min(from / len, n - 1);
        // A start on a boundary belongs to the lap that begins there, an end to the lap that
        // finishes there. With len 100 and 3 loops, 80 to 250 becomes 80-100, 0-100 and 0-50,
        // starting 0, 20 and 120 after absFrom.
        const int64_t k1 = std::max(k0, to == 0 ? 0 : std::min((to - 1) / len, n - 1));
        for (int64_t k = k0; k <= k1; ++k) {
            if (s.killed || (sw.top && sw.top->killed)) return;
            const int64_t base = k * len;
            const int64_t segFrom = std::max(from, base);
            const int64_t a = segFrom - base;
            const int64_t b = std::min(to, base + len) - base;
            const int64_t absA = absFrom + (segFrom - from);
            bool incl = includeStart;
            if (k > k0) {
                // At a yoyo turn the previous lap has already included the edge, so counting it
                // again would fire its callbacks twice. A restarting lap jumps to the other edge,
                // which has not been visited.
                incl = !yoyo;
                if (!yoyo) segment(s, len, 0, 0, true, quiet);  // rewind for the next lap
            }
            // Odd yoyo laps are mirrored: with len 100, local 30 to 60 is passed on as 70 to 40,
            // which segment() plays backward.
            if (yoyo && k % 2 == 1)
                segment(s, len - a, len - b, absA, incl, sw);
            else
                segment(s, a, b, absA, incl, sw);
        }
        return;
    }
    // The mirror of the forward case: a start on a boundary belongs to the lap below it. With len
    // 100, 250 to 80 becomes 50-0, 100-0 and 100-80, starting 0, 50 and 150 after absFrom.
    const int64_t k0 = from == 0 ? 0 : std::min((from - 1) / len, n - 1);
    const int64_t k1 = std::min(to / len, n - 1);
    for (int64_t k = k0; k >= k1; --k) {
        if (s.killed || (sw.top && sw.top->killed)) return;
        const int64_t base = k * len;
        const int64_t segFrom = std::min(from, base + len);
        const int64_t a = segFrom - base;
        const int64_t b = std::max(to, base) - base;
        const int64_t absA = absFrom + (from - segFrom);
        bool incl = includeStart;
        if (k < k0) {
            incl = !yoyo;
            if (!yoyo) segment(s, 0, len, 0, true, quiet);  // jump to the end of the earlier lap
        }
        if (yoyo && k % 2 == 1)
            segment(s, len - a, len - b, absA, incl, sw);
        else
            segment(s, a, b, absA, incl, sw);
    }
}

// One pass over a sequence's items between local times a and b (either direction). The edge
// at a is included only when this pass starts there.
void TweenCore::segment(TweenState& s, int64_t a, int64_t b, int64_t absA, bool includeStart,
                        const Sweep& sw) {
    const bool forward = b >= a;
    // Sorts indices, not the items themselves. Items with equal starts keep their insertion order
    // going forward; a backward pass reverses everything, so the earliest item writes a shared
    // value last.
    std::vector<size_t> order(s.items.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t x, size_t y) { return s.items[x].start < s.items[y].start; });
    if (!forward) std::reverse(order.begin(), order.end());

    for (size_t idx : order) {
        if (s.killed || (sw.top && sw.top->killed)) return;
        // An onUpdate run by an earlier item can change the list, so the index is checked again
        // before use.
        if (idx >= s.items.size()) continue;
        SequenceItem& item = s.items[idx];
        if (!item.child) {
            const int64_t c = item.start;
            // The far edge counts and the near one normally does not: a callback at 50 fires in
            // the pass 0 to 50 and not again in 50 to 80.
            const bool hit = forward ? ((c > a || (includeStart && c == a)) && c <= b)
                                     : ((c < a || (includeStart && c == a)) && c >= b);
            if (hit) emit(sw, absA + std::abs(c - a), nullptr, item.callback);
            continue;
        }
        auto child = item.child;
        if (child->killed) continue;
        const int64_t cs = item.start + child->delay;
        const int64_t total = child->total();
        const int64_t ce = cs + total;
        // Clamps the pass to the child's own timeline. For a child at 200 lasting 300, a pass from
        // 100 to 400 sweeps it from 0 to 200, starting 100 after absA.
        const int64_t cf = std::clamp<int64_t>(a - cs, 0, total);
        const int64_t ct = std::clamp<int64_t>(b - cs, 0, total);
        if (forward) {
            // Skips children not yet reached and those already over. Sweeping a finished child
            // again would overwrite values that later items have set since.
            if (b < cs || a > ce || (a == ce && !includeStart)) continue;
            const bool childIncl = a < cs || (a == cs && includeStart);
            sweep(*child, cf, ct, absA + std::max<int64_t>(0, cs - a), childIncl, sw);
            // Forward passes report a child's completion when they reach its end, stamped with the
            // moment it was reached; the backward branch reports none.
            if (b >= ce && !child->killed) emit(sw, absA + (ce - a), child, child->onComplete);
        } else {
            if (b > ce || a < cs || (a == cs && !includeStart)) continue;
            const bool childIncl = a > ce || (a == ce && includeStart);
            sweep(*child, cf, ct, absA + std::max<int64_t>(0, a - ce), childIncl, sw);
        }
    }
}

// Moves one free-running tween by dt and queues its loop and completion events. base is the engine
// time at which the remaining time starts to count.
void TweenCore::step(const std::shared_ptr<TweenState>& sp, int64_t dt, int64_t frameEnd,
                     std::vector<Event>& events) {
    TweenState& t = *sp;
    int64_t rem = t.zeroFirst ? 0 : dt;
    t.zeroFirst = false;
    int64_t base = frameEnd - rem;
    if (!t.begun && t.delayLeft > 0) {
        // The delay may take just part of the frame: with 10 left and a dt of 16, the tween enters
        // its timeline with 6 to play and base moved on by 10.
        const int64_t use = std::min(t.delayLeft, rem);
        t.delayLeft -= use;
        rem -= use;
        base += use;
        if (t.delayLeft > 0) return;
    }
    bool first = false;
    if (!t.begun) {
        begin(t);
        first = true;
    }
    const int64_t total = t.total();
    const int64_t from = t.pos;
    int64_t to;
    // Compares what is left with rem before adding, so a total near the saturation limit cannot
    // overflow.
    if (t.backwards)
        to = from > rem ? from - rem : 0;
    else
        to = (total - from) > rem ? from + rem : total;
    Sweep sw{&events, sp};
    sweep(t, from, to, base, first, sw);
    // An onUpdate may have killed the tween during the sweep; it then gets no loop or completion
    // events.
    if (!t.alive()) return;
    t.pos = to;
    const int64_t len = t.length();
    if (t.onLoop && len > 0) {
        if (to > from) {
            // Starts at the first boundary strictly after from, since one exactly at from was
            // reported by the step that reached it. With len 100, 80 to 250 reports 100 and 200.
            // The end of the timeline counts as a loop too.
            for (int64_t lap = (from / len + 1) * len; lap <= to; lap += len)
                events.push_back(
                    Event{base + (lap - from), t.id, serial++, sp, sp, t.onLoop, false});
        } else if (to < from) {
            for (int64_t lap = (from - 1) / len * len; lap >= to; lap -= len)
                events.push_back(
                    Event{base + (from - lap), t.id, serial++, sp, sp, t.onLoop, false});
        }
    }
    const bool atEnd = t.backwards ? to == 0 : to == total;
    if (atEnd) {
        // finished keeps the tween from being stepped again. Its completion is queued last, so
        // events falling at the same time run before it.
        t.finished = true;
        events.push_back(Event{base + std::abs(to - from), t.id, serial++, sp, sp, {}, true});
    }
}

// Orders by time, then by tween id, then by queuing order, so tweens due at the same instant
// report in order of creation.
void TweenCore::fire(std::vector<Event>& events) {
    std::stable_sort(events.begin(), events.end(), [](const Event& x, const Event& y) {
        if (x.time != y.time) return x.time < y.time;
        if (x.topId != y.topId) return x.topId < y.topId;
        return x.serial < y.serial;
    });
    for (auto& e : events) {
        TweenState& t = *e.top;
        if (e.topCompletion) {
            if (!t.alive()) continue;
            // Set before the handler runs, so a kill of this tween from inside its own onComplete
            // finds it no longer alive and does nothing.
            t.completed = true;
            if (t.onComplete) {
                auto fn = t.onComplete;
                fn();
            }
            continue;
        }
        // An earlier callback in this same batch may have killed the tween or the child, so both
        // are tested just before the call.
        if (t.killed || t.completed) continue;
        if (e.subject && e.subject->killed) continue;
        e.callback();
    }
}

void TweenCore::markKilled(TweenState& s) {
    s.killed = true;
    for (auto& it : s.items)
        if (it.child) markKilled(*it.child);
}

// Without complete, the tween and its children just stop, with no callbacks. With it, the end
// values are applied and the callbacks passed on the way run before onComplete. completing blocks
// re-entry from those callbacks.
void TweenCore::kill(const std::shared_ptr<TweenState>& sp, bool complete) {
    TweenState& t = *sp;
    if (!t.alive() || t.completing) return;
    if (!complete) {
        markKilled(t);
        return;
    }
    t.completing = true;
    if (t.parent) {
        // Inside a sequence: settle at its own end, then report it done.
        sweep(t, 0, t.backwards ? 0 : t.total(), now, true, Sweep{});
    } else if (!t.finished) {
        const bool first = !t.begun;
        if (!t.begun) begin(t);
        const int64_t len = std::max<int64_t>(t.length(), 1);
        // An endless tween has no end to jump to, so it goes to the next loop boundary: with len
        // 100 at pos 250, that is 300 forward or 200 backward.
        int64_t end;
        if (t.backwards)
            end = t.endless() ? std::max<int64_t>(0, (t.pos - 1) / len * len) : 0;
        else
            end = t.endless() ? (t.pos / len + 1) * len : t.total();
        std::vector<Event> evs;
        sweep(t, t.pos, end, now, first, Sweep{&evs, sp});
        t.pos = end;
        fire(evs);
    }
    markKilled(t);
    t.completed = true;
    if (t.onComplete) {
        auto fn = t.onComplete;
        fn();
    }
    t.completing = false;
}

// Joined children leave top but stay in all, so they can still be found by target. A dead tween is
// erased from all with its whole tree; top keeps the tree alive until the final swap, which makes
// the raw pointers on the stack valid.
void TweenCore::cleanup() {
    std::vector<std::shared_ptr<TweenState>> keep;
    keep.reserve(top.size());
    std::vector<TweenState*> stack;
    for (auto& s : top) {
        if (s->parent) continue;  // moved into a sequence
        if (s->alive()) {
            keep.push_back(s);
            continue;
        }
        stack.push_back(s.get());
        while (!stack.empty()) {
            TweenState* d = stack.back();
            stack.pop_back();
            for (auto& it : d->items)
                if (it.child) stack.push_back(it.child.get());
            all.erase(d->id);
        }
    }
    top = std::move(keep);
}

// A nested call is ignored and a negative dt counts as zero. Paused tweens get no time at all,
// neither for delay nor for play.
void TweenManager::advance(int64_t dtMicros) {
    Impl& m = *impl_;
    if (m.inAdvance) return;
    m.inAdvance = true;
    ++m.advances;
    m.now += std::max<int64_t>(0, dtMicros);
    // Works on a copy because onUpdate handlers may create tweens, which appends to top during the
    // loop.
    const auto snapshot = m.top;
    std::vector<TweenCore::Event> events;
    for (const auto& s : snapshot) {
        if (s->parent || !s->alive() || s->finished || s->paused) continue;
        if (!s->zeroFirst && s->birth >= m.advances) continue;
        m.step(s, std::max<int64_t>(0, dtMicros), m.now, events);
    }
    // Callbacks run after every step, so they see the whole frame's values. cleanup() must follow,
    // because fire() is what marks tweens completed, and inAdvance stays set so that tweens made
    // in callbacks wait for the next advance.
    m.fire(events);
    m.cleanup();
    m.inAdvance = false;
}

namespace {
// Returns owning copies, since killing can run callbacks that change the map. A null target
// matches nothing, so tweens without a target are not swept up.
std::vector<std::shared_ptr<TweenState>> matching(
    const std::map<uint64_t, std::shared_ptr<TweenState>>& all, const void* target) {
    std::vector<std::shared_ptr<TweenState>> out;
    if (!target) return out;
    for (const auto& [id, s] : all)
        if (s->target == target && s->alive()) out.push_back(s);
    return out;
}
}  // namespace

int TweenManager::killTarget(const void* target, bool complete) {
    int n = 0;
    for (const auto& s : matching(impl_->all, target)) {
        // Killing a sequence also kills its children, which may be later in this list under the
        // same target.
        if (!s->alive()) continue;
        impl_->kill(s, complete);
        ++n;
    }
    return n;
}

int TweenManager::pauseTarget(const void* target) {
    int n = 0;
    for (const auto& s : matching(impl_->all, target)) {
        // Children are skipped because their time comes from the sequence; advance() reads the
        // flag of free-running tweens alone.
        if (s->parent || s->paused) continue;
        s->paused = true;
        ++n;
    }
    return n;
}

int TweenManager::playTarget(const void* target) {
    int n = 0;
    for (const auto& s : matching(impl_->all, target)) {
        if (s->parent || !s->paused) continue;
        s->paused = false;
        ++n;
    }
    return n;
}

// Matches by animated node or by target and runs no callbacks. The records stay in the maps until
// the next cleanup().
void TweenManager::killNode(const Node* n) {
    if (!n) return;
    std::vector<std::shared_ptr<TweenState>> hit;
    for (const auto& [id, s] : impl_->all)
        if (s->alive() && (s->node == n || s->target == n)) hit.push_back(s);
    for (const auto& s : hit) impl_->markKilled(*s);
}

size_t TweenManager::activeCount() const {
    size_t n = 0;
    for (const auto& s : impl_->top)
        if (!s->parent && s->alive()) ++n;
    return n;
}

// Counts the tweens that will end by themselves as time passes, so paused and endless ones are
// left out.
size_t TweenManager::endingCount() const {
    size_t n = 0;
    for (const auto& s : impl_->top)
        if (!s->parent && s->alive() && !s->paused && !s->endless()) ++n;
    return n;
}

bool TweenManager::isTweening(const void* target) const {
    return !matching(impl_->all, target).empty();
}

}  // namespace ch
