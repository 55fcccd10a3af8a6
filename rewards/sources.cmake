# Sources of rewards/, paths from the project root.
set(REWARDS_SOURCES
  rewards/MergeRewardPanel.cpp
  rewards/CashRewardPanel.cpp
  rewards/ChallengePanel.cpp
  rewards/RewardScreens.cpp
  rewards/TaskItem.cpp
  rewards/TaskPanel.cpp
  rewards/TaskTip.cpp
  rewards/TaskTitle.cpp
)
