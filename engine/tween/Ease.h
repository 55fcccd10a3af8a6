// The standard easing curves, as the well-known tween engines define them.
#pragma once

namespace ch {

enum class Ease {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InExpo,
    OutExpo,
    InOutExpo,
    InBack,
    OutBack,
    InOutBack,
};

constexpr float kDefaultOvershoot = 1.70158f;
// The default easing of moves that name none.
constexpr Ease kDefaultEase = Ease::OutQuad;

// t in [0, 1]; Back curves use the overshoot s (InOutBack scales it by 1.525).
float evaluateEase(Ease ease, float t, float overshoot = kDefaultOvershoot);

}  // namespace ch
