// The endless pulse and spin.
#include <gtest/gtest.h>

#include "effects/LoopTweens.h"
#include "engine/Engine.h"
#include "engine/Node.h"

namespace {

// Adding 0.5 before the cast rounds to the nearest tick, so a product a hair under a whole number
// does not lose one.
void seconds(ch::Engine& e, double s) {
    for (int i = 0; i < static_cast<int>(s * 100 + 0.5); ++i) e.tick(0.01);
}

TEST(LoopTweens, ThePulseShrinksToEightTenthsAndBackForever) {
    ch::Engine e;
    ch::Node* holder = e.root().addChild("hint");
    ch::Node* target = holder->addChild("TapToPlay");
    holder->addBehaviour<ScaleAnimation>()->TapToPlay = target;
    // 0.6 s of shrinking plus one tick, as a tween counts no time in its first advance.
    seconds(e, 0.61);
    EXPECT_NEAR(target->localScale.x, 0.8f, 1e-3);
    EXPECT_NEAR(target->localScale.z, 0.8f, 1e-3);
    seconds(e, 0.6);
    EXPECT_NEAR(target->localScale.x, 1.0f, 1e-3);
    seconds(e, 0.3);  // halfway down again on the second round
    EXPECT_LT(target->localScale.x, 0.95f);
    EXPECT_GT(target->localScale.x, 0.85f);
}

TEST(LoopTweens, TheSpinTurnsAFullTurnClockwiseEveryTenSeconds) {
    ch::Engine e;
    ch::Node* holder = e.root().addChild("ovo");
    ch::Node* card = holder->addChild("OvoCard");
    holder->addBehaviour<OvoRotate>()->OvoCard = card;
    seconds(e, 5);
    // A turn of -360 in 10 s is 0.36 degrees a tick, so the tolerance of 0.5 allows for one tick
    // of lag.
    EXPECT_NEAR(card->localRotation, -180, 0.5);
    seconds(e, 7.5);  // past the end: round again from 0
    // 12.5 s in all is 2.5 s into the second turn, a quarter of it.
    EXPECT_NEAR(card->localRotation, -90, 0.5);
}

}  // namespace
