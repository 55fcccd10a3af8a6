// Letter spacing on a text's vertex stream: six vertices a character (two triangles, the
// line feed included), mirrored into the four-a-character quad list.
#pragma once
#include <string_view>
#include <vector>

#include "engine/Math.h"
#include "engine/TextAlign.h"

namespace ch {

struct TextMesh {
    std::vector<Vec3> stream;  // six a character: quad corners 0 1 2, then 2 (again) 3 0
    std::vector<Vec3> quads;   // four a character
};

// Moves the k-th character of every line right by k x spacing, then shifts the line back so
// a centred line stays centred and a right-aligned one keeps its right end. Lines break at
// '\n' in `text` (UTF-8); a mesh without vertices is left as it is.
void spaceLetters(std::string_view text, TextAlign align, float spacing, TextMesh& mesh);

}  // namespace ch
