// Letter spacing on a text's vertex stream: how far each character moves, by alignment.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "effects/TextSpacing.h"
#include "engine/Engine.h"
#include "engine/LetterSpacing.h"
#include "engine/Log.h"
#include "engine/Node.h"

using ch::TextAlign;
using ch::TextMesh;
using ch::Vec3;

namespace {

constexpr float kWidth = 10;

// One quad a character, lines laid out `kWidth` a character around x = 0 (the line feed
// a quad of no width at its line's end), each line 20 lower. Stream corners 0 1 2 2 3 0.
TextMesh meshOf(const std::vector<int>& lineLengths, TextAlign align) {
    TextMesh m;
    for (size_t l = 0; l < lineLengths.size(); ++l) {
        const float w = kWidth * static_cast<float>(lineLengths[l]);
        // A line of 2 characters is 20 wide, so it starts at -50 when left, at 30 when right
        // (ending at 50) and at -10 when centred.
        const float left = align == TextAlign::Left    ? -50
                           : align == TextAlign::Right ? 50 - w
                                                       : -w / 2;
        const float top = -20 * static_cast<float>(l);
        // Only a line with another after it gets a line feed quad, so {2, 2} makes 3 + 2 = 5
        // quads: 30 stream vertices and 20 corners.
        const bool feed = l + 1 < lineLengths.size();
        for (int c = 0; c < lineLengths[l] + (feed ? 1 : 0); ++c) {
            const float x0 = left + kWidth * static_cast<float>(c);
            const float x1 = c < lineLengths[l] ? x0 + kWidth : x0;
            const Vec3 q[4] = {{x0, top, 0}, {x1, top, 0}, {x1, top - 10, 0}, {x0, top - 10, 0}};
            for (int k : {0, 1, 2, 2, 3, 0}) m.stream.push_back(q[k]);
            for (const Vec3& v : q) m.quads.push_back(v);
        }
    }
    return m;
}

// `text` and `lines` must describe the same layout, since the mesh is built from `lines` alone
// while the spacing is given `text`.
struct Case {
    const char* name;
    std::string text;
    std::vector<int> lines;
    TextAlign align;
    std::vector<float> moved;  // each character's shift, line feeds included
};

// A shift is the character's index in its line times the spacing of 2, less nothing for left, half
// the line's last shift for centre and all of it for right. In "ab\n" the feed has index 2, so 0,
// 2, 4 becomes -2, 0, 2 when centred and -4, -2, 0 when right; "cd" has no feed, so 0, 2 becomes
// -1, 1 or -2, 0.
const Case kCases[] = {
    // The line feed's quad is the first line's last vertex; the last line ends on its last
    // character's first corner.
    {"centred_two_lines", "ab\ncd", {2, 2}, TextAlign::Center, {-2, 0, 2, -1, 1}},
    {"right_two_lines", "ab\ncd", {2, 2}, TextAlign::Right, {-4, -2, 0, -2, 0}},
    {"left_two_lines", "ab\ncd", {2, 2}, TextAlign::Left, {0, 2, 4, 0, 2}},
    {"no_line_feed_is_one_line", "abc", {3}, TextAlign::Center, {-2, 0, 2}},
    {"characters_not_bytes",
     "\xc3\xa4"
     "b\ncd",
     {2, 2},
     TextAlign::Center,
     {-2, 0, 2, -1, 1}},
};

class LetterSpacingTest : public ::testing::TestWithParam<Case> {};

TEST_P(LetterSpacingTest, MovesEachCharacterByItsPlaceAndKeepsTheAlignment) {
    const Case& c = GetParam();
    const TextMesh before = meshOf(c.lines, c.align);
    TextMesh mesh = before;
    ch::spaceLetters(c.text, c.align, 2, mesh);
    // Fatal, because the loop below indexes `moved` by i / 6 and a longer stream would read past
    // its end.
    ASSERT_EQ(mesh.stream.size(), 6 * c.moved.size());
    for (size_t i = 0; i < mesh.stream.size(); ++i) {
        EXPECT_FLOAT_EQ(mesh.stream[i].x - before.stream[i].x, c.moved[i / 6]) << "vertex " << i;
        EXPECT_FLOAT_EQ(mesh.stream[i].y, before.stream[i].y);
    }
    // The quad list follows the stream.
    for (size_t q = 0; q < mesh.quads.size(); ++q)
        EXPECT_FLOAT_EQ(mesh.quads[q].x - before.quads[q].x, c.moved[q / 4]) << "corner " << q;
}

// Case names become test names, where GoogleTest takes only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Texts, LetterSpacingTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LetterSpacing, LeavesAMeshWithoutVerticesAlone) {
    TextMesh mesh;
    // A corner with no stream behind it: the text has characters to space, yet nothing may be
    // added or moved.
    mesh.quads = {{1, 2, 0}};
    ch::spaceLetters("ab\ncd", TextAlign::Center, 2, mesh);
    EXPECT_TRUE(mesh.stream.empty());
    EXPECT_EQ(mesh.quads.size(), 1u);
    EXPECT_EQ(mesh.quads[0], (Vec3{1, 2, 0}));
}

TEST(TextSpacing, SpacesTheNodesTextAndTellsTheRenderer) {
    ch::Engine e;
    ch::Node* n = e.root().addChild("label");
    auto& t = n->addText();
    t.text = "ab\ncd";
    t.align = TextAlign::Right;
    auto* spacing = n->addBehaviour<TextSpacing>();
    spacing->_textSpacing = 2;
    // The behaviour was enabled on being added, before the spacing was set; hiding and showing the
    // node enables it again with the value 2.
    n->setActive(false);
    n->setActive(true);
    EXPECT_FLOAT_EQ(t.letterSpacing, 2);
    TextMesh mesh = meshOf({2, 2}, TextAlign::Right);
    const TextMesh before = mesh;
    EXPECT_TRUE(spacing->ModifyMesh(mesh));
    // Stream vertex 6 is the first corner of character 1: its 1 * 2 less the feed's 2 * 2 gives
    // -2.
    EXPECT_FLOAT_EQ(mesh.stream[6].x - before.stream[6].x, -2);  // "b" on a right line
    n->setActive(false);
    EXPECT_FLOAT_EQ(t.letterSpacing, 0);
}

TEST(TextSpacing, ReportsAMissingTextAndChangesNothing) {
    ch::Engine e;
    ch::Node* n = e.root().addChild("picture");
    auto* spacing = n->addBehaviour<TextSpacing>();
    TextMesh mesh = meshOf({2}, TextAlign::Center);
    const TextMesh before = mesh;
    // The capture starts after the behaviour was added, so the message must come from `ModifyMesh`
    // itself.
    ch::LogCapture log;
    EXPECT_FALSE(spacing->ModifyMesh(mesh));
    EXPECT_TRUE(log.contains("Missing Text component"));
    EXPECT_EQ(mesh.stream, before.stream);
}

}  // namespace
