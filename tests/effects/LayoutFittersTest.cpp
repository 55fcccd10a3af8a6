// The list sizing and the screen fitting.
#include <gtest/gtest.h>

#include "effects/LayoutFitters.h"
#include "engine/Engine.h"
#include "engine/Node.h"

namespace {

// Checks the size ContentLayout gives a list and the height or scale AutoLayoutScript gives a
// panel, each on an engine of its own. A list case says how many children to build, how many of
// the first ones to hide, and the width and height expected after one tick. The panel tests set
// the same screen size in the engine options and on the camera, then compare one tick's result
// with the worked ratio.
struct ListCase {
    const char* name;
    bool vertical;
    int children, hidden;
    float w, h;
};

// Children 100 x 50 at scale (1, 2), spacing 10.
const ListCase kLists[] = {
    {"vertical", true, 3, 0, 100, 320},
    {"vertical_hidden_skipped", true, 4, 1, 100, 320},
    {"vertical_none_shown_is_empty", true, 2, 2, 100, 0},  // not minus one spacing
    {"horizontal", false, 3, 0, 320, 50},
    {"horizontal_none_shown_is_empty", false, 2, 2, 0, 50},
};

class ContentLayoutTest : public ::testing::TestWithParam<ListCase> {};

TEST_P(ContentLayoutTest, FitsTheShownChildren) {
    const ListCase& c = GetParam();
    ch::Engine e;
    ch::Node* list = e.root().addChild("content");
    // A start size that no case expects, so a layout that did nothing would fail.
    list->addImage().size = {1, 1};
    for (int i = 0; i < c.children; ++i) {
        ch::Node* item = list->addChild("item");
        item->addImage().size = {100, 50};
        // Down the list the scale counts: 3 x 50 x 2 + 2 x 10 = 320. Across a horizontal list it
        // does not, so the height is 50, not 100.
        item->localScale = {1, 2, 1};
        if (i < c.hidden) item->setActive(false);
    }
    auto* layout = list->addBehaviour<ContentLayout>();
    layout->isV = c.vertical;
    layout->spacing = 10;
    e.tick(0.01);
    EXPECT_FLOAT_EQ(list->image()->size.x, c.w);
    EXPECT_FLOAT_EQ(list->image()->size.y, c.h);
}

// The case name becomes part of the test name, where only letters, digits and underscores are
// allowed.
INSTANTIATE_TEST_SUITE_P(Lists, ContentLayoutTest, ::testing::ValuesIn(kLists),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ContentLayout, AListWithoutChildrenIsEmpty) {
    ch::Engine e;
    ch::Node* list = e.root().addChild("content");
    list->addImage().size = {5, 5};
    // Called directly, so this result needs no tick.
    list->addBehaviour<ContentLayout>()->resize();
    EXPECT_FLOAT_EQ(list->image()->size.x, 0);
    EXPECT_FLOAT_EQ(list->image()->size.y, 0);
}

TEST(AutoLayoutScript, TakesTheScreensHeightLessTheReservedBand) {
    ch::EngineOptions o;
    o.screenSize = {360, 1280};  // 720 design pixels wide: heights count double
    ch::Engine e(o);
    e.camera().setScreenSize(o.screenSize);
    ch::Node* n = e.root().addChild("panel");
    n->addImage().size = {300, 10};
    n->localScale = {1, 0.5f, 1};
    auto* fit = n->addBehaviour<AutoLayoutScript>();
    fit->isHeight = true;
    e.tick(0.01);
    EXPECT_FLOAT_EQ(n->image()->size.x, 300);
    // 1280 x 2 = 2560, of which 1772/2340 is about 1938.6; the node's own y scale of 0.5 halves
    // that to about 969.3.
    EXPECT_NEAR(n->image()->size.y, 2560 * (1772.0f / 2340) * 0.5f, 1e-2);
}

TEST(AutoLayoutScript, ScalesByTheCamerasWidth) {
    ch::EngineOptions o;
    o.screenSize = {1080, 1280};  // a view 8.4375 units wide: 1.5 x the base width
    ch::Engine e(o);
    e.camera().setScreenSize(o.screenSize);
    ch::Node* n = e.root().addChild("panel");
    n->localScale = {2, 1, 3};
    n->addBehaviour<AutoLayoutScript>();
    e.tick(0.01);
    // The factor 1.5 multiplies the node's own scale, 2 to 3 and 1 to 1.5, while z is set to 1
    // whatever it was.
    EXPECT_FLOAT_EQ(n->localScale.x, 3);
    EXPECT_FLOAT_EQ(n->localScale.y, 1.5f);
    EXPECT_FLOAT_EQ(n->localScale.z, 1);
}

}  // namespace
