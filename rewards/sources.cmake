# Sources of rewards/, paths from the project root.
set(REWARDS_SOURCES
  rewards/CaseAni.cpp
  rewards/CaseKeyRow.cpp
  rewards/CasePanel.cpp
  rewards/DailyReward.cpp
  rewards/MergeRewardPanel.cpp
  rewards/CashRewardPanel.cpp
  rewards/ChallengePanel.cpp
  rewards/RewardAppear.cpp
  rewards/RewardPay.cpp
  rewards/RewardScreens.cpp
  rewards/SpinPanel.cpp
  rewards/TaskItem.cpp
  rewards/TaskPanel.cpp
  rewards/TaskTip.cpp
  rewards/TaskTitle.cpp
)
