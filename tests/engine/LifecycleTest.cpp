// Behaviour lifecycle and frame order, written as call journals.
#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <string>

#include "engine/Engine.h"
#include "engine/OneInstance.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/tween/Tween.h"
#include "tests/engine/Recorder.h"

using ch::Engine;
using ch::Node;
using cht::Journal;
using cht::Recorder;

namespace {

// The journal is compared as one string, so an extra, missing or misplaced call fails the case.
struct Case {
    const char* name;
    std::function<void(Engine&, Journal&)> script;
    const char* expected;  // the whole journal, "|" marking the script's steps, then "~" and
                           // what the engine's teardown adds
};

// `awake`, and on an active node `onEnable`, run inside `addBehaviour`, so hooks set on the
// returned recorder miss those first calls.
Recorder* rec(Node* n, Journal& j, const char* tag) {
    return n->addBehaviour<Recorder>(j, tag);
}
void mark(Journal& j) {
    j.add("|");
}
constexpr double kDt = 0.01;  // half a fixed step: a fixed step every second tick

const Case kCases[] = {
    {"added to an active node",
     [](Engine& e, Journal& j) {
         rec(e.root().addChild("n"), j, "A");
         mark(j);
         e.tick(kDt);
         mark(j);
         e.tick(kDt);
     },
     "A.awake A.onEnable | A.start A.update | A.fixed A.update ~ A.onDisable A.onDestroy"},

    {"added to an inactive node wakes only",
     [](Engine& e, Journal& j) {
         Node* n = e.root().addChild("n");
         n->setActive(false);
         rec(n, j, "A");
         mark(j);
         e.tick(kDt);
         mark(j);
         // Showing the node enables A at once, but `start` waits for the next tick, which is the
         // second and so has a fixed step.
         n->setActive(true);
         mark(j);
         e.tick(kDt);
     },
     "A.awake | | A.onEnable | A.start A.fixed A.update ~ A.onDisable A.onDestroy"},

    {"hiding and showing reach active descendants only, parents first",
     [](Engine& e, Journal& j) {
         Node* p = e.root().addChild("p");
         Node* c = p->addChild("c");
         Node* d = p->addChild("d");
         d->setActive(false);
         // The child's recorder is made before the parent's, so the parent-first order of hiding
         // and showing must come from the tree, not from creation. Teardown goes the other way,
         // children first.
         rec(c, j, "B");
         rec(p, j, "A");
         rec(d, j, "E");
         mark(j);
         p->setActive(false);
         mark(j);
         p->setActive(false);  // no change, no calls
         mark(j);
         p->setActive(true);
     },
     "B.awake B.onEnable A.awake A.onEnable E.awake | A.onDisable B.onDisable | | A.onEnable "
     "B.onEnable ~ B.onDisable B.onDestroy E.onDestroy A.onDisable A.onDestroy"},

    {"disabling a behaviour; start runs once",
     [](Engine& e, Journal& j) {
         Recorder* a = rec(e.root().addChild("n"), j, "A");
         e.tick(kDt);
         mark(j);
         a->setEnabled(false);
         // The fixed step at 0.02 s falls into this tick, while A is disabled, so the journal
         // holds no `A.fixed`.
         e.tick(kDt);
         mark(j);
         a->setEnabled(true);
         e.tick(kDt);
     },
     "A.awake A.onEnable A.start A.update | A.onDisable | A.onEnable A.update ~ A.onDisable "
     "A.onDestroy"},

    {"disabled before its first frame starts when enabled",
     [](Engine& e, Journal& j) {
         Recorder* a = rec(e.root().addChild("n"), j, "A");
         // Disabled before the first tick, so that tick makes no calls and `start` is put off, not
         // lost.
         a->setEnabled(false);
         e.tick(kDt);
         mark(j);
         a->setEnabled(true);
         e.tick(kDt);
     },
     "A.awake A.onEnable A.onDisable | A.onEnable A.start A.fixed A.update ~ A.onDisable "
     "A.onDestroy"},

    {"starts before updates, creation order across the tree",
     [](Engine& e, Journal& j) {
         Node* first = e.root().addChild("first");
         Node* second = e.root().addChild("second");
         // A is made first but sits later in the tree: starts and updates go by creation (A, B),
         // teardown by tree order (B, A).
         rec(second->addChild("deep"), j, "A");
         rec(first, j, "B");
         j.calls.clear();
         e.tick(kDt);
     },
     "A.start B.start A.update B.update ~ B.onDisable B.onDestroy A.onDisable A.onDestroy"},

    {"destroy waits for frame end, children first, no update after the call",
     [](Engine& e, Journal& j) {
         Node* p = e.root().addChild("p");
         Recorder* a = rec(p, j, "A");
         rec(p->addChild("c"), j, "B");
         e.tick(kDt);
         mark(j);
         // B loses its update in this frame because its parent is already marked, although the
         // removal itself comes only at the frame's end.
         a->onUpdate = [p](Recorder&) { p->destroy(); };
         e.tick(kDt);
         mark(j);
         e.tick(kDt);
     },
     "A.awake A.onEnable B.awake B.onEnable A.start B.start A.update B.update | A.fixed B.fixed "
     "A.update B.onDisable B.onDestroy A.onDisable A.onDestroy | ~"},

    {"destroying a hidden node runs onDestroy only",
     [](Engine& e, Journal& j) {
         Node* n = e.root().addChild("n");
         n->setActive(false);
         rec(n, j, "A");
         n->destroy();
         n->destroy();  // twice is once
         e.tick(kDt);
     },
     "A.awake A.onDestroy ~"},

    {"made during update starts next frame",
     [](Engine& e, Journal& j) {
         Node* n = e.root().addChild("n");
         Recorder* a = rec(n, j, "A");
         // B is enabled at once but gets no update in the pass that made it; it starts in the next
         // tick, ahead of that tick's fixed step.
         a->onUpdate = [n, &j](Recorder& self) {
             self.onUpdate = nullptr;
             rec(n, j, "B");
         };
         j.calls.clear();
         e.tick(kDt);
         mark(j);
         e.tick(kDt);
     },
     "A.start A.update B.awake B.onEnable | B.start A.fixed B.fixed A.update B.update ~ "
     "A.onDisable A.onDestroy B.onDisable B.onDestroy"},

    {"made during fixedUpdate starts and updates the same frame",
     [](Engine& e, Journal& j) {
         Node* n = e.root().addChild("n");
         Recorder* a = rec(n, j, "A");
         a->onFixed = [n, &j](Recorder& self) {
             self.onFixed = nullptr;
             rec(n, j, "B");
         };
         j.calls.clear();
         // A whole fixed step in one tick. B, made during it, is started before the updates and so
         // updates in the same frame, without a fixed step of its own.
         e.tick(0.02);
     },
     "A.start A.fixed B.awake B.onEnable B.start A.update B.update ~ A.onDisable A.onDestroy "
     "B.onDisable B.onDestroy"},

    {"onEnable that hides its own node",
     [](Engine& e, Journal& j) {
         Node* n = e.root().addChild("n");
         // Hidden first, so that the hook is in place before `onEnable` runs for the first time.
         n->setActive(false);
         Recorder* a = rec(n, j, "A");
         a->onEnableHook = [n](Recorder&) { n->setActive(false); };
         // The hook hides the node from inside its own enabling; `onDisable` follows, and the tick
         // then neither starts nor updates A.
         n->setActive(true);
         e.tick(kDt);
     },
     "A.awake A.onEnable A.onDisable ~ A.onDestroy"},

    {"reparenting under a hidden parent hides",
     [](Engine& e, Journal& j) {
         Node* hidden = e.root().addChild("hidden");
         hidden->setActive(false);
         Node* n = e.root().addChild("n");
         rec(n, j, "A");
         mark(j);
         n->setParent(hidden);
         mark(j);
         n->setParent(&e.root());
     },
     "A.awake A.onEnable | A.onDisable | A.onEnable ~ A.onDisable A.onDestroy"},

    {"onDestroy that destroys another node: both go this frame",
     [](Engine& e, Journal& j) {
         Node* x = e.root().addChild("x");
         Node* y = e.root().addChild("y");
         Recorder* a = rec(x, j, "A");
         rec(y, j, "B");
         // The removal at the end of the frame must also take nodes that are destroyed while it
         // runs; B has had its start and update by then.
         a->onDestroyHook = [y](Recorder&) { y->destroy(); };
         x->destroy();  // before its first frame: never started nor updated
         j.calls.clear();
         e.tick(kDt);
         mark(j);
     },
     "B.start B.update A.onDisable A.onDestroy B.onDisable B.onDestroy | ~"},

    {"a child moved out of a dying node survives",
     [](Engine& e, Journal& j) {
         Node* p = e.root().addChild("p");
         Node* c = p->addChild("c");
         rec(c, j, "B");
         // Destroying only marks `p` until the end of the frame, so the child still has time to
         // leave for the root.
         p->destroy();
         c->setParent(&e.root());
         j.calls.clear();
         e.tick(kDt);
     },
     "B.start B.update ~ B.onDisable B.onDestroy"},
};

class LifecycleTable : public ::testing::TestWithParam<Case> {};

TEST_P(LifecycleTable, JournalMatches) {
    const Case& c = GetParam();
    // Declared before the engine, so the journal outlives it and the teardown can still write to
    // it.
    Journal j;
    auto e = std::make_unique<Engine>();
    c.script(*e, j);
    j.add("~");
    // Deleting the engine here puts the teardown's calls after the "~" and before the comparison.
    e.reset();
    EXPECT_EQ(j.str(), c.expected) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Engine, LifecycleTable, ::testing::ValuesIn(kCases), [](const auto& info) {
    std::string name = info.param.name;
    // GoogleTest does not accept the spaces and punctuation of the case names, so "added to an
    // active node" becomes "added_to_an_active_node". The cast is needed because `isalnum` is
    // undefined for most negative values.
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return name;
});

TEST(FrameOrder, OneTickRunsThePhasesInOrder) {
    Journal j;
    Engine e;
    Node* button = e.root().addChild("button");
    button->addButton().size = {2, 2};
    button->button()->onClick.push_back([&j] { j.add("click"); });
    Node* n = e.root().addChild("n");
    Recorder* a = rec(n, j, "A");
    Node* victim = e.root().addChild("victim");
    rec(victim, j, "V");
    e.addFrameEndHook([&j] { j.add("hook"); });
    // Pixel 360, 640 is the middle of the 720 x 1280 screen, world 0, 0, where the button lies.
    // The press goes into the first tick and the release into the second, which is the one
    // checked.
    e.input().pointerDown({360, 640});
    // Counts from the next advance (zero for it), so it ends in the second frame.
    auto noop = [](float) {};
    e.tweens().valueFromTo(0, 1, noop, 0.01).onComplete([&j] { j.add("tween"); });
    e.tick(0.01);
    j.calls.clear();
    // Turns off the recorders' own fixed and update entries, leaving those added by the hooks.
    j.updates = false;

    e.input().pointerUp({360, 640});
    a->after(0, [&j] { j.add("timer"); });
    a->onFixed = [&j](Recorder&) { j.add("fixed"); };
    a->onUpdate = [&j, victim, a](Recorder&) {
        j.add("update");
        // Asked for during the update, the destruction takes effect only after the timers, the
        // tweens and the end-of-frame callbacks, yet before the frame-end hook.
        victim->destroy();
        a->endOfFrame([&j] { j.add("endOfFrame"); });
    };
    e.tick(0.01);
    EXPECT_EQ(j.take(), "click fixed update timer tween endOfFrame V.onDisable V.onDestroy hook");
    EXPECT_EQ(e.find("victim"), nullptr);
}

TEST(FrameOrder, FixedStepsAccumulateInMicroseconds) {
    Journal j;
    Engine e;
    int steps = 0;
    rec(e.root().addChild("n"), j, "A")->onFixed = [&steps](Recorder&) { ++steps; };
    // 1/60 s frames: 3 frames are 50000 us, 2 fixed steps; 60 frames are exactly 50 steps.
    for (int i = 0; i < 3; ++i) e.tick(1.0 / 60);
    EXPECT_EQ(steps, 2);
    for (int i = 3; i < 60; ++i) e.tick(1.0 / 60);
    EXPECT_EQ(steps, 50);
    EXPECT_EQ(e.timeMicros(), 1'000'020);  // 16667 us a frame
    // The 20 us left over plus 100000 us make 5 steps of 20000 us.
    e.tick(0.1);
    EXPECT_EQ(e.fixedStepsThisFrame(), 5);
    e.tick(-1);  // negative time counts as none
    EXPECT_EQ(e.fixedStepsThisFrame(), 0);
}

TEST(FrameOrder, DestroyKillsTheSubtreesTweensAndTweensTargetingItsBehaviours) {
    Journal j;
    Engine e;
    Node* p = e.root().addChild("p");
    Node* c = p->addChild("c");
    Recorder* a = rec(c, j, "A");
    // This tween moves a child of the destroyed node, and the next one is tied to a behaviour on
    // that child through `setTarget`; both must go with `p`.
    e.tweens().move(c, {5, 0, 0}, 1).onComplete([&j] { j.add("moved"); });
    e.tweens()
        .valueFromTo(
            0, 1, [](float) {}, 1)
        .setTarget(a)
        .onComplete([&j] { j.add("valued"); });
    e.tick(0.1);
    p->destroy();
    e.tick(0.1);
    EXPECT_EQ(e.tweens().activeCount(), 0u);
    // 2 s more, past both tweens' length of 1 s, so a survivor would complete and be journalled.
    for (int i = 0; i < 20; ++i) e.tick(0.1);
    EXPECT_FALSE(j.str().find("moved") != std::string::npos ||
                 j.str().find("valued") != std::string::npos)
        << j.str();
}

TEST(FrameOrder, DestroyedBehaviourLosesTimersAndIsNeverCalledAgain) {
    Journal j;
    Engine e;
    Node* n = e.root().addChild("n");
    Recorder* a = rec(n, j, "A");
    a->after(0.05, [&j] { j.add("late"); });
    a->every(
        0.01, [&j] { j.add("beat"); }, "beat");
    e.tick(0.01);
    // Destruction waits for the end of the next tick, so the repeating timer fires once more; the
    // one due at 0.05 s does not, though the loop runs for 0.1 s.
    n->destroy();
    j.updates = false;
    j.calls.clear();
    for (int i = 0; i < 10; ++i) e.tick(0.01);
    EXPECT_EQ(j.str(), "beat A.onDisable A.onDestroy");
    EXPECT_EQ(e.timers().count(), 0u);
    EXPECT_TRUE(e.behaviours().empty());
}

// A manager that reaches every facility while the engine goes away.
class Manager : public ch::OneInstance<Manager, "Manager"> {
  public:
    // Must be set before teardown, as `onDestroy` writes through it.
    Journal* journal = nullptr;
    ch::BodyId body;
    void start() override { body = engine().physics().createBody({}); }
    void onDestroy() override {
        engine().tweens().killNode(node());
        engine().physics().destroyBody(body);
        engine().timers().stopAll(this);
        engine().root().find("other");
        // The base call is what takes the manager off the register, so it has to come before
        // `instance` is asked.
        OneInstance::onDestroy();
        journal->add(instance(engine()) ? "manager still registered" : "manager gone");
    }
};

TEST(EngineTeardown, DestroyingTheEngineRunsOnDestroyWithFacilitiesAlive) {
    Journal j;
    {
        // The inner scope tears the engine down while the journal is still there to be checked.
        Engine e;
        Node* game = e.root().addChild("Game");
        game->addBehaviour<Manager>()->journal = &j;
        Node* hidden = game->addChild("hidden");
        rec(hidden, j, "H");
        hidden->setActive(false);
        rec(e.root().addChild("other"), j, "O");
        // The tick lets the manager start and create the body that its `onDestroy` destroys.
        e.tick(0.02);
        EXPECT_NE(Manager::instance(e), nullptr);
        j.calls.clear();
    }
    // Children first within each subtree; a hidden behaviour gets no onDisable.
    EXPECT_EQ(j.str(), "H.onDestroy manager gone O.onDisable O.onDestroy");
}

}  // namespace
