// The case screen: six boxes show their contents, close and shuffle; the player opens three
// with three keys, may watch a video for a fourth, and collects each box's payout once or
// doubled after a video. Leaving a deal by a close button forfeits the keys left.
#pragma once
#include <string>
#include <vector>

#include "economy/CaseKeyDatamanager.h"
#include "screens/PopUp.h"
#include "screens/ScreenContext.h"

class CaseAni;

class CasePanel : public PopUp {
  public:
    static constexpr const char* kName = "CasePanel";
    // Set with the scene.
    ch::Node* GetCaseObj = nullptr;  // the deal
    ch::Node* NotCaseObj = nullptr;  // too few keys
    ch::Node* MaskObj = nullptr;     // blocks the boxes
    ch::Node* RewardObj = nullptr;   // where payouts fly from
    ch::Node* RewardText = nullptr;
    ch::Node* CLoseBtn = nullptr;  // leaves a deal (its keys are forfeited)
    ch::Node* BackBtn = nullptr;   // leaves a finished deal
    ch::Node* NotCloseBtn = nullptr;
    ch::Node* WatchAdsBtn = nullptr;
    ch::Node* CloseTweenBtn = nullptr;   // skips the opening show
    std::vector<CaseAni*> RealCaseList;  // the six boxes in screen order
    std::vector<CaseAni*> CaseBoxList;   // the same, shuffled for each deal
    ch::Node* Key_a = nullptr;
    ch::Node* Key_b = nullptr;
    ch::Node* Key_c = nullptr;
    ch::Node* NotKey_a = nullptr;
    ch::Node* NotKey_b = nullptr;
    ch::Node* NotKey_c = nullptr;
    ch::Node* light_mask = nullptr;  // the win, over the whole screen
    ch::Node* lightImage = nullptr;
    ch::Node* rewardImage = nullptr;
    ch::Node* buttonGroup = nullptr;
    ch::Node* normalGetButton = nullptr;
    ch::Node* adGetButton = nullptr;
    // Where payouts land: the game screen's gold, cash and skill buttons.
    ch::Node* goldTarget = nullptr;
    ch::Node* cashTarget = nullptr;
    ch::Node* knifeTarget = nullptr;
    ch::Node* clockTarget = nullptr;
    ch::Node* flyLayer = nullptr;  // the canvas

    static constexpr const char* HaveKey = "icon/key";
    static constexpr const char* NotHaveKey = "icon/key_used";

    int GetCaseCOunt = -1;  // boxes opened in this deal minus one
    int ReadClickBtn = -1;  // the box last tapped

    static ch::Node* build(const ScreenContext& context);
    // Opens the case screen unless the cash features are hidden.
    static void ShowCasePanel(ch::Engine& engine);
    // Opens it from its button, telling the event log how many keys the player holds.
    static void ShowCasePanelInCLick(ch::Engine& engine);

    using PopUp::open;
    void escape() override;

    // The screen's steps, as its buttons call them.
    void CloseTweenBtnCLick();
    void CaseCLick(int index);
    void GetButton(bool isad);
    void WatchAdsBtnCLick();
    void CLoseBtnClick();
    void ActiveCLoseBtnClick();
    void CLoseNotBtnClick();

  protected:
    Traits traits() const override { return {.openSound = AudioClipName::Puzzle_PopUP}; }
    void onOpen() override;
    void bind() override;

  private:
    CaseKeyDatamanager* data() const;
    void dealPictures();
    void startShow();
    void boxShuffled();
    void showWin(const CaseInfo& payout);
    void GetReward(int i, bool doubled);
    void UseCaseKeyFinish(bool doubled);
    void commonEnd();
    void flyPicture(const std::string& picture, ch::Node* to, double delay,
                    std::function<void()> arrived);
    std::string pictureOf(CaseItem item) const;
    std::string amountText(const CaseInfo& c) const;
    void enableCollect(bool on);
    int deal_ = 0;  // which opening a late callback belongs to
    int shuffled_ = 0;
    bool collecting_ = false;
};

// The key row: `held` of the three keys show held, the rest spent.
void showKeys(ch::Node* a, ch::Node* b, ch::Node* c, int held);
