// Node tweens run by the engine's frame: transform, colour, fill, jump and shake, and how
// they end when their node is killed or destroyed.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/Engine.h"
#include "engine/tween/Tween.h"

namespace ch {
namespace {

// Runs node tweens through a whole engine: a Scene makes them with the engine's tween manager, and
// time passes only when the engine is ticked. The first tick after a tween is made counts as its
// time zero, so a lone tick comes before the timed ones. A single long tick can then land exactly
// on the moment wanted, where the node's fields are compared with values worked out from the ease
// curve.
constexpr double kTick = 1.0 / 60;
// A double, so that 10 * 16667 / 350000 gives 0.476; whole-number division would give 0.
constexpr double kFrameMicros = 16667;  // what the engine makes of 1/60 s

// The engine must stay the first member: node and tw are initialised from it, and members are
// initialised in declaration order.
struct Scene {
    Engine engine;
    Node* node = engine.root().addChild("N");
    TweenManager& tw = engine.tweens();
    void ticks(int n, double dt = kTick) {
        for (int i = 0; i < n; ++i) engine.tick(dt);
    }
};

void expectNear(Vec3 a, Vec3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST(NodeTween, MoveInWorldSpaceOnSixtiethTicksWithAnOddLength) {
    Scene s;
    Node* parent = s.engine.root().addChild("P");
    parent->localPosition = {1, 2, 0};
    Node* n = parent->addChild("C");
    int doneAt = -1;
    int frame = 0;
    // The target is a world position. Under a parent at (1, 2, 0) it ends as local (3, -3, 0),
    // which the last check confirms.
    s.tw.move(n, {4, -1, 0}, 0.35).setEase(Ease::Linear).onComplete([&] { doneAt = frame; });
    // The first frame after it is made counts from zero.
    frame = 1;
    s.engine.tick(kTick);
    expectNear(n->worldPosition(), {1, 2, 0});
    for (frame = 2; frame <= 11; ++frame) s.engine.tick(kTick);
    const float k = static_cast<float>(10 * kFrameMicros / 350000);
    expectNear(n->worldPosition(), {1 + 3 * k, 2 - 3 * k, 0});
    // The callback reads frame during the tick, before the loop adds one, so doneAt is the number
    // of the finishing tick. The limit of 30 ends the loop if completion never comes.
    for (; frame <= 30 && doneAt < 0; ++frame) s.engine.tick(kTick);
    // 20 frames are 0.33334 s, 21 are 0.350007 s: it ends on the 21st after its first.
    EXPECT_EQ(doneAt, 22);
    expectNear(n->worldPosition(), {4, -1, 0});
    expectNear(n->localPosition, {3, -3, 0});
}

TEST(NodeTween, LocalAndAnchoredMovesKeepWhatTheyDoNotDrive) {
    Scene s;
    s.node->localPosition = {0, 0, 5};
    // The target has only x and y, so the z of 5 must come through unchanged.
    s.tw.anchorMove(s.node, {100, 50}, 1.0).setEase(Ease::Linear);
    s.ticks(1);
    s.ticks(1, 0.5);
    expectNear(s.node->localPosition, {50, 25, 5});
    Node* m = s.engine.root().addChild("M");
    s.tw.localMove(m, {2, 2, 2}, 1.0).setEase(Ease::InQuad);
    s.ticks(1);
    s.ticks(1, 0.5);
    expectNear(m->localPosition, {0.5f, 0.5f, 0.5f});
}

TEST(NodeTween, ScaleWithOutBackOvershootsThenSettles) {
    Scene s;
    s.tw.scale(s.node, {2, 2, 1}, 1.0).setEase(Ease::OutBack, 3.0f);
    s.ticks(1);
    s.ticks(1, 0.75);
    // k is 0.0625 * 2 + 1 = 1.125, so x, going from 1 to 2, stands at 2.125.
    const double k = 0.0625 * (4 * -0.25 + 3) + 1;  // OutBack(0.75) with s = 3
    EXPECT_NEAR(s.node->localScale.x, 1 + k, 1e-4);
    EXPECT_GT(s.node->localScale.x, 2.0f);
    EXPECT_FLOAT_EQ(s.node->localScale.z, 1);
    s.ticks(1, 0.25);
    expectNear(s.node->localScale, {2, 2, 1});
}

TEST(NodeTween, RotationBeyondThreeSixtyIsNotWrapped) {
    Scene s;
    s.tw.rotate(s.node, 720, 1.0).setEase(Ease::Linear);
    s.ticks(1);
    s.ticks(30);  // 30 frames of 16667 us: 0.50001 s
    // The extra 10 us add about 0.007 degrees, which the tolerance allows for.
    EXPECT_NEAR(s.node->localRotation, 360, 0.01);
    s.ticks(40);
    EXPECT_FLOAT_EQ(s.node->localRotation, 720);
    // Starts from the 720 just reached: the way to -360 is 1080 degrees, and a quarter of it is
    // 270.
    s.tw.rotate(s.node, -360, 1.0).setEase(Ease::Linear);
    s.ticks(1);
    s.ticks(1, 0.25);
    EXPECT_FLOAT_EQ(s.node->localRotation, 450);  // straight back, not the short way
}

TEST(NodeTween, FadePrefersCanvasGroupThenImageThenSprite) {
    Scene s;
    Node* all = s.engine.root().addChild("All");
    all->addSprite();
    all->addImage();
    all->addCanvasGroup();
    Node* imageAndSprite = s.engine.root().addChild("IS");
    imageAndSprite->addSprite();
    imageAndSprite->addImage();
    Node* sprite = s.engine.root().addChild("S");
    sprite->addSprite();
    Node* bare = s.engine.root().addChild("Bare");
    for (Node* n : {all, imageAndSprite, sprite, bare}) s.tw.fade(n, 0, 0.5);
    s.ticks(1);
    s.ticks(1, 0.5);
    EXPECT_FLOAT_EQ(all->canvasGroup()->alpha, 0);
    EXPECT_FLOAT_EQ(all->image()->color.a, 1);
    EXPECT_FLOAT_EQ(all->sprite()->color.a, 1);
    EXPECT_FLOAT_EQ(imageAndSprite->image()->color.a, 0);
    EXPECT_FLOAT_EQ(imageAndSprite->sprite()->color.a, 1);
    EXPECT_FLOAT_EQ(sprite->sprite()->color.a, 0);
}

TEST(NodeTween, ColorAndFillStayInRangeUnderOvershoot) {
    Scene s;
    auto& img = s.node->addImage();
    img.fillAmount = 0.5f;
    s.tw.color(s.node, {0, 0, 0, 1}, 1.0).setEase(Ease::OutBack);
    s.tw.fill(s.node, 1, 1.0).setEase(Ease::OutBack);
    s.ticks(1);
    // OutBack at half time is about 1.088, so unclamped red would be -0.088 and fill 0.5 + 0.5 *
    // 1.088 = 1.044.
    s.ticks(1, 0.5);
    EXPECT_FLOAT_EQ(img.color.r, 0);  // would be below zero without the clamp
    EXPECT_FLOAT_EQ(img.fillAmount, 1);
    // Made while the first fill still has half a second to go. The 0.75 read below is this tween's
    // own value: it starts from the clamped 1 and has lost a quarter.
    s.tw.fill(s.node, 0, 1.0).setEase(Ease::Linear);
    s.ticks(1);
    s.ticks(1, 0.25);
    EXPECT_FLOAT_EQ(img.fillAmount, 0.75f);
}

TEST(NodeTween, JumpArcsOverTheStraightPath) {
    Scene s;
    // Two hops share the second, so each lasts 0.5 s and covers 2 units. The peak of 1.5 falls
    // midway, at 0.25 s and x = 1.
    s.tw.jump(s.node, {4, 0, 0}, 1.5f, 2, 1.0).setEase(Ease::Linear);
    s.ticks(1);
    s.ticks(1, 0.25);  // top of the first hop
    expectNear(s.node->worldPosition(), {1, 1.5f, 0});
    s.ticks(1, 0.25);  // landing between hops
    expectNear(s.node->worldPosition(), {2, 0, 0});
    s.ticks(1, 0.5);
    expectNear(s.node->worldPosition(), {4, 0, 0});
}

TEST(NodeTween, ShakeReturnsToRestAndLeavesGameRandomnessAlone) {
    Scene s;
    // Not ticked: it supplies the first random number of an engine in which nothing shook.
    Engine reference;
    s.node->localPosition = {1, 1, 0};
    s.tw.shakePosition(s.node, 0.5, 0.3f, 10);
    s.tw.shakeRotation(s.node, 0.5, 20, 10);
    s.ticks(1);
    s.ticks(10);
    const Vec3 mid = s.node->localPosition;
    EXPECT_TRUE(mid.x != 1 || mid.y != 1);
    EXPECT_LE(distance(mid, {1, 1, 0}), 0.3f + 1e-5f);
    s.ticks(30);
    expectNear(s.node->localPosition, {1, 1, 0});
    EXPECT_FLOAT_EQ(s.node->localRotation, 0);
    // Equal numbers show that the shakes drew nothing from the engine's generator; a draw would
    // have moved it on.
    EXPECT_EQ(s.engine.random().nextU64(), reference.random().nextU64());
}

TEST(NodeTween, ShakeIsTheSameEveryRun) {
    auto run = [] {
        Scene s;
        s.tw.shakeScale(s.node, 1.0, 0.5f, 8);
        s.ticks(1);
        s.ticks(13);
        return s.node->localScale;
    };
    const Vec3 a = run();
    EXPECT_EQ(a, run());
    // Without this, two nodes that had not shaken at all would pass as equal.
    EXPECT_NE(a, (Vec3{1, 1, 1}));
}

TEST(NodeTween, KillAndPauseByTheNodeAsTarget) {
    Scene s;
    int done = 0;
    float other = 0;
    s.tw.move(s.node, {10, 0, 0}, 1.0).setEase(Ease::Linear).onComplete([&] { ++done; });
    s.tw.scale(s.node, {3, 3, 3}, 1.0).onComplete([&] { ++done; });
    // Tied to no node, so the pause and the kill below neither count it nor stop it.
    s.tw.valueFromTo(
            0, 1, [&](float v) { other = v; }, 1.0)
        .setEase(Ease::Linear);
    s.ticks(1);
    s.ticks(1, 0.25);
    EXPECT_EQ(s.tw.pauseTarget(s.node), 2);
    s.ticks(1, 0.25);
    // Still the value reached before the pause. Paused time is not made up, so the next 0.25 s
    // leads to 5.
    EXPECT_FLOAT_EQ(s.node->localPosition.x, 2.5f);
    EXPECT_EQ(s.tw.playTarget(s.node), 2);
    s.ticks(1, 0.25);
    EXPECT_FLOAT_EQ(s.node->localPosition.x, 5);
    EXPECT_TRUE(s.tw.isTweening(s.node));
    EXPECT_EQ(s.tw.killTarget(s.node), 2);
    EXPECT_FALSE(s.tw.isTweening(s.node));
    s.ticks(1, 2.0);
    EXPECT_FLOAT_EQ(s.node->localPosition.x, 5);
    EXPECT_EQ(done, 0);
    EXPECT_FLOAT_EQ(other, 1);
}

TEST(NodeTween, DestroyedNodeStopsItsTweensAndTheRestGoOn) {
    Scene s;
    Node* a = s.engine.root().addChild("A");
    Node* b = s.engine.root().addChild("B");
    std::vector<const char*> log;
    s.tw.move(a, {5, 0, 0}, 1.0).onComplete([&] { log.push_back("a"); });
    Sequence seq = s.tw.sequence();
    // One item of the sequence loses its node half way. The other must still reach 90 and the
    // sequence complete, while neither of a's callbacks runs.
    seq.append(s.tw.scale(a, {2, 2, 2}, 1.0).onComplete([&] { log.push_back("a-in-seq"); }))
        .join(s.tw.rotate(b, 90, 1.0).setEase(Ease::Linear));
    seq.onComplete([&] { log.push_back("seq"); });
    s.ticks(1);
    s.ticks(1, 0.5);
    a->destroy();
    s.ticks(1, 0.1);  // gone at the end of this frame
    EXPECT_EQ(s.engine.find("A"), nullptr);
    EXPECT_FALSE(s.tw.isTweening(a));
    s.ticks(1, 1.0);
    EXPECT_FLOAT_EQ(b->localRotation, 90);
    EXPECT_EQ(log, (std::vector<const char*>{"seq"}));
}

// Makes a tween in its update on a chosen frame.
struct Starter : Behaviour {
    std::function<void()> onFrame;
    int frames = 0;
    int at = 0;
    void update(float) override {
        // Counts from 1, so the default at of 0 does not fire, and the equality test lets it fire
        // only once.
        if (++frames == at && onFrame) onFrame();
    }
};

TEST(NodeTween, TweenMadeInAnUpdateStartsCountingFromThatFrame) {
    Scene s;
    auto* st = s.node->addBehaviour<Starter>();
    st->at = 2;
    st->onFrame = [&] { s.tw.move(s.node, {1, 0, 0}, 0.5).setEase(Ease::Linear); };
    s.ticks(2);
    // Frame 2 was already the tween's time zero, which means tweens advance after behaviours
    // update. The next 0.25 s therefore counts in full, half of the 0.5 s.
    EXPECT_FLOAT_EQ(s.node->localPosition.x, 0);
    s.ticks(1, 0.25);
    EXPECT_FLOAT_EQ(s.node->localPosition.x, 0.5f);
}

TEST(NodeTween, EqualMovesStartedInOneFrameCompleteInStartOrder) {
    Scene s;
    std::vector<int> order;
    std::vector<Node*> cubes;
    for (int i = 0; i < 5; ++i) cubes.push_back(s.engine.root().addChild("c"));
    // Started in reverse tree order, so the order cannot come from the tree.
    for (int i = 4; i >= 0; --i)
        s.tw.move(cubes[i], {0, -1, 0}, 0.2).onComplete([&, i] { order.push_back(i); });
    s.ticks(30);
    EXPECT_EQ(order, (std::vector<int>{4, 3, 2, 1, 0}));
}

}  // namespace
}  // namespace ch
