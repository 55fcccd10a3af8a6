/*
 * Renders a saved board into an off-screen surface through a software renderer, so no window is
 * needed, and writes the pixels out as a PNG. Painting runs from back to front (background, board,
 * cells, cubes with their markers, links), because later copies cover earlier ones. A step that
 * fails puts its reason in the error text and returns false, and the smart pointers release
 * whatever was made up to then.
 */
#include "app/prefs/BoardPicture.h"

#include <SDL.h>

#include <memory>

#include "board/Location.h"
#include "platform/sdl/CubePalette.h"
#include "platform/sdl/GeneratedArt.h"
#include "platform/sdl/PngFile.h"
#include "platform/sdl/TextRenderer.h"

namespace prefs {

namespace {

constexpr int kCell = 96;    // a cell's pixels
constexpr int kPitch = 104;  // from one cell to the next
constexpr int kMargin = 16;  // around the board
constexpr int kIncomingGap = 24;

struct SurfaceFree {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
struct RendererFree {
    void operator()(SDL_Renderer* r) const { SDL_DestroyRenderer(r); }
};

}  // namespace

bool writeBoardPicture(const SavedBoard& board, const std::string& path, std::string& error) {
    // The last cell has no gap after it, so one gap of 104 - 96 = 8 pixels comes off. Nine cells
    // in a line give 32 + 936 - 8 = 960 pixels.
    const int width = 2 * kMargin + board::kColumns * kPitch - (kPitch - kCell);
    const int boardHeight = 2 * kMargin + board::kRows * kPitch - (kPitch - kCell);
    const int height = boardHeight + kIncomingGap + kCell + kMargin;
    // Declared before the renderer that draws into it: locals go in reverse order, so the renderer
    // is destroyed first.
    std::unique_ptr<SDL_Surface, SurfaceFree> surface(
        SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888));
    if (!surface) {
        error = SDL_GetError();
        return false;
    }
    // Linear filtering for scaled pictures. SDL reads this hint when a texture is created, so it
    // must be set before the art makes its textures.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    std::unique_ptr<SDL_Renderer, RendererFree> renderer(SDL_CreateSoftwareRenderer(surface.get()));
    if (!renderer) {
        error = SDL_GetError();
        return false;
    }
    {
        // This scope ends the text and the art while their renderer still exists. The art is given
        // a pointer to the text, so the text has to be declared first.
        ch::TextRenderer text(renderer.get());
        if (!text.ready()) {
            error = "no font to draw the numbers with";
            return false;
        }
        ch::GeneratedArt art(renderer.get(), &text);
        SDL_Renderer* r = renderer.get();
        const ch::Rgb back = ch::kWindowBackground;
        SDL_SetRenderDrawColor(r, back.r, back.g, back.b, 255);
        SDL_RenderClear(r);
        auto draw = [&](const std::string& picture, int x, int y, int size) {
            SDL_Rect to{x, y, size, size};
            // A picture the art cannot supply is left out and the drawing goes on.
            if (SDL_Texture* t = art.texture(picture)) SDL_RenderCopy(r, t, nullptr, &to);
        };
        auto cellX = [](int col) { return kMargin + col * kPitch; };
        auto cellY = [&](int row) {
            if (row == board::kIncomingRow) return boardHeight + kIncomingGap;
            // Rows count upward but pixels count downward, hence the subtraction: the top row
            // lands at y = 16.
            return kMargin + (board::kTopRow - row) * kPitch;
        };
        SDL_Rect whole{0, 0, width, boardHeight};
        if (SDL_Texture* t = art.texture("board")) SDL_RenderCopy(r, t, nullptr, &whole);
        for (int row = 0; row < board::kRows; ++row)
            for (int col = 0; col < board::kColumns; ++col)
                draw(board.cellPicture, cellX(col), cellY(row), kCell);
        for (const SaveData& c : board.cubes) {
            const int col = board::locationX(c.location), row = board::locationY(c.location);
            const int x = cellX(col), y = cellY(row);
            if (row == board::kIncomingRow) {
                draw("cube_wait", x, y, kCell);
                continue;
            }
            // Numbers start at 1 and the list at 0, so number 5 takes faces[4]; at() throws when
            // the number has no face.
            draw(board.faces.at(static_cast<size_t>(c.number - 1)), x, y, kCell);
            if (c.isPuzzle)
                draw("marker_puzzle", x, y, kCell);
            else if (c.isGold)
                draw("marker_gold", x, y, kCell);
            if (c.isCash) draw("marker_cash", x, y, kCell);
            if (c.isKey) draw("marker_key", x, y, kCell);
        }
        // Each link shows on both cubes, on the edges that face each other.
        for (const auto& [a, b] : board.links) {
            const int ax = board::locationX(a), ay = board::locationY(a);
            const int bx = board::locationX(b), by = board::locationY(b);
            auto side = [](int dx, int dy) {
                return dx > 0   ? "connect_right"
                       : dx < 0 ? "connect_left"
                       : dy > 0 ? "connect_up"
                                : "connect_down";
            };
            // The step is taken from each end in turn. From (2,3) to (3,3) dx is 1, so the first
            // cube gets connect_right and the second, with dx -1, connect_left.
            draw(side(bx - ax, by - ay), cellX(ax), cellY(ay), kCell);
            draw(side(ax - bx, ay - by), cellX(bx), cellY(by), kCell);
        }
        // Flushes drawing SDL may still have queued, so the surface is complete before it is
        // saved.
        SDL_RenderPresent(r);
    }
    std::string why;
    if (!ch::savePng(surface.get(), path, &why)) {
        error = "the picture " + path + " could not be written: " + why;
        return false;
    }
    return true;
}

}  // namespace prefs
