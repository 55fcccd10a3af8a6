// The item shop's data: the packaged catalogue, the fragments of every character and prop,
// the draws that decide which item a reward feeds and how much, the starter preference, the
// redemption of a reward and its follow-up task.
#pragma once
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "backend/RobloxShopCatalogue.h"
#include "engine/OneInstance.h"

namespace ch {
class Engine;
}

struct AddIdAndValue {
    int id = 0;
    int value = 0;  // fragments for it
    bool operator==(const AddIdAndValue&) const = default;
};

struct MinTypeAndValue {
    int type = 0;  // 1 gold, otherwise cash
    int Value = 0;
    bool operator==(const MinTypeAndValue&) const = default;
};

class RobloxShopDataManager
    : public ch::OneInstance<RobloxShopDataManager, "RobloxShopDataManager"> {
  public:
    static inline const std::string kResource = "RobloxShop/RobloxJson/RobloxData";
    static inline const std::string kSpendReason = "Roblox商店兑换";

    RobloxShopDataConfig RobloxShopData;
    std::map<int, ::RobuxData> RobuxData;
    std::map<int, RobloxItemData> RobloxItemDatas;
    std::map<int, RobloxItemTwoData> RobloxItemTwoDatas;
    int MinID = 0;
    int nowWithdraw = 0;
    int CurrenctOne = 0;  // gold
    int CurrenctTwo = 0;  // cash
    std::function<void(int, int)> RefreshValue;
    std::function<void(MinTypeAndValue)> Minaction;
    // The shop screen's follow-up of a redemption (the task panel or the success panel).
    std::function<void(int robuxId)> ShowTaskPanel;
    int charatersum = 0;
    std::vector<int> robloxCharacterList;
    int propssum = 0;
    std::vector<int> robloxPropsList;

    void awake() override;

    // Reads the packaged catalogue (checked at start-up, so it reads), then the starter order
    // and the ID maps.
    void InitRobloxShopData();
    void InitDataStructure();
    void RefreshCharacters();

    std::string GetIconPathByID(int id) const;
    // The art key of an ID's picture.
    std::string GetSpriteByID(int id) const { return GetIconPathByID(id); }
    // The picture of the first reward paid in costType (the header's gold and cash icons).
    std::string GetSpriteByID(int id, int costType) const;

    void InitCCurrenct(int gold, int cash, std::function<void(MinTypeAndValue)> spend);
    void MinCurrency(int robuxId);

    AddIdAndValue GetRobloxReward();
    AddIdAndValue GetValue(int itemId);
    void Addschedule(const std::vector<AddIdAndValue>& list);

    float GetCharacterschedule(int id) const;
    float GetPropsschedule(int id) const;
    int GetCharactersWeight(const RobloxItemData& item) const;
    int GetPropsWeight(const RobloxItemTwoData& item) const;
    int GetOnceCharactersSum(const RobloxItemData& item) const;  // with the starter multiplier
    AddIdAndValue GetCharacterReward();
    AddIdAndValue GetPropsReward();
    int GetAddValue(int itemId);

    std::optional<TaskItemData> GetRobloxTask(int robuxId) const;
    void SetTaskValue(int type, int n);
    std::string GetTaskShowValue(int robuxId) const;
    float GetTaskShowFillAmount(int robuxId) const;
    static std::string GetShopStringValue(const ::RobuxData& reward, int balance);
    static float GetShopFloatValue(const ::RobuxData& reward, int balance);
    std::string GetCharacterStringValue(const RobloxItemData& item) const;
    float GetCharacterFloatValue(const RobloxItemData& item) const;
    std::string GetPropsStringValue(const RobloxItemTwoData& item) const;
    float GetPropsFloatValue(const RobloxItemTwoData& item) const;

    int fragments(int id) const;  // stored under the ID's decimal text

    // The spend of a redemption as the screen manager installs it: reports money_change and
    // takes gold (type 1) or cash.
    static std::function<void(MinTypeAndValue)> spendFor(ch::Engine& e);

  private:
    int weightAt(const std::vector<std::string>& weight, float progress) const;
    int draw999();
};
