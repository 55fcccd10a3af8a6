// The spotlight mask at a scale that is not whole (a 720 x 1280 screen shown on 450 x 800
// pixels) and reaching past the screen: one even darkening with no seam where its bands
// meet, the hole left as it was, square or round.
#include <gtest/gtest.h>

#include <SDL.h>

#include <map>
#include <vector>

#include "platform/sdl/HoleMask.h"
#include "platform/sdl/SdlWindow.h"

namespace {

class HoleMaskTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ch::WindowOptions options;
        options.offscreen = true;
        options.logicalSize = {720, 1280};
        options.pixelSize = {450, 800};
        ASSERT_TRUE(window_.open(options)) << window_.error();
    }
    // Every pixel: white where nothing darkened it.
    std::vector<uint32_t> draw(const SDL_FRect& hole, bool round) {
        SDL_Renderer* r = window_.renderer();
        SDL_SetRenderDrawColor(r, 255, 255, 255, 255);
        SDL_RenderClear(r);
        ch::HoleMask mask(r);
        mask.draw({-180, -320, 1080, 1920}, hole, round, {0, 0, 0, 0.6f});
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(r, &w, &h);
        std::vector<uint32_t> px(static_cast<size_t>(w * h));
        SDL_RenderSetLogicalSize(r, 0, 0);
        SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_ARGB8888, px.data(), w * 4);
        SDL_RenderSetLogicalSize(r, 720, 1280);
        width_ = w;
        return px;
    }
    uint32_t at(const std::vector<uint32_t>& px, int x, int y) const {
        return px[static_cast<size_t>(y * width_ + x)];
    }
    ch::SdlWindow window_;
    int width_ = 0;
};

TEST_F(HoleMaskTest, BandsMeetWithoutASeamAndTheHoleStaysClear) {
    // Edges that fall between pixels at this scale.
    for (const SDL_FRect hole : {SDL_FRect{101.3f, 333.7f, 301.1f, 211.9f},
                                 SDL_FRect{47, 513, 299, 203}, SDL_FRect{-50, 900, 300, 700}}) {
        SCOPED_TRACE(hole.x);
        const std::vector<uint32_t> px = draw(hole, false);
        std::map<uint32_t, int> outside;
        const float s = 450.0f / 720;
        for (int y = 0; y < 800; ++y)
            for (int x = 0; x < 450; ++x) {
                const bool in = x >= (hole.x * s) + 1 && x < (hole.x + hole.w) * s - 1 &&
                                y >= (hole.y * s) + 1 && y < (hole.y + hole.h) * s - 1;
                const bool out = x < hole.x * s - 1 || x >= (hole.x + hole.w) * s + 1 ||
                                 y < hole.y * s - 1 || y >= (hole.y + hole.h) * s + 1;
                if (in) {
                    EXPECT_EQ(at(px, x, y), 0xFFFFFFFFu) << x << "," << y;
                }
                if (out) ++outside[at(px, x, y)];
            }
        EXPECT_EQ(outside.size(), 1u) << "one shade outside the hole";
    }
}

TEST_F(HoleMaskTest, ARoundHoleIsClearInsideItsCircleAndDarkAtTheCornersOfItsBox) {
    const SDL_FRect hole{200, 400, 320, 320};  // centre (360, 560), radius 160
    const std::vector<uint32_t> px = draw(hole, true);
    const std::vector<uint32_t> plain = draw({0, 0, 0, 0}, false);
    const float s = 450.0f / 720;
    EXPECT_EQ(at(px, static_cast<int>(360 * s), static_cast<int>(560 * s)), 0xFFFFFFFFu);
    EXPECT_EQ(at(px, static_cast<int>(360 * s), static_cast<int>(430 * s)), 0xFFFFFFFFu);
    const uint32_t dark = at(plain, 10, 10);
    EXPECT_EQ(at(px, static_cast<int>(205 * s), static_cast<int>(405 * s)), dark) << "box corner";
    EXPECT_EQ(at(px, static_cast<int>(515 * s), static_cast<int>(715 * s)), dark);
    EXPECT_EQ(at(px, 10, 10), dark);
    EXPECT_EQ(at(px, 440, 790), dark);
    // Nothing darkened twice, nothing left out: clear or one shade.
    int other = 0;
    for (uint32_t p : px) other += p != dark && p != 0xFFFFFFFFu;
    EXPECT_EQ(other, 0);
}

}  // namespace
