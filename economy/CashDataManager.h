// The player's cash: the stored balance and its change notices, the size of every cash
// reward, payouts shown by flying icons, the withdrawal tiers and the top-cube goal they set
// for the bomb, and the stored state of a daily challenge.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "backend/CashTiers.h"
#include "engine/OneInstance.h"
#include "kinds/CashOrigin.h"
#include "outlets/GameOutlets.h"

class CashDataManager : public ch::OneInstance<CashDataManager, "CashDataManager">,
                        public CashOutlet {
  public:
    // Listeners get the balance as the counters show it (see shownCash), in the order they
    // were added.
    using Listener = std::function<void(int shown)>;
    // Longest time a payout's icons may take to land; whatever has not landed by then is shown
    // as landed, so a flight cut short never leaves a counter behind the balance.
    static constexpr double kLandWithin = 8;
    // An icon of a flying payout carries this much (the last one the rest).
    static constexpr int kIconShare = 150;
    static constexpr int kMaxIcons = 7;

    // The withdrawal tiers (packaged CashTiers.json, read at creation).
    CashTiers tierList;
    int CurrentCash = -1;  // the balance after the last change made here

    void awake() override;
    void onDestroy() override;

    // The stored balance.
    int getCash() const;
    // The balance less the shares of flying payouts that have not landed yet.
    int shownCash() const;
    uint64_t addListener(Listener listener);
    void removeListener(uint64_t id);

    // A reward of this origin: the origin's base amount times the balance band's multiplier
    // (1 while a challenge runs), times a draw from 0.7 to 1.3; at least 1.
    int getRewardCashNumber(CashOrigin origin);
    // Stored at once; the counters show it at once.
    void addCash(int n, std::string_view reason = {});
    // Takes n (the caller has checked the balance; no floor is applied).
    void subCash(int n, std::string_view reason = {});
    // A payout whose icons fly to a counter: the whole amount is stored now, so closing the
    // game while they fly loses nothing; the counters count up as landCash reports each share.
    // Answers the payout's id for landCash.
    int addCashFlying(int n, std::string_view reason = {});
    void landCash(int payout, int share);
    // Some share of this payout has not landed yet.
    bool isFlying(int payout) const;
    // The icons a payout flies as: up to seven, 150 each and the rest on the last.
    static std::vector<int> payoutSplit(int amount);

    // The withdrawal tiers, as the withdrawal screens read them.
    const CashTiers& tiers() const { return tierList; }
    // Tier n (from 1) has been withdrawn.
    bool tierTaken(int n) const;
    // Top cubes the next of tiers 2 to 5 asks for; 500 once all are taken.
    int getNowNeedMax() override;

    bool challengeRunning() const;
    // Starts or updates a challenge: now as its start, whether it runs, its index, its mark.
    void UpDataChallenge(bool istrue, int index, const std::string& time);
    // Ends the challenge.
    void ReviewChallenge();

  private:
    void changed();
    std::vector<std::pair<uint64_t, Listener>> listeners_;
    uint64_t nextListener_ = 0;
    std::vector<std::pair<int, int>> flying_;  // payout id, amount not landed yet
    int nextPayout_ = 0;
};
