// The arithmetic of the package screen: where a puzzle piece comes from in its picture and
// where it sits on the page, what pieces and block skins cost, and which skins a purchase
// may draw. Plain functions on plain values, so the two buy paths and the markers agree.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct PackageData;

namespace package {

// Every puzzle picture is drawn at this size (pixels, square).
inline constexpr int kPicturePixels = 600;
inline constexpr int kSkinCount = 25;
inline constexpr int kMostSkins = 24;  // skins a player can own
inline constexpr int kSkinsPerRow = 6;

// The square of the picture piece `index` of an n x n cut is taken from, in pixels with y
// growing upwards from the picture's bottom edge (x, y is its lower-left corner).
struct PieceSource {
    int x = 0, y = 0, side = 0;
};
PieceSource pieceSource(int index, int n, int width, int height);

// Where the piece sits on a page `width` wide: its centre measured from the page's top-left
// corner (y grows upwards, so it is negative) and its side.
struct PieceSlot {
    float x = 0, y = 0, side = 0;
};
PieceSlot pieceSlot(int index, int n, float width);

// The picture name of one piece ("PuzzleImage/theme_1#x,y,side", the art's crop).
std::string piecePicture(const std::string& id, const PieceSource& source);

int jigsawOf(const PackageData& data);  // pieces a side, at least 2
int themeGoldPrice(const PackageData& theme, int goldBought);
int themeFragPrice(const PackageData& theme);
int blockGoldPrice(const PackageData& block, int goldBought);
// The fragment price rises by one every jigsawNum fragment purchases (0: it never rises).
int blockFragPrice(const PackageData& block, int fragBought);

// The skins a purchase draws from: those not owned whose index is at most `highest` (the
// board's highest number), or every one not owned when none of those is left.
std::vector<int> skinCandidates(const std::vector<int32_t>& owned, int highest);

}  // namespace package
