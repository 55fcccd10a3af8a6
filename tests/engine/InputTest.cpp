// Pointer latching, the camera, interface clicks and drag notices.
#include <gtest/gtest.h>

#include "engine/Engine.h"

using ch::Engine;
using ch::Input;
using ch::Node;
using ch::Vec2;

namespace {

struct Frame {
    bool pressed, released, held;
};

TEST(Input, FastTapsKeepAPressAndARelease) {
    Input in;
    in.pointerDown({1, 1});
    in.pointerMove({2, 2});
    in.pointerUp({3, 3});
    in.pointerDown({4, 4});  // a second tap in the same gap
    in.pointerUp({5, 5});
    const Frame expected[] = {{true, false, true},
                              {false, true, false},
                              {true, false, true},
                              {false, true, false},
                              {false, false, false}};
    const Vec2 positions[] = {{2, 2}, {3, 3}, {4, 4}, {5, 5}, {5, 5}};
    for (int f = 0; f < 5; ++f) {
        in.beginFrame();
        EXPECT_EQ(in.pressedThisFrame(), expected[f].pressed) << f;
        EXPECT_EQ(in.releasedThisFrame(), expected[f].released) << f;
        EXPECT_EQ(in.held(), expected[f].held) << f;
        EXPECT_EQ(in.position(), positions[f]) << f;
    }
}

TEST(Input, StrayReleaseAndDoubleDownAreHarmless) {
    Input in;
    in.pointerUp({1, 1});
    in.beginFrame();
    EXPECT_FALSE(in.releasedThisFrame());
    in.pointerDown({1, 1});
    in.beginFrame();
    in.pointerDown({7, 7});  // seen as a move while held
    in.beginFrame();
    EXPECT_FALSE(in.pressedThisFrame());
    EXPECT_TRUE(in.held());
    EXPECT_EQ(in.position(), (Vec2{7, 7}));
}

TEST(Input, DragStartsPastTheThresholdAndEndsOnRelease) {
    Input in;
    in.pointerDown({100, 100});
    in.beginFrame();
    in.pointerMove({100 + Input::kDragThresholdPixels, 100});  // not past it yet
    in.beginFrame();
    EXPECT_FALSE(in.dragging());
    in.pointerMove({130, 100});
    in.beginFrame();
    EXPECT_TRUE(in.dragStartedThisFrame());
    EXPECT_EQ(in.dragDelta(), (Vec2{30, 0}));
    in.pointerMove({125, 90});
    in.beginFrame();
    EXPECT_FALSE(in.dragStartedThisFrame());
    EXPECT_EQ(in.dragDelta(), (Vec2{-5, -10}));
    EXPECT_EQ(in.dragTotal(), (Vec2{25, -10}));
    in.pointerUp({125, 90});
    in.beginFrame();
    EXPECT_TRUE(in.dragEndedThisFrame());
    EXPECT_FALSE(in.dragging());
    in.beginFrame();
    EXPECT_FALSE(in.dragEndedThisFrame());
}

TEST(Camera, ScreenToWorldAtTwoAspectRatios) {
    ch::Camera cam(10, 128);
    cam.setScreenSize({720, 1280});
    EXPECT_FLOAT_EQ(cam.viewWidth(), 5.625f);
    EXPECT_EQ(cam.screenToWorld({360, 640}), (Vec2{0, 0}));
    EXPECT_EQ(cam.screenToWorld({0, 0}), (Vec2{-2.8125f, -5}));
    EXPECT_EQ(cam.screenToWorld({720, 1280}), (Vec2{2.8125f, 5}));
    cam.setScreenSize({1080, 1920 * 1.2f});  // narrower screen
    const Vec2 w = cam.screenToWorld({270, 1152});
    EXPECT_NEAR(w.x, -cam.viewWidth() / 4, 1e-5);
    EXPECT_NEAR(w.y, 0, 1e-5);
    const Vec2 back = cam.worldToScreen(w);
    EXPECT_NEAR(back.x, 270, 1e-3);
    EXPECT_NEAR(back.y, 1152, 1e-3);
}

// An interface canvas like the game's: 128 canvas units per world unit.
struct Ui : ::testing::Test {
    Engine e;
    Node* canvas = nullptr;
    std::vector<std::string> clicks;
    void SetUp() override {
        canvas = e.root().addChild("Canvas");
        canvas->localScale = {1.0f / 128, 1.0f / 128, 1};
    }
    Node* button(Node* parent, const char* name, Vec2 at, Vec2 size = {100, 100}) {
        Node* n = parent->addChild(name);
        n->localPosition = {at.x, at.y, 0};
        n->addButton().size = size;
        n->button()->onClick.push_back([this, name] { clicks.push_back(name); });
        return n;
    }
    // World point to screen pixels (the default screen is 720 x 1280).
    Vec2 px(float wx, float wy) { return e.camera().worldToScreen({wx, wy}); }
    void tap(Vec2 p) {
        e.input().pointerDown(p);
        e.input().pointerUp(p);
        e.tick(0.01);
        e.tick(0.01);
    }
};

TEST_F(Ui, HitRectangleIsScaledByTheCanvas) {
    button(canvas, "b", {0, 0});  // 100 canvas units = 0.78 world units wide
    tap(px(0.38f, 0));
    tap(px(0.40f, 0));
    tap(px(-0.38f, -0.38f));
    EXPECT_EQ(clicks, (std::vector<std::string>{"b", "b"}));
}

TEST_F(Ui, TopmostTargetTakesTheClickAndImagesBlock) {
    button(canvas, "under", {0, 0});
    Node* popup = canvas->addChild("Popup");
    popup->addImage().size = {720, 1280};  // a full-screen dim behind the pop-up
    Node* inner = button(popup, "inner", {200, 0});
    inner->addChild("Icon")->addImage();  // a picture on the button passes clicks to it
    tap(px(0, 0));
    tap(px(200.0f / 128, 0));
    EXPECT_EQ(clicks, (std::vector<std::string>{"inner"}));
    popup->setActive(false);
    tap(px(0, 0));
    EXPECT_EQ(clicks, (std::vector<std::string>{"inner", "under"}));
    popup->setActive(true);
    popup->setSiblingIndex(0);  // now under the button
    tap(px(0, 0));
    EXPECT_EQ(clicks.back(), "under");
}

TEST_F(Ui, PressAndReleaseMustReachTheSameInteractableButton) {
    Node* a = button(canvas, "a", {-200, 0});
    button(canvas, "b", {200, 0});
    e.input().pointerDown(px(-200.0f / 128, 0));
    e.tick(0.01);
    EXPECT_EQ(e.pressedButton(), a);
    e.input().pointerMove(px(200.0f / 128, 0));
    e.input().pointerUp(px(200.0f / 128, 0));
    e.tick(0.01);
    EXPECT_TRUE(clicks.empty());

    a->button()->interactable = false;
    tap(px(-200.0f / 128, 0));
    a->button()->interactable = true;
    Node* group = canvas->addChild("Group");
    group->addCanvasGroup().interactable = false;
    a->setParent(group);
    tap(px(-200.0f / 128, 0));
    EXPECT_TRUE(clicks.empty());
    group->canvasGroup()->interactable = true;
    tap(px(-200.0f / 128, 0));
    EXPECT_EQ(clicks, (std::vector<std::string>{"a"}));
}

// A card still growing moves its button between the press and the release: a finger that
// stayed put taps it all the same, one that slid off does not, nor one now over another button.
TEST_F(Ui, AButtonThatMovedFromUnderAStillFingerIsTapped) {
    Node* a = button(canvas, "a", {0, 0});
    auto pressThenMove = [&](Vec2 buttonTo, Vec2 releaseAt, bool coverFinger = false) {
        a->localPosition = {0, 0, 0};
        e.input().pointerDown(px(0, 0));
        e.tick(0.01);
        a->localPosition = {buttonTo.x, buttonTo.y, 0};
        if (coverFinger) button(canvas, "b", {0, 0});
        e.input().pointerMove(releaseAt);
        e.input().pointerUp(releaseAt);
        e.tick(0.01);
    };
    pressThenMove({300, 0}, px(0, 0));
    EXPECT_EQ(clicks, (std::vector<std::string>{"a"}));
    pressThenMove({300, 0}, px(-300.0f / 128, 0));  // slid off to nothing
    EXPECT_EQ(clicks.size(), 1u);
    pressThenMove({300, 0}, px(0, 0), true);  // another button came under the finger
    EXPECT_EQ(clicks.size(), 1u);
}

TEST_F(Ui, HandlersRunInOrderAndMayDestroyTheirButton) {
    Node* b = button(canvas, "b", {0, 0});
    b->button()->onClick.push_back([b, this] {
        clicks.push_back("second");
        b->destroy();
    });
    tap(px(0, 0));
    tap(px(0, 0));
    EXPECT_EQ(clicks, (std::vector<std::string>{"b", "second"}));
    EXPECT_EQ(e.find("Canvas/b"), nullptr);
}

TEST_F(Ui, ButtonDestroyedWhileHeldClicksNothing) {
    Node* b = button(canvas, "b", {0, 0});
    e.input().pointerDown(px(0, 0));
    e.tick(0.01);
    b->destroy();
    button(canvas, "b2", {0, 0});
    e.tick(0.01);
    EXPECT_EQ(e.pressedButton(), nullptr);
    e.input().pointerUp(px(0, 0));
    e.tick(0.01);
    EXPECT_TRUE(clicks.empty());
}

// A modal surface owns the screen: only its subtree is hit, whatever lies above it in tree
// order; the topmost of two wins; hidden or destroyed it blocks nothing.
TEST_F(Ui, AModalSurfaceTakesEveryPressOutsideItsOwnButtons) {
    button(canvas, "under", {0, 0});
    Node* card = canvas->addChild("Card");
    card->setModal(true);
    button(card, "close", {200, 0});
    button(canvas, "later", {0, 0});  // opened while the card is up, above it in the tree
    EXPECT_TRUE(e.pointerTaken());
    EXPECT_EQ(e.modalSurface(), card);
    tap(px(0, 0));
    tap(px(200.0f / 128, 0));
    EXPECT_EQ(clicks, (std::vector<std::string>{"close"}));

    Node* second = canvas->addChild("Second");
    second->setModal(true);
    button(second, "inner", {-200, 0});
    tap(px(200.0f / 128, 0));
    tap(px(-200.0f / 128, 0));
    EXPECT_EQ(clicks, (std::vector<std::string>{"close", "inner"}));
    EXPECT_EQ(e.modalSurface(), second);

    second->destroy();
    card->setActive(false);
    e.tick(0.01);
    EXPECT_FALSE(e.pointerTaken());
    tap(px(0, 0));
    EXPECT_EQ(clicks.back(), "later");
    card->setActive(true);
    card->setModal(false);
    EXPECT_FALSE(e.pointerTaken());
}

}  // namespace
