// The flights of pieces on the whole game headless: the two piece flights to a counter, the
// curved move of one rectangle, and a won picture piece popping up and flying into its slot.
#include <cmath>

#include "engine/Node.h"
#include "screens/TweenAniController.h"
#include "screens/UIDOMove.h"
#include "tests/harness/Harness.h"
#include "tests/screens/ScreensFixture.h"

namespace {

class PieceFlight : public ScreensTest {
  protected:
    void SetUp() override {
        stored([&] { save.SetBool("new_user", true); });  // past the guide
        launchLoaded();
        tac = TweenAniController::instance(game->engine());
        ASSERT_NE(tac, nullptr);
    }
    TweenAniController* tac = nullptr;
};

// One piece pops up (0.5 s), wiggles (0.4 s) and flies for a second. Just before half way
// through the flight the plain one has eased in alike on both axes, while the curved one's x
// (in and out) is four times its y (in): it curves, and it has shrunk to the counter's size
// already by 0.6 s.
TEST_F(PieceFlight, ThePlainFlightEasesBothAxesAlikeAndTheSecondCurvesAndShrinksSooner) {
    struct Case {
        bool curved;
        float xOverY;
        bool shrunkAt1_55;
    };
    for (const Case c : {Case{false, 1, false}, Case{true, 4, true}}) {
        SCOPED_TRACE(c.curved);
        ch::Node* start = node("HomePanel/PlayButton");
        ch::Node* end = tac->goldTarget;
        ASSERT_NE(start, nullptr);
        ASSERT_NE(end, nullptr);
        const ch::Vec3 from = start->worldPosition(), to = end->worldPosition();
        ASSERT_GT(std::abs(to.x - from.x), 1);
        ASSERT_GT(std::abs(to.y - from.y), 1);
        int landed = 0;
        if (c.curved)
            tac->PuzzleMoveTwo(1, start, end, [&] { ++landed; });
        else
            tac->PuzzleMove(1, start, end, [&] { ++landed; });
        ch::Node* piece = node("CashIcon");
        ASSERT_NE(piece, nullptr);
        seconds(1.4);
        const ch::Vec3 at = piece->worldPosition();
        const float fx = (at.x - from.x) / (to.x - from.x), fy = (at.y - from.y) / (to.y - from.y);
        if (c.curved) {
            EXPECT_GT(fx, 0.3f);  // well on its way
        }
        EXPECT_NEAR(fx, c.xOverY * fy, 0.01);
        seconds(0.15);
        const float endScale =
            end->lossyScale().x / game->engine().root().find("game/Canvas")->lossyScale().x;
        EXPECT_EQ(std::abs(piece->localScale.x - endScale) < 1e-3f, c.shrunkAt1_55);
        EXPECT_EQ(landed, 0);
        seconds(0.4);
        EXPECT_EQ(landed, 1);
        EXPECT_EQ(node("CashIcon"), nullptr);  // gone once landed
    }
    // Three pieces start 0.15 s apart and land once each.
    int landed = 0;
    tac->PuzzleMoveTwo(3, node("HomePanel/PlayButton"), tac->goldTarget, [&] { ++landed; });
    seconds(1.95);
    EXPECT_EQ(landed, 1);
    untilStill();
    EXPECT_EQ(landed, 3);
}

TEST_F(PieceFlight, ARectangleMovesInACurveToItsPlace) {
    ch::Node* title = node("HomePanel/Title");
    ASSERT_NE(title, nullptr);
    const ch::Vec3 from = title->localPosition;
    const float x = from.x + 200, y = from.y - 300;
    int there = 0;
    tac->PuzzleMove(title, x, y, [&] { ++there; });
    seconds(0.5);
    // Half way in time x has gone a quarter of the way (t²), y three quarters (1 − (1 − t)²).
    const float fx = (title->localPosition.x - from.x) / 200;
    const float fy = (title->localPosition.y - from.y) / -300;
    EXPECT_NEAR(fx, 0.25, 0.04);
    const float t = std::sqrt(fx);
    EXPECT_NEAR(fy, 1 - (1 - t) * (1 - t), 0.01);
    seconds(0.6);
    EXPECT_EQ(there, 1);
    EXPECT_FLOAT_EQ(title->localPosition.x, x);
    EXPECT_FLOAT_EQ(title->localPosition.y, y);
    // A rectangle destroyed on its way takes its move with it (nothing writes to it after).
    ch::Node* gone = node("HomePanel")->addChild("Gone");
    tac->PuzzleMove(gone, 100, 100, [&] { ++there; });
    seconds(0.3);
    gone->destroy();
    seconds(1);
    EXPECT_EQ(there, 1);
}

TEST_F(PieceFlight, AWonPiecePopsUpAtTheCentreAndLandsInItsSlotAtItsSide) {
    ch::Node* frame = node("HomePanel")->addChild("Frame");
    frame->localPosition = {100, 200, 0};
    auto piece = [&](const std::string& name) {
        ch::Node* p = frame->addChild(name);
        p->addImage().size = {50, 50};
        return p;
    };
    ch::Node* a = piece("A");
    piece("Other");  // a piece already in the picture
    int landed = 0;
    tac->ThemesMove(a, 30, -40, 115, [&] { ++landed; });
    EXPECT_NEAR(a->worldPosition().x, 0, 1e-4);
    EXPECT_NEAR(a->worldPosition().y, 0, 1e-4);
    EXPECT_EQ(a->image()->size.x, TweenAniController::kThemesPieceSide);
    EXPECT_EQ(a->localScale.x, 0);
    ASSERT_NE(frame->find("fx_themes"), nullptr);
    ASSERT_NE(a->find("fx_themes_1"), nullptr);
    // Over the other pieces, its rays just under it.
    EXPECT_EQ(a->siblingIndex(), static_cast<int>(frame->children().size()) - 1);
    EXPECT_EQ(frame->find("fx_themes")->siblingIndex(), a->siblingIndex() - 1);
    seconds(0.5);
    EXPECT_NEAR(a->localScale.x, TweenAniController::kThemesPopScale, 0.01);
    seconds(0.45);  // wiggled: the rays go, the stars fly along
    EXPECT_EQ(frame->find("fx_themes"), nullptr);
    EXPECT_NE(a->find("fx_themes_1"), nullptr);
    EXPECT_NEAR(a->localRotation, 0, 1e-3);
    EXPECT_EQ(landed, 0);
    seconds(1.05);
    EXPECT_EQ(landed, 1);
    EXPECT_FLOAT_EQ(a->localPosition.x, 30);
    EXPECT_FLOAT_EQ(a->localPosition.y, -40);
    EXPECT_NEAR(a->localScale.x, 115 / TweenAniController::kThemesPieceSide, 1e-4);
    EXPECT_EQ(a->find("fx_themes_1"), nullptr);

    // A second flight takes the one mover over from the first: both still land in their slots.
    ch::Node* b = piece("B");
    ch::Node* c = piece("C");
    int both = 0;
    tac->ThemesMove(b, -60, 60, 115, [&] { ++both; });
    seconds(0.5);  // c starts flying while b is on its way
    tac->ThemesMove(c, 60, -60, 115, [&] { ++both; });
    seconds(2.5);
    EXPECT_EQ(both, 2);
    EXPECT_FLOAT_EQ(b->localPosition.x, -60);
    EXPECT_FLOAT_EQ(b->localPosition.y, 60);
    EXPECT_FLOAT_EQ(c->localPosition.x, 60);
    EXPECT_FLOAT_EQ(c->localPosition.y, -60);
}

}  // namespace
