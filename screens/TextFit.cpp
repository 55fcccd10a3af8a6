/*
 * Shrinks a text's font by its character count, without measuring glyphs.
 */
#include "screens/TextFit.h"

#include "engine/Node.h"
#include "engine/TextLayout.h"

float TextFit::fittedSize(std::string_view text, float width, float full) {
    const size_t characters = ch::decodeUtf8(text).size();
    if (characters == 0 || width <= 0) return full;
    // Four characters in a width of 140 give 140 / (4 * 0.7) = 50.
    const float size = width / (static_cast<float>(characters) * kWidestDigit);
    return size < full ? size : full;
}

void TextFit::fit() {
    ch::TextPart* t = node() ? node()->text() : nullptr;
    if (!t) return;
    // Remembered once, before any shrinking; otherwise a shortened text could never grow back.
    if (fullSize <= 0) fullSize = t->fontSize;
    t->fontSize = fittedSize(t->text, t->size.x, fullSize);
}
