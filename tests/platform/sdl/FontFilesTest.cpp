// The text's font files: fontconfig first, the packaged path when it knows no such family.
#include <gtest/gtest.h>

#include <filesystem>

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

}  // namespace
