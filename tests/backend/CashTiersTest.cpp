// The withdrawal tiers' document: the packaged one reads, and a broken one is named with
// what is wrong (the program refuses to start on it).
#include <gtest/gtest.h>

#include "backend/CashTiers.h"
#include "backend/PackagedResources.h"

namespace {

// Runs readCashTiers over the packaged document and over broken ones and compares each error word
// for word. The result tests true when the text was readable and otherwise carries an error that
// names the list and, for a bad entry, its index. The first six broken cases spoil only
// NeedMaxCountList_US, so their message can have no other cause.
TEST(CashTiers, ThePackagedTiersRead) {
    auto text = ch::readPackagedText("CashTiers");
    ASSERT_TRUE(text);
    auto tiers = readCashTiers(*text);
    ASSERT_TRUE(tiers) << tiers.error;
    EXPECT_GE(tiers->NeedMaxCountList.size(), kMinCashTiers);
    EXPECT_EQ(tiers->NeedCashList_US.front(), 500);  // $5.00 first
}

TEST(CashTiers, ABrokenDocumentSaysWhatIsWrong) {
    // Three of the four lists, all in order; a case completes them with its own fourth.
    const std::string good =
        R"("NeedCashList": [1, 2, 3, 4, 5], "NeedMaxCountList": [1, 2, 3, 4, 5],
        "NeedCashList_US": [1, 2, 3, 4, 5])";
    // Indexes count from 0: in [1, 5, 4, 6, 7] the 4 at index 2 is below the 5 before it. Six
    // entries pass the list's own checks and fail only against the five of NeedCashList_US.
    struct Case {
        std::string text, error;
    } cases[] = {
        {"{" + good + "}", "CashTiers.NeedMaxCountList_US: missing"},
        {"{" + good + R"(, "NeedMaxCountList_US": [1, 2, 3, 4])" + "}",
         "CashTiers.NeedMaxCountList_US: 4 tiers, at least 5 are needed"},
        {"{" + good + R"(, "NeedMaxCountList_US": [1, 2, 3, "4", 5])" + "}",
         "CashTiers.NeedMaxCountList_US[3]: not a whole number from 1 to 100000000"},
        {"{" + good + R"(, "NeedMaxCountList_US": [1, 2, 0, 4, 5])" + "}",
         "CashTiers.NeedMaxCountList_US[2]: not a whole number from 1 to 100000000"},
        {"{" + good + R"(, "NeedMaxCountList_US": [1, 5, 4, 6, 7])" + "}",
         "CashTiers.NeedMaxCountList_US[2]: 4 is below the tier before it (5)"},
        {"{" + good + R"(, "NeedMaxCountList_US": [1, 2, 3, 4, 5, 6])" + "}",
         "CashTiers: NeedCashList_US and NeedMaxCountList_US differ in length"},
        {"[1, 2]", "CashTiers: not an object"},
        {"{", "CashTiers: not a JSON document"},
    };
    for (const Case& c : cases) {
        auto tiers = readCashTiers(c.text);
        EXPECT_FALSE(tiers) << c.text;
        EXPECT_EQ(tiers.error, c.error) << c.text;
    }
}

}  // namespace
