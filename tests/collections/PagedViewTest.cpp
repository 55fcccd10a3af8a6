// The paged views: the page a drag settles on, moves by code, the settling's frames, the
// block tab's dots and the five-dot window over many pages and over few.
#include <memory>

#include "collections/BlockScrollPageTool.h"
#include "collections/ScrollPageTool.h"
#include "collections/ScrollviewPoint.h"
#include "engine/Node.h"
#include "screens/UiKit.h"
#include "tests/screens/ScreensFixture.h"

namespace {

class PagedViewTest : public ScreensTest {
  protected:
    void SetUp() override {
        stored([&] { save.SetBool("new_user", true); });
        launchLoaded();
        canvas = node("HomePanel")->parent();
    }
    // A view of `pages` pages of 400 x 300 with 20 between them.
    template <class View>
    View* view(int pages, eAxis axis) {
        ch::Node* n = ui::group(canvas, "View" + std::to_string(++made));
        View* v = n->addBehaviour<View>();
        v->scrollTransformRect = ui::group(n, "Content");
        for (int i = 0; i < pages; ++i) ui::group(v->scrollTransformRect, "Page");
        v->spacing = 20;
        v->mAxis = axis;
        v->baseRectSize = {400, 300};
        return v;
    }
    // Puts the content at `pages` pages along the axis (forward is left or up).
    static void at(PagedScrollView& v, float pages) {
        const float step = v.mAxis == eAxis::Horizontal ? 420.0f : 320.0f;
        if (v.mAxis == eAxis::Horizontal)
            v.scrollTransformRect->localPosition = {-pages * step, 0, 0};
        else
            v.scrollTransformRect->localPosition = {0, pages * step, 0};
    }
    ch::Node* canvas = nullptr;
    int made = 0;
};

TEST_F(PagedViewTest, ALetGoSettlesByThresholdsThatFavourTheDragsDirection) {
    struct Case {
        eAxis axis;
        int current;
        float letGoAt;
        int page;
    };
    for (const Case c : {Case{eAxis::Horizontal, 2, 2.25f, 3}, Case{eAxis::Horizontal, 2, 2.15f, 2},
                         Case{eAxis::Horizontal, 3, 2.55f, 2}, Case{eAxis::Horizontal, 3, 2.65f, 3},
                         Case{eAxis::Vertical, 2, 2.25f, 3}, Case{eAxis::Vertical, 3, 2.55f, 2},
                         Case{eAxis::Horizontal, 0, -0.4f, 0}, Case{eAxis::Vertical, 0, -0.4f, 0},
                         Case{eAxis::Horizontal, 4, 7.5f, 4}}) {
        SCOPED_TRACE(testing::Message() << c.current << " " << c.letGoAt);
        auto* v = view<BlockScrollPageTool>(5, c.axis);
        v->targetIndex = c.current;
        at(*v, c.letGoAt);
        EXPECT_EQ(v->GetCurrentPositionIndex(), c.page);
    }
}

TEST_F(PagedViewTest, AMoveBeyondTheLastPageLandsOnItAndTheSettlingTakesItsFrames) {
    auto* v = view<BlockScrollPageTool>(4, eAxis::Horizontal);
    int finished = 0;
    v->SetPositionFromIndex(9, false, [&] { ++finished; });
    EXPECT_EQ(v->targetIndex, 3);
    EXPECT_FLOAT_EQ(v->scrollTransformRect->localPosition.x, -3 * 420.0f);
    frames(2);
    EXPECT_EQ(finished, 0);  // without the settling no finish is ever called

    struct Case {
        int durationFrame, movingFrames;
    };
    for (const Case c : {Case{10, 10}, Case{200, 100}}) {
        SCOPED_TRACE(c.durationFrame);
        v->durationFrame = c.durationFrame;
        v->SetPositionFromIndex(0, false);
        v->SetPositionFromIndex(2, true, [&] { ++finished; });
        finished = 0;
        // The first step is in this frame; it lands on the frame after its last step.
        for (int f = 1; f < c.movingFrames; ++f) frames(1);
        EXPECT_TRUE(v->settling());
        EXPECT_NE(v->scrollTransformRect->localPosition.x, -2 * 420.0f);
        frames(1);
        EXPECT_FALSE(v->settling());
        EXPECT_EQ(finished, 1);
        EXPECT_FLOAT_EQ(v->scrollTransformRect->localPosition.x, -2 * 420.0f);
    }
}

TEST_F(PagedViewTest, AFingerDragsThePagesAndTheViewSettlesOnTheNextOne) {
    auto* v = view<BlockScrollPageTool>(4, eAxis::Horizontal);
    v->pointGroup = ui::group(v->node(), "Points");
    for (int i = 0; i < 4; ++i) ui::image(v->pointGroup, "Point", "ui/circle", {}, {20, 20});
    v->SetPositionFromIndex(0, false);
    const float pixelsPerCanvas = game->engine().camera().screenSize().y /
                                  game->engine().camera().viewHeight() * v->node()->lossyScale().y;
    const ch::Vec2 from = game->worldToScreen(v->node()->worldPosition().xy());
    game->pointerDownScreen(from);
    frames(1);
    // Left by 0.3 of a page: forward past the 0.2 threshold.
    const float by = -0.3f * 420 * pixelsPerCanvas;
    for (int i = 1; i <= 6; ++i) {
        game->pointerMoveScreen(from + ch::Vec2{by * i / 6.0f, 0});
        frames(1);
    }
    EXPECT_NEAR(v->scrollTransformRect->localPosition.x, -0.3f * 420, 3);
    game->pointerUpScreen(from + ch::Vec2{by, 0});
    frames(20);
    EXPECT_EQ(v->targetIndex, 1);
    EXPECT_FLOAT_EQ(v->scrollTransformRect->localPosition.x, -420.0f);
    // The block tab's dots: the current one lit.
    EXPECT_EQ(v->pointGroup->child(1)->image()->color.r, v->lightColor.r);
    EXPECT_EQ(v->pointGroup->child(0)->image()->color.a, v->blackColor.a);
}

// Which of the five dots is lit, and whether the window shows more pages beyond its ends.
struct Window {
    int lit;
    bool left, right;
};

Window windowOf(const ScrollviewPoint& p) {
    return {p.nowIndex, p.leftAlpha, p.rightAlpha};
}

TEST_F(PagedViewTest, TheFiveDotWindowWalksThenSlidesOverTwelvePages) {
    ch::Node* n = ui::group(canvas, "Points");
    auto* points = n->addBehaviour<ScrollviewPoint>();
    points->maxIndex = 11;
    points->changePointNoAnimation(0);
    ASSERT_EQ(points->pointList.size(), 5u);
    for (int page = 1; page <= 11; ++page) {
        SCOPED_TRACE(page);
        points->changePoint(page);
        untilStill();
        ASSERT_EQ(points->pointList.size(), 5u);
        const Window w = windowOf(*points);
        // The highlight walks dots 0..3, every step from page 4 to 10 slides the window, and
        // the step to the last page lights dot 4.
        EXPECT_EQ(w.lit, page <= 3 ? page : page == 11 ? 4 : 3);
        EXPECT_EQ(w.left, page >= 4);
        EXPECT_EQ(w.right, page < 10);
        // The lit dot is the current colour, and after the slide to page 10 no edge dot is
        // left on the right.
        EXPECT_NEAR(points->pointList[static_cast<size_t>(w.lit)]->image()->color.b, 0.1137f, 1e-3);
        if (page >= 10) {
            EXPECT_FLOAT_EQ(points->pointList[4]->image()->color.a, 1);
        }
    }
    for (int page = 10; page >= 0; --page) {
        points->changePoint(page);
        untilStill();
    }
    EXPECT_EQ(windowOf(*points).lit, 0);
    EXPECT_FALSE(points->leftAlpha);
}

TEST_F(PagedViewTest, ThePlacementWithoutAnimationFollowsItsTable) {
    ch::Node* n = ui::group(canvas, "Points");
    auto* points = n->addBehaviour<ScrollviewPoint>();
    points->maxIndex = 11;
    struct Case {
        int target;
        Window w;
    };
    for (const Case c :
         {Case{0, {0, false, true}}, Case{1, {1, false, true}}, Case{2, {2, false, true}},
          Case{5, {2, true, true}}, Case{9, {2, true, false}}, Case{10, {3, true, false}},
          Case{11, {4, true, false}}}) {
        SCOPED_TRACE(c.target);
        points->changePointNoAnimation(c.target);
        const Window w = windowOf(*points);
        EXPECT_EQ(w.lit, c.w.lit);
        EXPECT_EQ(w.left, c.w.left);
        EXPECT_EQ(w.right, c.w.right);
    }
}

TEST_F(PagedViewTest, FewerPagesThanDotsShowOnlyTheirOwnDots) {
    ch::Node* n = ui::group(canvas, "Points");
    auto* points = n->addBehaviour<ScrollviewPoint>();
    points->maxIndex = 2;
    points->changePointNoAnimation(0);
    int shown = 0;
    for (ch::Node* d : points->pointList) shown += d->activeSelf();
    EXPECT_EQ(shown, 3);
    points->changePoint(2);
    EXPECT_EQ(points->nowIndex, 2);
    EXPECT_FALSE(points->leftAlpha);
    EXPECT_FALSE(points->rightAlpha);
}

}  // namespace
