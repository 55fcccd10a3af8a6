/*
 * Builds and reads the text form of cell addresses and links. parseLocation rejects malformed
 * text, while locationX and locationY fall back to 0; all three read numbers through readInt.
 */
#include "board/Location.h"

#include <charconv>

namespace board {
namespace {
std::optional<int> readInt(std::string_view s) {
    if (s.empty()) return std::nullopt;
    int v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // The whole text must be used up: "12a" stops early and an overflowing number sets ec, so both
    // give nothing. This also rejects "1,2,3", whose second half is "2,3".
    if (ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
    return v;
}
}  // namespace

Location makeLocation(int x, int y) {
    return std::to_string(x) + "," + std::to_string(y);
}

std::optional<std::pair<int, int>> parseLocation(std::string_view loc) {
    auto comma = loc.find(',');
    if (comma == std::string_view::npos) return std::nullopt;
    auto x = readInt(loc.substr(0, comma));
    auto y = readInt(loc.substr(comma + 1));
    if (!x || !y) return std::nullopt;
    return std::pair{*x, *y};
}

std::string makeLink(std::string_view a, std::string_view b) {
    std::string s(a);
    s += '~';
    s += b;
    return s;
}

std::optional<std::pair<Location, Location>> parseLink(std::string_view text) {
    const size_t cut = text.find('~');
    if (cut == std::string_view::npos) return std::nullopt;
    return std::pair{Location(text.substr(0, cut)), Location(text.substr(cut + 1))};
}

int locationX(std::string_view loc) {
    auto comma = loc.find(',');
    // Without a comma the whole text is read, so "7" gives column 7.
    return readInt(loc.substr(0, comma)).value_or(0);
}

int locationY(std::string_view loc) {
    auto comma = loc.find(',');
    if (comma == std::string_view::npos) return 0;
    return readInt(loc.substr(comma + 1)).value_or(0);
}
}  // namespace board
