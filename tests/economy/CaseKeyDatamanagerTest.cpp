// The case deal, the order its boxes pay in, the cash a box holds, and the keys the board's
// new highest cubes earn.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "economy/CaseKeyDatamanager.h"
#include "economy/GameDataManager.h"
#include "storage/Config.h"
#include "storage/SaveDataManger.h"
#include "tests/harness/Harness.h"

namespace {

bool isProp(const CaseInfo& c) {
    return c.caseItem == CaseItem::knife || c.caseItem == CaseItem::hourglass;
}

struct Cases : ::testing::Test {
    Harness h;
    CaseKeyDatamanager& cases() { return *CaseKeyDatamanager::instance(h.g().engine()); }
    SaveDataManger save{h.store};
    void SetUp() override {
        h.play(5);
        ASSERT_NE(CaseKeyDatamanager::instance(h.g().engine()), nullptr);
    }
    void newDeal() {
        cases().ReviewCaseList();
        cases().RefreshList();
    }
};

TEST_F(Cases, ADealHasTwoGoldBoxesThreeCashBoxesAndAMixedOne) {
    std::set<CaseItem> mixedKinds;
    for (int deal = 0; deal < 300; ++deal) {
        newDeal();
        const auto& list = cases().caseList;
        ASSERT_EQ(list.size(), 6u);
        for (int slot : {0, 1}) {
            EXPECT_EQ(list[slot].caseItem, CaseItem::gold);
            EXPECT_TRUE(list[slot].ItemCount == 5 || list[slot].ItemCount == 10);
        }
        for (int slot : {2, 3, 4}) EXPECT_EQ(list[slot].caseItem, CaseItem::cash);
        mixedKinds.insert(list[5].caseItem);
        if (isProp(list[5])) {
            EXPECT_EQ(list[5].ItemCount, 1);
        }
        EXPECT_EQ(cases().JudgecaseGold() + cases().JudgecaseCash() + cases().JudgecaseProp(), 6);
    }
    EXPECT_EQ(mixedKinds.size(), 4u) << "the mixed box holds gold, cash, a knife or a clock";
    // Without a review a second deal is added after the first.
    cases().RefreshCaseList();
    EXPECT_EQ(cases().caseList.size(), 12u);
}

// The packaged base amount is 40; the cash groups scale it by the balance, except while a
// challenge runs; each box draws 0.7 to 1.3 of it.
TEST_F(Cases, ACashBoxHoldsTheBaseAmountOfThePlayersGroupDrawnFromSevenToThirteenTenths) {
    struct Case {
        int balance;
        bool challenge;
        int low, high;
    };
    for (const Case c : {Case{0, false, 28, 52}, Case{1500, false, 16, 31},
                         Case{1500, true, 28, 52}, Case{200000, false, 28, 52}}) {
        SCOPED_TRACE(c.balance);
        save.SetInt(Config::cash_number, c.balance);
        save.SetBool(Config::challenge_stage, c.challenge);
        int low = 1000, high = 0;
        for (int deal = 0; deal < 200; ++deal) {
            newDeal();
            for (int slot : {2, 3, 4}) {
                low = std::min(low, cases().caseList[slot].ItemCount);
                high = std::max(high, cases().caseList[slot].ItemCount);
            }
        }
        EXPECT_GE(low, c.low);
        EXPECT_LE(high, c.high);
        EXPECT_LE(low, c.low + 2) << "the draw reaches down to 0.7";
        EXPECT_GE(high, c.high - 2) << "and up to 1.3";
    }
}

TEST_F(Cases, ThePayoutListHoldsFourBoxesOfTheDealTheKeysOpenOneKindAndTheVideoKeyTheOther) {
    int cashFirst = 0, goldFirst = 0;
    for (int deal = 0; deal < 500; ++deal) {
        newDeal();
        const auto deal6 = cases().caseList;
        const auto& paid = cases().userRewardList;
        ASSERT_EQ(paid.size(), 4u);
        // Every payout is a box of this deal, no box twice.
        std::vector<bool> used(6, false);
        for (const CaseInfo& p : paid) {
            bool found = false;
            for (size_t s = 0; s < 6 && !found; ++s)
                if (!used[s] && deal6[s] == p) used[s] = found = true;
            EXPECT_TRUE(found) << "a payout that is no box of the deal";
        }
        const int cashKeys =
            static_cast<int>(std::count_if(paid.begin(), paid.begin() + 3, [](const CaseInfo& c) {
                return c.caseItem == CaseItem::cash;
            }));
        ASSERT_TRUE(cashKeys == 0 || cashKeys == 3) << cashKeys;
        if (cashKeys == 3) {
            ++cashFirst;
            EXPECT_FALSE(isProp(deal6[5])) << "the video key would have nothing to pay";
            EXPECT_EQ(paid[3], deal6[0]);
        } else {
            ++goldFirst;
            EXPECT_NE(deal6[5].caseItem, CaseItem::cash);
            EXPECT_EQ(paid[2], deal6[5]);
            EXPECT_EQ(paid[3], deal6[2]);
        }
    }
    // A mixed box of gold (a third of the deals) leaves the order to the 50 % weight.
    EXPECT_GT(cashFirst, 120);
    EXPECT_GT(goldFirst, 250);
}

TEST_F(Cases, TheDrawOperationsTakeTheirSlots) {
    auto& c = cases();
    c.ReviewCaseList();
    c.caseList = {{CaseItem::gold, 5},  {CaseItem::gold, 10}, {CaseItem::cash, 30},
                  {CaseItem::cash, 31}, {CaseItem::cash, 32}, {CaseItem::knife, 1}};
    c.DrawGold(0);  // an empty list: the slot asked for
    c.DrawGold(7);  // one gold paid: slot 1
    c.DrawGold(0);  // two paid: the mixed box
    c.DrawCash(1);  // none paid yet: slot 2
    c.Drawprop(0);
    const std::vector<CaseInfo> want = {c.caseList[0], c.caseList[1], c.caseList[5], c.caseList[2],
                                        c.caseList[5]};
    EXPECT_EQ(c.userRewardList, want);
    EXPECT_EQ(c.judgeGoldCount(), 2);
    EXPECT_EQ(c.judgeCashCount(), 1);
    EXPECT_EQ(c.judgePropCount(), 2);
    EXPECT_TRUE(c.JudgeProp());
    c.userRewardList.clear();
    c.DrawCash(1);  // an empty list: slot index + 2
    EXPECT_EQ(c.userRewardList.back(), c.caseList[3]);
    for (int i = 0; i < 200; ++i) {
        ASSERT_FALSE(c.DrawProbability(0));
        ASSERT_TRUE(c.DrawProbability(100));
    }
}

// The board tells the economy of each new highest cube; from 10 up each earns a key, and
// keys stop at the three a case takes.
TEST_F(Cases, NewHighestCubesFromTenUpEarnKeysUpToThree) {
    std::vector<int> told;
    cases().addKeyListener([&](int n) { told.push_back(n); });
    struct Step {
        int number, keys;
    };
    for (const Step s :
         {Step{6, 0}, Step{9, 0}, Step{10, 1}, Step{11, 2}, Step{25, 3}, Step{13, 3}}) {
        h.g().gameData().mergeNumberGoldReward(s.number);
        EXPECT_EQ(save.GetInt(Config::key_count), s.keys) << "after a new " << s.number;
    }
    EXPECT_EQ(told, (std::vector<int>{1, 2, 3}));
    cases().ReduceCaseKey(1);
    h.g().gameData().mergeNumberGoldReward(14);
    EXPECT_EQ(cases().keyCount(), 3);
}

}  // namespace
