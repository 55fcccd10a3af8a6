# Sources of rewards/, paths from the project root.
set(REWARDS_SOURCES
  rewards/CaseAni.cpp
  rewards/CaseKeyRow.cpp
  rewards/CasePanel.cpp
  rewards/MergeRewardPanel.cpp
  rewards/RewardScreens.cpp
)
