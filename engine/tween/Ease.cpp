/*
 * Maps a tween's linear progress to an eased factor through one switch, with no state kept between
 * calls. The arithmetic is done in double and narrowed to float on return. Each curve goes from 0
 * at t = 0 to 1 at t = 1, and the Back curves leave that range on the way. t is not clamped here,
 * so callers must keep it in [0, 1].
 */
#include "engine/tween/Ease.h"

#include <cmath>

namespace ch {

namespace {
constexpr double kPi = 3.14159265358979323846;
// Widens the overshoot for InOutBack, whose two halves each cover only half the height: the
// default 1.70158 becomes about 2.595.
constexpr double kInOutBackScale = 1.525;
}  // namespace

float evaluateEase(Ease ease, float tf, float overshoot) {
    const double t = tf;
    const double s = overshoot;
    switch (ease) {
        case Ease::Linear:
            return tf;
        case Ease::InSine:
            return static_cast<float>(1 - std::cos(t * kPi / 2));
        case Ease::OutSine:
            return static_cast<float>(std::sin(t * kPi / 2));
        case Ease::InOutSine:
            return static_cast<float>(-0.5 * (std::cos(kPi * t) - 1));
        case Ease::InQuad:
            return static_cast<float>(t * t);
        case Ease::OutQuad:
            return static_cast<float>(-t * (t - 2));
        case Ease::InOutQuad: {
            // The InOut curves join two halves at t = 0.5, where both formulas must give 0.5. At t
            // = 0.75, u is -0.5 and the result is 1 - 0.125 = 0.875.
            if (t < 0.5) return static_cast<float>(2 * t * t);
            const double u = 2 * t - 2;
            return static_cast<float>(1 - u * u / 2);
        }
        case Ease::InCubic:
            return static_cast<float>(t * t * t);
        case Ease::OutCubic: {
            const double u = t - 1;
            return static_cast<float>(u * u * u + 1);
        }
        case Ease::InOutCubic: {
            if (t < 0.5) return static_cast<float>(4 * t * t * t);
            const double u = 2 * t - 2;
            return static_cast<float>(u * u * u / 2 + 1);
        }
        case Ease::InQuart:
            return static_cast<float>(t * t * t * t);
        case Ease::OutQuart: {
            const double u = t - 1;
            return static_cast<float>(1 - u * u * u * u);
        }
        case Ease::InOutQuart: {
            if (t < 0.5) return static_cast<float>(8 * t * t * t * t);
            const double u = t - 1;
            return static_cast<float>(1 - 8 * u * u * u * u);
        }
        case Ease::InQuint:
            return static_cast<float>(t * t * t * t * t);
        case Ease::OutQuint: {
            const double u = t - 1;
            return static_cast<float>(u * u * u * u * u + 1);
        }
        case Ease::InOutQuint: {
            if (t < 0.5) return static_cast<float>(16 * t * t * t * t * t);
            const double u = t - 1;
            return static_cast<float>(1 + 16 * u * u * u * u * u);
        }
        // The exponential curves are pinned at their ends so they start and stop exactly.
        case Ease::InExpo:
            // The power alone would give 2^-10, about 0.001, at t = 0.
            if (t <= 0) return 0;
            return static_cast<float>(std::pow(2.0, 10 * (t - 1)));
        case Ease::OutExpo:
            if (t >= 1) return 1;
            return static_cast<float>(1 - std::pow(2.0, -10 * t));
        case Ease::InOutExpo:
            if (t <= 0) return 0;
            if (t >= 1) return 1;
            if (t < 0.5) return static_cast<float>(0.5 * std::pow(2.0, 20 * t - 10));
            return static_cast<float>(0.5 * (2 - std::pow(2.0, -20 * t + 10)));
        case Ease::InBack:
            return static_cast<float>(t * t * ((s + 1) * t - s));
        case Ease::OutBack: {
            // u runs from -1 to 0. With the default overshoot, t = 0.5 gives 0.25 * 0.351 + 1,
            // about 1.088: past the goal before settling on 1.
            const double u = t - 1;
            return static_cast<float>(u * u * ((s + 1) * u + s) + 1);
        }
        case Ease::InOutBack: {
            const double s2 = s * kInOutBackScale;
            if (t < 0.5) {
                const double u = 2 * t;
                return static_cast<float>(0.5 * (u * u * ((s2 + 1) * u - s2)));
            }
            const double u = 2 * t - 2;
            // At t = 0.5, u is -1 and the s2 terms cancel, so the halves meet at 0.5 whatever the
            // overshoot.
            return static_cast<float>(0.5 * (u * u * ((s2 + 1) * u + s2) + 2));
        }
    }
    // Reached only when ease holds none of the listed values; progress then stays linear.
    return tf;
}

}  // namespace ch
