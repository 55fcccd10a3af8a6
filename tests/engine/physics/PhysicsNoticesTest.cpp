// Enter / stay / exit notices: their order, when they arrive, and bodies that go away.
#include <gtest/gtest.h>

#include "tests/engine/physics/PhysicsTestKit.h"

using namespace ch;
using namespace ch::testkit;
using ::testing::ElementsAre;

namespace {

// A held body walks through a cell at x = 2 half a unit a step.
TEST(SensorNotices, EnterStayExitWhilePassingThroughACell) {
    PhysicsWorld w;
    BodyId cell = addCell(w, {2, 0}, 5);
    BodyId held = addHeld(w, {0, 0}, {{{0, 0}, 11, 3}});
    Recorder cellRec, heldRec;
    cellRec.listen(w, cell);
    heldRec.listen(w, held);

    std::vector<std::string> perStep;
    for (int i = 1; i <= 8; ++i) {
        w.moveTowards(held, {0.5f * i, 0});
        w.step(kDt);
        std::string joined;
        for (const std::string& l : cellRec.take()) joined += (joined.empty() ? "" : "|") + l;
        perStep.push_back(joined);
    }
    // Cell spans 1.5..2.5, the cube 0.9 wide: they overlap while 1.0 < x < 3.0.
    std::string enter = fmt::format("{} enter {} {}>{}", cell, held, kCellTag + 5, kCubeTag + 3);
    std::string stay = fmt::format("{} stay {} {}>{}", cell, held, kCellTag + 5, kCubeTag + 3);
    std::string exit = fmt::format("{} exit {} {}>{}", cell, held, kCellTag + 5, kCubeTag + 3);
    EXPECT_THAT(perStep, ElementsAre("", "", enter + "|" + stay, stay, stay, exit, "", ""));
    // The held side hears the same story about the cell.
    EXPECT_EQ(heldRec.lines.size(), 5u);
    EXPECT_EQ(heldRec.lines.front(),
              fmt::format("{} enter {} {}>{}", held, cell, kCubeTag + 3, kCellTag + 5));
}

TEST(SensorNotices, StaticCubesNeverTriggerCells) {
    PhysicsWorld w;
    BodyId cell = addCell(w, {0, 0}, 1);
    Resting r = addResting(w, {0, 0}, 10, 4);
    Recorder rec;
    rec.listen(w, cell);
    rec.listen(w, r.body);
    w.step(kDt);
    w.setPosition(r.body, {0.1f, 0});  // a tween moving it
    w.step(kDt);
    EXPECT_TRUE(rec.lines.empty());
}

// Listeners run after the step: they see the stepped positions, and all enters and exits of
// the step come before its stays, which are sorted by (self, other, fixtures).
TEST(SensorNotices, DeliveredAfterTheStepEntersBeforeStays) {
    PhysicsWorld w;
    BodyId left = addCell(w, {0, 0}, 1);
    BodyId right = addCell(w, {1, 0}, 2);
    BodyId far = addCell(w, {3, 0}, 3);
    BodyId held = addHeld(w, {0.5f, 0}, {{{0, 0}, 11, 3}, {{2, 0}, 12, 4}});
    std::vector<std::string> log;
    auto listener = [&](const Notice& n) {
        EXPECT_NEAR(w.position(held).x, 0.5f, 1e-5f);
        log.push_back(Recorder::line(n));
    };
    for (BodyId b : {left, right, far, held}) w.setSensorListener(b, listener);
    w.step(kDt);

    ASSERT_EQ(log.size(), 12u);  // three pairs, two sides, enter and stay
    for (int i = 0; i < 6; ++i) EXPECT_NE(log[i].find(" enter "), std::string::npos) << log[i];
    std::vector<std::string> stays(log.begin() + 6, log.end());
    auto s = [](BodyId self, BodyId other, uint64_t a, uint64_t b) {
        return fmt::format("{} stay {} {}>{}", self, other, a, b);
    };
    EXPECT_THAT(stays, ElementsAre(s(left, held, kCellTag + 1, kCubeTag + 3),
                                   s(right, held, kCellTag + 2, kCubeTag + 3),
                                   s(far, held, kCellTag + 3, kCubeTag + 4),
                                   s(held, left, kCubeTag + 3, kCellTag + 1),
                                   s(held, right, kCubeTag + 3, kCellTag + 2),
                                   s(held, far, kCubeTag + 4, kCellTag + 3)));
}

// A cell that destroys the held body on entering: the held body hears nothing more, the
// other cells get their exit in the same delivery, and the body is gone afterwards.
TEST(SensorNotices, DestroyInsideAListener) {
    PhysicsWorld w;
    BodyId a = addCell(w, {0, 0}, 1);
    BodyId b = addCell(w, {1, 0}, 2);
    BodyId held = addHeld(w, {0.5f, 0}, {{{0, 0}, 11, 3}});
    Recorder rec;
    rec.listen(w, held);
    rec.listen(w, b);
    bool destroyed = false;
    w.setSensorListener(a, [&](const Notice& n) {
        rec.lines.push_back(Recorder::line(n));
        if (destroyed) return;
        destroyed = true;
        w.step(kDt);  // no stepping from inside a delivery
        w.destroyBody(n.other);
        EXPECT_FALSE(w.exists(n.other));
        w.destroyBody(n.other);  // twice is harmless
    });
    w.step(kDt);
    EXPECT_FALSE(w.exists(held));
    EXPECT_EQ(w.bodyCount(), 2u);
    // Box2D orders the two begins; whichever comes first, the held body speaks only before a's
    // listener ran, and both cells end with an exit.
    std::vector<std::string> lines = rec.take();
    size_t at = std::find(lines.begin(), lines.end(),
                          fmt::format("{} enter {} {}>{}", a, held, kCellTag + 1, kCubeTag + 3)) -
                lines.begin();
    ASSERT_LT(at, lines.size());
    for (size_t i = at + 1; i < lines.size(); ++i) {
        EXPECT_NE(lines[i].rfind(fmt::format("{} ", held), 0), 0u) << lines[i];
        EXPECT_EQ(lines[i].find(" stay "), std::string::npos) << lines[i];
    }
    int bEnters = 0, bExits = 0, aExits = 0;
    for (const std::string& l : lines) {
        if (l.rfind(fmt::format("{} enter", b), 0) == 0) ++bEnters;
        if (l.rfind(fmt::format("{} exit", b), 0) == 0) ++bExits;
        if (l.rfind(fmt::format("{} exit", a), 0) == 0) ++aExits;
    }
    EXPECT_EQ(bEnters, bExits);
    EXPECT_EQ(aExits, 1);

    w.step(kDt);  // nothing left to say
    EXPECT_TRUE(rec.lines.empty());
    EXPECT_NEAR(w.position(b).x, 1, 1e-6f);
}

// Destroyed while stays are handed out: the pair's remaining stays are dropped and the
// survivor's exit follows in the same delivery.
TEST(SensorNotices, DestroyDuringStays) {
    PhysicsWorld w;
    BodyId cell = addCell(w, {0, 0}, 1);
    BodyId held = addHeld(w, {0, 0}, {{{0, 0}, 11, 3}});
    Recorder rec;
    rec.listen(w, held);
    w.setSensorListener(cell, [&](const Notice& n) {
        rec.lines.push_back(Recorder::line(n));
        if (n.phase == NoticePhase::Stay) w.destroyBody(n.other);
    });
    w.step(kDt);
    auto l = [](BodyId self, const char* phase, BodyId other, uint64_t a, uint64_t b) {
        return fmt::format("{} {} {} {}>{}", self, phase, other, a, b);
    };
    EXPECT_THAT(rec.take(), ElementsAre(l(cell, "enter", held, kCellTag + 1, kCubeTag + 3),
                                        l(held, "enter", cell, kCubeTag + 3, kCellTag + 1),
                                        l(cell, "stay", held, kCellTag + 1, kCubeTag + 3),
                                        l(cell, "exit", held, kCellTag + 1, kCubeTag + 3)));
    EXPECT_FALSE(w.exists(held));
}

// Destroying or disabling a body between steps: the other side gets its exit at the next
// step's delivery and no stay; a disabled body hears its own exits too.
TEST(SensorNotices, ExitOnDestroyAndOnDisable) {
    for (bool destroy : {true, false}) {
        SCOPED_TRACE(destroy ? "destroy" : "disable");
        PhysicsWorld w;
        BodyId cell = addCell(w, {0, 0}, 1);
        BodyId held = addHeld(w, {0, 0}, {{{0, 0}, 11, 3}});
        Recorder cellRec, heldRec;
        cellRec.listen(w, cell);
        heldRec.listen(w, held);
        w.step(kDt);
        cellRec.take();
        heldRec.take();

        if (destroy) {
            w.destroyBody(held);
        } else {
            w.setEnabled(held, false);
        }
        EXPECT_TRUE(cellRec.lines.empty());  // nothing is called from inside destroy
        w.step(kDt);
        EXPECT_THAT(cellRec.take(), ElementsAre(fmt::format("{} exit {} {}>{}", cell, held,
                                                            kCellTag + 1, kCubeTag + 3)));
        if (destroy) {
            EXPECT_TRUE(heldRec.lines.empty());
        } else {
            EXPECT_THAT(heldRec.take(), ElementsAre(fmt::format("{} exit {} {}>{}", held, cell,
                                                                kCubeTag + 3, kCellTag + 1)));
            w.setEnabled(held, true);
            w.step(kDt);
            EXPECT_EQ(cellRec.take().size(), 2u);  // enter and stay again
        }
        w.step(kDt);
        EXPECT_EQ(cellRec.take().size(), destroy ? 0u : 1u);
    }
}

// Retyping a held body to static ends its sensor pairs (static never meets static); making it
// dynamic again starts them; flushNotices hands out the exits without waiting for a step.
TEST(SensorNotices, TypeChangesAndFlush) {
    PhysicsWorld w;
    BodyId cell = addCell(w, {0, 0}, 1);
    BodyId held = addHeld(w, {0, 0}, {{{0, 0}, 11, 3}});
    Recorder rec;
    rec.listen(w, cell);
    w.step(kDt);
    rec.take();

    w.setType(held, BodyType::Static);
    w.flushNotices();
    EXPECT_THAT(rec.take(), ElementsAre(fmt::format("{} exit {} {}>{}", cell, held, kCellTag + 1,
                                                    kCubeTag + 3)));
    w.step(kDt);
    EXPECT_TRUE(rec.take().empty());

    w.setType(held, BodyType::Dynamic);
    w.step(kDt);
    EXPECT_EQ(rec.take().size(), 2u);  // enter, stay
    EXPECT_FLOAT_EQ(w.mass(held), 100);
}

// A listener that disables the body it touches and creates a new one: the exits come in the
// same delivery, the new body takes part from the next step.
TEST(SensorNotices, ListenerDisablesAndCreates) {
    PhysicsWorld w;
    BodyId cell = addCell(w, {0, 0}, 1);
    BodyId held = addHeld(w, {0, 0}, {{{0, 0}, 11, 3}});
    Recorder rec;
    BodyId made;
    w.setSensorListener(cell, [&](const Notice& n) {
        rec.lines.push_back(Recorder::line(n));
        if (n.phase != NoticePhase::Enter || made) return;
        w.setEnabled(n.other, false);
        made = addHeld(w, {0, 0}, {{{0, 0}, 12, 9}});
        w.setSensorListener(cell, rec.listener());  // replacing itself while running
    });
    w.step(kDt);
    EXPECT_THAT(
        rec.take(),
        ElementsAre(fmt::format("{} enter {} {}>{}", cell, held, kCellTag + 1, kCubeTag + 3),
                    fmt::format("{} exit {} {}>{}", cell, held, kCellTag + 1, kCubeTag + 3)));
    w.step(kDt);
    EXPECT_THAT(
        rec.take(),
        ElementsAre(fmt::format("{} enter {} {}>{}", cell, made, kCellTag + 1, kCubeTag + 9),
                    fmt::format("{} stay {} {}>{}", cell, made, kCellTag + 1, kCubeTag + 9)));
}

}  // namespace
