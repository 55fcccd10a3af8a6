/*
 * Edits the text of an input field while keeping whole UTF-8 characters. Typed bytes are split
 * into sequences, and each one is dropped, appended or stops the input at the limit. Backspace and
 * length find character starts by skipping continuation bytes.
 */
#include "engine/Node.h"

namespace ch {
namespace {

// The length of the UTF-8 sequence starting at s[i], or 0 when it is not a whole, valid one.
size_t sequenceAt(std::string_view s, size_t i) {
    const auto lead = static_cast<unsigned char>(s[i]);
    size_t n = lead < 0x80         ? 1
               : (lead >> 5) == 6  ? 2
               : (lead >> 4) == 14 ? 3
               : (lead >> 3) == 30 ? 4
                                   : 0;
    // Checked before the loop so that it cannot read past the end of s.
    if (n == 0 || i + n > s.size()) return 0;
    for (size_t k = 1; k < n; ++k)
        if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 0;
    if (n == 2 && lead < 0xC2) return 0;  // overlong
    return n;
}

}  // namespace

bool InputFieldPart::insert(std::string_view typed) {
    bool changed = false;
    size_t count = length();
    for (size_t i = 0; i < typed.size();) {
        const size_t n = sequenceAt(typed, i);
        if (n == 0) {
            ++i;  // a stray byte is dropped, never kept half
            continue;
        }
        const auto c = static_cast<unsigned char>(typed[i]);
        const bool control = n == 1 && (c < 0x20 || c == 0x7F);
        if (!control) {
            // Stops the whole input, so a shorter piece later on cannot slip in.
            if (characterLimit > 0 && count >= characterLimit) break;
            text.append(typed.substr(i, n));
            ++count;
            changed = true;
        }
        i += n;
    }
    return changed;
}

bool InputFieldPart::backspace() {
    if (text.empty()) return false;
    // Walks back to the lead byte: in "a" plus a two-byte character, end goes from 2 to 1 and "a"
    // remains.
    size_t end = text.size() - 1;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    text.erase(end);
    return true;
}

size_t InputFieldPart::length() const {
    size_t n = 0;
    for (char c : text) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

}  // namespace ch
