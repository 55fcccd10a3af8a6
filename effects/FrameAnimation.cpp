/*
 * Runs two separate timer chains, in which each step books the next: "frames" changes the picture
 * and "fade" moves value towards kFadeGoal and writes it, clamped, to the group's opacity. Showing
 * the node starts both; HidingImage restarts the "fade" chain with its own steps and deactivates
 * the node at the end.
 */
#include "effects/FrameAnimation.h"

#include <algorithm>

#include "engine/Node.h"

namespace {
constexpr int kFadeSteps = 4;
constexpr double kFadeWait = 0.05;
constexpr float kFadeGoal = 3;  // past full opacity, so the group is clamped at 1 early
}  // namespace

void PlayImageAnimation_r1::onEnable() {
    image = node()->image();
    playFrom(0);
}

void PlayImageAnimation_r1::playFrom(size_t frame) {
    // An empty list retries on the next frame and shows nothing.
    if (imageList.empty()) {
        nextFrame([this] { playFrom(0); }, "frames");
        return;
    }
    // Wraps after the last picture, and also when the list became shorter between two steps.
    if (frame >= imageList.size()) frame = 0;
    if (image) image->picture = imageList[frame];
    after(
        speen, [this, frame] { playFrom(frame + 1); }, "frames");
}

void PlayImageAnimation::onEnable() {
    PlayImageAnimation_r1::onEnable();
    // A chain left from before would otherwise keep changing value beside the new one.
    stopTimer("fade");
    value = 0;
    fadeInStep(kFadeSteps);
}

void PlayImageAnimation::applyValue() {
    if (CanvasGroup && CanvasGroup->canvasGroup())
        CanvasGroup->canvasGroup()->alpha = std::clamp(value, 0.0f, 1.0f);
}

void PlayImageAnimation::fadeInStep(int left) {
    if (left == 0) return;
    // Each step covers a tenth of the remaining way: 0.3, 0.57, 0.813, then about 1.03, which is
    // clamped to 1.
    value = value + (kFadeGoal - value) * 0.1f;
    applyValue();
    after(
        kFadeWait, [this, left] { fadeInStep(left - 1); }, "fade");
}

void PlayImageAnimation::HidingImage() {
    if (!node()->activeInHierarchy()) return;
    stopTimer("fade");
    value = 0;
    hideStep(kFadeSteps);
}

void PlayImageAnimation::hideStep(int left) {
    if (left == 0) {
        node()->setActive(false);
        return;
    }
    value = kFadeGoal + (value - kFadeGoal) * 0.1f;
    applyValue();
    after(
        kFadeWait, [this, left] { hideStep(left - 1); }, "fade");
}
