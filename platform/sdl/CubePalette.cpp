/*
 * Derives cube face colours by computation, not from a table of colours. The cube's number picks a
 * hue, a saturation and a brightness, fromHsv turns these into bytes, and the ink for the digits
 * follows from the finished face colour.
 */
#include "platform/sdl/CubePalette.h"

#include <cmath>

namespace ch {

namespace {

Rgb fromHsv(float h, float s, float v) {
    const float c = v * s;
    const float hp = std::fmod(h, 360.0f) / 60.0f;
    const float x = c * (1 - std::fabs(std::fmod(hp, 2.0f) - 1));
    float r = 0, g = 0, b = 0;
    if (hp < 1) {
        r = c, g = x;
    } else if (hp < 2) {
        r = x, g = c;
    } else if (hp < 3) {
        g = c, b = x;
    } else if (hp < 4) {
        g = x, b = c;
    } else if (hp < 5) {
        r = x, b = c;
    } else {
        r = c, b = x;
    }
    // m lifts all three channels equally, so the strongest one ends at v and the weakest at v - c.
    const float m = v - c;
    auto byte = [](float f) { return static_cast<uint8_t>(std::lround(f * 255.0f)); };
    return {byte(r + m), byte(g + m), byte(b + m)};
}

}  // namespace

Rgb cubeFaceColor(int number) {
    if (number < 1 || number > 25) return {128, 128, 128};
    // The golden angle keeps neighbouring numbers far apart on the colour wheel; three
    // saturation / brightness steps separate numbers whose hues come close.
    const int i = number - 1;
    // Number 2 has i = 1: hue 302.5, saturation 0.45, brightness 0.90. Saturation changes with
    // each number, brightness after every third.
    const float hue = std::fmod(i * 137.508f + 165.0f, 360.0f);
    static constexpr float kSat[3] = {0.75f, 0.45f, 0.90f};
    static constexpr float kVal[3] = {0.90f, 0.70f, 0.95f};
    return fromHsv(hue, kSat[i % 3], kVal[(i / 3) % 3]);
}

Rgb cubeTextColor(Rgb face) {
    const float luma = 0.299f * face.r + 0.587f * face.g + 0.114f * face.b;
    return luma > 150 ? Rgb{30, 30, 40} : Rgb{255, 255, 255};
}

}  // namespace ch
