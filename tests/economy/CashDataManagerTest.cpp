// The cash wallet: reward sizes by band and origin, the balance and its notices, payouts that
// fly (stored whole at once), the icon split, the tier goal of the bomb and the challenge.
#include <gtest/gtest.h>

#include <algorithm>

#include "economy/CashDataManager.h"
#include "economy/GameDataManager.h"
#include "storage/Config.h"
#include "storage/SaveDataManger.h"
#include "tests/harness/Harness.h"

namespace {

// Two bands (below 100: x2, below 500: x1.5) and a cash cube worth 10.
std::string twoBands(const std::string& blockPrice = "10") {
    return configWith([&](nlohmann::json& init, nlohmann::json&) {
        init["cash_group"] =
            nlohmann::json::array({{{"max", "100"}, {"multi", "2"}, {"time_multi", "1"}},
                                   {{"max", "500"}, {"multi", "1.5"}, {"time_multi", "1"}}});
        init["cash_block_price"] = blockPrice;
    });
}

struct Cash : ::testing::Test {
    std::unique_ptr<Harness> h = std::make_unique<Harness>(7, twoBands());
    CashDataManager& cash() { return *CashDataManager::instance(h->g().engine()); }
    SaveDataManger save() { return SaveDataManger(h->store); }
    // The lowest and highest of many rewards.
    std::pair<int, int> spread(CashOrigin origin, int draws = 400) {
        int lo = 1 << 30, hi = -1;
        for (int i = 0; i < draws; ++i) {
            const int r = cash().getRewardCashNumber(origin);
            lo = std::min(lo, r);
            hi = std::max(hi, r);
        }
        return {lo, hi};
    }
};

TEST_F(Cash, RewardsFollowTheBalanceBandAndTheDrawFromSevenToThirteenTenths) {
    struct Case {
        int balance;
        bool challenge;
        int lo, hi;  // 0.7 and 1.3 times the banded amount, truncated
    } cases[] = {
        {120, false, 10, 19},                      // x1.5: 15
        {50, false, 14, 26},                       // x2: 20
        {500, false, 7, 13},                       // at the last band's max: no band, x1
        {9000, false, 7, 13}, {120, true, 7, 13},  // a running challenge pays the base amount
    };
    for (const Case& c : cases) {
        save().SetInt(Config::cash_number, c.balance);
        save().SetBool(Config::challenge_stage, c.challenge);
        const auto [lo, hi] = spread(CashOrigin::Block);
        EXPECT_GE(lo, c.lo) << "balance " << c.balance << (c.challenge ? " in a challenge" : "");
        EXPECT_LE(hi, c.hi) << "balance " << c.balance << (c.challenge ? " in a challenge" : "");
        EXPECT_GE(hi - lo, (c.hi - c.lo) / 2) << "the draw spreads";
    }
    // Both ends of the 10..19 band are reached.
    save().SetInt(Config::cash_number, 120);
    save().SetBool(Config::challenge_stage, false);
    EXPECT_EQ(spread(CashOrigin::Block, 2000), std::make_pair(10, 19));
}

TEST_F(Cash, EveryRewardIsAtLeastOneAndEachOriginHasItsBase) {
    h = std::make_unique<Harness>(7, twoBands("0"));
    save().SetInt(Config::cash_number, 9000);
    EXPECT_EQ(spread(CashOrigin::Block, 50), std::make_pair(1, 1));
    EXPECT_EQ(cash().getRewardCashNumber(static_cast<CashOrigin>(42)), 1);  // unknown origin
    // The packaged bases, x1 above every band: a new 10 (50), a 25 (200), a task (50).
    for (auto [origin, base] :
         {std::pair{CashOrigin::Bouns, 50}, std::pair{CashOrigin::Bouns25, 200},
          std::pair{CashOrigin::Task, 50}}) {
        const auto [lo, hi] = spread(origin);
        EXPECT_GE(lo, base * 7 / 10) << static_cast<int>(origin);
        EXPECT_LE(hi, base * 13 / 10) << static_cast<int>(origin);
    }
    h = std::make_unique<Harness>(7, twoBands("-40"));
    EXPECT_EQ(spread(CashOrigin::Block, 50), std::make_pair(1, 1));  // never a negative reward
}

TEST_F(Cash, TheDrawComesFromTheGamesOwnRandomSource) {
    h = std::make_unique<Harness>(11, twoBands());
    std::vector<int> first;
    for (int i = 0; i < 5; ++i) first.push_back(cash().getRewardCashNumber(CashOrigin::Block));
    h = std::make_unique<Harness>(11, twoBands());
    std::vector<int> again;
    for (int i = 0; i < 5; ++i) again.push_back(cash().getRewardCashNumber(CashOrigin::Block));
    EXPECT_EQ(first, again);
}

TEST_F(Cash, ThePayoutSplitAddsUpToTheAmount) {
    struct Case {
        int amount;
        std::vector<int> icons;
    } cases[] = {
        {100, {100}},
        {450, {150, 150, 150}},
        {500, {150, 150, 200}},
        {2000, {150, 150, 150, 150, 150, 150, 1100}},
        {1199, {150, 150, 150, 150, 150, 150, 299}},
        {1200, {150, 150, 150, 150, 150, 150, 300}},
        {1, {1}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CashDataManager::payoutSplit(c.amount), c.icons) << c.amount;
}

TEST_F(Cash, ChangesAreStoredAtOnceAndAnnouncedAsShown) {
    std::vector<int> heard;
    cash().addListener([&](int shown) { heard.push_back(shown); });
    save().SetInt(Config::cash_number, 100);
    cash().addCash(50, "test");
    cash().subCash(500, "withdrawal tier 1");
    EXPECT_EQ(cash().getCash(), -350);  // no floor: the caller checks the balance
    EXPECT_EQ(cash().CurrentCash, -350);
    EXPECT_EQ(heard, (std::vector<int>{150, -350}));
}

TEST_F(Cash, AFlyingPayoutIsStoredWholeAndShownAsItsIconsLand) {
    std::vector<int> heard;
    cash().addListener([&](int shown) { heard.push_back(shown); });
    const int payout = cash().addCashFlying(500);
    EXPECT_EQ(cash().getCash(), 500);
    EXPECT_EQ(cash().shownCash(), 0);
    cash().landCash(payout, 150);
    cash().landCash(payout, 150);
    EXPECT_TRUE(cash().isFlying(payout));
    cash().landCash(payout, 200);
    EXPECT_FALSE(cash().isFlying(payout));
    EXPECT_EQ(heard, (std::vector<int>{0, 150, 300, 500}));
    // A flight cut short is shown as landed after a while.
    const int cut = cash().addCashFlying(300);
    cash().landCash(cut, 150);
    h->advance(CashDataManager::kLandWithin + 0.1);
    EXPECT_EQ(cash().shownCash(), 800);
    EXPECT_FALSE(cash().isFlying(cut));
}

TEST_F(Cash, TheBombsGoalIsTheNextTierNotTaken) {
    const auto& counts = cash().tiers().NeedMaxCountList;
    ASSERT_GE(counts.size(), 5u);
    auto take = [&](int n) {
        save().SetBool(Config::cash_iswithdraw + "_" + std::to_string(n), true);
    };
    EXPECT_EQ(cash().getNowNeedMax(), counts[1]);
    take(1);  // tier 1 is not consulted
    EXPECT_EQ(cash().getNowNeedMax(), counts[1]);
    take(2);
    take(3);
    EXPECT_EQ(cash().getNowNeedMax(), counts[3]);
    take(4);
    take(5);
    EXPECT_EQ(cash().getNowNeedMax(), 500);
    EXPECT_EQ(h->g().outlets().cash->getNowNeedMax(), 500);  // the bomb asks the wallet
}

TEST_F(Cash, AChallengeIsStoredAndEnded) {
    cash().UpDataChallenge(true, 3, "1700000000");
    EXPECT_TRUE(cash().challengeRunning());
    EXPECT_EQ(save().GetInt(Config::currentChallenge_ID), 3);
    EXPECT_EQ(save().GetString(Config::time_stamp), "1700000000");
    EXPECT_EQ(save().GetString(Config::challenge_Time), "2024030110:00:00");
    cash().ReviewChallenge();
    EXPECT_FALSE(cash().challengeRunning());
    EXPECT_EQ(save().GetString(Config::challenge_Time), "0");
    EXPECT_EQ(save().GetInt(Config::currentChallenge_ID), 0);
    EXPECT_EQ(save().GetString(Config::time_stamp), "0");
}

// The bare board has no cash screen: a new 10 asks for it but reports no milestone ("1101"
// goes out only when the screen opens).
TEST_F(Cash, ANewTenIsNotReportedWhenNoScreenOffersItsCash) {
    h->g().gameData().mergeNumberGoldReward(10);
    EXPECT_EQ(h->calls().count("UIManager.ShowCashRewardPanel 2 1"), 1);
    EXPECT_EQ(h->calls().count("PostEventScript.SendEvent 1101"), 0);
    EXPECT_EQ(cash().getCash(), 0);
}

}  // namespace
