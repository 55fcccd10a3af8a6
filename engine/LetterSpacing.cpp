/*
 * Spreads the characters of laid-out text by editing its vertices in place. The text is first cut
 * into spans of the vertex stream, one per line. Each span is then spaced out, shifted back to
 * suit the alignment, and copied vertex by vertex into the quad list.
 */
#include "engine/LetterSpacing.h"

#include "engine/TextLayout.h"

namespace ch {

namespace {

struct LineSpan {
    // A vertex index, while count is in characters.
    size_t start = 0;
    size_t count = 0;  // characters (vertices: six each)
};

// Every line but the last owns its line feed's quad.
std::vector<LineSpan> lineSpans(std::string_view text) {
    std::vector<size_t> lengths{0};
    for (char32_t c : decodeUtf8(text)) {
        if (c == U'\n')
            lengths.push_back(0);
        else
            ++lengths.back();
    }
    std::vector<LineSpan> spans;
    size_t next = 0;
    for (size_t l = 0; l < lengths.size(); ++l) {
        const bool last = l + 1 == lengths.size();
        // A lone line also counts one extra quad; the caller's check against the stream size cuts
        // off what is not there.
        const size_t n = l == 0 || !last ? lengths[l] + 1 : lengths[l];
        spans.push_back({next, n});
        next += 6 * n;
    }
    return spans;
}

void writeQuad(TextMesh& mesh, size_t i) {
    size_t q = 0;
    // Drops the two repeated corners of each earlier character: vertex 7 becomes quad corner 5,
    // and vertex 10 below becomes 7.
    if (i % 6 < 3)
        q = i - 2 * (i / 6);
    else if (i % 6 == 4)
        q = 4 * (i / 6) + 3;
    else
        return;  // a duplicate corner
    if (q < mesh.quads.size()) mesh.quads[q] = mesh.stream[i];
}

// A remembered corner counts as unset while it is the zero vector.
void remember(Vec3& slot, Vec3 v, bool always) {
    if (always || slot == Vec3{}) slot = v;
}

}  // namespace

void spaceLetters(std::string_view text, TextAlign align, float spacing, TextMesh& mesh) {
    if (mesh.stream.empty()) return;
    const size_t size = mesh.stream.size();
    for (const LineSpan& line : lineSpans(text)) {
        Vec3 firstBefore, lastBefore, firstAfter, lastAfter;
        const size_t end = line.start + 6 * line.count;  // one past the span
        for (size_t i = line.start; i < end && i < size; ++i) {
            Vec3& v = mesh.stream[i];
            remember(firstBefore, v, false);
            remember(lastBefore, v, true);
            v.x += spacing * static_cast<float>((i - line.start) / 6);
            remember(firstAfter, v, false);
            remember(lastAfter, v, true);
        }
        // Both ends are compared before and after spacing. With three characters and spacing 2 the
        // last one moved by 4, so a centred line shifts by -2 and a right-aligned one by -4.
        float shift = 0;
        if (align == TextAlign::Center)
            shift = (firstBefore.x + lastBefore.x) / 2 - (firstAfter.x + lastAfter.x) / 2;
        else if (align == TextAlign::Right)
            shift = lastBefore.x - lastAfter.x;
        for (size_t i = line.start; i < end && i < size; ++i) {
            mesh.stream[i].x += shift;
            writeQuad(mesh, i);
        }
    }
}

}  // namespace ch
