// Pointer input as the game reads it. Positions are screen pixels with the origin at the
// bottom-left corner (y up); the window layer flips SDL's y. Tests and bots feed events
// here, never SDL events.
//
// Events are queued and latched once per frame by beginFrame. A press and its release never
// share a frame: a tap that goes down and up between two ticks is pressed in the first frame
// and released in the next, so fast taps are never lost.
#pragma once
#include <string>
#include <vector>

#include "engine/Math.h"

namespace ch {

// What the keyboard sends to the focused input field (Engine::focusedField).
struct TextEdit {
    enum class Kind { Typed, Backspace, Enter };
    Kind kind = Kind::Typed;
    std::string typed;  // Typed: the characters (one key, an input method's word, a paste)
};

class Input {
  public:
    // Moving further than this from the press point while held starts a drag.
    static constexpr float kDragThresholdPixels = 10.0f;

    // Fed by the front end (or a test) before Engine::tick.
    void pointerDown(Vec2 screen);
    void pointerMove(Vec2 screen);
    void pointerUp(Vec2 screen);
    // Text for the focused field, applied in the frame they are latched in, in order.
    void typeText(std::string typed) { text_.push_back({TextEdit::Kind::Typed, std::move(typed)}); }
    void typeKey(TextEdit::Kind key) { text_.push_back({key, {}}); }

    // Read by the game during a frame.
    bool pressedThisFrame() const { return pressedThisFrame_; }
    bool releasedThisFrame() const { return releasedThisFrame_; }
    bool held() const { return held_; }
    Vec2 position() const { return position_; }
    Vec2 pressPosition() const { return pressPosition_; }  // where the current / last press began

    // Drag notices for paged views: a hold that moved past the threshold.
    bool dragStartedThisFrame() const { return dragStarted_; }
    bool dragEndedThisFrame() const { return dragEnded_; }
    bool dragging() const { return dragging_; }
    Vec2 dragDelta() const { return dragDelta_; }                  // this frame, pixels
    Vec2 dragTotal() const { return position_ - pressPosition_; }  // since the press
    const std::vector<TextEdit>& textThisFrame() const { return textThisFrame_; }

    // Called by the engine at the start of a tick: latches queued events for this frame.
    void beginFrame();

  private:
    enum class Type { Down, Move, Up };
    struct Event {
        Type type;
        Vec2 position;
    };
    std::vector<Event> queue_;
    std::vector<TextEdit> text_, textThisFrame_;
    bool held_ = false, pressedThisFrame_ = false, releasedThisFrame_ = false;
    bool dragStarted_ = false, dragEnded_ = false, dragging_ = false;
    Vec2 position_{}, pressPosition_{}, dragDelta_{};
};

}  // namespace ch
