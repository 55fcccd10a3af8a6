// The game's single gateway to the advertising service: rewarded videos that pay through a
// callback once watched to their reward, and interstitials requested at fixed moments and
// paced by the back end's numbers (best-number gate, interval gate, reload gate, refusals,
// returns from the background and the automatic timer). Every step goes to the event log.
#pragma once
#include <functional>
#include <string>

#include "ads/AdService.h"
#include "ads/AdSettings.h"
#include "engine/OneInstance.h"
#include "outlets/GameOutlets.h"

class ADManager : public ch::OneInstance<ADManager, "ADManager">,
                  public AdOutlet,
                  public ch::AdServiceListener {
  public:
    // Set before the node is switched on; the service must outlive the manager.
    AdSettings settings;
    ch::AdService* service = nullptr;

    bool canShowInter = true;
    bool canInter = true;
    std::string ad_video_index;
    std::string ad_inter_index;
    std::function<void()> callBackAction;
    bool rewardVideoIsFinish = false;
    double autoInterTime = 0;
    bool isAutoStart = false;
    int goBackCount = 0;
    int VideoRetryAttempt = 0;
    std::string inter_networkname, reward_networkname;
    bool bannerCanShow = false;

    // A rewarded video closed without its reward waits this long for a reward that some
    // networks send after the close, before it is shown again.
    static constexpr double kLateRewardSeconds = 1.0;
    static constexpr double kReloadGateSeconds = 5.0;
    static constexpr const char* kNoAdsTip = "No ads right now, please try it later.";

    void playRewardVideo(std::function<void()> callBack, const std::string& index);
    void ShowInterStitialAd(const std::string& interCode);
    void NoThanksAddCount();
    void initAutoPlayTime() override;
    void pauseAutoPlayTime() override;
    void resumeAutoPlayTime() override;
    void showBanner() override;
    // The app goes to the background (true) or comes back (false).
    void OnApplicationPause(bool pause);

    // A rewarded video is on screen or closed and waiting for its late reward.
    bool videoPending() const { return videoPending_; }
    // The seconds the next rewarded reload waits after `failures` failed loads in a row.
    static double reloadDelay(int failures);

    void awake() override;
    void start() override;
    void update(float dt) override;
    void onDestroy() override;

    // The app is about to leave for a rewarded video (the board reads and clears it).
    bool isLeave() const override { return isLeave_; }
    void setLeave(bool leave) override { isLeave_ = leave; }

    // AdServiceListener
    void onInitialized() override;
    void onAdLoaded(ch::AdKind kind, const ch::AdInfo& ad) override;
    void onAdLoadFailed(ch::AdKind kind, const std::string& adUnitId,
                        const ch::AdError& error) override;
    void onAdDisplayed(ch::AdKind kind, const ch::AdInfo& ad) override;
    void onAdDisplayFailed(ch::AdKind kind, const ch::AdInfo& ad,
                           const ch::AdError& error) override;
    void onAdClicked(ch::AdKind kind, const ch::AdInfo& ad) override;
    void onAdHidden(ch::AdKind kind, const ch::AdInfo& ad) override;
    void onAdRevenuePaid(ch::AdKind kind, const ch::AdInfo& ad) override;
    void onRewardReceived(const ch::AdInfo& ad) override;

  private:
    void loadRewarded();
    void loadInterstitial();
    void showInterRoutine();
    void restartInterTimer();
    void autoTick();
    void showVideoAgain();
    void giveUpReplay();
    void payReward();
    bool dragging() const;

    bool isLeave_ = false;
    bool videoPending_ = false;
    bool replayWanted_ = false;   // closed without its reward: shown again once one is loaded
    bool rewardLoading_ = false;  // a rewarded load was asked for and has not answered
};
