// The item shop: the gold and cash balances, three tabs (rewards, characters, props) with
// one widget per catalogue entry, and the floating messages of its claims.
#pragma once
#include <string>
#include <vector>

#include "collections/RobloxShopWidgets.h"

class RectGuidance;
class CircleGuidance;
#include "screens/PopUp.h"
#include "screens/ScreenContext.h"

class RobloxShopPanel : public PopUp {
  public:
    static constexpr const char* kName = "RobloxShopPanel";

    // Set with the scene.
    ch::Node* RuleBtn = nullptr;
    ch::Node* RewardBtn = nullptr;
    ch::Node* CharacterBtn = nullptr;
    ch::Node* PropsBtn = nullptr;
    ch::Node* CurrenctOneText = nullptr;  // gold
    ch::Node* CurrenctTwoText = nullptr;  // cash
    ch::Node* TipsText = nullptr;
    ch::Node* TipsTwoText = nullptr;
    ch::Node* GoldImage = nullptr;
    ch::Node* DiamondImage = nullptr;
    ch::Node* RewardObj = nullptr;
    ch::Node* CharacterObj = nullptr;
    ch::Node* CostumesObj = nullptr;

    std::vector<RobloxRewardWeidget*> rewardList;
    std::vector<RobloxItemWeight*> characterList;
    std::vector<RobloxItemWeight*> Propsist;
    bool IsPlayingTip = false;
    int gold = 0, cash = 0;  // as shown

    static ch::Node* build(const ScreenContext& context);
    void onDestroy() override;

    void InitCurrenct(int goldShown, int cashShown);
    void Refreshreward();
    void RefreshCharacter(int id);
    void RefreshProps(int id);
    void RefreshCharacterReward();
    void ShowTab(int tab);  // 0 rewards, 1 characters, 2 props
    void ShowWithdrawalPanel(int id);
    void ShowSuccessPanel();
    void ShowTaskPanel();
    void ShowGetFragmentPanel(int id);
    void TipEffect(const std::string& text, bool isShow);
    RobloxRewardWeidget* GetRobloxRewardWeidget(int id) const;
    void SetRobloxRewardWithdraw(int id);
    void SetRobloxRewardComplete(int id);

    // The guide of the first showing (RobloxShopGuide.cpp): steps 0 to 4, each spotlight
    // (isCricle: the round one) on its target, and the back action that ends it.
    ch::Node* GuideCharacterImage = nullptr;
    ch::Node* GuideBackImage = nullptr;
    RectGuidance* rectGuidance = nullptr;
    CircleGuidance* circleGuidance = nullptr;
    void Guide(int index);
    void CreatGuid(ch::Node* target, bool isCricle, int index);
    void BackBtnClick();
    // The spotlights over the whole interface, made after the pop-ups so they draw above.
    static void buildGuide(const ScreenContext& context);
    void onDisable() override;  // a shop left mid-guide takes its spotlight along

  protected:
    void onOpen() override;
    void onShown() override;
    void bind() override;

  private:
    void createWidgets();
};
