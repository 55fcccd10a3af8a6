/*
 * Passes a behaviour's timers and enabled state on to the engine, which it reaches through its
 * node. The behaviour goes along as owner when a timer is started or looked up by name. Without a
 * node, starting a timer logs a line and returns 0, stopping does nothing and timerRunning is
 * false.
 */
#include "engine/Behaviour.h"

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Node.h"

namespace ch {

// Needs a node: node_ is not checked here, so the timer methods check it first.
Engine& Behaviour::engine() const {
    return node_->engine();
}

void Behaviour::setEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // The flag is already changed when the engine reconciles; before the behaviour is on a node,
    // only the flag is kept.
    if (node_) node_->engine().reconcile(this);
}

bool Behaviour::isActiveAndEnabled() const {
    return enabled_ && !destroyed_ && node_ && node_->activeInHierarchy();
}

namespace {
bool attached(const Behaviour* b) {
    if (b->node()) return true;
    Log::write("timer not started: the behaviour is not on a node yet");
    return false;
}
}  // namespace

TimerId Behaviour::after(double seconds, std::function<void()> fn, std::string name) {
    if (!attached(this)) return 0;
    return engine().timers().after(this, seconds, std::move(fn), std::move(name));
}

TimerId Behaviour::nextFrame(std::function<void()> fn, std::string name) {
    if (!attached(this)) return 0;
    return engine().timers().nextFrame(this, std::move(fn), std::move(name));
}

TimerId Behaviour::endOfFrame(std::function<void()> fn, std::string name) {
    if (!attached(this)) return 0;
    return engine().timers().endOfFrame(this, std::move(fn), std::move(name));
}

TimerId Behaviour::every(double seconds, std::function<void()> fn, std::string name) {
    if (!attached(this)) return 0;
    return engine().timers().every(this, seconds, std::move(fn), std::move(name));
}

void Behaviour::stopTimer(const std::string& name) {
    if (node_) engine().timers().stop(this, name);
}

// The id alone picks the timer; no owner is passed, unlike when stopping by name.
void Behaviour::stopTimer(TimerId id) {
    if (node_) engine().timers().stop(id);
}

void Behaviour::stopAllTimers() {
    if (node_) engine().timers().stopAll(this);
}

bool Behaviour::timerRunning(const std::string& name) const {
    return node_ && engine().timers().running(this, name);
}

}  // namespace ch
