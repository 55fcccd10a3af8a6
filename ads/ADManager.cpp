/*
 * Runs rewarded videos and interstitials over one AdService, whose callbacks arrive while update()
 * polls it. A rewarded video goes from playRewardVideo through onRewardReceived and onAdHidden, in
 * either order, to payReward; videoPending_, rewardVideoIsFinish and replayWanted_ record how far
 * it has come. An interstitial request passes the gates in ShowInterStitialAd and
 * showInterRoutine, and closing the ad starts the pacing again. Waits are named timers, so one
 * step can cancel or test another's wait by name.
 */
#include "ads/ADManager.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "backend/ConfigRecords.h"
#include "backend/NetInfoMgr.h"
#include "board/CubeTouch.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "storage/Config.h"
#include "storage/GetSystemData.h"
#include "storage/SaveDataManger.h"

namespace {

const char* kInterFreqTimer = "interFreq";
const char* kAutoTimer = "autoInter";
const char* kReopenTimer = "interReopen";
const char* kDelayTimer = "interDelay";
const char* kReloadTimer = "videoReload";
const char* kLateRewardTimer = "lateReward";

// The pacing numbers exist only once a configuration is applied.
const ServerData* pacing(const ch::Engine& engine) {
    const NetInfoMgr* net = NetInfoMgr::instance(engine);
    return net && net->ready ? &net->NetServerData : nullptr;
}
// Empty both when no configuration is ready and when the field's text gives no number, so callers
// cover the two cases with one check.
std::optional<int> pacingInt(const ch::Engine& engine, std::string ServerData::*field) {
    const ServerData* d = pacing(engine);
    return d ? parseConfigInt(d->*field) : std::nullopt;
}
std::optional<double> pacingDecimal(const ch::Engine& engine, std::string ServerData::*field) {
    const ServerData* d = pacing(engine);
    return d ? parseConfigDecimal(d->*field) : std::nullopt;
}

void sendEvent(const ch::Engine& engine, int code,
               std::optional<std::string> value = std::nullopt) {
    GameOutlets::of(engine).events->SendEvent(code, std::move(value));
}

const char* kindName(ch::AdKind kind) {
    return kind == ch::AdKind::Rewarded ? "reward" : "inter";
}

// Seconds a redeemed item 6 must have waited before its videos count (48 hours).
constexpr int64_t kRedeem6Seconds = 172799;

}  // namespace

void ADManager::awake() {
    OneInstance::awake();
}

void ADManager::onDestroy() {
    // The service outlives this manager, so it must let go of the pointer here, or a later poll
    // would call a destroyed listener.
    if (service) service->setListener(nullptr);
    OneInstance::onDestroy();
}

void ADManager::start() {
    if (!service) return;  // a game without ads (the simulator's): nothing is ever ready
    // The listener goes in before initialize(), because the first loads start from onInitialized.
    service->setListener(this);
    service->setSdkKey(settings.serviceKey);
    service->initialize();
}

void ADManager::update(float) {
    if (service) service->poll();
}

void ADManager::onInitialized() {
    loadInterstitial();
    loadRewarded();
}

void ADManager::loadRewarded() {
    if (!service) return;
    // A service ignores a load while an ad waits to be shown: no answer is due then.
    if (!service->isReady(ch::AdKind::Rewarded, settings.rewardUnitId)) rewardLoading_ = true;
    service->load(ch::AdKind::Rewarded, settings.rewardUnitId);
}

void ADManager::loadInterstitial() {
    sendEvent(engine(), 9103);
    if (service) service->load(ch::AdKind::Interstitial, settings.interUnitId);
}

double ADManager::reloadDelay(int failures) {
    // Doubles with each failure: 1 gives 2 seconds, 3 gives 8, and 6 or more stay at 64. The clamp
    // also keeps the shift within the width of an int.
    return static_cast<double>(1 << std::clamp(failures, 0, 6));
}

// ---- rewarded video ----

void ADManager::playRewardVideo(std::function<void()> callBack, const std::string& index) {
    // Test mode pays without touching the video state, so no pending flag, event or timer is left
    // behind.
    if (settings.isTest) {
        if (callBack) callBack();
        GameOutlets::of(engine()).task->playRewardVideo();
        return;
    }
    ad_video_index = index;
    sendEvent(engine(), 9001, index);
    sendEvent(engine(), 9003, index);
    callBackAction = std::move(callBack);
    // Clears what an earlier video left. With its late-reward timer still running,
    // onRewardReceived would take this video's reward for a late one and pay before the close.
    rewardVideoIsFinish = false;
    replayWanted_ = false;
    stopTimer(kLateRewardTimer);
    if (service && service->isReady(ch::AdKind::Rewarded, settings.rewardUnitId)) {
        sendEvent(engine(), 9002, index);
        isLeave_ = true;
        // While this is false, onRewardReceived and onAdHidden ignore whatever arrives for a
        // rewarded video.
        videoPending_ = true;
        service->show(ch::AdKind::Rewarded, settings.rewardUnitId,
                      index + "_" + reward_networkname);
    } else {
        videoPending_ = false;
        GameOutlets::of(engine()).ui->TipEffect(kNoAdsTip);
    }
}

// The ad just closed is used up: the video shown again is a fresh one, at once if it has
// loaded, otherwise when it does.
void ADManager::showVideoAgain() {
    // onAdLoaded calls this after each rewarded load, so the guard lets ordinary loads pass.
    // replayWanted_ is set only when the late-reward wait has run out.
    if (!service || !replayWanted_ || !videoPending_) return;
    if (!service->isReady(ch::AdKind::Rewarded, settings.rewardUnitId)) {
        // A load still under way comes back here through onAdLoaded. With none under way the
        // replay is dropped at once instead of left waiting.
        if (!rewardLoading_) giveUpReplay();
        return;
    }
    // videoPending_ and callBackAction stay as they are, so the repeated video still pays the
    // original request.
    replayWanted_ = false;
    isLeave_ = true;
    service->show(ch::AdKind::Rewarded, settings.rewardUnitId,
                  ad_video_index + "_" + reward_networkname);
}

// No video to show again: the player is told, as when none was ready.
void ADManager::giveUpReplay() {
    replayWanted_ = false;
    // From here on a reward that still arrives for the closed video pays nothing.
    videoPending_ = false;
    GameOutlets::of(engine()).ui->TipEffect(kNoAdsTip);
}

// Reached from onAdHidden when the reward came before the close, and from onRewardReceived when it
// came after. The video state is cleared before the callback runs, so a callback that starts
// another video does not have its new flags wiped.
void ADManager::payReward() {
    stopTimer(kLateRewardTimer);
    videoPending_ = false;
    replayWanted_ = false;
    loadRewarded();
    rewardVideoIsFinish = false;
    sendEvent(engine(), 9007, ad_video_index);
    // Taken out first: whatever the callback does, this video never pays twice.
    std::function<void()> reward = std::move(callBackAction);
    // A moved-from std::function is left in an unspecified state; assigning null makes it
    // certainly empty.
    callBackAction = nullptr;
    if (reward) reward();
    // A paid video also shuts the interstitial interval gate, so no interstitial follows until
    // inter_freq seconds have passed.
    canShowInter = false;
    restartInterTimer();
    if (ad_video_index != "13") GameOutlets::of(engine()).task->playRewardVideo();
    if (SaveDataManger::of(engine()).GetBool(Config::cash_isredeem + "_6")) {
        std::string since = SaveDataManger::of(engine()).GetString(LiteralKeys::redeem6_time);
        if (!since.empty()) {
            auto seconds = GetSystemData::SecDateDiff(since, engine().calendar().now());
            // The comparison is strict: 172799 seconds do not count yet, 172800 (48 × 3600) do.
            // When no difference can be computed, the video is not counted.
            if (seconds && *seconds > kRedeem6Seconds)
                SaveDataManger::of(engine()).SetInt(
                    LiteralKeys::redeem6_ad,
                    SaveDataManger::of(engine()).GetInt(LiteralKeys::redeem6_ad) + 1);
        }
    }
}

void ADManager::onRewardReceived(const ch::AdInfo&) {
    // A reward with no video of ours on screen (a repeat, or one that was paid) pays nothing.
    if (!videoPending_) return;
    rewardVideoIsFinish = true;
    // Closed already: the reward came after the close, as some networks send it.
    if (timerRunning(kLateRewardTimer) || replayWanted_) payReward();
}

// ---- interstitial ----

void ADManager::ShowInterStitialAd(const std::string& interCode) {
    if (settings.isTest) return;
    auto code = parseConfigInt(interCode);
    if (!code) {
        ch::Log::write("inter_ad: unknown request code " + interCode);
        return;
    }
    // Request code 12 becomes "112" and 13 becomes "113". The index is kept even if a gate below
    // refuses the request.
    ad_inter_index = std::to_string(*code + 100);
    auto trial = pacingInt(engine(), &ServerData::trial_MaxNum);
    // Without an applied configuration there is no threshold to compare with, so nothing is shown.
    if (!trial) return;
    if (SaveDataManger::of(engine()).GetInt(Config::Sg_max_number) < *trial) {
        ch::Log::write("inter_ad:方块最大值不满足调价");
        return;
    }
    // Shut by a paid video or a closed interstitial, and opened again by the timer of
    // restartInterTimer.
    if (!canShowInter) {
        ch::Log::write("inter_ad:距离上次插屏时间不到");
        return;
    }
    showInterRoutine();
}

void ADManager::showInterRoutine() {
    // Shut for kReloadGateSeconds after a request found no ad ready, which keeps repeated requests
    // from asking for a load each time. A finished load opens it early.
    if (!canInter) {
        ch::Log::write("inter_ad:距离上次重新加载没有超过五秒");
        return;
    }
    sendEvent(engine(), 9101, ad_inter_index);
    if (service && service->isReady(ch::AdKind::Interstitial, settings.interUnitId)) {
        auto delay = pacingDecimal(engine(), &ServerData::inter_delay);
        if (!delay) return;
        // Copied because another request may change ad_inter_index during the delay.
        const std::string placement = ad_inter_index;
        after(
            std::max(0.0, *delay),
            [this, placement] {
                // The event and the refusal reset belong to the moment of showing, not of asking.
                // Readiness is not asked again here: a show that cannot happen comes back as
                // onAdDisplayFailed.
                sendEvent(engine(), 9102, placement);
                if (placement == "112")
                    SaveDataManger::of(engine()).SetInt(LiteralKeys::NoThanksCount, 0);
                if (service)
                    service->show(ch::AdKind::Interstitial, settings.interUnitId,
                                  placement + "_" + inter_networkname);
            },
            kDelayTimer);
    } else {
        initAutoPlayTime();
        // Nothing to show: the gate shuts, a timer is set to open it again, and a load is
        // requested for a later request to use.
        canInter = false;
        stopTimer(kReopenTimer);
        after(
            kReloadGateSeconds, [this] { canInter = true; }, kReopenTimer);
        loadInterstitial();
    }
}

void ADManager::restartInterTimer() {
    // Stopping the old timer makes the interval count in full from now: with inter_freq 30 the
    // gate opens 30 seconds after the latest call. Without a number no timer starts and
    // canShowInter keeps its value.
    stopTimer(kInterFreqTimer);
    auto freq = pacingDecimal(engine(), &ServerData::inter_freq);
    if (!freq) return;
    after(
        std::max(0.0, *freq), [this] { canShowInter = true; }, kInterFreqTimer);
}

// The count is saved before the interval is looked at, and goes back to zero only when an
// interstitial with placement "112" is shown. With an interval of 3 the third refusal asks for an
// ad; if a gate turns it down, the fourth asks again.
void ADManager::NoThanksAddCount() {
    int count = SaveDataManger::of(engine()).GetInt(LiteralKeys::NoThanksCount) + 1;
    SaveDataManger::of(engine()).SetInt(LiteralKeys::NoThanksCount, count);
    auto interval = pacingInt(engine(), &ServerData::nothanks_interval);
    if (!interval) return;
    if (count >= *interval)
        ShowInterStitialAd("12");
    else
        ch::Log::write("inter_ad:nothanks数量不够");
}

// ---- automatic timer ----

bool ADManager::dragging() const {
    const CubeTouch* touch = CubeTouch::instance(engine());
    // With no board present, nothing counts as dragged.
    return touch && touch->selectCube;
}

// Counts seconds by setting its own one-second timer again. Once relax_interval is reached it asks
// for an interstitial, but while the interval gate is shut or a cube is held it keeps ticking and
// asks on the first free tick. Asking ends the chain; initAutoPlayTime starts a new count.
void ADManager::autoTick() {
    auto relax = pacingDecimal(engine(), &ServerData::relax_interval);
    if (relax && autoInterTime >= *relax && canShowInter && !dragging()) {
        ShowInterStitialAd("12");
        return;
    }
    after(
        1.0,
        [this] {
            autoInterTime += 1;
            autoTick();
        },
        kAutoTimer);
}

void ADManager::initAutoPlayTime() {
    autoInterTime = 0;
    isAutoStart = true;
    // Without this stop a chain already ticking would run beside the new one.
    stopTimer(kAutoTimer);
    autoTick();
}

void ADManager::pauseAutoPlayTime() {
    if (!isAutoStart) return;
    // autoInterTime is kept, so a count paused at 12 seconds goes on from 12 in
    // resumeAutoPlayTime.
    stopTimer(kAutoTimer);
    isAutoStart = false;
}

void ADManager::resumeAutoPlayTime() {
    if (isAutoStart) return;
    isAutoStart = true;
    stopTimer(kAutoTimer);
    autoTick();
}

void ADManager::showBanner() {
    if (settings.isTest || !SaveDataManger::of(engine()).GetBool(Config::Sg_new_user)) return;
    bannerCanShow = true;
}

void ADManager::OnApplicationPause(bool pause) {
    if (pause) {
        ch::Log::write("ADManager: the app goes to the background");
        return;
    }
    // Only returns to the foreground count. With inter_b2f_count 3 the third return asks for an ad
    // and the count starts over, even if a gate refuses the request.
    ++goBackCount;
    auto count = pacingInt(engine(), &ServerData::inter_b2f_count);
    if (count && goBackCount == *count) {
        goBackCount = 0;
        ShowInterStitialAd("13");
    }
}

// ---- service callbacks ----

void ADManager::onAdLoaded(ch::AdKind kind, const ch::AdInfo& ad) {
    if (kind == ch::AdKind::Rewarded) {
        VideoRetryAttempt = 0;
        rewardLoading_ = false;
        reward_networkname = ad.networkName;
        sendEvent(engine(), 9004);
        // Comes last because the replay puts the network name just stored into its placement.
        showVideoAgain();
    } else {
        inter_networkname = ad.networkName;
        // An ad is ready now, so the reload gate need not wait out its timer.
        canInter = true;
        stopTimer(kReopenTimer);
        sendEvent(engine(), 9104);
    }
}

void ADManager::onAdLoadFailed(ch::AdKind kind, const std::string&, const ch::AdError& error) {
    if (kind == ch::AdKind::Rewarded) {
        // Counted before the delay is worked out, so the first failure waits 2 seconds, the second
        // 4.
        ++VideoRetryAttempt;
        rewardLoading_ = false;
        after(
            reloadDelay(VideoRetryAttempt), [this] { loadRewarded(); }, kReloadTimer);
        sendEvent(engine(), 9005);
        // The player is not kept waiting through the retry delay for a replay.
        if (replayWanted_) giveUpReplay();
    } else {
        // No retry timer here: a later request that finds no interstitial ready loads again.
        ch::Log::write(fmt::format("inter_ad: load failed, code {} {}", error.code, error.message));
    }
}

// Holds for both kinds: neither the interval nor the automatic count runs on while an ad covers
// the game. onAdHidden restarts both after an interstitial, payReward restarts the interval after
// a video.
void ADManager::onAdDisplayed(ch::AdKind, const ch::AdInfo&) {
    stopTimer(kInterFreqTimer);
    pauseAutoPlayTime();
}

void ADManager::onAdDisplayFailed(ch::AdKind kind, const ch::AdInfo&, const ch::AdError& error) {
    ch::Log::write(fmt::format("{}_ad: display failed, code {} {}", kindName(kind), error.code,
                               error.message));
    if (kind == ch::AdKind::Rewarded) {
        // The video never appeared, so no reward or replay is due for it.
        videoPending_ = false;
        replayWanted_ = false;
        loadRewarded();
    }
}

void ADManager::onAdClicked(ch::AdKind, const ch::AdInfo&) {}

void ADManager::onAdHidden(ch::AdKind kind, const ch::AdInfo&) {
    if (kind == ch::AdKind::Interstitial) {
        loadInterstitial();
        // The interval and the automatic count both start from the close of the ad, not from its
        // request.
        canShowInter = false;
        restartInterTimer();
        initAutoPlayTime();
        sendEvent(engine(), 9107, ad_inter_index);
        return;
    }
    if (!videoPending_) return;
    if (rewardVideoIsFinish) {
        payReward();
        return;
    }
    // No reward yet: give a late one a moment, then show the video again. The closed ad is
    // used up, so a fresh one loads meanwhile.
    loadRewarded();
    stopTimer(kLateRewardTimer);
    after(
        kLateRewardSeconds,
        [this] {
            // Checked again because the wait may have ended the matter in the meantime.
            if (!videoPending_ || rewardVideoIsFinish) return;
            // Must be set before the call, which does nothing without it. If the fresh ad is still
            // loading, onAdLoaded makes the same call later.
            replayWanted_ = true;
            showVideoAgain();
        },
        kLateRewardTimer);
}

void ADManager::onAdRevenuePaid(ch::AdKind kind, const ch::AdInfo& ad) {
    ch::Log::write(fmt::format(
        "{}_ad: revenue paid, network {} unit {} revenue {} creative {} "
        "placement {}",
        kindName(kind), ad.networkName, ad.adUnitId, ad.revenue, ad.creativeId, ad.placement));
}
