// Pointer input as the game reads it. Positions are screen pixels with the origin at the
// bottom-left corner (y up); the window layer flips SDL's y. Tests and bots feed events
// here, never SDL events.
#pragma once
#include "engine/Math.h"

namespace ch {

class Input {
public:
    // Fed by the front end (or a test) before Engine::tick.
    void pointerDown(Vec2 screen);
    void pointerMove(Vec2 screen);
    void pointerUp(Vec2 screen);

    // Read by the game during a frame.
    bool pressedThisFrame() const { return pressedThisFrame_; }
    bool releasedThisFrame() const { return releasedThisFrame_; }
    bool held() const { return held_; }
    Vec2 position() const { return position_; }

    // Called by the engine at the start of a tick: latches queued events for this frame.
    void beginFrame();

private:
    bool held_ = false, pressedThisFrame_ = false, releasedThisFrame_ = false;
    bool pendingDown_ = false, pendingUp_ = false, pendingHeld_ = false;
    Vec2 position_{}, pendingPosition_{};
};

// The main camera: centred on the world origin, 10 world units high, width by aspect ratio.
class Camera {
public:
    void setScreenSize(Vec2 pixels) { screen_ = pixels; }
    Vec2 screenSize() const { return screen_; }
    float viewHeight() const { return 10.0f; }
    float viewWidth() const { return viewHeight() * screen_.x / screen_.y; }
    // Screen pixels (origin bottom-left) to world units, and back.
    Vec2 screenToWorld(Vec2 screen) const;
    Vec2 worldToScreen(Vec2 world) const;
    // Interface canvas: reference width 720 units, 128 canvas units per world unit.
    static constexpr float kCanvasUnitsPerWorldUnit = 128.0f;

private:
    Vec2 screen_{720, 1280};
};

}  // namespace ch
