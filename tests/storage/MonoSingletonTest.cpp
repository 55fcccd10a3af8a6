// The one instance of a type: set on creation, replaced by a newer one, cleared with its
// node, kept per engine; self-made services are made on first use.
#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/Node.h"
#include "storage/MonoSingleton.h"

namespace {

struct TestService : MonoSingleton<TestService, "TestService"> {
    int awakes = 0;
    void awake() override {
        MonoSingleton::awake();
        ++awakes;
    }
};

struct TestManager : ch::OneInstance<TestManager, "TestManager"> {};

TEST(MonoSingletonTest, MadeOnFirstUseUnderTheRootNamedAfterItsType) {
    ch::Engine engine;
    EXPECT_EQ(TestService::instance(engine), nullptr);
    TestService* s = TestService::GetInstance(engine);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(TestService::GetInstance(engine), s);
    EXPECT_EQ(s->awakes, 1);
    EXPECT_EQ(s->node()->name(), "TestService");
    EXPECT_EQ(s->node()->parent(), &engine.root());
}

TEST(MonoSingletonTest, NewerReplacesOlderAndDestroyClearsOnlyTheCurrent) {
    ch::Engine engine;
    TestService* first = TestService::GetInstance(engine);
    TestService* placed = engine.root().addChild("placed")->addBehaviour<TestService>();
    EXPECT_EQ(TestService::GetInstance(engine), placed);
    first->node()->destroy();
    engine.tick(0.016);
    EXPECT_EQ(TestService::instance(engine), placed);  // not the current one: nothing cleared
    placed->node()->destroy();
    engine.tick(0.016);
    EXPECT_EQ(TestService::instance(engine), nullptr);
    TestService* fresh = TestService::GetInstance(engine);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(engine.find("TestService"), fresh->node());
}

TEST(MonoSingletonTest, EachEngineHasItsOwnInstances) {
    auto first = std::make_unique<ch::Engine>();
    TestManager* m = first->root().addChild("TestManager")->addBehaviour<TestManager>();
    TestService* s = TestService::GetInstance(*first);
    ch::Engine second;
    EXPECT_EQ(TestManager::instance(*first), m);
    EXPECT_EQ(TestManager::instance(second), nullptr);  // the first engine's is not seen
    TestService* other = TestService::GetInstance(second);
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other, s);
    EXPECT_EQ(&other->node()->engine(), &second);
    first.reset();  // its teardown clears its own slots only
    EXPECT_EQ(TestService::instance(second), other);
}

TEST(MonoSingletonTest, AManagerMadeOnAnInactiveNodeIsTheInstanceAtOnce) {
    ch::Engine engine;
    ch::Node* hidden = engine.root().addChild("game");
    hidden->setActive(false);
    TestManager* m = hidden->addChild("TestManager")->addBehaviour<TestManager>();
    EXPECT_EQ(TestManager::instance(engine), m);
}

}  // namespace
