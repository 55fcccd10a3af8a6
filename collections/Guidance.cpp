/*
 * Draws the eye to one control by shrinking a hole in a full-screen mask. Init converts the
 * control's corners to the root's coordinates, takes the hole's centre and final size from them,
 * and starts the hole wide enough to clear the screen. From then on update eases the size through
 * shrink, and setParam hands it to the mask's picture. A tap hides the mask and runs the callback.
 * Without a root or a control, Init aims at nothing.
 */
#include "collections/Guidance.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/Node.h"
#include "screens/ScreenKit.h"
#include "screens/UiKit.h"

namespace {
// Smaller changes are not written to the mask (a redraw of the whole screen each).
constexpr float kNoticeable = 0.5f;

float far(ch::Vec2 from, const std::array<ch::Vec2, 4>& corners, int a, int b) {
    return std::max((corners[a] - from).length(), (corners[b] - from).length());
}
}  // namespace

// decay approximates exp(-x) with a polynomial, which stays stable on long frames. From 100 at
// rest toward 0, smoothTime 0.2 and dt 0.1 give omega 10, x 1 and decay about 0.368, so the result
// is about 73.7 and the velocity about -368. The caller must keep one velocity per value and reset
// it when a new approach starts.
float smoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
    if (dt <= 0) return current;
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2 / smoothTime;
    const float x = omega * dt;
    const float decay = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
    const float change = current - target;
    const float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * decay;
    float out = target + (change + temp) * decay;
    // Never past the target.
    if ((target - current > 0) == (out > target)) {
        out = target;
        velocity = 0;
    }
    return out;
}

// Half-sizes come from the size times the world scale: 200 by 80 at scale 0.5 gives 50 and 20. The
// absolute value keeps the corner order under a mirrored scale; rotation is not taken into
// account. A node with neither picture nor button counts as 100 by 100.
std::array<ch::Vec2, 4> Guidance::cornersOf(const ch::Node* n) const {
    ch::Vec2 size{100, 100};
    auto* node = const_cast<ch::Node*>(n);
    if (node->image())
        size = node->image()->size;
    else if (node->button())
        size = node->button()->size;
    const ch::Vec3 s = node->lossyScale();
    const ch::Vec3 c = node->worldPosition();
    const float hw = size.x * std::fabs(s.x) / 2, hh = size.y * std::fabs(s.y) / 2;
    const ch::Vec3 world[4] = {{c.x - hw, c.y - hh, 0},
                               {c.x - hw, c.y + hh, 0},
                               {c.x + hw, c.y + hh, 0},
                               {c.x + hw, c.y - hh, 0}};
    std::array<ch::Vec2, 4> out;
    for (int i = 0; i < 4; ++i) out[i] = root->inverseTransformPoint(world[i]).xy();
    return out;
}

std::array<ch::Vec2, 4> Guidance::rootCorners() {
    const float w = ui::kScreenW / 2, h = ui::kScreenH / 2;
    return {ch::Vec2{-w, -h}, ch::Vec2{-w, h}, ch::Vec2{w, h}, ch::Vec2{w, -h}};
}

void Guidance::aimAt(ch::Node* t) {
    target = t;
    node()->setActive(true);
    // Over everything else on the screen.
    node()->setSiblingIndex(static_cast<int>(node()->parent()->childCount()));
}

void Guidance::setParam(const char* name, float value, float& written) {
    // Compared with the last value written, not the last frame's, so slow steps add up until they
    // are worth a write.
    if (std::fabs(value - written) < kNoticeable) return;
    written = value;
    if (ClickBtn && ClickBtn->image()) ClickBtn->image()->floatParams[name] = value;
}

void Guidance::update(float dt) {
    // A guided screen closed another way (Escape) takes its spotlight with it.
    if (owner && !owner->activeInHierarchy()) {
        node()->setActive(false);
        return;
    }
    shrink(dt);
}

void RectGuidance::start() {
    screens::onClick(ClickBtn, [this] {
        if (Currentindex == 5 || !node()->activeSelf()) return;
        // Hidden before nextStep runs, because the next step may aim this same mask and turn it on
        // again.
        node()->setActive(false);
        if (nextStep) nextStep(Currentindex + 1);
    });
}

void RectGuidance::Init(ch::Node* t, int index) {
    Currentindex = index;
    screens::setActive(Text ? Text->parent() : nullptr, index == 0 || index == 2);
    if (index == 0) screens::setText(Text, "Use diamond and gold to claim");
    if (index == 2) screens::setText(Text, "Play game and collect skin pieces");
    if (!t || !root) return;
    aimAt(t);
    const std::array<ch::Vec2, 4> c = cornersOf(t);
    // Half the width from the two bottom corners, half the height from the two left ones.
    targetOffsetX = (c[3] - c[0]).length() / 2;
    targetOffsetY = (c[1] - c[0]).length() / 2;
    center_ = (c[0] + c[2]) * 0.5f;
    if (ClickBtn && ClickBtn->image())
        ClickBtn->image()->vectorParams["_Center"] = {center_.x, center_.y, 0};
    const std::array<ch::Vec2, 4> screen = rootCorners();
    // The distance to the farther of two opposite corners is at least that to the farther side
    // edge, so the hole starts beyond the screen; a hole that is already wider keeps its size.
    currentOffsetX = std::max(currentOffsetX, far(center_, screen, 0, 2));
    currentOffsetY = std::max(currentOffsetY, far(center_, screen, 1, 3));
    velocityX_ = velocityY_ = 0;
    // Sizes are not negative, so -1 makes the first write of each pass the threshold in setParam.
    writtenX_ = writtenY_ = -1;
    setParam("_SliderX", currentOffsetX, writtenX_);
    setParam("_SliderY", currentOffsetY, writtenY_);
    placeHint();
}

void RectGuidance::shrink(float dt) {
    currentOffsetX = smoothDamp(currentOffsetX, targetOffsetX, velocityX_, shrinkTime, dt);
    currentOffsetY = smoothDamp(currentOffsetY, targetOffsetY, velocityY_, shrinkTime, dt);
    setParam("_SliderX", currentOffsetX, writtenX_);
    setParam("_SliderY", currentOffsetY, writtenY_);
}

// Under the hole when there is room, else over it.
void RectGuidance::placeHint() {
    ch::Node* bubble = Text ? Text->parent() : nullptr;
    if (!bubble) return;
    // Needs the centre and targetOffsetY of this Init. A centre at y 100 with half-height 60 gives
    // -40 below the hole, or 240 above it.
    const float below = center_.y - targetOffsetY - 80;
    const float y = below > -ui::kScreenH / 2 + 80 ? below : center_.y + targetOffsetY + 80;
    bubble->localPosition = {0, y, 0};
}

void CircleGuidance::start() {
    screens::onClick(ClickBtn, [this] {
        if (!node()->activeSelf()) return;
        // Runs while the mask is still up; the hide follows, so it would also undo a new Init made
        // inside pressed.
        if (pressed) pressed();
        node()->setActive(false);
    });
}

void CircleGuidance::Init(ch::Node* t) {
    if (!t || !root) return;
    aimAt(t);
    const std::array<ch::Vec2, 4> c = cornersOf(t);
    // Half the diagonal, so the circle takes in the control's corners: 60 by 80 gives 50.
    radius = (c[2] - c[0]).length() / 2;
    center_ = (c[0] + c[2]) * 0.5f;
    if (ClickBtn && ClickBtn->image())
        ClickBtn->image()->vectorParams["_Center"] = {center_.x, center_.y, 0};
    const std::array<ch::Vec2, 4> screen = rootCorners();
    // The farthest of the four screen corners, so the circle starts around the whole screen;
    // unlike the rectangle, it does not keep an earlier size.
    currentRadius = std::max(far(center_, screen, 0, 2), far(center_, screen, 1, 3));
    velocity_ = 0;
    written_ = -1;
    setParam("_Slider", currentRadius, written_);
}

void CircleGuidance::shrink(float dt) {
    currentRadius = smoothDamp(currentRadius, radius, velocity_, shrinkTime, dt);
    setParam("_Slider", currentRadius, written_);
}
