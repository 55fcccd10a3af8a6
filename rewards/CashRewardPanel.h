// The cash reward pop-up: an amount of cash for a reason (CashOrigin), collected free by a
// player who has never opened the withdrawal screen, otherwise by a rewarded video, or
// refused. Collected cash is stored at once and flies to the cash counter in icons.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "kinds/CashOrigin.h"
#include "screens/PopUp.h"
#include "screens/ScreenContext.h"

class CashRewardPanel : public PopUp {
  public:
    static constexpr const char* kName = "CashRewardPanel";
    // The video placement and the report label of each origin.
    static std::string placementOf(CashOrigin origin);
    static std::string reportLabelOf(CashOrigin origin);

    // Set with the scene.
    ch::Node* lightImage = nullptr;  // the rotating glow
    ch::Node* numberImage = nullptr;
    ch::Node* rewardPuzzleText = nullptr;  // the amount
    ch::Node* normalButton = nullptr;      // refuse
    ch::Node* adButton = nullptr;          // collect with a video
    ch::Node* freeButton = nullptr;        // collect without a video
    ch::Node* puzzleImage = nullptr;
    ch::Node* puzzle = nullptr;      // the icon the payout flies as (hidden)
    ch::Node* cashButton = nullptr;  // the game screen's cash counter, where the icons go
    ch::Node* homeCash = nullptr;    // the home screen's, when the game screen is not up

    int puzzle_number = 0;  // the amount offered
    CashOrigin cashOrigin = CashOrigin::Block;

    static ch::Node* build(const ScreenContext& context);
    // count times a reward of this origin. An offer made while another is up waits for it to
    // be collected or refused (and its icons to land), so no reward is lost.
    void offer(CashOrigin origin, int count);
    using PopUp::open;
    // Shows this amount for this origin.
    void open(int amount, CashOrigin origin);
    // A new 10 with a middling amount.
    void openDefault() override { open(50, CashOrigin::Bouns); }
    // Offers waiting for this one to finish.
    size_t waiting() const { return waiting_.size(); }
    void awake() override;
    void onDestroy() override;
    void onDisable() override;

  protected:
    Traits traits() const override { return {.openSound = AudioClipName::Puzzle_Reward}; }
    void onOpen() override;
    void onShown() override;
    void bind() override;

  private:
    void collect();
    void afterClose();
    void askRating();
    // The daily tasks' opening tip, when they asked for one; answers whether it was shown.
    bool showTaskTipIfDue();
    void next();
    void landed();
    ch::Node* flightTarget() const;
    std::vector<std::pair<CashOrigin, int>> waiting_;
    int flight_ = 0;  // the collected payout whose icons are in the air (0: none)
    uint64_t cashListener_ = 0;
    bool rateWhenLanded_ = false;
};
