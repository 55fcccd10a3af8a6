// The package screen's arithmetic: where a piece is cut from and where it sits, the prices
// of pieces and skins, and the skins a purchase may draw.
#include <gtest/gtest.h>

#include "backend/ConfigRecords.h"
#include "collections/PackageRules.h"

namespace {

TEST(PackageRules, APieceIsCutFromItsColumnAndRowCountedFromTheTop) {
    struct Case {
        int index, n, width, height, x, y, side;
    };
    // Index 5 of 3 per row is column 2, row 1. With a side of 600 / 3 = 200, x is 2 * 200 = 400,
    // and y, measured from the bottom edge, is 600 - 2 * 200 = 200. A width of 601 still gives
    // 200, as the division drops the remainder.
    for (const Case c : {Case{5, 3, 600, 600, 400, 200, 200}, Case{5, 3, 601, 600, 400, 200, 200},
                         Case{0, 2, 600, 600, 0, 300, 300}, Case{3, 2, 600, 600, 300, 0, 300},
                         Case{0, 3, 600, 900, 0, 700, 200}}) {
        SCOPED_TRACE(testing::Message() << c.index << " of " << c.n << " on " << c.width);
        const package::PieceSource s = package::pieceSource(c.index, c.n, c.width, c.height);
        EXPECT_EQ(s.x, c.x);
        EXPECT_EQ(s.y, c.y);
        EXPECT_EQ(s.side, c.side);
    }
}

TEST(PackageRules, APieceSitsInItsSlotFromTheFramesTopLeftCorner) {
    // The slot is the piece's centre, hence the halves: column 2 gives 2.5 sides, and row 1 gives
    // -1.5 because y falls going down.
    const package::PieceSlot slot = package::pieceSlot(5, 3, 600);
    EXPECT_FLOAT_EQ(slot.side, 200);
    EXPECT_FLOAT_EQ(slot.x, 2.5f * 200);
    EXPECT_FLOAT_EQ(slot.y, -1.5f * 200);
    EXPECT_EQ(package::piecePicture("theme_2", package::pieceSource(5, 3, 600, 600)),
              "PuzzleImage/theme_2#400,200,200");
}

TEST(PackageRules, PricesRiseWithGoldPurchasesAndFragmentStepsOnly) {
    const PackageData theme{"theme", "t", "100", "20", "5", "3"};
    // The base price of 100 grows by 20 per gold purchase: 100 + 3 * 20 = 160.
    EXPECT_EQ(package::themeGoldPrice(theme, 3), 160);
    EXPECT_EQ(package::themeGoldPrice(theme, 0), 100);
    EXPECT_EQ(package::themeFragPrice(theme), 5);  // fragment purchases do not raise it

    const PackageData block{"block", "b", "300", "50", "5", "3"};
    // The fragment price rises by one per full step of 3 purchases: 7 / 3 is 2 in whole numbers,
    // so 5 + 2 = 7, while 2 purchases add nothing yet.
    EXPECT_EQ(package::blockFragPrice(block, 7), 7);
    EXPECT_EQ(package::blockFragPrice(block, 2), 5);
    EXPECT_EQ(package::blockGoldPrice(block, 2), 400);
    const PackageData flat{"block", "b", "300", "50", "5", "0"};
    EXPECT_EQ(package::blockFragPrice(flat, 99), 5);  // a step of 0 adds nothing
}

TEST(PackageRules, ASkinIsDrawnUpToTheHighestNumberWhileAnyIsLeftThere) {
    EXPECT_EQ(package::skinCandidates({}, 3), (std::vector<int>{0, 1, 2, 3}));
    // The highest number itself can be drawn, and the owned list need not be sorted.
    EXPECT_EQ(package::skinCandidates({2, 0}, 3), (std::vector<int>{1, 3}));
    // Every eligible one owned: all that remain.
    std::vector<int> rest;
    // Skins run from 0 to 24. Once 0 to 3 are owned, the limit of 3 no longer applies.
    for (int k = 4; k < 25; ++k) rest.push_back(k);
    EXPECT_EQ(package::skinCandidates({0, 1, 2, 3}, 3), rest);
    std::vector<int32_t> all24;
    for (int k = 0; k < 24; ++k) all24.push_back(k);
    // The limit is 5, yet 24 is offered because it is the only skin not owned.
    EXPECT_EQ(package::skinCandidates(all24, 5), (std::vector<int>{24}));
}

}  // namespace
