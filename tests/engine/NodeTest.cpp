// Scene tree: lookup by path, active state, sibling order, transforms and reparenting.
#include <gtest/gtest.h>

#include "engine/Engine.h"

using ch::Engine;
using ch::Node;
using ch::Vec3;

namespace {

// Compares each axis on its own with an absolute tolerance, so a failure names the axis that is
// off. The default suits coordinates of a few units.
void expectNear(Vec3 a, Vec3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST(NodeTree, FindByPathAndPathBack) {
    Engine e;
    Node* panel = e.root().addChild("GamePanel");
    Node* pause = panel->addChild("PauseButton");
    Node* twin = panel->addChild("PauseButton");
    Node* hidden = panel->addChild("Hidden");
    hidden->setActive(false);
    Node* deep = hidden->addChild("Deep");

    EXPECT_EQ(e.find("GamePanel/PauseButton"), pause);  // first match wins
    EXPECT_EQ(e.find("GamePanel/Hidden/Deep"), deep);   // inactive nodes are found
    EXPECT_EQ(e.find("GamePanel/Missing"), nullptr);
    EXPECT_EQ(e.find("PauseButton"), nullptr);  // paths start below the node asked
    EXPECT_EQ(panel->find("PauseButton"), pause);
    EXPECT_EQ(panel->find(""), panel);
    EXPECT_EQ(deep->path(), "GamePanel/Hidden/Deep");

    // destroy() takes effect in two steps: lookups skip the node at once, but it stays allocated
    // until the tick ends, so the pointer may still be read on the next lines and not after the
    // tick. Then only the twin and Hidden are left.
    pause->destroy();  // waiting for frame end: no longer found, the twin is
    EXPECT_EQ(e.find("GamePanel/PauseButton"), twin);
    EXPECT_TRUE(pause->destroyed());
    e.tick(0.01);
    EXPECT_EQ(panel->childCount(), 2u);
}

TEST(NodeTree, ActiveInHierarchyFollowsEveryAncestor) {
    Engine e;
    Node* a = e.root().addChild("a");
    Node* b = a->addChild("b");
    Node* c = b->addChild("c");
    b->setActive(false);
    EXPECT_TRUE(c->activeSelf());
    EXPECT_FALSE(c->activeInHierarchy());
    a->setActive(false);
    // The order matters: b is switched back on while a is off, so c stays inactive through its
    // grandparent although its parent's own flag is set again.
    b->setActive(true);
    EXPECT_FALSE(c->activeInHierarchy());
    a->setActive(true);
    EXPECT_TRUE(c->activeInHierarchy());
}

TEST(NodeTree, SiblingIndexMovesWithinTheParentAndClamps) {
    Engine e;
    Node* p = e.root().addChild("p");
    Node* a = p->addChild("a");
    Node* b = p->addChild("b");
    Node* c = p->addChild("c");
    // With three children the valid indexes are 0 to 2, so 99 lands a at 2 and the others close
    // up. Below, -5 becomes 0 and puts c in front.
    a->setSiblingIndex(99);
    EXPECT_EQ(p->children(), (std::vector<Node*>{b, c, a}));
    c->setSiblingIndex(-5);
    EXPECT_EQ(p->children(), (std::vector<Node*>{c, b, a}));
    EXPECT_EQ(b->siblingIndex(), 1);
}

TEST(NodeTree, ReparentingRefusesCyclesAndKeepsOrder) {
    Engine e;
    Node* a = e.root().addChild("a");
    Node* b = a->addChild("b");
    a->setParent(b);  // would make a cycle: refused
    EXPECT_EQ(a->parent(), &e.root());
    b->setParent(nullptr);  // nullptr means the root
    EXPECT_EQ(b->parent(), &e.root());
    EXPECT_EQ(b->siblingIndex(), 1);  // appended last
}

TEST(NodeTransform, WorldPositionRotationAndScaleCompose) {
    Engine e;
    Node* p = e.root().addChild("p");
    p->localPosition = {10, 0, 0};
    p->localRotation = 90;
    p->localScale = {2, 2, 1};
    Node* c = p->addChild("c");
    c->localPosition = {1, 0, 0};
    c->localRotation = 300;
    c->localScale = {0.5f, 3, 1};

    expectNear(c->worldPosition(), {10, 2, 0});  // (1,0) scaled 2, turned 90 degrees
    // 90 + 300 is kept as 390; a result wrapped to 30 would fail here.
    EXPECT_FLOAT_EQ(c->worldRotation(), 390);    // never wrapped
    // Scales multiply axis by axis, 2 * 0.5 and 2 * 3, with the child's rotation left out.
    expectNear(c->lossyScale(), {1, 6, 1});
    // Local scale comes first, then rotation, then position, repeated for the parent: (1, 0)
    // becomes (0.5, 0), turned 300 degrees (0.25, -0.433), doubled (0.5, -0.866), turned 90
    // degrees (0.866, 0.5), then moved by (10, 2).
    expectNear(c->transformPoint({1, 0, 0}), {10 + 0.8660254f, 2.5f, 0});

    // Round trips.
    const Vec3 w{3, -4, 0.5f};
    expectNear(c->transformPoint(c->inverseTransformPoint(w)), w);
    c->setWorldPosition({0, 0, 0});
    expectNear(c->worldPosition(), {0, 0, 0});
    c->setWorldRotation(45);
    EXPECT_FLOAT_EQ(c->worldRotation(), 45);
}

TEST(NodeTransform, ReparentKeepsWorldOrLocal) {
    Engine e;
    Node* from = e.root().addChild("from");
    from->localPosition = {1, 1, 0};
    from->localRotation = 30;
    Node* to = e.root().addChild("to");
    to->localPosition = {-2, 5, 0};
    to->localRotation = -60;
    to->localScale = {1.0f / 128, 1.0f / 128, 1};  // like the interface canvas
    Node* n = from->addChild("n");
    n->localPosition = {2, 0, 0};
    n->localRotation = 10;

    const Vec3 world = n->worldPosition();
    // Keeping the world pose means new local values: rotation 40 - (-60) = 100, scale 128 and a
    // position near (635, 333). Such large local coordinates are why the position check is looser.
    n->setParent(to, true);
    expectNear(n->worldPosition(), world, 1e-3f);
    EXPECT_NEAR(n->worldRotation(), 40, 1e-4);
    expectNear(n->lossyScale(), {1, 1, 1});

    const Vec3 local = n->localPosition;
    // Here the local numbers stay as they are and the world position changes with the new parent.
    n->setParent(from, false);
    expectNear(n->localPosition, local);
}

}  // namespace
