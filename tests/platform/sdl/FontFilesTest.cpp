// The text's font files: fontconfig first, the packaged path when it knows no such family.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/sdl/FontFiles.h"
#include "platform/sdl/TextRenderer.h"

namespace {

TEST(FontFiles, FontconfigFindsAFamilyWhereverItLivesAndThePackagedPathIsTheFallBack) {
    // The packaged path is wrong here: fontconfig still finds the installed family.
    const std::string found = ch::findFont("DejaVu Sans", "Bold", "/no/such/DejaVuSans-Bold.ttf");
    EXPECT_TRUE(std::filesystem::exists(found)) << found;
    EXPECT_EQ(std::filesystem::path(found).filename(), "DejaVuSans-Bold.ttf");
    // A family fontconfig does not know: the packaged file, when it is there.
    EXPECT_EQ(ch::findFont("No Such Family Cubeharbor", "Book", ch::kDefaultFontPath),
              ch::kDefaultFontPath);
    // Neither: fontconfig's nearest face, so text is still drawn.
    const std::string nearest =
        ch::findFont("No Such Family Cubeharbor", "Bold", "/no/such/font.ttf");
    EXPECT_TRUE(std::filesystem::exists(nearest)) << nearest;
}

// A line's pixels as the text renderer draws it (its size first).
std::vector<uint32_t> pixels(SDL_Surface* s) {
    std::vector<uint32_t> out;
    if (!s) return out;
    out = {static_cast<uint32_t>(s->w), static_cast<uint32_t>(s->h)};
    SDL_LockSurface(s);
    for (int y = 0; y < s->h; ++y) {
        const auto* row = static_cast<const uint8_t*>(s->pixels) + y * s->pitch;
        const size_t at = out.size();
        out.resize(at + static_cast<size_t>(s->w));
        std::memcpy(out.data() + at, row, static_cast<size_t>(s->w) * 4);
    }
    SDL_UnlockSurface(s);
    SDL_FreeSurface(s);
    return out;
}

TEST(FontFiles, ChineseTextIsDrawnInAFaceThatHasItAndOtherTextKeepsItsOwn) {
    ASSERT_TRUE(
        std::filesystem::exists(ch::findFont("WenQuanYi Micro Hei", "Regular", ch::kCjkFontPath)))
        << "no face for Chinese: fonts-wqy-microhei is not installed (scripts/install-deps)";
    ch::TextRenderer text(nullptr);
    ASSERT_TRUE(text.ready());
    for (const bool bold : {false, true}) {
        // In a face without them both would be the same box.
        const std::vector<uint32_t> he = pixels(text.renderSurface("合", 40, bold));
        ASSERT_FALSE(he.empty());
        EXPECT_NE(he, pixels(text.renderSurface("成", 40, bold))) << "bold " << bold;
        // A task title mixes them with digits: one line, as wide as its characters.
        const std::vector<uint32_t> line = pixels(text.renderSurface("合成 20次", 40, bold));
        ASSERT_FALSE(line.empty());
        EXPECT_GT(line[0], 4 * he[0]) << "bold " << bold;
    }
    // Text the game's face has is drawn in it, not in the Chinese one.
    TTF_Font* own =
        TTF_OpenFont(ch::findFont("DejaVu Sans", "Book", ch::kDefaultFontPath).c_str(), 40);
    ASSERT_TRUE(own);
    EXPECT_EQ(pixels(text.renderSurface("Merge 20 times", 40, false)),
              pixels(TTF_RenderUTF8_Blended(own, "Merge 20 times", SDL_Color{255, 255, 255, 255})));
    TTF_CloseFont(own);
}

// Screens size a number to its box by its count of characters (screens/TextFit: 0.7 of the
// font size each): no digit of the faces texts are drawn in is wider.
TEST(FontFiles, NoDigitOfTheTextFacesIsWiderThanTheScreensAllowFor) {
    ASSERT_EQ(TTF_WasInit() != 0 || TTF_Init() == 0, true);
    for (const std::string& file : {ch::findFont("Comfortaa", "Bold", ch::kRoundFontPath),
                                    ch::findFont("DejaVu Sans", "Bold", ch::kBoldFontPath)}) {
        TTF_Font* f = TTF_OpenFont(file.c_str(), 1000);
        ASSERT_TRUE(f) << file;
        for (Uint32 digit = '0'; digit <= '9'; ++digit) {
            int advance = 0;
            ASSERT_EQ(TTF_GlyphMetrics32(f, digit, nullptr, nullptr, nullptr, nullptr, &advance),
                      0);
            EXPECT_LE(advance, 700) << file << " " << static_cast<char>(digit);
        }
        TTF_CloseFont(f);
    }
}

}  // namespace
