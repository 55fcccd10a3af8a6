// The shared helper operations, on a small engine where they need one.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

#include "engine/Engine.h"
#include "engine/Node.h"
#include "storage/Config.h"
#include "storage/GetSystemData.h"
#include "storage/MemoryStore.h"
#include "storage/SaveDataManger.h"

namespace {

// Members are destroyed in reverse order, so the store, declared first, outlives the engine that
// holds a pointer to it. The node under the engine's root holds the behaviour; sys only points to
// it.
class GetSystemDataTest : public ::testing::Test {
  protected:
    ch::MemoryStore store;
    SaveDataManger save{store};
    ch::Engine engine;
    GetSystemData* sys = nullptr;

    void SetUp() override {
        // The store is given first because a behaviour asked to wipe does so while it is being
        // added, and needs the engine's store at that moment.
        SaveDataManger::give(engine, &store);
        sys = engine.root().addChild("GetSystemData")->addBehaviour<GetSystemData>();
    }
};

TEST_F(GetSystemDataTest, RegistersAndKeepsTheStoreUnlessAskedToWipe) {
    EXPECT_EQ(GetSystemData::instance(engine), sys);
    store.setInt("gold", 150);
    ch::Engine other;
    auto* keep = other.root().addChild("keep")->addBehaviour<GetSystemData>();
    EXPECT_EQ(GetSystemData::instance(other), keep);
    EXPECT_EQ(GetSystemData::instance(engine), sys);  // each engine keeps its own
    EXPECT_EQ(store.getInt("gold"), 150);
}

TEST_F(GetSystemDataTest, NeedDeleteWipesTheStoreBeforeOthersReadIt) {
    store.setInt("gold", 150);
    // This goes to a text slot of its own, so the wipe has to clear two kinds of slot, not just
    // the integer above.
    save.SetBool(Config::Sg_new_user, true);
    // No tick runs between adding the behaviour and the checks, which pins the wipe to the
    // creation itself.
    auto* wiping = engine.root().addChild("wipe")->addBehaviour<GetSystemData>(true, false);
    EXPECT_TRUE(wiping->NeedDelete);
    EXPECT_TRUE(store.slots().empty());
}

// The answer is the first index whose running sum of weights is greater than r. With {1, 3} the
// sums are 1 and 4: r = 0.999 gives 0, r = 1 gives 1, and r = 4 passes both and gives -1. A zero
// weight adds nothing to the sum and so is never picked: {2, 0, 1} with r = 2 skips to index 2.
TEST_F(GetSystemDataTest, WeightIndexRule) {
    struct Case {
        std::vector<float> weights;
        float r;
        int index;
    };
    const Case cases[] = {
        {{0, 0}, 0, -1},      {{1, 3}, 0, 0},    {{1, 3}, 0.999f, 0}, {{1, 3}, 1, 1},
        {{1, 3}, 3.999f, 1},  {{1, 3}, 4, -1},   {{0, 2, 0}, 0, 1},   {{}, 0, -1},
        {{0, 0, 5}, 4.9f, 2}, {{2, 0, 1}, 2, 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetSystemData::weightIndexFor(c.weights, c.r), c.index) << "r=" << c.r;
}

TEST_F(GetSystemDataTest, WeightedDrawsFollowTheWeights) {
    EXPECT_EQ(sys->getWeightIndex({"0", "0"}), -1);
    int counts[2] = {0, 0};
    for (int i = 0; i < 4000; ++i) {
        // A result of -1 is let through because a draw equal to the total weight, 4 here, lies
        // beyond the last range.
        int k = sys->getWeightIndex({"1", "3"});
        ASSERT_GE(k, -1);
        ASSERT_LE(k, 1);
        if (k >= 0) ++counts[k];
    }
    // About a quarter land on the first weight.
    EXPECT_GT(counts[0], 800);
    // The expected count is 4000 / 4 = 1000 with a standard deviation of about 27, so a margin of
    // 200 on both sides practically never fails by chance.
    EXPECT_LT(counts[0], 1200);
    EXPECT_EQ(sys->getWeightIndex({"x", "2"}), 1);  // a non-number weighs nothing
}

// The first argument is the number of values to choose from, starting at 0, and the second is how
// many distinct ones to return.
TEST_F(GetSystemDataTest, RandomSequenceIsAPartialPermutation) {
    EXPECT_TRUE(sys->GetRandomSequence(5, 0).empty());
    std::vector<int> all = sys->GetRandomSequence(5, 5);
    std::vector<int> sorted = all;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<int>{0, 1, 2, 3, 4}));
    std::vector<int> three = sys->GetRandomSequence(10, 3);
    ASSERT_EQ(three.size(), 3u);
    // Sorting puts equal values side by side, which std::unique needs to find them; it returns the
    // end only when there are none. It also leaves the largest value at the back for the range
    // check below.
    std::sort(three.begin(), three.end());
    EXPECT_EQ(std::unique(three.begin(), three.end()), three.end());
    EXPECT_LT(three.back(), 10);
    // Asking for more than there are gives each value once instead of reading past the end.
    EXPECT_EQ(sys->GetRandomSequence(3, 7).size(), 3u);
    EXPECT_TRUE(sys->GetRandomSequence(0, 2).empty());
    // Every order turns up: the first element is not stuck.
    bool firstSeen[5] = {};
    // With fair draws, the chance that a given value never comes first in 200 tries is 0.8 to the
    // power 200, about 4e-20.
    for (int i = 0; i < 200; ++i) firstSeen[sys->GetRandomSequence(5, 5)[0]] = true;
    EXPECT_TRUE(std::all_of(std::begin(firstSeen), std::end(firstSeen), [](bool b) { return b; }));
}

TEST_F(GetSystemDataTest, OctantsAndAngles) {
    struct Case {
        ch::Vec2 to;
        int octant;
    };
    // Each octant is 45 degrees wide and centred on its direction, so octant 0 ends at 22.5
    // degrees, whose tangent is about 0.4142. That is why a slope of 0.41 still gives 0 and 0.42
    // gives 1. The points just below the axis check the wrap: about -179.4 degrees must give 4,
    // and about -5.7 degrees must give 0.
    const Case cases[] = {{{1, 0}, 0},  {{1, 1}, 1},       {{0, 1}, 2},     {{-1, 1}, 3},
                          {{-1, 0}, 4}, {{-1, -0.01f}, 4}, {{-1, -1}, 5},   {{0, -1}, 6},
                          {{1, -1}, 7}, {{1, -0.1f}, 0},   {{1, 0.41f}, 0}, {{1, 0.42f}, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(GetSystemData::GetOctantDirection({0, 0}, c.to), c.octant)
            << c.to.x << "," << c.to.y;
    // The angle is in degrees, counterclockwise from the positive x axis; straight up is 90.
    EXPECT_NEAR(GetSystemData::PointToAngle({1, 1}, {1, 3}), 90.0f, 1e-4);
    // Only negative angles are shifted by 360, so -90 becomes 270 while 180 stays.
    EXPECT_FLOAT_EQ(GetSystemData::Angle180To360(-90), 270);
    EXPECT_FLOAT_EQ(GetSystemData::Angle180To360(180), 180);
}

TEST_F(GetSystemDataTest, DictionaryText) {
    // The keys are out of alphabetical order on purpose: the map keeps the order of the text, so
    // writing it again gives the same text.
    auto map = GetSystemData::StringToDictionary("b=2|a=1|c=3");
    ASSERT_TRUE(map);
    EXPECT_EQ(*map, (OrderedTextMap{{"b", "2"}, {"a", "1"}, {"c", "3"}}));
    EXPECT_EQ(GetSystemData::DictionaryToString(*map), "b=2|a=1|c=3");
    EXPECT_FALSE(GetSystemData::StringToDictionary(""));
    // A repeated key takes the later value, a part without an equals sign is skipped, and an empty
    // value is kept. Only a wholly empty text gives no map.
    EXPECT_EQ(*GetSystemData::StringToDictionary("a=1|junk|a=9|b="),
              (OrderedTextMap{{"a", "9"}, {"b", ""}}));
    EXPECT_EQ(GetSystemData::DictionaryToString({}), "");
}

TEST_F(GetSystemDataTest, DateDifferences) {
    const ch::DateTime today{2026, 3, 1, 0, 1, 0, 0};
    // Days are counted by calendar date, not in spans of 24 hours: these two times are two minutes
    // apart but midnight lies between them, so the answer is 1.
    EXPECT_EQ(GetSystemData::DayDateDiff("2/28/2026 11:59:00 PM", today), 1);
    EXPECT_EQ(GetSystemData::DayDateDiff("3/1/2026 12:00:00 AM", today), 0);
    // From 2/27/2025 to 2/27/2026 is 365 days, and two more lead to 3/1.
    EXPECT_EQ(GetSystemData::DayDateDiff("2/27/2025 1:00:00 PM", today), 367);
    // A date later than today gives a negative count, so callers cannot take the result to be zero
    // or more.
    EXPECT_EQ(GetSystemData::DayDateDiff("3/2/2026 1:00:00 PM", today), -1);
    EXPECT_FALSE(GetSystemData::DayDateDiff("", today));
    // The 900 milliseconds show the rounding: the first difference is 120.9 seconds and gives 120,
    // and the second is -0.1 and gives 0, not -1.
    ch::DateTime end{2026, 3, 1, 0, 1, 0, 900};
    EXPECT_EQ(GetSystemData::SecDateDiff("2/28/2026 11:59:00 PM", end), 120);
    EXPECT_EQ(GetSystemData::SecDateDiff("3/1/2026 12:01:01 AM", end), 0);  // -0.1 s truncates
    EXPECT_FALSE(GetSystemData::SecDateDiff("garbage", end));
    // The start comes first. The parts are remainders, not totals: 26 hours and a half read as 1
    // day, 2 hours and 30 minutes.
    TimeSpan span = GetSystemData::DateDiff({2026, 3, 1, 4, 0, 0, 0}, {2026, 3, 2, 6, 30, 15, 0});
    EXPECT_EQ(span.days(), 1);
    EXPECT_EQ(span.hours(), 2);
    EXPECT_EQ(span.minutes(), 30);
    EXPECT_EQ(span.seconds(), 15);
}

TEST_F(GetSystemDataTest, CameraAndPointer) {
    // The view is 10 world units high, and the width follows the screen's shape: 10 * 720 / 1280 =
    // 5.625.
    engine.camera().setScreenSize({720, 1280});
    EXPECT_FLOAT_EQ(sys->getCameraHeight(), 10);
    EXPECT_FLOAT_EQ(sys->getCameraWidth(), 5.625f);
    // This pixel is the lower right corner, since screen y grows upwards from the bottom. In the
    // world it lies half a view from the centre: 5.625 / 2 = 2.8125 across and 10 / 2 = 5 down.
    engine.input().pointerDown({720, 0});
    engine.tick(1.0 / 60);
    ch::Vec2 p = sys->getTouchPosition();
    EXPECT_FLOAT_EQ(p.x, 2.8125f);
    EXPECT_FLOAT_EQ(p.y, -5);
}

TEST_F(GetSystemDataTest, WorldPointUsesTheDirectParentOnly) {
    ch::Node* grand = engine.root().addChild("grand");
    grand->localScale = {10, 10, 1};  // ignored: only the parent's local scale counts
    ch::Node* parent = grand->addChild("parent");
    parent->localPosition = {1, 0, 0};
    parent->localScale = {2, 3, 1};
    parent->localRotation = 90;
    ch::Node* child = parent->addChild("child");
    child->localPosition = {1, 1, 0};
    ch::Vec3 p = GetSystemData::getWorldPoint(child);
    // The child's (1, 1) is scaled by (2, 3) to (2, 3), turned by 90 degrees to (-3, 2), and then
    // added to the parent's world position. Applying the grandparent's scale to this offset would
    // give (-30, 20).
    ch::Vec3 expected = parent->worldPosition() + ch::Vec3{-3, 2, 0};
    EXPECT_NEAR(p.x, expected.x, 1e-4);
    EXPECT_NEAR(p.y, expected.y, 1e-4);
}

TEST_F(GetSystemDataTest, NearestObjectKeepsTheEarlierOnTies) {
    ch::Node* self = engine.root().addChild("self");
    ch::Node* a = engine.root().addChild("a");
    ch::Node* b = engine.root().addChild("b");
    ch::Node* c = engine.root().addChild("c");
    // The distances from self are 2, 1 and 1, so b and c tie and their order in the list decides.
    a->localPosition = {2, 0, 0};
    b->localPosition = {0, -1, 0};
    c->localPosition = {1, 0, 0};
    EXPECT_EQ(GetSystemData::GetNearestObject(self, {a, b, c}), b);
    EXPECT_EQ(GetSystemData::GetNearestObject(self, {a, c, b}), c);
    EXPECT_EQ(GetSystemData::GetNearestObject(self, {}), nullptr);
}

TEST_F(GetSystemDataTest, TextureTrueSizeUndoesTheNodeScale) {
    ch::Node* n = engine.root().addChild("cell");
    n->addSprite().size = {1.2f, 0.8f};
    // On screen the scale makes the sprite 3.6 by 1.6; the result must be the unscaled 1.2 by 0.8.
    // A node without a sprite gives a zero size.
    n->localScale = {3, 2, 1};
    ch::Vec2 s = GetSystemData::getTextureTrueSize(n);
    EXPECT_FLOAT_EQ(s.x, 1.2f);
    EXPECT_FLOAT_EQ(s.y, 0.8f);
    EXPECT_EQ(GetSystemData::getTextureTrueSize(engine.root().addChild("bare")), (ch::Vec2{}));
}

// Character indices and glyph quads differ because spaces get no quad. The text below has 13
// characters, 2 of them spaces, so its quads run from 0 to 10, and index 13 maps to 13 - 2 = 11,
// one past the last.
TEST_F(GetSystemDataTest, PositionsInText) {
    ch::Node* canvas = engine.root().addChild("Canvas");
    ch::Node* label = canvas->addChild("title");
    label->localPosition = {3, 4, 7};
    auto& text = label->addText();
    text.fontSize = 20;
    text.size = {200, 40};
    text.text = "Merge [x] now";
    // A missing fragment answers the label's origin, z dropped.
    EXPECT_EQ(GetSystemData::GetPosAtText(canvas, label, "zz"), (ch::Vec3{3, 4, 0}));
    // Index 0 is outside (0, length]: also the origin.
    EXPECT_EQ(GetSystemData::GetPosAtText(canvas, label, 0), (ch::Vec3{3, 4, 0}));
    // Quad index = 6 + 0 breaks - 1 space = 5: the '[' glyph in column 6, 10 units wide.
    ch::Vec3 p = GetSystemData::GetPosAtText(canvas, label, 6);
    // The 200 by 40 box is centred on the label, so its left edge is at 3 - 100 and its top at 4 +
    // 20. The result is the centre of the glyph: 6 columns of 10 plus half a glyph across, and
    // half the 20-unit line down, which gives (-32, 14).
    EXPECT_FLOAT_EQ(p.x, 3 - 100 + 6 * 10 + 5);
    EXPECT_FLOAT_EQ(p.y, 4 + 20 - 10);
    // The fragment's midpoint lies between its start and just after its end.
    ch::Vec3 m = GetSystemData::GetPosAtText(canvas, label, "[x]");
    // The fragment starts at index 6 and is 3 characters long, hence 6 and 9.
    ch::Vec3 s = GetSystemData::GetPosAtText(canvas, label, 6);
    ch::Vec3 e = GetSystemData::GetPosAtText(canvas, label, 9);
    EXPECT_FLOAT_EQ(m.x, (s.x + e.x) / 2);
    EXPECT_FLOAT_EQ(m.y, (s.y + e.y) / 2);
    // Past the last quad: the origin again.
    EXPECT_EQ(GetSystemData::GetPosAtText(canvas, label, 13), (ch::Vec3{3, 4, 0}));
}

}  // namespace
