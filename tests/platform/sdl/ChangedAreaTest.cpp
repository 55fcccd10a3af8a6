// Drawing only the part of the screen that changed: the part covers an item where it was and
// where it is, texts and big changes repaint everything, and a frame drawn in part shows
// exactly what a whole redraw shows (on SDL's offscreen driver).
#include <gtest/gtest.h>

#include <SDL.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Node.h"
#include "platform/sdl/ChangedArea.h"
#include "platform/sdl/DrawList.h"
#include "platform/sdl/SceneRenderer.h"
#include "platform/sdl/SdlWindow.h"

namespace {

// Changes small scenes in an offscreen window and compares the draw lists from before and after:
// changedArea must give a rectangle that holds every difference, or no value when the whole frame
// has to be repainted, and onlyGentleChanges must tell slow changes from the rest. The pixel tests
// draw that rectangle over the frame already on the target, read it back, then redraw everything
// and expect the same pixels. This works only while the older list describes what is on the
// target, so each step ends by keeping the newer one. One world unit is 16 logical pixels, with y
// up in the world and down on the screen.
class ChangedArea : public ::testing::Test {
  protected:
    void SetUp() override {
        ch::WindowOptions options;
        options.offscreen = true;
        options.logicalSize = {90, 160};
        ASSERT_TRUE(window_.open(options)) << window_.error();
        // The same size as the window's logical size, so the rectangles worked out through the
        // camera can go to drawArea as they are.
        engine_.camera().setScreenSize({90, 160});
        renderer_ = std::make_unique<ch::SceneRenderer>(window_.renderer());
        ch::Node* bg = engine_.root().addChild("bg");
        ch::SpritePart& b = bg->addSprite();
        b.picture = "baseBGSprite";
        b.sortingLayer = "bg";
        // On screen this is 64 by 128 pixels, from (13, 16) to (77, 144); the ring and the cube
        // both start inside it.
        b.size = {4, 8};
        ring_ = engine_.root().addChild("ring");
        ch::SpritePart& r = ring_->addSprite();
        r.picture = "cube_light";  // a ring, turning like the guide's
        r.sortingLayer = "cube";
        r.size = {1.5f, 1.5f};
        r.color = {1, 0.8f, 0.2f, 0.9f};
        cube_ = engine_.root().addChild("cube");
        ch::SpritePart& c = cube_->addSprite();
        c.picture = "cube_3";
        c.sortingLayer = "cube";
        c.size = {1, 1};
        cube_->localPosition = {-1, 2, 0};
    }

    std::vector<ch::DrawItem> items() {
        return ch::collectDrawList(engine_.root(), engine_.sortingLayers());
    }
    // Reads the whole output. The logical size is switched off first, so that neither its scale
    // nor its viewport limits the read, and put back afterwards because the next draw counts in
    // logical pixels. A row is w * 4 bytes, as ARGB8888 takes four bytes a pixel.
    std::vector<uint32_t> pixels() {
        SDL_Renderer* r = window_.renderer();
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(r, &w, &h);
        std::vector<uint32_t> px(static_cast<size_t>(w * h));
        SDL_RenderSetLogicalSize(r, 0, 0);
        SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_ARGB8888, px.data(), w * 4);
        SDL_RenderSetLogicalSize(r, 90, 160);
        return px;
    }

    // Static because it is called while the fixture is still being built, to initialise engine_.
    // The order of the names is the drawing order, so "cube" comes above "bg".
    static ch::EngineOptions layered() {
        ch::EngineOptions o;
        o.sortingLayers = {"Default", "bg", "cube"};
        return o;
    }
    // renderer_ draws through this window's SDL renderer. Members are destroyed in reverse order,
    // so it goes before the window as long as it is declared after it.
    ch::SdlWindow window_;
    ch::Engine engine_{layered()};
    std::unique_ptr<ch::SceneRenderer> renderer_;
    ch::Node* ring_ = nullptr;
    ch::Node* cube_ = nullptr;
};

TEST_F(ChangedArea, ATurnedOrMovedItemIsCoveredWhereItWasAndWhereItIs) {
    const std::vector<ch::DrawItem> before = items();
    // No change is a value with width 0; an optional without a value means the opposite, repaint
    // everything.
    EXPECT_EQ(ch::changedArea(before, items(), engine_.camera())->w, 0) << "nothing changed";
    ring_->localRotation = 30;
    std::optional<ch::AreaRect> a = ch::changedArea(before, items(), engine_.camera());
    ASSERT_TRUE(a);
    // The ring is 1.5 units (24 pixels) across at the centre (45, 80); turned its box grows.
    EXPECT_LE(a->x, 45 - 12);
    EXPECT_GE(a->x + a->w, 45 + 12);
    // A 24 pixel square turned by 30 degrees needs a box of 24 * (0.866 + 0.5), about 33 pixels a
    // side. That is some 1,100 pixels against the limit of 3,600, which leaves room for a margin.
    EXPECT_LT(a->w * a->h, 90 * 160 / 4) << "a small part of the screen";
    // With the turn undone, the cube is the only difference from the first list.
    ring_->localRotation = 0;
    cube_->localPosition = {1, -2, 0};
    a = ch::changedArea(before, items(), engine_.camera());
    ASSERT_TRUE(a);
    // The cube went from (29, 48) to (61, 112): both places are in the part.
    EXPECT_LE(a->x, 29 - 8);
    // Half the cube is 8 pixels, so the one rectangle has to reach from (21, 40) to (69, 120).
    EXPECT_LE(a->y, 48 - 8);
    EXPECT_GE(a->x + a->w, 61 + 8);
    EXPECT_GE(a->y + a->h, 112 + 8);
}

TEST_F(ChangedArea, TextsNewItemsAndBigChangesRepaintEverything) {
    ch::Node* label = engine_.root().addChild("label");
    label->addText().text = "7";
    const std::vector<ch::DrawItem> before = items();
    label->text()->text = "8";
    EXPECT_FALSE(ch::changedArea(before, items(), engine_.camera())) << "a text changed";
    // The text goes back first, so that the added node is the only thing that can cause the full
    // repaint.
    label->text()->text = "7";
    engine_.root().addChild("more")->addSprite().picture = "cube_1";
    EXPECT_FALSE(ch::changedArea(before, items(), engine_.camera())) << "an item came";
    // Hiding the new node brings the list back to its earlier items, leaving only the background's
    // colour to differ. That item covers 8,192 of the 14,400 pixels.
    engine_.root().find("more")->setActive(false);
    engine_.root().find("bg")->sprite()->color = {1, 0, 0, 1};
    EXPECT_FALSE(ch::changedArea(before, items(), engine_.camera())) << "the whole background";
}

TEST_F(ChangedArea, AFrameDrawnInPartShowsWhatAWholeRedrawShows) {
    std::vector<ch::DrawItem> last = items();
    // The first partial draw needs a complete frame beneath it.
    renderer_->draw(engine_, last);
    for (int step = 1; step <= 6; ++step) {
        SCOPED_TRACE(step);
        ring_->localRotation = 17.0f * step;
        // By the last step the cube is at (0.2, 0.2), over the turning ring, so the part has to
        // redraw overlapping items in their right order.
        cube_->localPosition = {-1 + 0.2f * step, 2 - 0.3f * step, 0};
        const std::vector<ch::DrawItem> now = items();
        const std::optional<ch::AreaRect> a = ch::changedArea(last, now, engine_.camera());
        ASSERT_TRUE(a);
        renderer_->drawArea(engine_, now, SDL_Rect{a->x, a->y, a->w, a->h});
        // Pixels outside the part still come from the frame before, so a rectangle that is too
        // small shows up as a difference from the whole redraw.
        const std::vector<uint32_t> inPart = pixels();
        renderer_->draw(engine_, now);
        EXPECT_EQ(inPart, pixels());
        last = now;
    }
}

// The dim behind a pop-up is blended in our own pass: it must match SDL's blended fill to the
// byte, at one and at one and a half pixels a logical pixel, drawn whole and in part.
TEST(ScreenDim, MatchesSdlsBlendedFillWholeAndInPart) {
    // The heights follow as 160 and 240. At 1.5 an odd logical edge falls between two output
    // pixels (7 becomes 10.5), which puts the border of a part to the test.
    for (const float pixelsWide : {90.0f, 135.0f}) {
        SCOPED_TRACE(pixelsWide);
        ch::SdlWindow window;
        ch::WindowOptions options;
        options.offscreen = true;
        options.logicalSize = {90, 160};
        options.pixelSize = {pixelsWide, pixelsWide * 16 / 9};
        ASSERT_TRUE(window.open(options)) << window.error();
        ch::Engine engine{ch::EngineOptions{}};
        engine.camera().setScreenSize({90, 160});
        ch::SceneRenderer renderer(window.renderer());
        ch::Node* cube = engine.root().addChild("cube");
        cube->addSprite().picture = "cube_3";
        cube->sprite()->size = {2, 2};
        ch::Node* dim = engine.root().addChild("dim");
        ch::ImagePart& d = dim->addImage();
        d.picture = "ui/plain";
        d.color = {0.1f, 0.2f, 0.3f, 0.6f};
        d.size = {12, 12};  // past every edge
        SDL_Renderer* r = window.renderer();
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(r, &w, &h);
        auto pixels = [&] {
            std::vector<uint32_t> px(static_cast<size_t>(w * h));
            SDL_RenderSetLogicalSize(r, 0, 0);
            SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_ARGB8888, px.data(), w * 4);
            SDL_RenderSetLogicalSize(r, 90, 160);
            return px;
        };
        auto items = [&] { return ch::collectDrawList(engine.root(), engine.sortingLayers()); };
        renderer.draw(engine, items());
        const std::vector<uint32_t> ours = pixels();
        // The same scene without the dim is the ground for SDL's own fill, which then goes over
        // the cube just as the dim did.
        dim->setActive(false);
        renderer.draw(engine, items());
        const std::vector<uint32_t> bare = pixels();
        SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
        // The dim's colour in bytes: 0.1, 0.2 and 0.3 of 255 round to 26, 51 and 77, and the alpha
        // 0.6 is 153.
        SDL_SetRenderDrawColor(r, 26, 51, 77, 153);
        // One logical pixel past each edge, so that no border pixel is left out by rounding.
        const SDL_FRect all{-1, -1, 92, 162};
        SDL_RenderFillRectF(r, &all);
        const std::vector<uint32_t> sdls = pixels();
        // Without this check, a fill and a dim that both did nothing would count as a match.
        ASSERT_NE(bare, sdls);
        EXPECT_EQ(ours, sdls);
        // The target now holds SDL's fill, so a whole frame with the dim is drawn again before the
        // partial ones build on it.
        dim->setActive(true);
        std::vector<ch::DrawItem> last = items();
        renderer.draw(engine, last);
        for (int step = 1; step <= 4; ++step) {
            SCOPED_TRACE(step);
            cube->localPosition = {0.35f * step, -0.45f * step, 0};
            const std::vector<ch::DrawItem> now = items();
            const std::optional<ch::AreaRect> a = ch::changedArea(last, now, engine.camera());
            ASSERT_TRUE(a);
            // The dim lets 0.4 of the scene through. If the part were blended over the old frame
            // without repainting what lies beneath, only 0.16 would be left there.
            renderer.drawArea(engine, now, SDL_Rect{a->x, a->y, a->w, a->h});
            const std::vector<uint32_t> inPart = pixels();
            renderer.draw(engine, now);
            EXPECT_EQ(inPart, pixels());
            last = now;
        }
    }
}

// The guide's spotlight over the scene: the hole shows the scene as it is, the rest is
// darkened, and a cube moving under it redraws in part exactly as a whole frame.
TEST_F(ChangedArea, TheSpotlightMaskDarkensAroundItsHoleAndRedrawsInPartAlike) {
    std::vector<ch::DrawItem> bare = items();
    renderer_->draw(engine_, bare);
    const std::vector<uint32_t> plain = pixels();
    for (bool round : {false, true}) {
        SCOPED_TRACE(round ? "round" : "square");
        ch::Node* mask = engine_.root().addChild("mask");
        ch::ImagePart& m = mask->addImage();
        m.picture = "ui/plain";
        m.color = {0, 0, 0, 0.7f};
        m.size = {20, 20};
        m.vectorParams["_Center"] = {-1, 2, 0};  // over the cube, at (29, 48)
        // The parameters that are set decide the shape: _Slider gives the round hole, _SliderX
        // with _SliderY the rectangular one.
        if (round) {
            m.floatParams["_Slider"] = 1;
        } else {
            m.floatParams["_SliderX"] = 1;
            m.floatParams["_SliderY"] = 0.75f;
        }
        std::vector<ch::DrawItem> last = items();
        // The mask has to be the last item, so that it is drawn over the whole scene.
        ASSERT_EQ(last.back().hole, round ? ch::DrawItem::Hole::Round : ch::DrawItem::Hole::Rect);
        renderer_->draw(engine_, last);
        const std::vector<uint32_t> masked = pixels();
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(window_.renderer(), &w, &h);
        // Turns a logical point into an index in the output. y * h / 160 must become a whole row
        // before it is multiplied by w; in a 90 by 160 output, (29, 48) is 48 * 90 + 29 = 4349.
        auto at = [&](const std::vector<uint32_t>& px, int x, int y) {
            return px[static_cast<size_t>(y * h / 160 * w + x * w / 90)];
        };
        EXPECT_EQ(at(masked, 29, 48), at(plain, 29, 48)) << "the hole is clear";
        EXPECT_NE(at(masked, 70, 140), at(plain, 70, 140)) << "outside it is dark";
        auto red = [](uint32_t px) { return (px >> 16) & 0xFF; };
        // Black at 0.7 leaves 0.3 of the red, so 200 becomes about 60, well under the limit of
        // 102. The 2 gives room for rounding where the red is low.
        EXPECT_LT(red(at(masked, 70, 140)), red(at(plain, 70, 140)) / 2 + 2);
        for (int step = 1; step <= 4; ++step) {
            SCOPED_TRACE(step);
            // The cube starts at the centre of the hole and ends 1.2 units right of it and 1.6
            // below.
            cube_->localPosition = {-1 + 0.3f * step, 2 - 0.4f * step, 0};
            const std::vector<ch::DrawItem> now = items();
            const std::optional<ch::AreaRect> a = ch::changedArea(last, now, engine_.camera());
            ASSERT_TRUE(a);
            renderer_->drawArea(engine_, now, SDL_Rect{a->x, a->y, a->w, a->h});
            const std::vector<uint32_t> inPart = pixels();
            renderer_->draw(engine_, now);
            EXPECT_EQ(inPart, pixels());
            last = now;
        }
        // plain was read once with the cube here, and the second round compares the hole with it
        // again.
        cube_->localPosition = {-1, 2, 0};
        mask->destroy();
        engine_.tick(0);
    }
}

}  // namespace

namespace {

// Frames that only change a few things slowly (the guide's hand and glow) may come at a lower
// rate; anything faster, any other change or many things at once keep the full rate.
TEST_F(ChangedArea, OnlyAFewSlowChangesAreGentle) {
    const float frame = 1.0f / 60;
    struct Case {
        const char* what;
        std::function<void(ch::Engine&)> change;
        // The time between the two lists. Speed is what counts: ten degrees in one frame is 600 a
        // second, over 0.2 seconds only 50.
        float seconds;
        // True needs at least one visible change, so an unchanged scene answers false.
        bool gentle;
    } cases[] = {
        {"nothing changed", [](ch::Engine&) {}, frame, false},
        {"a ring turns a degree", [](ch::Engine& e) { e.root().find("ring")->localRotation = 1; },
         frame, true},
        {"a ring turns once round",
         [](ch::Engine& e) { e.root().find("ring")->localRotation = -359.5f; }, frame, true},
        {"a ring turns ten degrees",
         [](ch::Engine& e) { e.root().find("ring")->localRotation = 10; }, frame, false},
        {"ten degrees over a fifth of a second",
         [](ch::Engine& e) { e.root().find("ring")->localRotation = 10; }, 0.2f, true},
        {"a cube slides a little",
         [](ch::Engine& e) {
             e.root().find("cube")->localPosition = {-0.97f, 2, 0};
         },
         frame, true},
        {"a cube jumps",
         [](ch::Engine& e) {
             e.root().find("cube")->localPosition = {1, 2, 0};
         },
         frame, false},
        {"a glow fades a little",
         [](ch::Engine& e) { e.root().find("ring")->sprite()->color.a = 0.8f; }, frame, true},
        {"a glow changes colour",
         [](ch::Engine& e) { e.root().find("ring")->sprite()->color.g = 0.7f; }, frame, false},
        {"a picture as big as the screen turns a degree (a pop-up's rays)",
         [](ch::Engine& e) { e.root().find("rays")->localRotation = 1; }, frame, false},
        {"another picture",
         [](ch::Engine& e) { e.root().find("cube")->sprite()->picture = "cube_4"; }, frame, false},
        {"a hidden item put back, a ring turning",
         [](ch::Engine& e) {
             ch::Node* hand = e.root().find("hand");
             // The hand's alpha is 0 in both lists, so this long jump shows nothing and only the
             // ring's degree counts.
             hand->localPosition = {1.5f, -3, 0};
             e.root().find("ring")->localRotation = 1;
         },
         frame, true},
        {"many things slide at once (the board rising)",
         [](ch::Engine& e) {
             // Each row moves 0.02 units, less than the 0.03 of the cube's gentle slide, so it is
             // their number that makes the answer false.
             for (int i = 0; i < 5; ++i)
                 e.root().find("row" + std::to_string(i))->localPosition = {0, -1.98f, 0};
         },
         frame, false},
    };
    ch::SpritePart& rays = engine_.root().addChild("rays")->addSprite();
    rays.picture = "cube_light";
    rays.sortingLayer = "cube";
    // 96 pixels a side, wider than the screen: the same one degree that is gentle for the ring is
    // not for this.
    rays.size = {6, 6};
    ch::Node* hand = engine_.root().addChild("hand");
    ch::SpritePart& h = hand->addSprite();
    h.picture = "cube_1";
    h.color.a = 0;  // faded out
    for (int i = 0; i < 5; ++i) {
        ch::Node* row = engine_.root().addChild("row" + std::to_string(i));
        row->addSprite().picture = "cube_2";
        row->localPosition = {0, -2, 0};
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<ch::DrawItem> before = items();
        c.change(engine_);
        EXPECT_EQ(ch::onlyGentleChanges(before, items(), c.seconds), c.gentle);
        // Back to where every case starts.
        ring_->localRotation = 0;
        // Whatever a case changes must be put back here. Were the ring left at ten degrees, the
        // next case would turn it to ten again, see no change and answer false instead of true.
        engine_.root().find("rays")->localRotation = 0;
        ring_->sprite()->color = {1, 0.8f, 0.2f, 0.9f};
        cube_->localPosition = {-1, 2, 0};
        cube_->sprite()->picture = "cube_3";
        hand->localPosition = {0, 0, 0};
        for (int i = 0; i < 5; ++i)
            engine_.root().find("row" + std::to_string(i))->localPosition = {0, -2, 0};
    }
}

}  // namespace
