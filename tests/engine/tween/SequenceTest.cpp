// Sequences: layout of appended, joined and inserted items, intervals, callbacks, loops and
// playing backwards.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/tween/Tween.h"

namespace ch {
namespace {

// Checks how a sequence places its items on one timeline and plays them, with the tween manager
// advanced directly and no engine. A test builds its sequence, calls settle() to use up the first
// frame, which counts as time zero, and then goes to chosen moments with runTo(). Callbacks log
// their name with the sequence time, so one comparison covers both order and moment. Floats that
// begin at -1 show whether a tween has written to them yet.
constexpr int64_t kSecond = 1000000;
constexpr int64_t kStep = 50000;  // 0.05 s frames

struct Rig {
    TweenManager m;
    int64_t now = 0;  // seconds of tween time since the sequence started, in microseconds
    std::vector<std::string> log;

    // The tween keeps the pointer and writes through it on later frames, so out must stay valid
    // while the tween can run.
    Tween linear(float* out, float from, float to, double seconds) {
        return m
            .valueFromTo(
                from, to, [out](float x) { *out = x; }, seconds)
            .setEase(Ease::Linear);
    }
    void note(const std::string& what) { log.push_back(what + "@" + std::to_string(now / 1000)); }
    // Leaves now at 0, because the first frame adds no time to the sequence.
    void settle() { m.advance(kStep); }
    // Takes an absolute moment, not a length: runTo(2.0) after runTo(1.6) adds 0.4 s.
    void runTo(double seconds) {
        // Adding 0.5 rounds to the nearest microsecond; the cast alone would cut the fraction off.
        const int64_t until = static_cast<int64_t>(seconds * kSecond + 0.5);
        while (now < until) {
            const int64_t dt = std::min(kStep, until - now);
            // Moved on before advance(), so that callbacks run by it log the end of the frame.
            now += dt;
            m.advance(dt);
        }
    }
};

TEST(Sequence, AppendJoinInsertIntervalsAndCallbacksLayOutInTime) {
    Rig r;
    float a = -1, b = -1, c = -1, d = -1;
    Sequence s = r.m.sequence();
    // A fills 0 to 1 s with B beside it until 0.5, and the interval ends at 1.5. C waits until
    // 1.75 and ends at 2.75. D runs from 0.2 to 0.5 without moving the others.
    s.append(r.linear(&a, 0, 1, 1.0).onComplete([&] { r.note("A"); }))
        .join(r.linear(&b, 0, 1, 0.5).onComplete([&] { r.note("B"); }))
        .appendInterval(0.5)
        .append(r.linear(&c, 0, 1, 1.0).setDelay(0.25).onComplete([&] { r.note("C"); }))
        .insert(0.2, r.linear(&d, 0, 1, 0.3).onComplete([&] { r.note("D"); }))
        .appendCallback([&] { r.note("end-callback"); })
        .insertCallback(1.0, [&] { r.note("one-second"); });
    s.onComplete([&] { r.note("sequence"); });
    EXPECT_DOUBLE_EQ(s.duration(), 2.75);

    r.settle();
    r.runTo(0.35);
    EXPECT_FLOAT_EQ(a, 0.35f);
    EXPECT_FLOAT_EQ(b, 0.7f);
    EXPECT_NEAR(d, 0.5, 1e-5);
    EXPECT_FLOAT_EQ(c, -1);  // not started yet
    r.runTo(1.6);
    EXPECT_FLOAT_EQ(c, -1);  // its own delay counts inside the sequence
    r.runTo(2.0);
    EXPECT_FLOAT_EQ(c, 0.25f);
    r.runTo(3.0);
    EXPECT_FLOAT_EQ(c, 1);
    EXPECT_EQ(r.log, (std::vector<std::string>{"B@500", "D@500", "A@1000", "one-second@1000",
                                               "C@2750", "end-callback@2750", "sequence@2750"}));
}

TEST(Sequence, PrependIntervalShiftsEverything) {
    Rig r;
    float a = -1;
    Sequence s = r.m.sequence();
    s.append(r.linear(&a, 0, 1, 1.0)).appendCallback([&] { r.note("cb"); }).prependInterval(0.5);
    EXPECT_DOUBLE_EQ(s.duration(), 1.5);
    r.settle();
    r.runTo(0.5);
    // This is the exact moment the tween begins, so a may be untouched at -1 or already at its
    // start of 0.
    EXPECT_LE(a, 0.0f);
    r.runTo(1.0);
    EXPECT_FLOAT_EQ(a, 0.5f);
    r.runTo(2.0);
    EXPECT_EQ(r.log, (std::vector<std::string>{"cb@1500"}));
}

TEST(Sequence, LaterTweenStartsFromWhereTheEarlierOneLeftTheValue) {
    Rig r;
    float x = 0;
    auto get = [&] { return x; };
    auto set = [&](float v) { x = v; };
    Sequence s = r.m.sequence();
    // No start is given, so it is read when each tween begins. The second goes from 10 to 20 and
    // is at 15 half way; a start of 0 read at creation would give 10.
    s.append(r.m.value(get, set, 10, 1.0).setEase(Ease::Linear))
        .append(r.m.value(get, set, 20, 1.0).setEase(Ease::Linear));
    r.settle();
    r.runTo(1.5);
    EXPECT_FLOAT_EQ(x, 15);
}

TEST(Sequence, PlayBackwardsRunsTheWholeTimelineInReverse) {
    Rig r;
    float x = 0;
    int done = 0;
    auto get = [&] { return x; };
    auto set = [&](float v) { x = v; };
    Sequence s = r.m.sequence();
    s.append(r.m.value(get, set, 10, 1.0).setEase(Ease::Linear))
        .append(r.m.value(get, set, 20, 1.0).setEase(Ease::Linear));
    s.playBackwards().onComplete([&] { ++done; });
    r.settle();
    EXPECT_FLOAT_EQ(x, 20);
    r.runTo(0.5);
    // 0.5 s back from the end is 1.5 on the timeline, half way from 10 to 20.
    EXPECT_FLOAT_EQ(x, 15);
    r.runTo(1.5);
    EXPECT_FLOAT_EQ(x, 5);
    r.runTo(2.0);
    EXPECT_FLOAT_EQ(x, 0);
    EXPECT_EQ(done, 1);
}

TEST(Sequence, RestartLoopsRewindAndRunCallbacksEveryLap) {
    Rig r;
    float a = -1;
    Sequence s = r.m.sequence();
    s.append(r.linear(&a, 0, 1, 1.0))
        .insertCallback(0.5, [&] { r.note("half"); })
        .setLoops(2, LoopType::Restart);
    s.onComplete([&] { r.note("done"); });
    r.settle();
    r.runTo(1.25);
    EXPECT_FLOAT_EQ(a, 0.25f);
    r.runTo(2.5);
    EXPECT_FLOAT_EQ(a, 1);
    EXPECT_EQ(r.log, (std::vector<std::string>{"half@500", "half@1500", "done@2000"}));
}

TEST(Sequence, YoyoLoopsPlayTheTimelineBackOnOddLaps) {
    Rig r;
    float a = -1, b = -1;
    Sequence s = r.m.sequence();
    s.append(r.linear(&a, 0, 1, 1.0)).append(r.linear(&b, 0, 1, 1.0)).setLoops(2, LoopType::Yoyo);
    r.settle();
    r.runTo(2.5);  // half a second back into the second tween
    EXPECT_FLOAT_EQ(b, 0.5f);
    EXPECT_FLOAT_EQ(a, 1);
    // The second lap mirrors the first, so 3.5 s is moment 0.5 of the timeline.
    r.runTo(3.5);
    EXPECT_FLOAT_EQ(b, 0);
    EXPECT_FLOAT_EQ(a, 0.5f);
    r.runTo(4.5);
    EXPECT_FLOAT_EQ(a, 0);
}

TEST(Sequence, CallbackAtTimeZeroRunsOnTheFirstFrame) {
    Rig r;
    Sequence s = r.m.sequence();
    s.insertCallback(0, [&] { r.note("zero"); });
    s.onComplete([&] { r.note("done"); });
    r.settle();
    // With no length, the sequence completes in the same frame that runs its callback.
    EXPECT_EQ(r.log, (std::vector<std::string>{"zero@0", "done@0"}));
}

TEST(Sequence, KilledSequenceRunsNoMoreCallbacksAndNestedTweensStopWithIt) {
    Rig r;
    float a = -1;
    int nested = 0;
    Tween inner = r.linear(&a, 0, 1, 1.0).onComplete([&] { ++nested; });
    Sequence s = r.m.sequence();
    s.append(inner).appendCallback([&] { r.note("cb"); });
    r.settle();
    r.runTo(0.5);
    s.kill();
    EXPECT_FALSE(inner.active());
    r.runTo(2.0);
    EXPECT_FLOAT_EQ(a, 0.5f);
    EXPECT_EQ(nested, 0);
    EXPECT_TRUE(r.log.empty());
}

TEST(Sequence, KillWithCompleteRunsRemainingCallbacksThenTheCompletion) {
    Rig r;
    float a = -1;
    Sequence s = r.m.sequence();
    s.append(r.linear(&a, 0, 1, 1.0).onComplete([&] { r.note("inner"); })).appendCallback([&] {
        r.note("cb");
    });
    s.onComplete([&] { r.note("done"); });
    r.settle();
    r.runTo(0.5);
    s.kill(true);
    EXPECT_FLOAT_EQ(a, 1);
    // All carry 500 because kill(true) runs them before it returns, although the callback's place
    // on the timeline is 1.0.
    EXPECT_EQ(r.log, (std::vector<std::string>{"inner@500", "cb@500", "done@500"}));
}

TEST(Sequence, NestedTweenNoLongerRunsOnItsOwnAndCannotJoinTwice) {
    Rig r;
    float a = -1;
    Tween t = r.linear(&a, 0, 1, 1.0);
    Sequence s1 = r.m.sequence();
    s1.appendInterval(1.0).append(t);
    Sequence s2 = r.m.sequence();
    s2.append(t);  // already taken: ignored
    EXPECT_DOUBLE_EQ(s2.duration(), 0);
    // Only the two sequences count; t now belongs to s1.
    EXPECT_EQ(r.m.activeCount(), 2u);
    r.settle();
    r.runTo(0.5);
    EXPECT_FLOAT_EQ(a, -1);
    r.runTo(1.5);
    EXPECT_FLOAT_EQ(a, 0.5f);
}

TEST(Sequence, SequenceInsideASequence) {
    Rig r;
    float a = -1, b = -1;
    Sequence inner = r.m.sequence();
    // Two laps of 0.5 s make inner 1 s long, so within outer it spans 0.5 to 1.5 and b follows
    // until 2.5.
    inner.append(r.linear(&a, 0, 1, 0.5)).setLoops(2, LoopType::Yoyo);
    Sequence outer = r.m.sequence();
    outer.appendInterval(0.5).append(inner).append(r.linear(&b, 0, 1, 1.0));
    EXPECT_DOUBLE_EQ(outer.duration(), 2.5);
    r.settle();
    r.runTo(1.25);
    EXPECT_FLOAT_EQ(a, 0.5f);  // on the way back
    r.runTo(2.0);
    EXPECT_FLOAT_EQ(a, 0);
    EXPECT_FLOAT_EQ(b, 0.5f);
}

}  // namespace
}  // namespace ch
