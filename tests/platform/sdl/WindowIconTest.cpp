// The window's icon: the desktop icon's picture, drawn by code.
#include <gtest/gtest.h>

#include <SDL.h>

#include <array>

#include "platform/sdl/WindowIcon.h"

namespace {

TEST(WindowIcon, ShowsTheDesktopIconsCubesOnItsBoard) {
    SDL_Surface* icon = ch::makeWindowIcon(128);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->w, 128);
    EXPECT_EQ(icon->h, 128);
    // In the desktop icon's 256 units: the colour there, and how opaque.
    auto at = [&](int ux, int uy) {
        Uint8 r, g, b, a;
        const int x = ux / 2, y = uy / 2;
        const auto* row = static_cast<const Uint8*>(icon->pixels) + y * icon->pitch;
        SDL_GetRGBA(reinterpret_cast<const Uint32*>(row)[x], icon->format, &r, &g, &b, &a);
        return std::array<int, 4>{r, g, b, a};
    };
    EXPECT_EQ(at(1, 1)[3], 0);                                             // a round corner, clear
    EXPECT_EQ(at(32, 128), (std::array<int, 4>{0x27, 0x33, 0x5a, 255}));   // the board
    EXPECT_EQ(at(48, 210), (std::array<int, 4>{0x2f, 0xb7, 0xa4, 255}));   // the 2
    EXPECT_EQ(at(140, 210), (std::array<int, 4>{0xf0, 0xa4, 0x31, 255}));  // the 4
    EXPECT_EQ(at(94, 48), (std::array<int, 4>{0xd9, 0x52, 0x7a, 255}));    // the 8
    EXPECT_EQ(at(128, 82), (std::array<int, 4>{0xff, 0xff, 0xff, 255}));   // the 8's middle bar
    SDL_FreeSurface(icon);
}

}  // namespace
