/*
 * Loads the packaged catalogue into ordered lists plus ID maps and runs the fragment and
 * redemption rules on them. A reward draw first picks characters or props, then an item weighted
 * by its collection progress, then a fragment count from a table row for that same progress;
 * nothing is stored until Addschedule runs. Redemption works on a copy of the balances, while the
 * real spend and the screen updates go through callbacks that a screen installs beforehand. A paid
 * reward with a task is marked in the save, and SetTaskValue counts progress just for rewards
 * carrying that mark.
 */
#include "collections/RobloxShopDataManager.h"

#include <algorithm>

#include <fmt/format.h>

#include "backend/EventId.h"
#include "backend/PackagedResources.h"
#include "economy/CashDataManager.h"
#include "economy/GameDataManager.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "screens/ScreenKit.h"
#include "storage/Config.h"
#include "storage/SaveDataManger.h"

namespace {

// The leading decimal digit tells the kinds of ID apart: 1 is an entry of Robux_list, 2 a
// character, and other digits are looked up as props. ID 2014 gives '2'.
char firstDigit(int id) {
    return std::to_string(id)[0];
}

int toInt(const std::string& s) {
    // Weights arrive as text. One that does not start with a number, or overflows an int, counts
    // as 0 instead of throwing in the middle of a draw.
    try {
        return std::stoi(s);
    } catch (...) {
        return 0;
    }
}

bool contains(const std::vector<int32_t>& list, int id) {
    return std::find(list.begin(), list.end(), id) != list.end();
}

}  // namespace

void RobloxShopDataManager::awake() {
    OneInstance::awake();
    InitRobloxShopData();
}

void RobloxShopDataManager::InitRobloxShopData() {
    const std::optional<std::string> text = ch::readPackagedText(kResource);
    // Missing text is turned into a failed result, so an absent and an unreadable catalogue take
    // the same path below.
    auto config =
        text ? readRobloxShopData(*text) : ConfigResult<RobloxShopDataConfig>::fail("missing");
    if (!config) {
        // The start-up check refuses such a catalogue; a shop left empty draws nothing.
        ch::Log::warn(fmt::format("{}: {}", kResource, config.error));
        RobloxShopData = {};
    } else {
        RobloxShopData = *config;
    }
    // Both steps also run after a failed read, so the maps are emptied along with the lists and
    // keep no items of an earlier load.
    RefreshCharacters();
    InitDataStructure();
}

void RobloxShopDataManager::InitDataStructure() {
    RobuxData.clear();
    RobloxItemDatas.clear();
    RobloxItemTwoDatas.clear();
    // The lists keep display and draw order, the maps serve lookups by ID. The maps hold copies,
    // so a later change to a list entry needs this rebuild; for a duplicate ID, emplace keeps the
    // first entry.
    for (const auto& r : RobloxShopData.Robux_list) RobuxData.emplace(r.ID, r);
    for (const auto& c : RobloxShopData.Characters_list) RobloxItemDatas.emplace(c.ID, c);
    for (const auto& p : RobloxShopData.Props_list) RobloxItemTwoDatas.emplace(p.ID, p);
}

void RobloxShopDataManager::RefreshCharacters() {
    const std::vector<int32_t> rookies = SaveDataManger::of(engine()).GetIntArray("RookieList");
    // Any size but three means no usable starter choice, and the catalogue order stays as it is.
    if (rookies.size() != 3) return;
    auto& list = RobloxShopData.Characters_list;
    // The loop walks a copy because it erases from and inserts into the real list, which would
    // invalidate the iteration.
    const std::vector<RobloxItemData> copy = list;
    for (const RobloxItemData& c : copy) {
        if (!contains(rookies, c.ID)) continue;
        auto it = std::find(list.begin(), list.end(), c);
        RobloxItemData moved = *it;
        list.erase(it);
        // Each match goes to the very front, so the starters end up in reverse of their former
        // order: A B C D E with starters B, D and E becomes E D B A C. The order inside RookieList
        // has no influence.
        list.insert(list.begin(), std::move(moved));
    }
}

std::string RobloxShopDataManager::GetIconPathByID(int id) const {
    const char d = firstDigit(id);
    if (d == '1') {
        auto it = RobuxData.find(id);
        return it == RobuxData.end() ? std::string{} : it->second.iconPath;
    }
    if (d == '2') {
        auto it = RobloxItemDatas.find(id);
        return it == RobloxItemDatas.end() ? std::string{} : it->second.Img;
    }
    auto it = RobloxItemTwoDatas.find(id);
    return it == RobloxItemTwoDatas.end() ? std::string{} : it->second.Img;
}

std::string RobloxShopDataManager::GetSpriteByID(int, int costType) const {
    // The ID argument is ignored; the first entry with this cost type supplies the picture, so
    // catalogue order matters.
    for (const auto& r : RobloxShopData.Robux_list)
        if (r.CostType == costType) return r.iconPath;
    return {};
}

void RobloxShopDataManager::InitCCurrenct(int gold, int cash,
                                          std::function<void(MinTypeAndValue)> spend) {
    CurrenctOne = gold;
    CurrenctTwo = cash;
    // The balances are pushed to the screen at once, so RefreshValue has to be installed before
    // this call for the header to fill.
    if (RefreshValue) RefreshValue(gold, cash);
    Minaction = std::move(spend);
}

void RobloxShopDataManager::MinCurrency(int robuxId) {
    // Recorded before anything else because the follow-up screens read nowWithdraw to learn which
    // reward was redeemed. An unknown ID stops right after this, with nothing spent. The price is
    // not compared with the balance here, so the caller must have done that.
    nowWithdraw = robuxId;
    auto it = RobuxData.find(robuxId);
    if (it == RobuxData.end()) return;
    const int t = it->second.CostType, v = it->second.CostValue;
    // A reward with a task waits for it from the moment it is paid, so a restart before the
    // task screen is dismissed neither loses the redemption nor lets it be paid twice.
    if (GetRobloxTask(robuxId))
        SaveDataManger::of(engine()).SetString("RobloxRewardState" + std::to_string(robuxId),
                                               "Withdraw");
    (t == 1 ? CurrenctOne : CurrenctTwo) -= v;
    // The installed spend takes the price from the stored wallet; the subtraction above touched
    // just the copy shown by the shop. The screen is refreshed before the follow-up opens, so the
    // new balances are already behind it.
    if (Minaction) Minaction({t, v});
    if (RefreshValue) RefreshValue(CurrenctOne, CurrenctTwo);
    if (ShowTaskPanel) ShowTaskPanel(nowWithdraw);
}

int RobloxShopDataManager::draw999() {
    return engine().random().range(0, 999);
}

AddIdAndValue RobloxShopDataManager::GetRobloxReward() {
    const int r = draw999();
    const auto& ca = RobloxShopData.ChipWeight_CA;
    // Exactly two weights, characters then props, with a positive total are needed; otherwise the
    // result is the empty reward with ID 0.
    if (ca.size() != 2 || ca[0] + ca[1] <= 0) return {};
    // Weights 7 and 3 give a share of 0.7, so draws up to 700 go to a character and higher ones to
    // a prop.
    const double s = static_cast<double>(ca[0]) / (ca[0] + ca[1]);
    return s * 1000 >= r ? GetCharacterReward() : GetPropsReward();
}

AddIdAndValue RobloxShopDataManager::GetValue(int itemId) {
    // The item is fixed by the caller and just the amount is drawn; an ID absent from its list
    // gives the empty reward.
    if (firstDigit(itemId) == '2') {
        for (const auto& c : RobloxShopData.Characters_list)
            if (c.ID == itemId) return {itemId, GetAddValue(itemId)};
    } else {
        for (const auto& p : RobloxShopData.Props_list)
            if (p.ID == itemId) return {itemId, GetAddValue(itemId)};
    }
    return {};
}

void RobloxShopDataManager::Addschedule(const std::vector<AddIdAndValue>& list) {
    SaveDataManger save = SaveDataManger::of(engine());
    // Counts calls, not items: crediting three pieces together raises it by one.
    // GetOnceCharactersSum compares this count with the limit of the starter bonus.
    save.SetInt("RobloxPuzzleCount", save.GetInt("RobloxPuzzleCount") + 1);
    for (const AddIdAndValue& p : list) {
        const std::string key = std::to_string(p.id);
        save.SetInt(key, save.GetInt(key) + p.value);
    }
}

int RobloxShopDataManager::fragments(int id) const {
    return SaveDataManger::of(engine()).GetInt(std::to_string(id));
}

float RobloxShopDataManager::GetCharacterschedule(int id) const {
    auto it = RobloxItemDatas.find(id);
    // An unknown ID or a price of zero or less reads as no progress, which also avoids the
    // division. 15 fragments of 60 give 0.25; the result is not capped and passes 1 when more are
    // held than needed.
    if (it == RobloxItemDatas.end() || it->second.CostValue <= 0) return 0;
    return static_cast<float>(fragments(id)) / static_cast<float>(it->second.CostValue);
}

float RobloxShopDataManager::GetPropsschedule(int id) const {
    auto it = RobloxItemTwoDatas.find(id);
    if (it == RobloxItemTwoDatas.end() || it->second.CostValue <= 0) return 0;
    return static_cast<float>(fragments(id)) / static_cast<float>(it->second.CostValue);
}

int RobloxShopDataManager::weightAt(const std::vector<std::string>& weight, float progress) const {
    const float p = progress * 100;
    const auto& g = RobloxShopData.ChipWeight_group;
    // The first bound that is not below the percentage selects the weight at the same index, so
    // the bounds must ascend. With bounds 20, 40 and 60, progress 0.25 is 25 percent and takes
    // weight[1]. Progress beyond the last bound, or a missing weight, gives 0.
    for (size_t i = 0; i < g.size(); ++i)
        if (p <= static_cast<float>(g[i])) return i < weight.size() ? toInt(weight[i]) : 0;
    return 0;
}

int RobloxShopDataManager::GetCharactersWeight(const RobloxItemData& item) const {
    return weightAt(item.Weight, GetCharacterschedule(item.ID));
}

int RobloxShopDataManager::GetPropsWeight(const RobloxItemTwoData& item) const {
    return weightAt(item.Weight, GetPropsschedule(item.ID));
}

int RobloxShopDataManager::GetOnceCharactersSum(const RobloxItemData& item) const {
    int w = GetCharactersWeight(item);
    SaveDataManger save = SaveDataManger::of(engine());
    // The bonus lasts while the number of credited rewards is at or below RookiePackageCount. With
    // a multiplier of 3, a starter's weight of 20 then counts as 60, and it falls back to 20
    // afterwards.
    if (save.GetInt("RobloxPuzzleCount") <= RobloxShopData.RookiePackageCount &&
        contains(save.GetIntArray("RookieList"), item.ID))
        w *= RobloxShopData.RookiePackageMulti;
    return w;
}

namespace {

// The first item whose share reaches r / 1000; the uniform pick when every weight is 0.
template <typename List>
int pick(const List& list, const std::vector<int>& weights, int sum, int r, ch::Random& random) {
    // 0 is the answer for no item, so a catalogue ID must not be 0.
    if (list.empty()) return 0;
    // A zero sum would make the shares below divide by zero. This branch makes its own draw and
    // ignores r.
    if (sum == 0)
        return list[static_cast<size_t>(random.range(0, static_cast<int>(list.size())))].ID;
    float c = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        // weights must run parallel to list. Weights 1 and 3 give running shares of 0.25 and 1, so
        // a draw of 250 takes the first item and 251 the second.
        c += static_cast<float>(weights[i]) / static_cast<float>(sum);
        if (static_cast<float>(r) <= c * 1000) return list[i].ID;
    }
    return 0;
}

}  // namespace

AddIdAndValue RobloxShopDataManager::GetCharacterReward() {
    // Weights are rebuilt for every draw because credited fragments and the starter bonus change
    // them. They are pushed in the order of Characters_list, which pick relies on to match weight
    // and item.
    robloxCharacterList.clear();
    charatersum = 0;
    for (const auto& c : RobloxShopData.Characters_list) {
        robloxCharacterList.push_back(GetOnceCharactersSum(c));
        charatersum += robloxCharacterList.back();
    }
    const int r = draw999();
    const int id = pick(RobloxShopData.Characters_list, robloxCharacterList, charatersum, r,
                        engine().random());
    if (id == 0) return {};
    return {id, GetAddValue(id)};
}

AddIdAndValue RobloxShopDataManager::GetPropsReward() {
    robloxPropsList.clear();
    propssum = 0;
    for (const auto& p : RobloxShopData.Props_list) {
        // Props take their plain progress weight; the starter multiplier applies to characters
        // alone.
        robloxPropsList.push_back(GetPropsWeight(p));
        propssum += robloxPropsList.back();
    }
    const int r = draw999();
    const int id = pick(RobloxShopData.Props_list, robloxPropsList, propssum, r, engine().random());
    if (id == 0) return {};
    return {id, GetAddValue(id)};
}

int RobloxShopDataManager::GetAddValue(int itemId) {
    const float q =
        firstDigit(itemId) == '2' ? GetCharacterschedule(itemId) : GetPropsschedule(itemId);
    const auto& rows = RobloxShopData.ChipGetValue_group;
    for (size_t j = 0; j <= 10 && j < rows.size(); ++j) {
        // Row j covers progress up to 10 * (j + 1) percent. At 0.25 the rows for 10 and 20 are
        // passed over and row 2, up to 30, is used. Progress above 110 percent matches no row and
        // yields 0.
        if (q * 100 > static_cast<float>(10 * (j + 1))) continue;
        const auto& row = rows[j];
        int s = 0;
        for (int w : row) s += w;
        const int r = draw999();
        float c = 0;
        for (size_t k = 0; k < row.size() && s > 0; ++k) {
            c += static_cast<float>(row[k]) / static_cast<float>(s);
            // Position k stands for 10 - k fragments, so the first column is the largest gift. In
            // a row of weights 1 and 1, a draw of 600 passes the first share of 500 and stops at k
            // = 1, giving 9.
            if (static_cast<float>(r) <= c * 1000) return 10 - static_cast<int>(k);
        }
        // No position in this row: the next bucket is drawn the same way.
    }
    return 0;
}

std::optional<TaskItemData> RobloxShopDataManager::GetRobloxTask(int robuxId) const {
    auto it = RobuxData.find(robuxId);
    // TaskID is an index into the Task list, and a value outside it means that the reward has no
    // task.
    if (it == RobuxData.end() || it->second.TaskID < 0 ||
        it->second.TaskID >= static_cast<int>(RobloxShopData.Task.size()))
        return std::nullopt;
    return RobloxShopData.Task[static_cast<size_t>(it->second.TaskID)];
}

void RobloxShopDataManager::SetTaskValue(int type, int n) {
    SaveDataManger save = SaveDataManger::of(engine());
    for (const auto& r : RobloxShopData.Robux_list) {
        // Progress before payment does not count. One call can advance several paid rewards whose
        // tasks share the type, each under its own key, and the count may run past the target.
        if (save.GetString("RobloxRewardState" + std::to_string(r.ID)) != "Withdraw") continue;
        const std::optional<TaskItemData> task = GetRobloxTask(r.ID);
        if (!task || task->Type != type) continue;
        const std::string key = "RobloxTask_" + std::to_string(r.ID);
        save.SetInt(key, save.GetInt(key) + n);
    }
}

std::string RobloxShopDataManager::GetTaskShowValue(int robuxId) const {
    const std::optional<TaskItemData> task = GetRobloxTask(robuxId);
    const int done = SaveDataManger::of(engine()).GetInt("RobloxTask_" + std::to_string(robuxId));
    return fmt::format("{}/{}", done, task ? task->Value : 0);
}

float RobloxShopDataManager::GetTaskShowFillAmount(int robuxId) const {
    const std::optional<TaskItemData> task = GetRobloxTask(robuxId);
    // No task, or a target of zero or less, shows an empty bar. 2 done of 5 gives 0.4, and
    // overshoot gives more than 1.
    if (!task || task->Value <= 0) return 0;
    const int done = SaveDataManger::of(engine()).GetInt("RobloxTask_" + std::to_string(robuxId));
    return static_cast<float>(done) / static_cast<float>(task->Value);
}

std::string RobloxShopDataManager::GetShopStringValue(const ::RobuxData& reward, int balance) {
    return fmt::format("{}/{}", balance, reward.CostValue);
}

float RobloxShopDataManager::GetShopFloatValue(const ::RobuxData& reward, int balance) {
    // A balance of 150 against a price of 600 gives 0.25; a larger balance gives more than 1, so a
    // caller that needs a full bar at most must cap it.
    return reward.CostValue <= 0
               ? 0
               : static_cast<float>(balance) / static_cast<float>(reward.CostValue);
}

std::string RobloxShopDataManager::GetCharacterStringValue(const RobloxItemData& item) const {
    return fmt::format("{}/{}", fragments(item.ID), item.CostValue);
}

float RobloxShopDataManager::GetCharacterFloatValue(const RobloxItemData& item) const {
    return GetCharacterschedule(item.ID);
}

std::string RobloxShopDataManager::GetPropsStringValue(const RobloxItemTwoData& item) const {
    return fmt::format("{}/{}", fragments(item.ID), item.CostValue);
}

float RobloxShopDataManager::GetPropsFloatValue(const RobloxItemTwoData& item) const {
    return GetPropsschedule(item.ID);
}

std::function<void(MinTypeAndValue)> RobloxShopDataManager::spendFor(ch::Engine& e) {
    // The engine is captured by reference and must outlive the returned function.
    return [&e](MinTypeAndValue spend) {
        SaveDataManger save = SaveDataManger::of(e);
        const std::string starts = std::to_string(save.GetInt(Config::Sg_allstart));
        const std::string price = std::to_string(-spend.Value);
        if (spend.type == 1) {
            // Reported before the wallet call, because the new balance is worked out from the
            // stored one: 500 held and 200 spent reports a change of -200 and a balance of 300.
            // Taking the gold first would subtract it twice in the report.
            screens::postAttribution(
                e, EVENT_ID::money_change,
                {"gold", price, kSpendReason,
                 std::to_string(save.GetInt(Config::Sg_gold) - spend.Value), starts});
            if (GameDataManager* g = GameDataManager::instance(e)) g->subGold(spend.Value, "shop");
        } else {
            screens::postAttribution(
                e, EVENT_ID::money_change,
                {"diamond", price, kSpendReason,
                 std::to_string(save.GetInt(Config::cash_number) - spend.Value), starts});
            if (CashDataManager* c = CashDataManager::instance(e)) c->subCash(spend.Value, "shop");
        }
    };
}
