/*
 * Turns piece numbers, theme and block records and purchase counts into picture squares, page
 * slots, prices and skin choices. Nothing is stored here, so each result depends on its arguments
 * alone. The record fields go through tuning::toInt before any arithmetic.
 */
#include "collections/PackageRules.h"

#include <fmt/format.h>

#include <algorithm>

#include "backend/ConfigRecords.h"
#include "backend/Tuning.h"

namespace package {

PieceSource pieceSource(int index, int n, int width, int height) {
    // Piece 0 is the top-left one. For n = 2 and a 600 pixel picture the side is 300: piece 0
    // gives {0, 300, 300}, piece 3 gives {300, 0, 300}. Integer division drops any remainder at
    // the right and bottom edges.
    const int side = width / n;
    const int column = index % n, row = index / n;
    return {column * side, height - (row + 1) * side, side};
}

PieceSlot pieceSlot(int index, int n, float width) {
    const float s = width / static_cast<float>(n);
    const int column = index % n, row = index / n;
    return {s * column + s / 2, -(s * row + s / 2), s};
}

std::string piecePicture(const std::string& id, const PieceSource& source) {
    return fmt::format("PuzzleImage/{}#{},{},{}", id, source.x, source.y, source.side);
}

int jigsawOf(const PackageData& data) {
    return std::max(2, tuning::toInt(data.jigsawNum));
}

int themeGoldPrice(const PackageData& theme, int goldBought) {
    return tuning::toInt(theme.goldPrice) + goldBought * tuning::toInt(theme.goldPriceDiff);
}

int themeFragPrice(const PackageData& theme) {
    return tuning::toInt(theme.fragPrice);
}

int blockGoldPrice(const PackageData& block, int goldBought) {
    return tuning::toInt(block.goldPrice) + goldBought * tuning::toInt(block.goldPriceDiff);
}

int blockFragPrice(const PackageData& block, int fragBought) {
    const int step = tuning::toInt(block.jigsawNum);
    return tuning::toInt(block.fragPrice) + (step > 0 ? fragBought / step : 0);
}

std::vector<int> skinCandidates(const std::vector<int32_t>& owned, int highest) {
    std::vector<int> free, eligible;
    for (int k = 0; k < kSkinCount; ++k) {
        if (std::find(owned.begin(), owned.end(), k) != owned.end()) continue;
        free.push_back(k);
        if (k <= highest) eligible.push_back(k);
    }
    // Empty only when all kSkinCount skins are owned.
    return eligible.empty() ? free : eligible;
}

}  // namespace package
