// The reward screens as the layers below reach them (their outlet): each call opens its
// pop-up. Screens still to be built let the game go on as if they had been closed at once.
#pragma once
#include <functional>

#include "engine/Behaviour.h"
#include "outlets/GameOutlets.h"

class RewardScreens : public ch::Behaviour, public RewardOutlet {
  public:
    // Set by the collections' layer above when the scene is built.
    std::function<void(int)> puzzleReward;
    void ShowCashRewardPanel(CashOrigin origin, int count) override;
    void ShowPuzzleRewardPanel(int count) override;
    void ShowRobloxPuzzleRewardPanel() override;
    void ShowMergeRewardPanel(int number, int gold) override;
    // The daily challenge's offer (the clock stands still while it is up).
    void ShowChallengePanel();

    // The collections' pop-ups live in a layer above this one; the scene sets these when it
    // builds them.
    std::function<void()> openRobloxPuzzlePanel;
};
