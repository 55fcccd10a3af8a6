// The layout of a text part (TextPart) as the game measures it, to find where a character
// sits in a label: a monospace grid.
// Every character advances half the font size; lines are the font size high and break only
// at '\n'; the text starts at the top-left corner of the label's rectangle (which is centred
// on the node). Spaces make no glyph quad; every other character, line breaks included, makes
// one quad of four vertices (a line break's quad has no width, at the end of its line).
#pragma once
#include <string_view>
#include <vector>

#include "engine/Math.h"

namespace ch {

struct TextLayout {
    std::vector<Vec2> vertices;  // four per quad, in the label's local units
};

// Characters are UTF-8 code points.
TextLayout layOutText(std::string_view text, float fontSize, Vec2 rectSize);
std::vector<char32_t> decodeUtf8(std::string_view text);

}  // namespace ch
