/*
 * Implements the handles through which callers configure and control tweens, and the building of
 * sequence timelines. A handle holds only a manager and an id; each call looks the state up again,
 * so a handle to a finished or killed tween is harmless and its setters do nothing. Delay and
 * loops can change only before the tween has begun. Putting a tween into a sequence moves it from
 * the manager's top list into the sequence's items with a start time in microseconds.
 */
#include "engine/tween/Tween.h"

#include "engine/tween/TweenImpl.h"

namespace ch {

namespace {
// The state behind a handle, or null when it is gone or finished.
std::shared_ptr<TweenState> live(TweenManager* m, uint64_t id, TweenCore* impl) {
    if (!m || !impl) return nullptr;
    auto s = impl->find(id);
    if (!s || !s->alive()) return nullptr;
    return s;
}
}  // namespace

// A macro because manager_->impl_ is private: it expands inside the handle's members, which are
// friends of the manager, while the free function live could not reach it.
#define CH_TWEEN_STATE(var) \
    auto var = live(manager_, id_, manager_ ? manager_->impl_.get() : nullptr)

Tween& Tween::setDelay(double seconds) {
    CH_TWEEN_STATE(s);
    if (!s || s->begun) return *this;
    // Both are set, so that the countdown starts from the full new delay.
    s->delay = s->delayLeft = toMicros(seconds);
    return *this;
}

Tween& Tween::setEase(Ease ease, float overshoot) {
    CH_TWEEN_STATE(s);
    if (!s) return *this;
    s->ease = ease;
    s->overshoot = overshoot;
    return *this;
}

Tween& Tween::setLoops(int loops, LoopType type) {
    CH_TWEEN_STATE(s);
    if (!s || s->begun) return *this;
    // Zero laps would mean nothing to play, so 0 counts as one; negative values pass through.
    s->loops = loops == 0 ? 1 : loops;
    s->loopType = type;
    return *this;
}

Tween& Tween::onComplete(std::function<void()> fn) {
    CH_TWEEN_STATE(s);
    // Replaces an earlier callback; they do not add up.
    if (s) s->onComplete = std::move(fn);
    return *this;
}

Tween& Tween::onUpdate(std::function<void()> fn) {
    CH_TWEEN_STATE(s);
    if (s) s->onUpdate = std::move(fn);
    return *this;
}

Tween& Tween::onLoopComplete(std::function<void()> fn) {
    CH_TWEEN_STATE(s);
    if (s) s->onLoop = std::move(fn);
    return *this;
}

Tween& Tween::setTarget(const void* target) {
    CH_TWEEN_STATE(s);
    if (s) s->target = target;
    return *this;
}

Tween& Tween::from() {
    CH_TWEEN_STATE(s);
    // fromFlag blocks a second call. With to = 5 and a current value of 2, the first call shows 5;
    // a second would read that 5 as current and leave both ends at 5.
    if (!s || s->begun || s->isSequence || s->fromFlag || !s->capture) return *this;
    // The start values are read now and shown at once, so a delayed tween waits at its
    // starting point rather than jumping there later.
    s->fromFlag = true;
    s->capture(true);
    s->captured = true;
    if (s->apply) s->apply(evaluateEase(s->ease, 0, s->overshoot));
    return *this;
}

Tween& Tween::playBackwards() {
    CH_TWEEN_STATE(s);
    if (s && !s->finished) s->backwards = true;
    return *this;
}

Tween& Tween::pause() {
    CH_TWEEN_STATE(s);
    if (s) s->paused = true;
    return *this;
}

Tween& Tween::play() {
    CH_TWEEN_STATE(s);
    if (s) s->paused = false;
    return *this;
}

void Tween::kill(bool complete) {
    CH_TWEEN_STATE(s);
    if (s) manager_->impl_->kill(s, complete);
}

bool Tween::active() const {
    CH_TWEEN_STATE(s);
    return s != nullptr;
}

double Tween::duration() const {
    CH_TWEEN_STATE(s);
    return s ? toSeconds(s->length()) : 0.0;
}

namespace {
// A tween may go into a sequence once: not itself, not a running or finished one, not one
// that is already inside a sequence.
bool canNest(const std::shared_ptr<TweenState>& seq, const std::shared_ptr<TweenState>& child) {
    return seq && child && seq != child && !child->parent && !child->begun && child->alive();
}

void detach(TweenCore& impl, TweenState& seq, const std::shared_ptr<TweenState>& child,
            int64_t start) {
    auto& top = impl.top;
    // The caller's shared pointer keeps the child alive between leaving this list and entering the
    // items.
    std::erase_if(top, [&](const std::shared_ptr<TweenState>& s) { return s == child; });
    child->parent = &seq;
    child->zeroFirst = false;
    seq.items.push_back(SequenceItem{start, child, {}});
    // insert comes through here too, so a join after an insert starts with the inserted tween.
    seq.lastStart = start;
}
}  // namespace

Sequence& Sequence::append(Tween t) {
    CH_TWEEN_STATE(s);
    if (!s || t.manager_ != manager_) return *this;
    auto child = manager_->impl_->find(t.id_);
    if (!canNest(s, child)) return *this;
    // The length is read before the child is added, so it starts at the old end: after a 1 s
    // tween, the next begins at 1,000,000.
    detach(*manager_->impl_, *s, child, s->length());
    return *this;
}

Sequence& Sequence::join(Tween t) {
    CH_TWEEN_STATE(s);
    if (!s || t.manager_ != manager_) return *this;
    auto child = manager_->impl_->find(t.id_);
    if (!canNest(s, child)) return *this;
    detach(*manager_->impl_, *s, child, s->lastStart);
    return *this;
}

Sequence& Sequence::insert(double atSeconds, Tween t) {
    CH_TWEEN_STATE(s);
    if (!s || t.manager_ != manager_) return *this;
    auto child = manager_->impl_->find(t.id_);
    if (!canNest(s, child)) return *this;
    detach(*manager_->impl_, *s, child, toMicros(atSeconds));
    return *this;
}

Sequence& Sequence::appendInterval(double seconds) {
    CH_TWEEN_STATE(s);
    if (!s) return *this;
    const int64_t start = s->length();
    // A gap has no item to give it length, so the end is stored: 1 s of tweens plus 0.5 s ends at
    // 1.5 s. A following join starts with the gap.
    s->explicitEnd = start + toMicros(seconds);
    s->lastStart = start;
    return *this;
}

Sequence& Sequence::prependInterval(double seconds) {
    CH_TWEEN_STATE(s);
    if (!s) return *this;
    const int64_t shift = toMicros(seconds);
    // Read before the items move; afterwards the shift could be counted twice.
    const int64_t end = s->length();
    for (auto& it : s->items) it.start += shift;
    s->explicitEnd = end + shift;
    s->lastStart += shift;
    return *this;
}

Sequence& Sequence::appendCallback(std::function<void()> fn) {
    CH_TWEEN_STATE(s);
    if (!s || !fn) return *this;
    const int64_t start = s->length();
    s->items.push_back(SequenceItem{start, nullptr, std::move(fn)});
    // A callback takes no time, so the end never moves back, and the next append starts at the
    // same moment.
    s->explicitEnd = std::max(s->explicitEnd, start);
    s->lastStart = start;
    return *this;
}

Sequence& Sequence::insertCallback(double atSeconds, std::function<void()> fn) {
    CH_TWEEN_STATE(s);
    if (!s || !fn) return *this;
    const int64_t at = toMicros(atSeconds);
    s->items.push_back(SequenceItem{at, nullptr, std::move(fn)});
    // A callback placed after the last tween lengthens the sequence to its own time. lastStart
    // stays, so a following join ignores the callback.
    s->explicitEnd = std::max(s->explicitEnd, at);
    return *this;
}

#undef CH_TWEEN_STATE

Sequence TweenManager::sequence() {
    return Sequence(this, impl_->create(true)->id);
}

}  // namespace ch
