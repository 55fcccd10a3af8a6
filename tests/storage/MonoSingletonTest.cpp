// Self-made singletons: made on first use, replaced by a newer one, gone with their node.
#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/Node.h"
#include "storage/MonoSingleton.h"

namespace {

struct TestService : MonoSingleton<TestService> {
    int awakes = 0;
    void awake() override {
        MonoSingleton<TestService>::awake();
        ++awakes;
    }
};

class MonoSingletonTest : public ::testing::Test {
  protected:
    ch::Engine engine;
    void SetUp() override { MonoSingletonHost::setEngine(&engine); }
    void TearDown() override { MonoSingletonHost::setEngine(nullptr); }
};

TEST_F(MonoSingletonTest, MadeOnFirstUseUnderTheRootNamedAfterItsType) {
    EXPECT_EQ(TestService::instance(), nullptr);
    TestService* s = TestService::GetInstance();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(TestService::GetInstance(), s);
    EXPECT_EQ(s->awakes, 1);
    EXPECT_EQ(s->node()->name(), "TestService");
    EXPECT_EQ(s->node()->parent(), &engine.root());
}

TEST_F(MonoSingletonTest, NewerReplacesOlderAndDestroyClearsOnlyTheCurrent) {
    TestService* first = TestService::GetInstance();
    TestService* placed = engine.root().addChild("placed")->addBehaviour<TestService>();
    EXPECT_EQ(TestService::GetInstance(), placed);
    first->node()->destroy();
    engine.tick(0.016);
    EXPECT_EQ(TestService::instance(), placed);  // not the current one: nothing cleared
    placed->node()->destroy();
    engine.tick(0.016);
    EXPECT_EQ(TestService::instance(), nullptr);
    TestService* fresh = TestService::GetInstance();
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(engine.find("TestService"), fresh->node());
}

TEST_F(MonoSingletonTest, ChangingTheHostForgetsTheOldInstance) {
    TestService::GetInstance();
    ch::Engine next;
    MonoSingletonHost::setEngine(&next);
    TestService* s = TestService::GetInstance();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(&s->node()->engine(), &next);
    MonoSingletonHost::setEngine(nullptr);
    EXPECT_EQ(TestService::GetInstance(), nullptr);  // no host: logged, nothing made
}

}  // namespace
