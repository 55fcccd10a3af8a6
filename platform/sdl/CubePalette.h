// Colours of the generated art: one distinct face colour per cube number 1..25, and the
// board's plain colours. Pure data, shared by the texture generator and its tests.
#pragma once
#include <cstdint>

namespace ch {

struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};

// Face colour of a cube number (1..25); numbers outside the range get a neutral grey.
Rgb cubeFaceColor(int number);
// Text colour that reads well on the given face colour (near black or white).
Rgb cubeTextColor(Rgb face);

inline constexpr Rgb kBoardBackground{38, 44, 66};
inline constexpr Rgb kCellColor{58, 66, 96};
inline constexpr Rgb kWindowBackground{22, 26, 40};

}  // namespace ch
