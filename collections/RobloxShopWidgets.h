// The item shop's entries: one widget per reward (price or task progress, claim), per
// character and per prop (picture, name, fragments collected).
#pragma once
#include <functional>
#include <string>

#include "backend/RobloxShopCatalogue.h"
#include "engine/Behaviour.h"

namespace ch {
class Node;
}

// A reward redeemed with gold or cash; "Withdraw" while its follow-up task runs, then
// "Complete".
class RobloxRewardWeidget : public ch::Behaviour {
  public:
    int id = 0;
    RobuxData ownRobuxData;
    ch::Node* ClaimBtn = nullptr;
    ch::Node* IconImage = nullptr;
    ch::Node* IconRewardText = nullptr;
    ch::Node* RewardScheduleText = nullptr;
    ch::Node* RewardScheduleImage = nullptr;  // filled by the progress
    ch::Node* GuideImage = nullptr;
    ch::Node* CompleteObj = nullptr;
    ch::Node* TaskText = nullptr;
    std::function<void(int)> ShowWithDrawPanel;
    std::function<void(const std::string&, bool)> ShowCoinNotEnough;
    std::function<void()> ShowSuccessPanel;
    // The balances the shop shows (gold, cash).
    std::function<std::pair<int, int>()> balances;

    static RobloxRewardWeidget* build(ch::Node* parent, const std::string& name);
    void set(const RobuxData& data);
    std::string state() const;  // "", "Withdraw" or "Complete"
    void SwitchStateWithdraw();
    void SwitchStateComplete();
    void RefreshSchdule();
    float fill() const;
    void claim();
    // The message of an unaffordable price, by cost type.
    static std::string notEnoughMessage(int costType);

  private:
    void show();
};

// A character or a prop collected piece by piece.
class RobloxItemWeight : public ch::Behaviour {
  public:
    int id = 0;
    bool isCharacter = true;
    ch::Node* ClaimBtn = nullptr;
    ch::Node* IconImage = nullptr;
    ch::Node* IconDexcriptionText = nullptr;
    ch::Node* RewardScheduleText = nullptr;
    ch::Node* RewardScheduleImage = nullptr;
    ch::Node* LevelText = nullptr;
    ch::Node* UpImage = nullptr;  // a character chosen in the starter package
    ch::Node* CLaimBtnText = nullptr;
    std::function<void(int)> ShowGetFragmentPanel;

    static RobloxItemWeight* build(ch::Node* parent, const std::string& name, bool isCharacter);
    void setItem(int itemId);
    void refresh();
    // The claim's cool-down, from the stored time and the calendar every frame.
    void update(float dt) override;
};

// Characters and props share one widget.
using RobloxTwoRewardWeight = RobloxItemWeight;
using RobloxThreeRewardWeight = RobloxItemWeight;
