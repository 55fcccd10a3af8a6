// Frame loops and the fade in and out of PlayImageAnimation, on a bare engine.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "effects/FrameAnimation.h"
#include "engine/Engine.h"
#include "engine/Node.h"

namespace {

// Steps a bare engine by fixed ticks and reads the picture and the group alpha that the two
// animation behaviours leave behind. The node starts hidden, so a test can add a behaviour and
// fill in its frames and fade group before setActive(true) starts it. Activation itself shows the
// first picture, and each further one takes 0.1 s of ticks.
constexpr double kDt = 0.025;  // four frames a 0.1-second picture

class FrameAnimationTest : public ::testing::Test {
  protected:
    // The engine, the group and the node are each made from the one before, so this order must
    // stay.
    ch::Engine e;
    ch::Node* group = e.root().addChild("group");
    ch::Node* n = group->addChild("frames");

    FrameAnimationTest() {
        group->addCanvasGroup();
        n->addImage();
        n->setActive(false);
    }
    template <class T>
    T* animation(std::vector<std::string> frames) {
        auto* a = n->addBehaviour<T>();
        a->imageList = std::move(frames);
        a->speen = 0.1f;
        return a;
    }
    void ticks(int k) {
        for (int i = 0; i < k; ++i) e.tick(kDt);
    }
    const std::string& picture() { return n->image()->picture; }
    float alpha() { return group->canvasGroup()->alpha; }
};

TEST_F(FrameAnimationTest, WalksTheFramesAndStartsAgainAfterTheLast) {
    animation<PlayImageAnimation_r1>({"f0", "f1", "f2"});
    n->setActive(true);
    std::vector<std::string> seen{picture()};
    for (int i = 0; i < 4; ++i) {
        ticks(4);
        seen.push_back(picture());
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"f0", "f1", "f2", "f0", "f1"}));
}

TEST_F(FrameAnimationTest, StopsWhenHiddenAndStartsFromTheFirstFrameWhenShown) {
    animation<PlayImageAnimation_r1>({"f0", "f1", "f2"});
    n->setActive(true);
    ticks(4);
    ASSERT_EQ(picture(), "f1");
    n->setActive(false);
    // Long enough for two more pictures if the hidden node still ran.
    ticks(8);
    EXPECT_EQ(picture(), "f1");
    n->setActive(true);
    EXPECT_EQ(picture(), "f0");
}

TEST_F(FrameAnimationTest, AnEmptyListShowsNothingAndPicksUpFramesOnTheNextFrame) {
    auto* a = animation<PlayImageAnimation_r1>({});
    n->setActive(true);
    ticks(10);
    EXPECT_EQ(picture(), "");
    a->imageList = {"late"};
    // One tick is enough: a late frame does not wait out a whole 0.1 s picture.
    ticks(1);
    EXPECT_EQ(picture(), "late");
}

TEST_F(FrameAnimationTest, FadesTheGroupInFourSteps) {
    animation<PlayImageAnimation>({"f0"})->CanvasGroup = group;
    n->setActive(true);
    std::vector<float> seen{alpha()};
    for (int i = 0; i < 3; ++i) {
        ticks(2);  // 0.05 s
        seen.push_back(alpha());
    }
    // Each step is nine tenths of the one before: 0.3, then 0.27, 0.243 and 0.2187, which would
    // add up to 1.0317.
    const std::vector<float> expected{0.3f, 0.57f, 0.813f, 1.0f};  // the last one clamped
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(seen[i], expected[i], 1e-4) << i;
}

TEST_F(FrameAnimationTest, HidingKeepsThePictureOpaqueThenHidesItAfterAFifthOfASecond) {
    auto* a = animation<PlayImageAnimation>({"f0"});
    a->CanvasGroup = group;
    n->setActive(true);
    // 0.2 s lets the fade in, which takes 0.15 s, finish before hiding begins.
    ticks(8);
    a->HidingImage();
    EXPECT_FLOAT_EQ(alpha(), 1);
    ticks(7);  // 0.175 s
    EXPECT_TRUE(n->activeSelf());
    EXPECT_FLOAT_EQ(alpha(), 1);
    // The value is still far above 1 while the alpha shows 1, so no fade is seen before the node
    // goes at the eighth tick.
    EXPECT_NEAR(a->value, 2.9997f, 1e-4);
    ticks(1);
    EXPECT_FALSE(n->activeSelf());
}

TEST_F(FrameAnimationTest, HidingAHiddenPictureDoesNothing) {
    auto* a = animation<PlayImageAnimation>({"f0"});
    a->CanvasGroup = group;
    // Neither 0.5 here nor 0.25 below is a value the fade in passes through, so any touch by
    // HidingImage would show.
    group->canvasGroup()->alpha = 0.5f;
    a->value = 0.25f;
    a->HidingImage();
    ticks(20);
    EXPECT_FALSE(n->activeSelf());
    EXPECT_FLOAT_EQ(a->value, 0.25f);
    EXPECT_FLOAT_EQ(alpha(), 0.5f);
}

}  // namespace
