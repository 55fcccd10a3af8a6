# Sources of rewards/, paths from the project root.
set(REWARDS_SOURCES
  rewards/MergeRewardPanel.cpp
  rewards/OvoIcon.cpp
  rewards/PayoutRequests.cpp
  rewards/RedeemItem_Paypal.cpp
  rewards/RewardScreens.cpp
  rewards/Wallet.cpp
  rewards/WithdrawPanel_Paypal.cpp
)
