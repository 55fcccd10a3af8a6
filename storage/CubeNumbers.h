// The numbers a cube can carry, 1 to kHighestNumber (a 25 dissolves). Shared by the
// configuration check, the economy and the board, which all sit above storage.
#pragma once

inline constexpr int kLowestNumber = 1;
inline constexpr int kHighestNumber = 25;
