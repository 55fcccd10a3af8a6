/*
 * Collects pointer events in a queue and lets beginFrame turn as many as fit one frame into the
 * state the getters report. Events that do not fit stay queued in order for the next call.
 */
#include "engine/Input.h"

namespace ch {

void Input::pointerDown(Vec2 screen) {
    queue_.push_back({Type::Down, screen});
}
void Input::pointerMove(Vec2 screen) {
    queue_.push_back({Type::Move, screen});
}
void Input::pointerUp(Vec2 screen) {
    queue_.push_back({Type::Up, screen});
}

void Input::beginFrame() {
    textThisFrame_ = std::move(text_);
    text_.clear();
    pressedThisFrame_ = releasedThisFrame_ = false;
    dragStarted_ = dragEnded_ = false;
    const Vec2 before = position_;
    size_t used = 0;
    for (; used < queue_.size(); ++used) {
        const Event& e = queue_[used];
        if (e.type == Type::Down) {
            if (held_) {  // a second down while held is only a move
                position_ = e.position;
                continue;
            }
            if (releasedThisFrame_) break;  // press after release: next frame
            held_ = pressedThisFrame_ = true;
            position_ = pressPosition_ = e.position;
        } else if (e.type == Type::Up) {
            if (!held_) continue;          // a stray release
            if (pressedThisFrame_) break;  // the press keeps its frame; release next frame
            held_ = false;
            releasedThisFrame_ = true;
            position_ = e.position;
        } else {
            position_ = e.position;
        }
        // Strictly further than the threshold: 10 pixels is still a tap, 11 starts a drag.
        if (held_ && !dragging_ && (position_ - pressPosition_).length() > kDragThresholdPixels) {
            dragging_ = dragStarted_ = true;
        }
    }
    queue_.erase(queue_.begin(), queue_.begin() + static_cast<long>(used));
    if (releasedThisFrame_ && dragging_) {
        dragging_ = false;
        dragEnded_ = true;
    }
    // Zero in the frame of a press, where the jump from the old position is no drag.
    dragDelta_ = (dragging_ || dragEnded_) && !pressedThisFrame_ ? position_ - before : Vec2{};
    // The first drag frame reports all travel since the press: pressed at x 100, then 106, then
    // 115 gives 15, not 9.
    if (dragStarted_) dragDelta_ = position_ - pressPosition_;
}

}  // namespace ch
