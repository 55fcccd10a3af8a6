// Turned pictures from kept copies (on SDL's offscreen driver): they land where SDL's own
// turn puts them, mirrored the same way, and a picture that keeps its angle is not turned
// again.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdint>
#include <vector>

#include "platform/sdl/SdlWindow.h"
#include "platform/sdl/TurnedCopies.h"

namespace {

constexpr uint32_t kRed = 0xFF0000, kBlue = 0x0000FF, kBlack = 0;

class Turned : public ::testing::Test {
  protected:
    void SetUp() override {
        ch::WindowOptions options;
        options.offscreen = true;
        options.logicalSize = {100, 100};
        ASSERT_TRUE(window_.open(options)) << window_.error();
        r_ = window_.renderer();
        // 40 x 20: the left half red, the right half blue.
        picture_ =
            SDL_CreateTexture(r_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, 40, 20);
        std::vector<uint32_t> pixels(40 * 20);
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 40; ++x) pixels[y * 40 + x] = 0xFF000000 | (x < 20 ? kRed : kBlue);
        SDL_UpdateTexture(picture_, nullptr, pixels.data(), 40 * 4);
        SDL_SetTextureBlendMode(picture_, SDL_BLENDMODE_BLEND);
    }
    void TearDown() override {
        if (picture_) SDL_DestroyTexture(picture_);
    }

    void clear() {
        SDL_SetRenderDrawColor(r_, 0, 0, 0, 255);
        SDL_RenderClear(r_);
    }
    // The frame's pixels as 0xRRGGBB, row by row (logical pixels are the window's here).
    std::vector<uint32_t> frame() {
        std::vector<uint32_t> px(100 * 100);
        SDL_RenderReadPixels(r_, nullptr, SDL_PIXELFORMAT_ARGB8888, px.data(), 100 * 4);
        for (uint32_t& p : px) p &= 0xFFFFFF;
        return px;
    }
    static uint32_t at(const std::vector<uint32_t>& f, int x, int y) { return f[y * 100 + x]; }
    // Where the pixels of a colour lie (their mean) and how many there are.
    struct Blob {
        double x = 0, y = 0;
        int n = 0;
    };
    static Blob blob(const std::vector<uint32_t>& f, uint32_t colour) {
        Blob b;
        for (int i = 0; i < 100 * 100; ++i)
            if (f[i] == colour) b.x += i % 100, b.y += i / 100, ++b.n;
        if (b.n > 0) b.x /= b.n, b.y /= b.n;
        return b;
    }

    ch::SdlWindow window_;
    SDL_Renderer* r_ = nullptr;
    SDL_Texture* picture_ = nullptr;
    const SDL_FRect dst_{30, 40, 40, 20};  // centred on (50, 50)
};

TEST_F(Turned, AQuarterTurnClockwiseAndMirrored) {
    ch::TurnedCopies copies(r_);
    struct Case {
        double degrees;
        SDL_RendererFlip flip;
        uint32_t above, below, left, right;
    } cases[] = {
        {0, SDL_FLIP_NONE, kBlack, kBlack, kRed, kBlue},
        {90, SDL_FLIP_NONE, kRed, kBlue, kBlack, kBlack},
        {-90, SDL_FLIP_NONE, kBlue, kRed, kBlack, kBlack},
        {90, SDL_FLIP_HORIZONTAL, kBlue, kRed, kBlack, kBlack},
        {180, SDL_FLIP_NONE, kBlack, kBlack, kBlue, kRed},
        {0, SDL_FLIP_HORIZONTAL, kBlack, kBlack, kBlue, kRed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.degrees << " degrees, flip " << c.flip);
        clear();
        copies.beginFrame();
        ASSERT_TRUE(copies.draw(picture_, nullptr, dst_, c.degrees, c.flip, {255, 255, 255, 255}));
        const std::vector<uint32_t> f = frame();
        EXPECT_EQ(at(f, 50, 35), c.above);
        EXPECT_EQ(at(f, 50, 65), c.below);
        EXPECT_EQ(at(f, 35, 50), c.left);
        EXPECT_EQ(at(f, 65, 50), c.right);
    }
}

TEST_F(Turned, LandsWhereSdlsOwnTurnPutsIt) {
    ch::TurnedCopies copies(r_);
    for (double degrees : {30.0, 137.5, -71.0}) {
        SCOPED_TRACE(degrees);
        clear();
        SDL_RenderCopyExF(r_, picture_, nullptr, &dst_, degrees, nullptr, SDL_FLIP_VERTICAL);
        const std::vector<uint32_t> sdl = frame();
        clear();
        copies.beginFrame();
        ASSERT_TRUE(
            copies.draw(picture_, nullptr, dst_, degrees, SDL_FLIP_VERTICAL, {255, 255, 255, 255}));
        const std::vector<uint32_t> ours = frame();
        // SDL's turn loses a row and a column; each half of ours lies where SDL's does.
        for (uint32_t colour : {kRed, kBlue}) {
            const Blob a = blob(sdl, colour), b = blob(ours, colour);
            EXPECT_NEAR(a.x, b.x, 1.0) << colour;
            EXPECT_NEAR(a.y, b.y, 1.0) << colour;
            EXPECT_GE(b.n, a.n) << colour;
            EXPECT_LE(b.n, 405) << colour << ": the half is 400 pixels";
        }
    }
}

// A new angle is blended onto the window in the pass that turns it; the next frame at that
// angle is SDL's copy of the kept turn. Both must show the same pixels, half see-through over
// grey, also with the picture partly off the screen.
TEST_F(Turned, BlendedInItsTurnAsSdlBlendsTheKeptCopy) {
    ch::TurnedCopies copies(r_);
    for (const SDL_FRect dst : {dst_, SDL_FRect{-12, 85, 40, 20}}) {
        std::vector<uint32_t> frames[2];
        for (std::vector<uint32_t>& f : frames) {
            SDL_SetRenderDrawColor(r_, 90, 140, 200, 255);
            SDL_RenderClear(r_);
            copies.beginFrame();
            ASSERT_TRUE(
                copies.draw(picture_, nullptr, dst, 33, SDL_FLIP_NONE, {255, 255, 255, 150}));
            f = frame();
        }
        const int cx = static_cast<int>(dst.x + dst.w / 2),
                  cy = static_cast<int>(dst.y + dst.h / 2);
        EXPECT_NE(at(frames[0], cx, cy), 0x5A8CC8u) << "drawn over the grey";
        EXPECT_EQ(frames[0], frames[1]);
    }
}

TEST_F(Turned, APictureIsTurnedOnlyWhenItsAngleChanges) {
    ch::TurnedCopies copies(r_);
    auto frameOf = [&](std::vector<double> angles) {
        clear();
        copies.beginFrame();
        for (double a : angles)
            EXPECT_TRUE(copies.draw(picture_, nullptr, dst_, a, SDL_FLIP_NONE, {255, 0, 0, 128}));
    };
    frameOf({10});
    frameOf({10});
    EXPECT_EQ(copies.turns(), 1) << "the same angle again is copied as it was";
    EXPECT_EQ(copies.kept(), 1u);
    frameOf({11});
    EXPECT_EQ(copies.turns(), 2);
    EXPECT_EQ(copies.kept(), 1u) << "one kept texture follows the turning picture";
    frameOf({20, -20});  // two rays turning apart
    frameOf({20, -20});
    EXPECT_EQ(copies.turns(), 4) << "each drawing keeps its own copy";
    EXPECT_EQ(copies.kept(), 2u);
    for (int i = 0; i < 200; ++i) copies.beginFrame();
    EXPECT_EQ(copies.kept(), 0u) << "copies not drawn for a while are let go";
}

}  // namespace

namespace {

// The tint is coloured into the kept copy: it shows as SDL's own tinted copy does.
TEST_F(Turned, TintedAsSdlTintsAPlainCopy) {
    ch::TurnedCopies copies(r_);
    SDL_SetTextureColorMod(picture_, 128, 255, 64);
    SDL_SetTextureAlphaMod(picture_, 200);
    clear();
    SDL_RenderCopyF(r_, picture_, nullptr, &dst_);
    const std::vector<uint32_t> sdl = frame();
    SDL_SetTextureColorMod(picture_, 255, 255, 255);
    SDL_SetTextureAlphaMod(picture_, 255);
    clear();
    copies.beginFrame();
    ASSERT_TRUE(copies.draw(picture_, nullptr, dst_, 0, SDL_FLIP_NONE, {128, 255, 64, 200}));
    const std::vector<uint32_t> ours = frame();
    for (int x : {35, 65}) {
        SCOPED_TRACE(x);
        const uint32_t a = at(sdl, x, 50), b = at(ours, x, 50);
        EXPECT_NE(a, kBlack);
        for (int shift : {16, 8, 0})
            EXPECT_NEAR(static_cast<int>((a >> shift) & 0xFF),
                        static_cast<int>((b >> shift) & 0xFF), 2);
    }
}

}  // namespace

namespace {

// A picture bigger than the screen (the pop-ups' rays) is turned only where it shows, and
// shows as SDL's own turn shows it.
TEST_F(Turned, APictureBiggerThanTheScreenShowsAsSdlShowsIt) {
    ch::TurnedCopies copies(r_);
    const SDL_FRect wide{-60, 40, 220, 20};
    for (double degrees : {10.0, -25.0}) {
        SCOPED_TRACE(degrees);
        clear();
        SDL_RenderCopyExF(r_, picture_, nullptr, &wide, degrees, nullptr, SDL_FLIP_NONE);
        const std::vector<uint32_t> sdl = frame();
        clear();
        copies.beginFrame();
        ASSERT_TRUE(
            copies.draw(picture_, nullptr, wide, degrees, SDL_FLIP_NONE, {255, 255, 255, 255}));
        const std::vector<uint32_t> ours = frame();
        for (uint32_t colour : {kRed, kBlue}) {
            const Blob a = blob(sdl, colour), b = blob(ours, colour);
            EXPECT_NEAR(a.x, b.x, 1.5) << colour;
            EXPECT_NEAR(a.y, b.y, 1.5) << colour;
            EXPECT_NEAR(a.n, b.n, a.n / 10 + 20) << colour;
        }
    }
}

}  // namespace
