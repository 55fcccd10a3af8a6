// Playing scripts against a recording host: the frames and pointer events each command
// makes, the store encodings, and how a run stops.
#include <gtest/gtest.h>

#include <sstream>

#include "app/cubeharbor/ScriptRunner.h"
#include "storage/MemoryStore.h"

namespace {

using ch::Vec2;

// Stands in for the game behind ScriptRunner. Actions append to log, while queries such as
// settled() and boardJson() leave no entry. Time is just the frames counter, which only tick()
// advances, and the waiting conditions compare it with thresholds a test sets beforehand, so a
// test decides at which frame a wait ends.
class FakeHost : public ScriptHost {
  public:
    ch::MemoryStore memory;
    std::vector<std::string> log;  // every call, in order
    int frames = 0;
    int settledAtFrame = -1;  // -1: never
    // Only whether this holds a value matters: unset means there is no probe, and once set,
    // readyAtFrame alone decides the answer.
    std::optional<bool> readyState;
    int readyAtFrame = 0;
    std::optional<int> idleAtFrame;  // none: no back end to wait for

    ch::KeyValueStore& store() override { return memory; }
    std::optional<std::string> useConfig(const std::string& path) override {
        log.push_back("config " + path);
        // The one path that fails; a returned string is the error message and nullopt means
        // success.
        if (path == "missing.json") return std::string("cannot be read");
        return std::nullopt;
    }
    void useSeed(uint64_t seed) override { log.push_back("seed " + std::to_string(seed)); }
    void restartApp() override { log.push_back("restart"); }
    std::optional<std::string> start(int level) override {
        log.push_back("start " + std::to_string(level));
        return std::nullopt;
    }
    void rise() override { log.push_back("rise"); }
    void knife() override { log.push_back("knife"); }
    void clock() override { log.push_back("clock"); }
    void bomb() override { log.push_back("bomb"); }
    void revive() override { log.push_back("revive"); }
    void tapSkillGuide(const std::string& skill) override { log.push_back("guide " + skill); }
    // Cells are 100 px apart, so column 1, row 2 is at (150, 400). Every cell gets a point, even
    // outside the board.
    std::optional<Vec2> cellScreenPoint(int col, int row) override {
        return Vec2{100.0f * col + 50, 100.0f * row + 200};
    }
    // One world unit is 100 px and the world origin lands on (360, 640).
    Vec2 worldToScreen(Vec2 w) override { return {w.x * 100 + 360, w.y * 100 + 640}; }
    void pointerDown(Vec2 s) override { log.push_back(fmt("down", s)); }
    void pointerMove(Vec2 s) override { log.push_back(fmt("move", s)); }
    void pointerUp(Vec2 s) override { log.push_back(fmt("up", s)); }
    // Folds consecutive ticks into one entry: a second tick turns "tick*1" into "tick*2", with
    // substr(5) skipping the "tick*" part. Any other logged call in between starts a new count, so
    // the log still shows how many frames ran between two events.
    void tick() override {
        ++frames;
        if (!log.empty() && log.back().rfind("tick", 0) == 0) {
            log.back() = "tick*" + std::to_string(std::stoi(log.back().substr(5)) + 1);
        } else {
            log.push_back("tick*1");
        }
    }
    bool settled() override { return settledAtFrame >= 0 && frames >= settledAtFrame; }
    // Reports the frame count, so a printed board line tells at which frame the command ran.
    std::string boardJson() override { return "{\"frames\":" + std::to_string(frames) + "}"; }
    std::optional<std::string> netJson() override { return std::nullopt; }
    std::optional<bool> ready() override {
        if (!readyState) return std::nullopt;
        return frames >= readyAtFrame;
    }
    std::optional<bool> netIdle() override {
        if (!idleAtFrame) return std::nullopt;
        return frames >= *idleAtFrame;
    }

    // Truncates coordinates to whole pixels. Tests build expected entries with it too, so
    // fractional drag steps are cut the same way on both sides.
    static std::string fmt(const char* what, Vec2 s) {
        return std::string(what) + " " + std::to_string(static_cast<int>(s.x)) + "," +
               std::to_string(static_cast<int>(s.y));
    }
};

struct Played {
    std::optional<ScriptError> error;
    std::string out;
};

// Parses and runs a script, returning the run's error and its printed output. Each call makes a
// new runner, but the host belongs to the test, so its log, frames and memory carry over from one
// call to the next.
Played play(FakeHost& host, std::string_view script) {
    ParsedScript p = parseScript(script);
    EXPECT_FALSE(p.error) << p.error->text();
    std::ostringstream out;
    ScriptRunner runner(host, out);
    Played r;
    r.error = runner.run(p.commands);
    r.out = out.str();
    return r;
}

TEST(ScriptRunner, PressDragReleaseFeedThePointerAndTickFrames) {
    FakeHost host;
    // Cell (1, 0) is at (150, 200); (1, 2) at (150, 400): 200 px, so 13 steps of at most 16 px.
    Played r = play(host, "press 1 0\ndrag 1 2\nrelease\n");
    ASSERT_FALSE(r.error);
    std::vector<std::string> expected{"down 150,200", "tick*1"};
    const int steps = 13;
    for (int i = 1; i <= steps; ++i) {
        // Steps are evenly spaced from y 200 to 400; the first is at 215.38 and is logged as "move
        // 150,215".
        expected.push_back(FakeHost::fmt("move", {150, 200 + 200.0f * i / steps}));
        expected.push_back("tick*1");
    }
    // The frames the drag waits at its end follow the last move's own tick with no event between
    // them, so the log merges them into a single entry.
    expected.back() = "tick*" + std::to_string(1 + ScriptRunner::kDragSettleFrames);
    expected.push_back("up 150,400");
    expected.push_back("tick*1");
    EXPECT_EQ(host.log, expected);
}

TEST(ScriptRunner, WorldPointsGoThroughTheCamera) {
    FakeHost host;
    ASSERT_FALSE(play(host, "press-world 0 0\ndrag-world 0.1 0\nrelease").error);
    EXPECT_EQ(host.log.front(), "down 360,640");
    // The drag covers 10 px, which fits in one step, so the first move after the press and its
    // tick is already at the target.
    EXPECT_EQ(host.log[2], "move 370,640");
    EXPECT_EQ(host.log.back(), "tick*1");
    EXPECT_EQ(host.log[host.log.size() - 2], "up 370,640");
}

TEST(ScriptRunner, WaitAndSettleCountFrames) {
    FakeHost host;
    host.settledAtFrame = 100;
    // The wait takes 30 frames and the first settle the other 70. The second settle finds the host
    // settled and adds none, which leaves the count at 100.
    ASSERT_FALSE(play(host, "wait 0.5\nsettle\nboard\nsettle\nboard").error);
    EXPECT_EQ(host.frames, 100);
    EXPECT_EQ(play(host, "").out, "");

    FakeHost never;  // never settles: settle gives up after its limit
    Played r = play(never, "settle\nboard");
    ASSERT_FALSE(r.error);
    // The limit is 3600 frames, 60 s at 60 frames per second. Reaching it is no error: the run
    // goes on and board still prints.
    EXPECT_EQ(r.out, "{\"frames\":3600}\n");
}

TEST(ScriptRunner, OneJsonLinePerPrintingCommand) {
    FakeHost host;
    host.settledAtFrame = 0;
    Played r = play(host, "start 5\nboard\nrise\nknife\nclock\nbomb\nrevive\nboard");
    ASSERT_FALSE(r.error);
    EXPECT_EQ(r.out, "{\"frames\":0}\n{\"frames\":0}\n");
    // No tick entry appears, so starting a level and using the skills advance no frames by
    // themselves.
    EXPECT_EQ(host.log,
              (std::vector<std::string>{"start 5", "rise", "knife", "clock", "bomb", "revive"}));
}

TEST(ScriptRunner, StoreRoundTripsEveryKind) {
    FakeHost host;
    // Without "as" the kind follows from the text: 12 is stored as an int, 0.1 as a float and
    // hello as a string, and an untyped get reports that kind. A missing key gives a null kind and
    // value when read untyped, but the int default 0 when read as int.
    Played r = play(host,
                    "store set a 12\nstore get a\n"
                    "store set b 0.1\nstore get b\n"
                    "store set c hello\nstore get c\n"
                    "store set d TRUE as bool\nstore get d as bool\n"
                    "store set e 3 -1 as intarray\nstore get e as intarray\n"
                    "store set f as floatarray\nstore get f as floatarray\n"
                    "store set g \"x y\" z as stringarray\nstore get g as stringarray\n"
                    "store set h 1.5 -2 as vector2\nstore get h as vector2\n"
                    "store set i 0 0 0.5 1 as quaternion\nstore get i as quaternion\n"
                    "store get never\nstore get never as int\n");
    ASSERT_FALSE(r.error);
    EXPECT_EQ(r.out,
              "{\"key\":\"a\",\"kind\":\"int\",\"value\":12}\n"
              "{\"key\":\"b\",\"kind\":\"float\",\"value\":0.1}\n"
              "{\"key\":\"c\",\"kind\":\"string\",\"value\":\"hello\"}\n"
              "{\"key\":\"d\",\"kind\":\"bool\",\"value\":true}\n"
              "{\"key\":\"e\",\"kind\":\"intarray\",\"value\":[3,-1]}\n"
              "{\"key\":\"f\",\"kind\":\"floatarray\",\"value\":[]}\n"
              "{\"key\":\"g\",\"kind\":\"stringarray\",\"value\":[\"x y\",\"z\"]}\n"
              "{\"key\":\"h\",\"kind\":\"vector2\",\"value\":[1.5,-2.0]}\n"
              "{\"key\":\"i\",\"kind\":\"quaternion\",\"value\":[0.0,0.0,0.5,1.0]}\n"
              "{\"key\":\"never\",\"kind\":null,\"value\":null}\n"
              "{\"key\":\"never\",\"kind\":\"int\",\"value\":0}\n");
    // The store, not a copy, holds the values.
    EXPECT_EQ(host.memory.getInt("a"), 12);
    EXPECT_EQ(host.memory.getString("c"), "hello");
}

TEST(ScriptRunner, AFailingCommandStopsTheRunThere) {
    FakeHost host;
    Played r = play(host, "start 5\nconfig missing.json\nrise\nboard");
    ASSERT_TRUE(r.error);
    EXPECT_EQ(r.error->line, 2);
    EXPECT_EQ(r.error->message, "cannot be read");
    // Commands before the failing one have taken effect and stay so; rise and board never reach
    // the host, which is also why nothing was printed.
    EXPECT_EQ(host.log, (std::vector<std::string>{"start 5", "config missing.json"}));
    EXPECT_EQ(r.out, "");
}

TEST(ScriptRunner, NetAndWaitReadyNeedTheBackEndProbes) {
    FakeHost host;
    Played r = play(host, "net");
    ASSERT_TRUE(r.error);
    EXPECT_NE(r.error->message.find("not available"), std::string::npos);

    // Gives the host a readiness probe, so wait-ready now ticks until frame 30 instead of failing.
    host.readyState = true;
    host.readyAtFrame = 30;
    ASSERT_FALSE(play(host, "wait-ready").error);
    EXPECT_EQ(host.frames, 30);

    FakeHost late;
    late.readyState = true;
    // Far beyond the wait's limit. Unlike settle, wait-ready treats running out of time as an
    // error.
    late.readyAtFrame = 1000000;
    r = play(late, "wait-ready");
    ASSERT_TRUE(r.error);
    EXPECT_NE(r.error->message.find("not ready"), std::string::npos);
    EXPECT_EQ(late.frames, 600);  // 10 s, as the loading screen waits
}

TEST(ScriptRunner, WaitNetTicksUntilNoRequestIsInFlight) {
    // With idleAtFrame unset, netIdle() returns nullopt, which the command reports as an error
    // rather than as idle.
    FakeHost none;
    Played r = play(none, "wait-net");
    ASSERT_TRUE(r.error);
    EXPECT_NE(r.error->message.find("not available"), std::string::npos);

    FakeHost host;
    host.idleAtFrame = 12;
    ASSERT_FALSE(play(host, "wait-net").error);
    EXPECT_EQ(host.frames, 12);

    FakeHost stuck;
    // Never reached within the limit, so the wait ends in an error after 600 frames.
    stuck.idleAtFrame = 1000000;
    r = play(stuck, "wait-net");
    ASSERT_TRUE(r.error);
    EXPECT_NE(r.error->message.find("still in flight"), std::string::npos);
    EXPECT_EQ(stuck.frames, 600);
}

}  // namespace
