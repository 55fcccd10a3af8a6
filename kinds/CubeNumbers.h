// The numbers a cube can carry, 1 to kHighestNumber (a 25 dissolves).
#pragma once

inline constexpr int kLowestNumber = 1;
inline constexpr int kHighestNumber = 25;
