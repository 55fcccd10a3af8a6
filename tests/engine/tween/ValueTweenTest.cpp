// Value tweens driven straight through TweenManager::advance (no engine needed).
#include <gtest/gtest.h>

#include <limits>

#include <string>
#include <vector>

#include "engine/tween/Tween.h"

namespace ch {
namespace {

// Tween lengths and delays are given in seconds, but the clock is advanced in integer
// microseconds. Quarters and halves of this divide exactly, so steps of 250000 land on lap and end
// boundaries with no rounding drift.
constexpr int64_t kSecond = 1000000;
constexpr int64_t kFrame = 16667;  // 1/60 s as the engine rounds it

// A manager plus a float the tweens write, with the clock in whole microseconds.
struct Rig {
    // The setter made in linear() captures this Rig's address, so a Rig must stay where it was
    // built while its tweens live. A copy's tweens would still write the original's v.
    TweenManager m;
    float v = 0;
    std::vector<std::string> log;

    // The first advance after a tween is made counts from zero; this is that frame.
    void settle() { m.advance(kFrame); }
    // Cuts the time into steps, with a shorter last one so the total is exact: one second at
    // kFrame is 59 frames of 16667 and one of 16647. The step must be above zero or the loop
    // cannot end; zero or negative time does nothing.
    void run(int64_t micros, int64_t step = kFrame) {
        while (micros > 0) {
            const int64_t dt = std::min(step, micros);
            m.advance(dt);
            micros -= dt;
        }
    }
    // Linear is set explicitly because the default curve is OutQuad. With it, expected values are
    // plain proportions of elapsed time. The returned handle lets a test chain more settings.
    Tween linear(float from, float to, double seconds) {
        return m
            .valueFromTo(
                from, to, [this](float x) { v = x; }, seconds)
            .setEase(Ease::Linear);
    }
};

TEST(ValueTween, FirstFrameCountsFromZeroThenTracksTime) {
    Rig r;
    int done = 0;
    r.linear(0, 100, 1.0).onComplete([&] { ++done; });
    // The 16667 us passed here are not counted. If they were, v would already be about 1.67 on the
    // next line and later checks would be off by the same amount.
    r.settle();
    EXPECT_FLOAT_EQ(r.v, 0);
    r.m.advance(kSecond / 4);
    EXPECT_FLOAT_EQ(r.v, 25);
    r.m.advance(kSecond / 2);
    EXPECT_FLOAT_EQ(r.v, 75);
    EXPECT_EQ(done, 0);
    // Brings the total to 999999 us, one short of the length, so the single microsecond that
    // follows shows that completion falls exactly on the end.
    r.m.advance(kSecond / 4 - 1);
    EXPECT_EQ(done, 0);
    r.m.advance(1);
    EXPECT_FLOAT_EQ(r.v, 100);
    EXPECT_EQ(done, 1);
    r.m.advance(kSecond);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(r.m.activeCount(), 0u);
}

TEST(ValueTween, OddLengthOnSixtiethTicksEndsOnTheFrameThatPassesIt) {
    Rig r;
    int doneFrame = -1;
    int frame = 0;
    r.linear(0, 1, 0.25).onComplete([&] { doneFrame = frame; });
    r.settle();
    // doneFrame at -1 means not finished yet, and the limit of 20 ends the loop if completion
    // never comes. The callback captures frame by reference, so it records the frame being
    // advanced.
    for (frame = 1; frame <= 20 && doneFrame < 0; ++frame) {
        r.m.advance(kFrame);
        if (frame == 7) {
            EXPECT_NEAR(r.v, 7.0 * kFrame / 250000.0, 1e-6);
        }
    }
    // 14 frames are 233338 us, 15 are 250005 us.
    EXPECT_EQ(doneFrame, 15);
    // The last frame overshoots by 5 us, and the value is held at the end instead of running past
    // 1.
    EXPECT_FLOAT_EQ(r.v, 1);
}

TEST(ValueTween, EasedValueAtFixedTimes) {
    Rig r;
    // This second setEase replaces the Linear set by linear(). InQuad squares the progress: 1 s of
    // 2 gives 0.5 squared, 0.25, and 1.5 s gives 0.75 squared, 0.5625.
    r.linear(0, 10, 2.0).setEase(Ease::InQuad);
    r.settle();
    r.m.advance(kSecond);
    EXPECT_NEAR(r.v, 10 * 0.25, 1e-5);
    r.m.advance(kSecond / 2);
    EXPECT_NEAR(r.v, 10 * 0.5625, 1e-5);
}

TEST(ValueTween, DefaultEaseIsOutQuad) {
    Rig r;
    r.m.valueFromTo(
        0, 1, [&](float x) { r.v = x; }, 1.0);
    r.settle();
    r.m.advance(kSecond / 2);
    // OutQuad at half time is 1 - 0.5 * 0.5 = 0.75, where Linear would give 0.5.
    EXPECT_NEAR(r.v, 0.75, 1e-6);
}

TEST(ValueTween, DelayWaitsAndStartValueIsReadWhenItStarts) {
    Rig r;
    float source = 5;
    r.m.value([&] { return source; }, [&](float x) { source = x; }, 15, 1.0)
        .setEase(Ease::Linear)
        .setDelay(0.5);
    r.settle();
    r.m.advance(kSecond / 4);
    EXPECT_FLOAT_EQ(source, 5);
    source = 10;  // changed during the delay: the tween starts from here
    r.m.advance(kSecond / 4);
    EXPECT_FLOAT_EQ(source, 10);
    r.m.advance(kSecond / 2);
    // Halfway from 10 to 15. A start value captured when the tween was made would give 10 here,
    // halfway from 5.
    EXPECT_FLOAT_EQ(source, 12.5);
    r.m.advance(kSecond / 2);
    EXPECT_FLOAT_EQ(source, 15);
}

TEST(ValueTween, DelayAndMotionShareAFrame) {
    Rig r;
    r.linear(0, 1, 1.0).setDelay(0.25);
    r.settle();
    r.m.advance(kSecond / 2);  // 0.25 of delay, then 0.25 of motion
    EXPECT_FLOAT_EQ(r.v, 0.25);
}

struct LoopCase {
    const char* name;
    int loops;
    LoopType type;
    // Kept to multiples of 0.25, which a double holds exactly, so the quarter-second steps end
    // precisely on this time.
    double at;  // seconds after the start
    float expected;
};

// Odd yoyo laps, counting from zero, run backwards: 7.75 s is 0.75 into lap 7, so 10 falls to 2.5.
// A finished restart loop rests on 10 and does not wrap to 0.
TEST(ValueTween, LoopsRestartAndYoyo) {
    const LoopCase cases[] = {
        {"restart mid second lap", 3, LoopType::Restart, 1.5, 5},
        {"restart third lap", 3, LoopType::Restart, 2.25, 2.5},
        {"restart end", 3, LoopType::Restart, 3.0, 10},
        {"yoyo back half", 2, LoopType::Yoyo, 1.25, 7.5},
        {"yoyo 2 ends at start", 2, LoopType::Yoyo, 2.0, 0},
        {"yoyo 3 ends at end", 3, LoopType::Yoyo, 3.0, 10},
        {"endless restart", -1, LoopType::Restart, 7.75, 7.5},
        {"endless yoyo", -1, LoopType::Yoyo, 7.75, 2.5},
    };
    for (const auto& c : cases) {
        Rig r;
        int done = 0;
        r.linear(0, 10, 1.0).setLoops(c.loops, c.type).onComplete([&] { ++done; });
        r.settle();
        r.run(static_cast<int64_t>(c.at * kSecond), kSecond / 4);
        EXPECT_NEAR(r.v, c.expected, 1e-4) << c.name;
        // Each lap lasts one second, so the loop count is also the end time in seconds. A count of
        // -1 has no end and must not complete.
        const bool shouldBeDone = c.loops > 0 && c.at >= c.loops;
        EXPECT_EQ(done, shouldBeDone ? 1 : 0) << c.name;
    }
}

TEST(ValueTween, LapCallbacksComeBeforeTheCompletion) {
    Rig r;
    r.linear(0, 1, 0.5)
        .setLoops(3, LoopType::Yoyo)
        .onLoopComplete([&] { r.log.push_back("lap"); })
        .onComplete([&] { r.log.push_back("done"); });
    r.settle();
    r.m.advance(kSecond * 3 / 4);
    EXPECT_EQ(r.log, (std::vector<std::string>{"lap"}));
    r.m.advance(kSecond);  // the last two laps end in one frame
    // The final lap reports its own lap callback before the completion, so three laps give three
    // entries even when two end in one advance.
    EXPECT_EQ(r.log, (std::vector<std::string>{"lap", "lap", "lap", "done"}));
}

TEST(ValueTween, EndlessSpinHandsOverAtTheEndOfALap) {
    Rig r;
    bool stopAsked = false;
    // Declared before it is assigned so that the callback can capture it by reference and kill the
    // tween it belongs to.
    Tween spin;
    spin = r.linear(0, 360, 1.0).setLoops(-1).onLoopComplete([&] {
        if (!stopAsked) return;
        spin.kill();
        // The getter picks up 360, the value the finished lap has just written, so the hand-over
        // has no jump. Half of the remaining 90 degrees then gives 405.
        r.m.value([&] { return r.v; }, [&](float x) { r.v = x; }, 450, 1.0).setEase(Ease::Linear);
    });
    r.settle();
    r.run(2 * kSecond + kSecond / 4, kSecond / 4);
    stopAsked = true;
    r.run(kSecond * 3 / 4, kSecond / 4);
    EXPECT_FLOAT_EQ(r.v, 360);  // the lap ends on its last value
    EXPECT_FALSE(spin.active());
    r.run(kSecond / 2, kSecond / 4);
    EXPECT_FLOAT_EQ(r.v, 405);
}

TEST(ValueTween, PlayBackwardsRunsFromTheEndToTheStart) {
    Rig r;
    int done = 0;
    r.linear(0, 10, 1.0).playBackwards().onComplete([&] { ++done; });
    r.settle();
    // Reversed before its first frame, the tween starts from its end value. Its completion comes
    // when it reaches the from value.
    EXPECT_FLOAT_EQ(r.v, 10);
    r.m.advance(kSecond / 4);
    EXPECT_FLOAT_EQ(r.v, 7.5);
    r.m.advance(kSecond * 3 / 4);
    EXPECT_FLOAT_EQ(r.v, 0);
    EXPECT_EQ(done, 1);
}

TEST(ValueTween, PlayBackwardsMidwayTurnsAround) {
    Rig r;
    auto t = r.linear(0, 10, 1.0);
    r.settle();
    r.m.advance(kSecond / 2);
    t.playBackwards();
    r.m.advance(kSecond / 4);
    // The turn keeps the position: 5 at half a second, then a quarter second back to 2.5.
    EXPECT_FLOAT_EQ(r.v, 2.5);
}

TEST(ValueTween, FromShowsTheFromValueAtOnceAndEndsAtTheCurrentOne) {
    Rig r;
    float source = 3;
    r.m.value([&] { return source; }, [&](float x) { source = x; }, 9, 1.0)
        .setEase(Ease::Linear)
        .setDelay(1)
        .from();
    // Written before any advance and despite the one-second delay. After the delay, half a second
    // of motion gives 6, midway between 9 and 3.
    EXPECT_FLOAT_EQ(source, 9);
    r.settle();
    r.run(kSecond + kSecond / 2, kSecond / 2);
    EXPECT_FLOAT_EQ(source, 6);
    r.run(kSecond, kSecond / 2);
    EXPECT_FLOAT_EQ(source, 3);
}

TEST(ValueTween, KillNeverCompletesKillWithCompleteJumpsToTheEnd) {
    Rig r;
    int doneA = 0, doneB = 0;
    float b = 0;
    auto ta = r.linear(0, 10, 1.0).onComplete([&] { ++doneA; });
    auto tb = r.m.valueFromTo(
                     0, 4, [&](float x) { b = x; }, 1.0)
                  .onComplete([&] { ++doneB; });
    r.settle();
    r.m.advance(kSecond / 2);
    ta.kill();
    // Writes the end value and runs the completion inside this call, with no advance needed. The
    // plain kill above leaves v at 5, where it was.
    tb.kill(true);
    EXPECT_FALSE(ta.active());
    EXPECT_FLOAT_EQ(b, 4);
    EXPECT_EQ(doneB, 1);
    r.m.advance(kSecond);
    EXPECT_FLOAT_EQ(r.v, 5);
    EXPECT_EQ(doneA, 0);
    EXPECT_EQ(doneB, 1);
}

TEST(ValueTween, KillPauseAndPlayByTarget) {
    Rig r;
    // Only the addresses of these two matter: they are the keys by which tweens are grouped.
    int owner = 0, other = 0;
    float w = 0;
    int done = 0;
    r.linear(0, 10, 1.0).setTarget(&owner).onComplete([&] { ++done; });
    r.m.valueFromTo(
           0, 10, [&](float x) { w = x; }, 1.0)
        .setEase(Ease::Linear)
        .setTarget(&other);
    r.settle();
    r.m.advance(kSecond / 4);
    EXPECT_TRUE(r.m.isTweening(&owner));
    EXPECT_EQ(r.m.pauseTarget(&owner), 1);
    r.m.advance(kSecond / 4);
    // Paused time is not made up later: v stays at 2.5 here and reaches 5 after another quarter
    // second of play.
    EXPECT_FLOAT_EQ(r.v, 2.5);
    EXPECT_FLOAT_EQ(w, 5);
    EXPECT_TRUE(r.m.isTweening(&owner));  // paused still counts
    EXPECT_EQ(r.m.playTarget(&owner), 1);
    r.m.advance(kSecond / 4);
    EXPECT_FLOAT_EQ(r.v, 5);
    EXPECT_EQ(r.m.killTarget(&owner), 1);
    EXPECT_FALSE(r.m.isTweening(&owner));
    r.m.advance(kSecond);
    EXPECT_FLOAT_EQ(r.v, 5);
    EXPECT_EQ(done, 0);
    EXPECT_FLOAT_EQ(w, 10);
    EXPECT_EQ(r.m.killTarget(nullptr), 0);
}

TEST(CompletionOrder, EqualLengthsStartedTogetherCompleteInStartOrder) {
    Rig r;
    std::vector<int> order;
    for (int i = 0; i < 6; ++i)
        r.m.valueFromTo(
               0, 1, [](float) {}, 0.3)
            .onComplete([&, i] { order.push_back(i); });
    r.settle();
    r.run(kSecond);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4, 5}));
}

TEST(CompletionOrder, EarlierFinishFirstWithinOneFrame) {
    Rig r;
    std::vector<std::string> order;
    auto add = [&](const char* name, double seconds, double delay) {
        r.m.valueFromTo(
               0, 1, [](float) {}, seconds)
            .setDelay(delay)
            .onComplete([&, name] { order.push_back(name); });
    };
    add("long", 1.0, 0);
    // Added before "short" but ending after it, so start order alone would give the wrong list.
    // Start order decides only the tie at 1.0.
    add("delayed", 0.5, 0.45);  // ends at 0.95
    add("short", 0.9, 0);
    add("long-twin", 1.0, 0);
    r.settle();
    r.m.advance(kSecond / 2);
    r.m.advance(kSecond);  // all four end inside this frame
    EXPECT_EQ(order, (std::vector<std::string>{"short", "delayed", "long", "long-twin"}));
}

TEST(CompletionOrder, FinalValuesAreAppliedBeforeAnyCompletionRuns) {
    Rig r;
    float a = 0, b = 0;
    // -1 shows that the callback has not run. Completing each tween before moving the next would
    // leave 0 here, the value b got from settle().
    float bSeenByA = -1;
    r.m.valueFromTo(
           0, 1, [&](float x) { a = x; }, 0.5)
        .onComplete([&] { bSeenByA = b; });
    r.m.valueFromTo(
        0, 2, [&](float x) { b = x; }, 0.5);
    r.settle();
    r.m.advance(kSecond);
    EXPECT_FLOAT_EQ(a, 1);
    EXPECT_FLOAT_EQ(bSeenByA, 2);
}

TEST(Callbacks, TweenKilledByAnEarlierCompletionInTheSameFrameNeverCompletes) {
    Rig r;
    std::vector<std::string> order;
    Tween second;
    r.m.valueFromTo(
           0, 1, [](float) {}, 0.5)
        .onComplete([&] {
            order.push_back("first");
            // Both tweens end in this frame, so the second completion is already due and the kill
            // has to cancel it. The later advance checks that it does not arrive late.
            second.kill();
        });
    second = r.m.valueFromTo(
                    0, 1, [](float) {}, 0.5)
                 .onComplete([&] { order.push_back("second"); });
    r.settle();
    r.m.advance(kSecond);
    r.m.advance(kSecond);
    EXPECT_EQ(order, (std::vector<std::string>{"first"}));
}

TEST(Callbacks, TweenMadeInACompletionStartsNextFrame) {
    Rig r;
    float chained = -1;
    r.m.valueFromTo(
           0, 1, [](float) {}, 0.5)
        .onComplete([&] {
            r.m.valueFromTo(
                   0, 1, [&](float x) { chained = x; }, 1.0)
                .setEase(Ease::Linear);
        });
    r.settle();
    r.m.advance(kSecond / 2);
    EXPECT_FLOAT_EQ(chained, -1);  // made during this frame: untouched until the next
    // A tween made inside a callback counts this whole step, giving 0.25, unlike one made between
    // advances, whose first frame counts from zero.
    r.m.advance(kSecond / 4);
    EXPECT_FLOAT_EQ(chained, 0.25);
}

TEST(Callbacks, UpdateMayKillAndCreateTweens) {
    Rig r;
    int updates = 0;
    float other = 0;
    Tween victim = r.m.valueFromTo(
                          0, 1, [&](float x) { other = x; }, 1.0)
                       .setEase(Ease::Linear);
    r.linear(0, 1, 1.0).onUpdate([&] {
        // settle() already gives the first update, so the second comes on the first tenth-second
        // step, and four steps make five in total. The kill and the new tween both happen while
        // the manager is in the middle of an advance.
        if (++updates == 2) {
            victim.kill();
            r.m.valueFromTo(
                0, 1, [](float) {}, 0.1);
        }
    });
    r.settle();
    for (int i = 0; i < 4; ++i) r.m.advance(kSecond / 10);
    EXPECT_EQ(updates, 5);
    EXPECT_LT(other, 0.3f);
    EXPECT_FALSE(victim.active());
}

TEST(Callbacks, CompletionMayKillItselfAgainAndTheHandleIsInert) {
    Rig r;
    Tween t;
    int done = 0;
    t = r.linear(0, 1, 0.1).onComplete([&] {
        ++done;
        // The tween is already completing, so asking for completion again must not run this
        // callback twice, and the setters after it must not revive the tween.
        t.kill(true);
        t.setDelay(3).setLoops(4);
    });
    r.settle();
    r.m.advance(kSecond);
    r.m.advance(kSecond);
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(t.active());
    // A handle that was never given a tween accepts the same calls and reports a zero duration.
    Tween none;
    none.kill();
    EXPECT_FALSE(none.active());
    EXPECT_EQ(none.duration(), 0);
}

}  // namespace
}  // namespace ch

namespace ch {
namespace {

TEST(ValueTween, HugeAndEndlessDurationsNeverComplete) {
    // Even 1e13 s is 1e19 us, above the int64_t maximum of about 9.22e18, so none of these lengths
    // fits the integer clock.
    const double lengths[] = {1e13, 1e20, 1e300, std::numeric_limits<double>::infinity()};
    for (double seconds : lengths) {
        Rig r;
        bool done = false;
        r.linear(0, 1, seconds).onComplete([&done] { done = true; });
        r.m.advance(0);
        r.m.advance(3600 * kSecond);
        EXPECT_FALSE(done) << seconds;
        EXPECT_LT(r.v, 0.01f) << seconds;
        Rig d;
        // The same lengths as a delay before a one-second tween: a delay that wrapped round would
        // let it finish within the hour.
        d.linear(0, 1, 1).setDelay(seconds).onComplete([&done] { done = true; });
        d.m.advance(0);
        d.m.advance(3600 * kSecond);
        EXPECT_FALSE(done) << "delay " << seconds;
    }
}

}  // namespace
}  // namespace ch
