# Sources of rewards/, paths from the project root.
set(REWARDS_SOURCES
  rewards/DailyReward.cpp
  rewards/MergeRewardPanel.cpp
  rewards/RewardAppear.cpp
  rewards/RewardPay.cpp
  rewards/RewardScreens.cpp
  rewards/SpinPanel.cpp
)
