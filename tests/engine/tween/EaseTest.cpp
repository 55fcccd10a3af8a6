#include <gtest/gtest.h>

#include <cmath>

#include "engine/tween/Ease.h"

namespace ch {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kS = 1.70158;

struct EaseCase {
    const char* name;
    Ease ease;
    float overshoot;
    double expected[5];  // at t = 0, 0.25, 0.5, 0.75, 1
};

// Expected values worked out from the curve definitions by hand.
const EaseCase kCases[] = {
    {"Linear", Ease::Linear, kDefaultOvershoot, {0, 0.25, 0.5, 0.75, 1}},
    {"InSine",
     Ease::InSine,
     kDefaultOvershoot,
     {0, 1 - std::cos(kPi / 8), 1 - std::sqrt(0.5), 1 - std::cos(3 * kPi / 8), 1}},
    {"InQuad", Ease::InQuad, kDefaultOvershoot, {0, 0.0625, 0.25, 0.5625, 1}},
    {"OutQuad", Ease::OutQuad, kDefaultOvershoot, {0, 0.4375, 0.75, 0.9375, 1}},
    {"InCubic", Ease::InCubic, kDefaultOvershoot, {0, 0.015625, 0.125, 0.421875, 1}},
    {"OutCubic", Ease::OutCubic, kDefaultOvershoot, {0, 0.578125, 0.875, 0.984375, 1}},
    // 4 t^3 below the middle, 1 - 4 (1 - t)^3 above it.
    {"InOutCubic", Ease::InOutCubic, kDefaultOvershoot, {0, 0.0625, 0.5, 0.9375, 1}},
    {"InQuart", Ease::InQuart, kDefaultOvershoot, {0, 0.00390625, 0.0625, 0.31640625, 1}},
    {"OutQuart", Ease::OutQuart, kDefaultOvershoot, {0, 0.68359375, 0.9375, 0.99609375, 1}},
    {"InQuint", Ease::InQuint, kDefaultOvershoot, {0, 0.0009765625, 0.03125, 0.2373046875, 1}},
    // 2^(10 (t - 1)), pinned to 0 at t = 0.
    {"InExpo",
     Ease::InExpo,
     kDefaultOvershoot,
     {0, std::pow(2.0, -7.5), 0.03125, std::pow(2.0, -2.5), 1}},
    // t^2 ((s + 1) t - s)
    {"InBack",
     Ease::InBack,
     kDefaultOvershoot,
     {0, 0.0625 * ((kS + 1) * 0.25 - kS), 0.25 * ((kS + 1) * 0.5 - kS),
      0.5625 * ((kS + 1) * 0.75 - kS), 1}},
    // (t - 1)^2 ((s + 1)(t - 1) + s) + 1
    {"OutBack",
     Ease::OutBack,
     kDefaultOvershoot,
     {0, 0.5625 * ((kS + 1) * -0.75 + kS) + 1, 0.25 * ((kS + 1) * -0.5 + kS) + 1,
      0.0625 * ((kS + 1) * -0.25 + kS) + 1, 1}},
    // s' = 1.525 s; below the middle 0.5 u^2 ((s'+1) u - s') with u = 2t, above it
    // 0.5 (u^2 ((s'+1) u + s') + 2) with u = 2t - 2.
    {"InOutBack",
     Ease::InOutBack,
     kDefaultOvershoot,
     {0, 0.5 * 0.25 * ((kS * 1.525 + 1) * 0.5 - kS * 1.525), 0.5,
      0.5 * (0.25 * ((kS * 1.525 + 1) * -0.5 + kS * 1.525) + 2), 1}},
    {"InOutBack s=3",
     Ease::InOutBack,
     3.0f,
     {0, 0.5 * 0.25 * ((4.575 + 1) * 0.5 - 4.575), 0.5,
      0.5 * (0.25 * ((4.575 + 1) * -0.5 + 4.575) + 2), 1}},
    {"OutBack s=0", Ease::OutBack, 0.0f, {0, 0.578125, 0.875, 0.984375, 1}},
};

TEST(Ease, KnownValuesAtQuarterPoints) {
    const float ts[5] = {0, 0.25f, 0.5f, 0.75f, 1};
    for (const auto& c : kCases) {
        for (int i = 0; i < 5; ++i) {
            EXPECT_NEAR(evaluateEase(c.ease, ts[i], c.overshoot), c.expected[i], 1e-5)
                << c.name << " at t=" << ts[i];
        }
    }
}

TEST(Ease, BackCurvesOvershoot) {
    EXPECT_LT(evaluateEase(Ease::InBack, 0.25f), 0.0f);
    EXPECT_GT(evaluateEase(Ease::OutBack, 0.75f), 1.0f);
    // A larger overshoot pulls further back.
    EXPECT_LT(evaluateEase(Ease::InBack, 0.25f, 3.0f), evaluateEase(Ease::InBack, 0.25f));
}

TEST(Ease, EveryCurveStartsAtZeroAndEndsAtOne) {
    for (int e = 0; e <= static_cast<int>(Ease::InOutBack); ++e) {
        EXPECT_NEAR(evaluateEase(static_cast<Ease>(e), 0), 0, 1e-6) << e;
        EXPECT_NEAR(evaluateEase(static_cast<Ease>(e), 1), 1, 1e-6) << e;
    }
}

}  // namespace
}  // namespace ch
