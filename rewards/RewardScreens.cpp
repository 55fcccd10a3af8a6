/*
 * Turns the game's calls into reward pop-ups: three go through UIManager, and the two puzzle ones
 * run functions set from outside. A call with no manager or function behind it does nothing.
 */
#include "rewards/RewardScreens.h"

#include "rewards/CashRewardPanel.h"
#include "rewards/ChallengePanel.h"
#include "rewards/MergeRewardPanel.h"
#include "screens/UIManager.h"

// When popUp gives no panel, no offer is made.
void RewardScreens::ShowCashRewardPanel(CashOrigin origin, int count) {
    if (UIManager* ui = UIManager::instance(engine()))
        if (auto* panel = ui->popUp<CashRewardPanel>()) panel->offer(origin, count);
}

void RewardScreens::ShowChallengePanel() {
    if (UIManager* ui = UIManager::instance(engine())) ui->open<ChallengePanel>();
}
void RewardScreens::ShowPuzzleRewardPanel(int count) {
    if (puzzleReward) puzzleReward(count);
}
void RewardScreens::ShowRobloxPuzzleRewardPanel() {
    if (openRobloxPuzzlePanel) openRobloxPuzzlePanel();
}

void RewardScreens::ShowMergeRewardPanel(int number, int gold) {
    if (UIManager* ui = UIManager::instance(engine())) ui->open<MergeRewardPanel>(number, gold);
}
