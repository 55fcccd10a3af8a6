/*
 * Maps pixels to world units and back: at 720 by 1280 and view height 10, pixel (720, 1280) is
 * world (2.8125, 5).
 */
#include "engine/Camera.h"

namespace ch {

Vec2 Camera::screenToWorld(Vec2 screen) const {
    const float w = viewWidth(), h = viewHeight();
    return {screen.x / screen_.x * w - w / 2, screen.y / screen_.y * h - h / 2};
}

Vec2 Camera::worldToScreen(Vec2 world) const {
    const float w = viewWidth(), h = viewHeight();
    return {(world.x + w / 2) / w * screen_.x, (world.y + h / 2) / h * screen_.y};
}

}  // namespace ch
