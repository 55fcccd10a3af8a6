// Cell addresses: the text "x,y" (column 0..5 left to right, row 0..8 bottom to top, row -1
// the incoming row), the link text "a~b", and the board's fixed sizes.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "kinds/CubeNumbers.h"

using Location = std::string;

namespace board {
inline constexpr int kColumns = 6;
inline constexpr int kRows = 9;
inline constexpr int kTopRow = 8;
inline constexpr int kIncomingRow = -1;
inline constexpr int kCells = kColumns * kRows;

Location makeLocation(int x, int y);
// Column and row of a well-formed location; 0 for a half that does not read.
int locationX(std::string_view loc);
int locationY(std::string_view loc);
// Strict reading for stored texts: two signed decimal integers joined by one comma.
std::optional<std::pair<int, int>> parseLocation(std::string_view loc);
// A stored link: two locations joined by "~".
std::string makeLink(std::string_view a, std::string_view b);
// The two locations of a link text, split at its first "~" (not read further); nothing
// when it has no "~".
std::optional<std::pair<Location, Location>> parseLink(std::string_view text);
inline bool isCell(int x, int y) {
    return x >= 0 && x < kColumns && y >= 0 && y < kRows;
}
inline bool isBoardPlace(int x, int y) {
    return x >= 0 && x < kColumns && y >= kIncomingRow && y < kRows;
}
}  // namespace board
