// The main camera: centred on the world origin, viewHeight world units high, width by the
// screen's aspect ratio; and the interface canvas's scale. Both come from EngineOptions.
#pragma once
#include "engine/Math.h"

namespace ch {

class Camera {
  public:
    Camera(float viewHeight, float canvasUnitsPerWorldUnit)
        : viewHeight_(viewHeight), canvasUnits_(canvasUnitsPerWorldUnit) {}
    void setScreenSize(Vec2 pixels) { screen_ = pixels; }
    Vec2 screenSize() const { return screen_; }
    float viewHeight() const { return viewHeight_; }
    float viewWidth() const { return viewHeight_ * screen_.x / screen_.y; }
    // Screen pixels (origin bottom-left) to world units, and back.
    Vec2 screenToWorld(Vec2 screen) const;
    Vec2 worldToScreen(Vec2 world) const;
    // Interface canvas units per world unit.
    float canvasUnitsPerWorldUnit() const { return canvasUnits_; }

  private:
    Vec2 screen_{720, 1280};
    float viewHeight_;
    float canvasUnits_;
};

}  // namespace ch
