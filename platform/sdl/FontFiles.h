// Finds the text's font files through fontconfig, so a system that keeps its fonts
// elsewhere still draws them; the packaged path is the fall-back (and all the browser has).
#pragma once
#include <string>

namespace ch {

// The file of family in style ("DejaVu Sans", "Bold"); packaged when fontconfig knows no
// such family (or is not there), and fontconfig's nearest face when packaged is missing too.
// Looked up once per (family, style) and kept.
std::string findFont(const std::string& family, const std::string& style,
                     const std::string& packaged);

}  // namespace ch
