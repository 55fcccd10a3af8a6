// Timed routines: when they run, in which order, and that stopped ones never run.
#include <gtest/gtest.h>

#include <limits>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "tests/engine/Recorder.h"

using ch::Engine;
using cht::Journal;
using cht::Recorder;

namespace {

struct Fixture : ::testing::Test {
    Journal j;  // outlives the engine, whose teardown still writes to it
    Engine e;
    Recorder* owner = nullptr;
    void SetUp() override {
        j.updates = false;
        owner = e.root().addChild("owner")->addBehaviour<Recorder>(j, "A");
        e.tick(0);  // frame 1 starts it; the tests count from frame 2
        j.calls.clear();
    }
    std::function<void()> say(std::string s) {
        return [this, s] { j.add(s + "@" + std::to_string(e.frameCount())); };
    }
};

using Timers = Fixture;

TEST_F(Timers, NeverInTheFrameMadeThenByTime) {
    owner->onUpdate = [this](Recorder& self) {
        if (e.frameCount() != 2) return;
        self.after(0, say("after0"));
        self.nextFrame(say("next"));
        self.endOfFrame(say("eof"));
        self.after(0.025, say("after25ms"));  // due at 35 ms: frame 4 (40 ms)
    };
    for (int i = 0; i < 5; ++i) e.tick(0.01);
    EXPECT_EQ(j.str(), "eof@2 after0@3 next@3 after25ms@5");
}

TEST_F(Timers, DueTimersRunByDueTimeThenCreationOrder) {
    owner->after(0.03, say("c"));
    owner->after(0.01, say("a"));
    owner->after(0.03, say("d"));
    owner->after(0.02, say("b"));
    e.tick(0.05);  // all due in one pass
    EXPECT_EQ(j.str(), "a@2 b@2 c@2 d@2");
}

TEST_F(Timers, StoppedTimersNeverRunEvenWithinTheSamePass) {
    ch::TimerId second = 0;
    owner->after(0.01, [&] {
        j.add("first");
        e.timers().stop(second);
        owner->stopTimer("named");
    });
    second = owner->after(0.01, say("second"));
    owner->after(0.01, say("named"), "named");
    owner->after(0.01, say("named"), "named");
    owner->after(0.01, say("kept"), "other");
    EXPECT_TRUE(owner->timerRunning("named"));
    e.tick(0.01);
    EXPECT_EQ(j.str(), "first kept@2");
    EXPECT_EQ(e.timers().count(), 0u);
}

TEST_F(Timers, TimerMadeByATimerWaitsForALaterPass) {
    owner->after(0.01, [&] {
        j.add("outer");
        owner->after(0, say("inner"));
        owner->endOfFrame(say("eof"));
    });
    e.tick(0.01);
    e.tick(0.01);
    EXPECT_EQ(j.str(), "outer eof@2 inner@3");
}

TEST_F(Timers, EveryKeepsItsBeatAndSkipsMissedOnes) {
    int beats = 0;
    owner->every(
        0.1, [&] { ++beats; }, "beat");
    for (int i = 0; i < 10; ++i) e.tick(0.05);  // 0.5 s: beats at 0.1 .. 0.5
    EXPECT_EQ(beats, 5);
    e.tick(1.0);  // ten beats missed in one frame: runs once
    EXPECT_EQ(beats, 6);
    e.tick(0.1);
    EXPECT_EQ(beats, 7);
    owner->stopTimer("beat");
    e.tick(1.0);
    EXPECT_EQ(beats, 7);
}

TEST_F(Timers, HidingOrDisablingTheOwnerStopsItsTimersAndRefusesNewOnes) {
    owner->after(0.01, say("lost"));
    owner->every(0.01, say("lost"));
    owner->node()->setActive(false);
    EXPECT_EQ(e.timers().count(), 0u);
    {
        ch::LogCapture log;
        EXPECT_EQ(owner->after(0.01, say("refused")), 0u);
        EXPECT_TRUE(log.contains("not active"));
    }
    owner->node()->setActive(true);
    owner->after(0.01, say("kept"));
    owner->setEnabled(false);
    owner->setEnabled(true);
    owner->after(0.01, say("new"));
    e.timers().after(nullptr, 0.01, say("ownerless"));
    e.tick(0.02);
    EXPECT_EQ(j.str(), "A.onDisable A.onEnable A.onDisable A.onEnable new@2 ownerless@2");
}

TEST_F(Timers, StopAllOfOneOwnerLeavesOthers) {
    Recorder* other = e.root().addChild("b")->addBehaviour<Recorder>(j, "B");
    j.calls.clear();
    owner->after(0.01, say("a"));
    other->after(0.01, say("b"));
    owner->stopAllTimers();
    e.tick(0.01);
    EXPECT_EQ(j.str(), "B.start b@2");
}

}  // namespace

namespace {

// Delays come from the configuration document too: a huge or endless one means "not in this
// run", never "at once".
TEST_F(Timers, HugeAndEndlessDelaysNeverFallDue) {
    const double delays[] = {1e13, 1e20, 1e300, std::numeric_limits<double>::infinity()};
    for (double d : delays) {
        owner->after(d, say("after"));
        owner->every(d, say("every"));
    }
    for (int i = 0; i < 3; ++i) e.tick(3600);
    EXPECT_EQ(j.str(), "");
    EXPECT_EQ(e.timers().count(), 8u);
    // The other end: a one-microsecond beat over an hour-long frame runs once, at once.
    owner->every(1e-6, say("beat"));
    e.tick(3600);
    e.tick(3600);
    EXPECT_EQ(j.str(), "beat@5 beat@6");
}

}  // namespace
