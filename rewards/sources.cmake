# Sources of rewards/, paths from the project root.
set(REWARDS_SOURCES
  rewards/MergeRewardPanel.cpp
  rewards/RewardScreens.cpp
)
