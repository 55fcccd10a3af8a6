// The item shop's catalogue reader, its draws, the starter preference, crediting and the
// redemption of a reward through the wallets.
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>

#include <fmt/format.h>

#include "backend/PackagedCheck.h"
#include "backend/PackagedResources.h"
#include "collections/RobloxShopDataManager.h"
#include "economy/CashDataManager.h"
#include "storage/Config.h"
#include "storage/SaveDataManger.h"
#include "tests/harness/Harness.h"

namespace {

// Follows the item shop's data from the JSON text to a spent balance: reading and refusing
// catalogues, weighting and drawing items, choosing amounts, crediting them and redeeming rewards.
// The catalogue tests work on text and on a temporary copy of the resources. The Shop tests start
// a level, mostly replace the catalogue through use, then set fragment counts in the save and ask
// the manager. Weights and amounts depend on those saved counts, so a test must set them before it
// asks.
RobloxItemData character(int id, std::vector<std::string> weight, int cost = 10) {
    RobloxItemData c;
    c.ID = id;
    c.Name = "c" + std::to_string(id);
    c.CostValue = cost;
    c.Weight = std::move(weight);
    return c;
}

RobloxItemTwoData prop(int id, std::vector<std::string> weight, int cost = 10) {
    RobloxItemTwoData p;
    p.ID = id;
    p.CostValue = cost;
    p.Weight = std::move(weight);
    return p;
}

// Rows 0 to 9 always give 10, row 10 always gives 1.
std::vector<std::vector<int32_t>> amountRows() {
    // The amount is ten minus the index of the drawn slot: index 0 gives 10 and index 9 gives 1.
    // With a single non-zero weight in a row the draw is certain.
    std::vector<std::vector<int32_t>> rows(10, {1, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    rows.push_back({0, 0, 0, 0, 0, 0, 0, 0, 0, 1});
    return rows;
}

// Runs the manager inside a live game, whose engine owns the lookup of the instance. The save
// works on the harness's own store, so a count set here is what the manager reads.
struct Shop : ::testing::Test {
    Harness h;
    SaveDataManger save{h.store};
    RobloxShopDataManager& shop() { return *RobloxShopDataManager::instance(h.g().engine()); }
    void SetUp() override {
        h.play(5);
        ASSERT_NE(RobloxShopDataManager::instance(h.g().engine()), nullptr);
    }
    // A small catalogue of our own in place of the packaged one.
    void use(std::vector<RobloxItemData> chars, std::vector<RobloxItemTwoData> props = {}) {
        RobloxShopDataConfig c;
        c.Characters_list = std::move(chars);
        c.Props_list = std::move(props);
        // Upper limits of the five progress buckets, in percent of an item's cost. With the
        // default cost of 10, one fragment is 10 % and falls in the first bucket.
        c.ChipWeight_group = {10, 20, 50, 80, 100};
        c.ChipGetValue_group = amountRows();
        // Weights of drawing a character or a prop, in that order; a test sets one of them to 0 to
        // force the other kind.
        c.ChipWeight_CA = {1, 1};
        c.RookiePackageCount = 3;
        c.RookiePackageMulti = 4;
        shop().RobloxShopData = c;
        // The lookups by id are built from the lists, so this must follow the assignment. Amount
        // rows and kind weights are read from the catalogue itself, so tests may change those
        // later without another call.
        shop().InitDataStructure();
    }
};

TEST(RobloxShopCatalogue, ThePackagedCatalogueReadsAndFillsAShop) {
    auto text = ch::readPackagedText(RobloxShopDataManager::kResource);
    ASSERT_TRUE(text);
    auto c = readRobloxShopData(*text);
    ASSERT_TRUE(c) << c.error;
    EXPECT_GE(c->Robux_list.size(), 4u);
    EXPECT_GE(c->Characters_list.size(), 6u);
    EXPECT_GE(c->Props_list.size(), 6u);
    std::set<std::string> names;
    for (const auto& ch : c->Characters_list) names.insert(ch.Name);
    for (const auto& p : c->Props_list) names.insert(p.Name);
    // The set merges equal names, so the sizes agree only if no name repeats within a list or
    // between characters and props.
    EXPECT_EQ(names.size(), c->Characters_list.size() + c->Props_list.size()) << "names repeat";
    for (const auto& ch : c->Characters_list) EXPECT_FALSE(ch.Description.empty()) << ch.Name;
}

// A broken catalogue is refused naming the entry; at start-up the check names the file too.
TEST(RobloxShopCatalogue, BrokenLimitsAreRefusedNamingTheEntry) {
    const std::string good = *ch::readPackagedText(RobloxShopDataManager::kResource);
    struct Case {
        const char* what;
        void (*edit)(nlohmann::json&);
        const char* names;
    } cases[] = {
        {"short Weight", [](nlohmann::json& d) { d["Characters_list"][2]["Weight"].erase(0); },
         "Characters_list[2].Weight"},
        {"missing rows", [](nlohmann::json& d) { d["ChipGetValue_group"].erase(10); },
         "ChipGetValue_group: 10 rows"},
        {"both 0",
         [](nlohmann::json& d) {
             // Two integers in braces become a JSON array; an object would need pairs that start
             // with a string.
             d["ChipWeight_CA"] = {0, 0};
         },
         "ChipWeight_CA"},
        {"free reward", [](nlohmann::json& d) { d["Robux_list"][1]["CostValue"] = 0; },
         "Robux_list[1].CostValue"},
        {"free prop", [](nlohmann::json& d) { d["Props_list"][0]["CostValue"] = -5; },
         "Props_list[0].CostValue"},
        {"task target", [](nlohmann::json& d) { d["Task"][0]["Value"] = 0; }, "Task[0].Value"},
        {"missing key", [](nlohmann::json& d) { d["Props_list"][3].erase("Img"); },
         "Props_list[3].Img: missing"},
    };
    // The process id keeps test processes running side by side out of each other's directory.
    const auto tmp =
        std::filesystem::temp_directory_path() / ("chshop-" + std::to_string(::getpid()));
    // A leftover directory with the same name has to go first: the copy below does not overwrite,
    // so it would fail on files already there.
    std::filesystem::remove_all(tmp);
    // Everything is copied, not just the catalogue, so that the start-up check finds its other
    // resources as usual and the edited file is the only difference.
    std::filesystem::copy(ch::packagedResourceDir(), tmp, std::filesystem::copy_options::recursive);
    ch::setPackagedResourceDir(tmp.string());
    const auto file = tmp / "RobloxShop/RobloxJson/RobloxData.json";
    for (const Case& k : cases) {
        // Each case edits a fresh parse of the good text, so one breakage can't hide behind an
        // earlier one.
        nlohmann::json doc = nlohmann::json::parse(good);
        k.edit(doc);
        auto c = readRobloxShopData(doc.dump());
        EXPECT_FALSE(c) << k.what;
        EXPECT_NE(c.error.find(k.names), std::string::npos) << k.what << ": " << c.error;
        // The temporary stream closes at the end of this statement, so the file is complete on
        // disk before the check reads it.
        std::ofstream(file, std::ios::trunc) << doc.dump();
        const std::string broken = ch::checkPackagedResources();
        EXPECT_NE(broken.find("RobloxData.json: "), std::string::npos) << broken;
        EXPECT_NE(broken.find(k.names), std::string::npos) << broken;
    }
    std::filesystem::remove(file);
    EXPECT_NE(ch::checkPackagedResources().find("RobloxData.json: missing"), std::string::npos);
    ch::setPackagedResourceDir("");
    std::filesystem::remove_all(tmp);
}

TEST_F(Shop, TheFirstOfTwoEntriesWithOneIdWins) {
    auto a = character(2001, {"1", "1", "1", "1", "1"});
    auto b = a;
    b.Name = "second";
    use({a, b});
    EXPECT_EQ(shop().RobloxItemDatas.at(2001).Name, "c2001");
}

TEST_F(Shop, AnItemExactlyAtAThresholdTakesThatThresholdsWeight) {
    use({character(2001, {"1", "2", "3", "4", "5"})}, {prop(3001, {"1", "2", "3", "4", "5"})});
    const auto& c = shop().RobloxItemDatas.at(2001);
    const auto& p = shop().RobloxItemTwoDatas.at(3001);
    // An item takes the weight of the first threshold its progress does not exceed. Three of 10 is
    // 30 %, above 20 and within 50, so the third weight applies; 10 of 10 still takes the fifth,
    // while 11 is past the last threshold and weighs 0.
    struct Case {
        int fragments, weight;
    } cases[] = {{0, 1}, {1, 1}, {2, 2}, {3, 3}, {5, 3}, {6, 4}, {8, 4}, {10, 5}, {11, 0}};
    for (const Case& k : cases) {
        save.SetInt("2001", k.fragments);
        save.SetInt("3001", k.fragments);
        EXPECT_EQ(shop().GetCharactersWeight(c), k.weight) << k.fragments << " of 10";
        EXPECT_EQ(shop().GetPropsWeight(p), k.weight) << k.fragments << " of 10";
    }
}

TEST_F(Shop, EveryItemIsPickedUniformlyWhenEveryWeightIsZero) {
    use({character(2001, {"5", "5", "5", "5", "5"}), character(2002, {"5", "5", "5", "5", "5"}),
         character(2003, {"5", "5", "5", "5", "5"})},
        {prop(3001, {"5", "5", "5", "5", "5"}), prop(3002, {"5", "5", "5", "5", "5"})});
    // Fifty fragments of 10 are far past the 100 % threshold, so the weight 5 in the lists never
    // applies and both sums come to 0.
    for (int id : {2001, 2002, 2003, 3001, 3002}) save.SetInt(std::to_string(id), 50);  // 500 %
    std::map<int, int> seen;
    for (int i = 0; i < 600; ++i) {
        ++seen[shop().GetCharacterReward().id];
        ++seen[shop().GetPropsReward().id];
    }
    EXPECT_EQ(shop().charatersum, 0);
    EXPECT_EQ(shop().propssum, 0);
    // In 600 draws each of three characters is expected 200 times and each of two props 300 times.
    // The bounds lie 70 below that, more than five standard deviations, so chance alone will
    // hardly fail the test.
    for (int id : {2001, 2002, 2003}) EXPECT_GT(seen[id], 130) << id;
    for (int id : {3001, 3002}) EXPECT_GT(seen[id], 230) << id;
    EXPECT_EQ(seen.count(0), 0u);
}

TEST_F(Shop, AStarterCharacterDrawsMultipliedOnlyWhileTheCreditsLast) {
    use({character(2001, {"2", "2", "2", "2", "2"}), character(2002, {"2", "2", "2", "2", "2"})});
    save.SetIntArray("RookieList", {2002});  // any length counts for the multiplier
    const auto& plain = shop().RobloxItemDatas.at(2001);
    const auto& rookie = shop().RobloxItemDatas.at(2002);
    // The starter multiplier is 4 and lasts up to a count of 3, inclusive: the weight 2 becomes 8
    // at counts 0 and 3, and is plain 2 again at 4. The other character stays at 2 throughout.
    for (int count : {0, 3}) {
        save.SetInt("RobloxPuzzleCount", count);
        EXPECT_EQ(shop().GetOnceCharactersSum(rookie), 8) << count;
        EXPECT_EQ(shop().GetOnceCharactersSum(plain), 2) << count;
    }
    save.SetInt("RobloxPuzzleCount", 4);
    EXPECT_EQ(shop().GetOnceCharactersSum(rookie), 2);
}

TEST_F(Shop, AmountsComeFromTheBucketOfTheProgressBeforeTheCredit) {
    use({character(2001, {"1", "1", "1", "1", "1"}, 20)});
    // Amount buckets are 10 % wide and include their upper edge. Of a cost of 20, 20 fragments are
    // 100 % and still give 10; 21 and 22 fall in the last row and give 1; 23 is beyond every row
    // and gives 0.
    struct Case {
        int fragments, amount;
    } cases[] = {{0, 10}, {19, 10}, {20, 10}, {21, 1}, {22, 1}, {23, 0}};  // 105 %, 110 %, 115 %
    for (const Case& k : cases) {
        save.SetInt("2001", k.fragments);
        for (int i = 0; i < 20; ++i)
            EXPECT_EQ(shop().GetAddValue(2001), k.amount) << k.fragments << " of 20";
    }
    // A row that yields nothing hands over to the next bucket.
    shop().RobloxShopData.ChipGetValue_group[0] = {0, 0, 0};
    // Only index 2 has a weight here, so the amount is 10 - 2 = 8.
    shop().RobloxShopData.ChipGetValue_group[1] = {0, 0, 1};
    save.SetInt("2001", 0);
    EXPECT_EQ(shop().GetAddValue(2001), 8);
    EXPECT_EQ(shop().GetValue(2001), (AddIdAndValue{2001, 8}));
    // An id that is not in the catalogue yields an empty result, not an exception.
    EXPECT_EQ(shop().GetValue(2999), AddIdAndValue{});
}

TEST_F(Shop, TheStarterChoiceStandsFirstInReverseOrder) {
    use({character(2001, {}), character(2002, {}), character(2003, {}), character(2004, {}),
         character(2005, {})});
    save.SetIntArray("RookieList", {2002, 2004});
    shop().RefreshCharacters();  // two ids: no change
    EXPECT_EQ(shop().RobloxShopData.Characters_list.front().ID, 2001);
    save.SetIntArray("RookieList", {2002, 2004, 2005});
    shop().RefreshCharacters();
    std::vector<int> order;
    for (const auto& c : shop().RobloxShopData.Characters_list) order.push_back(c.ID);
    // The result is as if each chosen id were moved to the front in turn: 2002, then 2004 before
    // it, then 2005 before both. The rest keep their order.
    EXPECT_EQ(order, (std::vector<int>{2005, 2004, 2002, 2001, 2003}));
}

TEST_F(Shop, TwoSlotsMayDrawOneItemAndOneCreditCountsOnce) {
    use({character(2001, {"1", "1", "1", "1", "1"}, 100)},
        {prop(3001, {"1", "1", "1", "1", "1"}, 100)});
    shop().RobloxShopData.ChipWeight_CA = {1, 0};
    const AddIdAndValue a = shop().GetRobloxReward(), b = shop().GetRobloxReward();
    EXPECT_EQ(a.id, 2001);
    EXPECT_EQ(b.id, 2001);
    save.SetInt("RobloxPuzzleCount", 2);
    shop().Addschedule({a, b});
    // Drawing alone credits nothing; one call adds both amounts to the same id and raises the
    // counter once, from 2 to 3.
    EXPECT_EQ(save.GetInt("2001"), a.value + b.value);
    EXPECT_EQ(save.GetInt("RobloxPuzzleCount"), 3);
    shop().RobloxShopData.ChipWeight_CA = {0, 1};
    EXPECT_EQ(shop().GetRobloxReward().id, 3001);
}

TEST_F(Shop, RedemptionTakesGoldOrCashAtOnceAndThroughTheWallets) {
    ch::Engine& e = h.g().engine();
    save.SetInt(Config::Sg_gold, 30000);
    // Adding the difference brings the cash to exactly 6000 whatever the game started with.
    CashDataManager::instance(e)->addCash(6000 - CashDataManager::instance(e)->getCash());
    std::vector<std::pair<int, int>> shown;
    std::vector<int> followUps;
    shop().RefreshValue = [&](int g, int c) { shown.push_back({g, c}); };
    shop().ShowTaskPanel = [&](int id) { followUps.push_back(id); };
    // The callbacks are set before this call because it reports the starting balances too: that is
    // the first of the three entries expected in shown, and the two redemptions make the others.
    shop().InitCCurrenct(save.GetInt(Config::Sg_gold), CashDataManager::instance(e)->getCash(),
                         RobloxShopDataManager::spendFor(e));
    const ::RobuxData& gold = shop().RobuxData.at(1001);
    ASSERT_EQ(gold.CostType, 1);
    shop().MinCurrency(1001);
    EXPECT_EQ(shop().CurrenctOne, 30000 - gold.CostValue);
    EXPECT_EQ(save.GetInt(Config::Sg_gold), 30000 - gold.CostValue);
    const ::RobuxData& cash = shop().RobuxData.at(1002);
    ASSERT_EQ(cash.CostType, 2);
    shop().MinCurrency(1002);
    EXPECT_EQ(shop().CurrenctTwo, 6000 - cash.CostValue);
    EXPECT_EQ(CashDataManager::instance(e)->getCash(), 6000 - cash.CostValue);
    EXPECT_EQ(shop().CurrenctOne, 30000 - gold.CostValue) << "cash leaves gold alone";
    EXPECT_EQ(shop().nowWithdraw, 1002);
    EXPECT_EQ(followUps, (std::vector<int>{1001, 1002}));
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown.back(), (std::pair{30000 - gold.CostValue, 6000 - cash.CostValue}));
}

TEST_F(Shop, AFollowUpTaskCountsOnlyWhileItsRewardWaits) {
    const int id = 1002;
    const auto task = shop().GetRobloxTask(id);
    ASSERT_TRUE(task);
    EXPECT_FALSE(shop().GetRobloxTask(1001));
    // The reward is not yet waiting for its task, so this progress is dropped and the text still
    // starts with 0.
    shop().SetTaskValue(task->Type, 5);
    EXPECT_EQ(shop().GetTaskShowValue(id), fmt::format("0/{}", task->Value));
    save.SetString("RobloxRewardState" + std::to_string(id), "Withdraw");
    shop().SetTaskValue(task->Type, 5);
    // Progress of another type leaves this task alone, so the total stays at the 5 from the call
    // before.
    shop().SetTaskValue(task->Type + 100, 5);
    EXPECT_EQ(shop().GetTaskShowValue(id), fmt::format("5/{}", task->Value));
    EXPECT_FLOAT_EQ(shop().GetTaskShowFillAmount(id), 5.0f / static_cast<float>(task->Value));
}

}  // namespace
