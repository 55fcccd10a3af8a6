#include "rewards/RewardScreens.h"

#include "rewards/MergeRewardPanel.h"
#include "screens/UIManager.h"

void RewardScreens::ShowCashRewardPanel(CashOrigin, int) {}
void RewardScreens::ShowPuzzleRewardPanel(int count) {
    if (puzzleReward) puzzleReward(count);
}
void RewardScreens::ShowRobloxPuzzleRewardPanel() {}

void RewardScreens::ShowMergeRewardPanel(int number, int gold) {
    if (UIManager* ui = UIManager::instance(engine())) ui->open<MergeRewardPanel>(number, gold);
}
