// The window's stand-in for the end of the new-player guide: after the six scripted moves the
// first game goes on as a normal one.
#include <gtest/gtest.h>

#include "app/cubeharbor/GuideHint.h"
#include "app/cubeharbor/GuideStandIn.h"
#include "board/CubeManager.h"
#include "storage/Config.h"
#include "storage/SaveDataManger.h"
#include "tests/harness/Harness.h"

namespace {

// The guided moves: the cube to take and the column that accepts it, step by step.
struct GuidedMove {
    int x, y, column;
};
constexpr GuidedMove kMoves[] = {{0, 0, 2}, {1, 0, 2}, {5, 1, 3}, {2, 0, 5}, {4, 0, 5}, {3, 0, 5}};

void carry(Harness& h, const GuidedMove& m) {
    h.press(h.cell(m.x, m.y));
    h.dragTo(h.cell(m.x, 3));
    h.dragTo(h.cell(m.column, 3));
    h.release();
    h.settle();
}

TEST(GuideStandIn, TheSixthMoveEndsTheGuideAndPlayGoesOn) {
    Harness h(7, std::nullopt, false);
    h.g().startLevel(5);
    h.frames(1);
    for (int i = 0; i < 5; ++i) {
        carry(h, kMoves[i]);
        EXPECT_FALSE(finishGuideWhenDone(h.g())) << "after move " << i + 1;
    }
    EXPECT_EQ(h.board().teach_touch_step, 5);
    const float before = h.board().nowTime;
    h.advance(2);
    EXPECT_EQ(h.board().nowTime, before);  // the guide's countdown stands still

    carry(h, kMoves[5]);
    ASSERT_EQ(h.board().teach_touch_step, 6);
    EXPECT_TRUE(finishGuideWhenDone(h.g()));
    EXPECT_TRUE(SaveDataManger::GetBool(Config::Sg_new_user));
    EXPECT_FALSE(finishGuideWhenDone(h.g()));  // once only

    h.settle();
    // The guided merges ended in a 6 at the foot of column 5, which the new row lifted.
    ASSERT_NE(h.at(5, 1), nullptr);
    EXPECT_EQ(h.at(5, 1)->number, 6);
    const float running = h.board().nowTime;
    h.advance(2);
    EXPECT_LT(h.board().nowTime, running);  // and the countdown runs
}

TEST(GuideHint, PointsAtEachStepsCubeAndColumnUntilTheGuideEnds) {
    Harness h(7, std::nullopt, false);
    h.g().startLevel(5);
    h.frames(1);
    for (int i = 0; i < 6; ++i) {
        const GuideHint hint = currentGuideHint(h.g());
        ASSERT_TRUE(hint.show) << "step " << i;
        ASSERT_TRUE(hint.cubeShown) << "step " << i;
        EXPECT_EQ(hint.cube, h.cell(kMoves[i].x, kMoves[i].y)) << "step " << i;
        EXPECT_EQ(hint.columnBottom, h.cell(kMoves[i].column, 0)) << "step " << i;
        EXPECT_EQ(hint.columnTop, h.cell(kMoves[i].column, 8)) << "step " << i;
        carry(h, kMoves[i]);
    }
    EXPECT_FALSE(currentGuideHint(h.g()).show);  // past the last step
    finishGuideWhenDone(h.g());
    EXPECT_FALSE(currentGuideHint(h.g()).show);
}

}  // namespace
