/*
 * Turns a label's text into glyph corners on a monospace grid. layOutText passes the bytes through
 * decodeUtf8, then walks the code points with a line and a column counter and adds four corners
 * for each one that is not a space. Neither function keeps state between calls, and an empty text
 * gives an empty result.
 */
#include "engine/TextLayout.h"

namespace ch {

std::vector<char32_t> decodeUtf8(std::string_view text) {
    std::vector<char32_t> out;
    size_t i = 0;
    while (i < text.size()) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        int extra = c < 0x80           ? 0
                    : (c >> 5) == 0x6  ? 1
                    : (c >> 4) == 0xE  ? 2
                    : (c >> 3) == 0x1E ? 3
                                       : -1;
        char32_t cp = extra == 0 ? c : extra == 1 ? c & 0x1F : extra == 2 ? c & 0x0F : c & 0x07;
        bool ok = extra >= 0;
        for (int k = 1; ok && k <= extra; ++k) {
            if (i + static_cast<size_t>(k) >= text.size()) {
                ok = false;
                break;
            }
            unsigned char cc = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
            if ((cc >> 6) != 0x2) ok = false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        if (!ok) {  // a stray byte counts as one character
            out.push_back(0xFFFD);
            // Only the lead byte is skipped, so the bytes after it are decoded afresh: a text cut
            // off after E2 82 gives two U+FFFD.
            ++i;
            continue;
        }
        out.push_back(cp);
        i += static_cast<size_t>(extra) + 1;
    }
    return out;
}

TextLayout layOutText(std::string_view text, float fontSize, ch::Vec2 rectSize) {
    TextLayout layout;
    const float advance = fontSize * 0.5f;
    const float left = -rectSize.x * 0.5f;
    const float top = rectSize.y * 0.5f;
    int line = 0, column = 0;
    for (char32_t c : decodeUtf8(text)) {
        if (c == U' ') {
            ++column;
            continue;
        }
        float x0 = left + static_cast<float>(column) * advance;
        float x1 = c == U'\n' ? x0 : x0 + advance;
        float y1 = top - static_cast<float>(line) * fontSize;
        float y0 = y1 - fontSize;
        layout.vertices.insert(layout.vertices.end(), {{x0, y1}, {x1, y1}, {x1, y0}, {x0, y0}});
        if (c == U'\n') {
            ++line;
            column = 0;
        } else {
            ++column;
        }
    }
    return layout;
}

}  // namespace ch
