// The advertising mediation service as the game sees it: an SDK key and initialisation; load,
// readiness and show of rewarded videos and interstitials by ad-unit identifier and placement.
// Everything it has to tell comes back through the listener, and only from poll(), which the
// game calls once per frame on the main thread.
#pragma once
#include <functional>
#include <memory>
#include <string>

namespace ch {

enum class AdKind { Rewarded, Interstitial };

// What the service knows of one ad (the revenue callback fills every field).
struct AdInfo {
    std::string adUnitId;
    std::string networkName;
    std::string placement;
    std::string creativeId;
    double revenue = 0;
};

struct AdError {
    int code = 0;
    std::string message;
};

class AdServiceListener {
  public:
    virtual ~AdServiceListener() = default;
    virtual void onInitialized() = 0;
    virtual void onAdLoaded(AdKind kind, const AdInfo& ad) = 0;
    virtual void onAdLoadFailed(AdKind kind, const std::string& adUnitId, const AdError& error) = 0;
    virtual void onAdDisplayed(AdKind kind, const AdInfo& ad) = 0;
    virtual void onAdDisplayFailed(AdKind kind, const AdInfo& ad, const AdError& error) = 0;
    virtual void onAdClicked(AdKind kind, const AdInfo& ad) = 0;
    virtual void onAdHidden(AdKind kind, const AdInfo& ad) = 0;
    virtual void onAdRevenuePaid(AdKind kind, const AdInfo& ad) = 0;
    // Rewarded videos only. Networks send it before onAdHidden as a rule, some after it.
    virtual void onRewardReceived(const AdInfo& ad) = 0;
};

class AdService {
  public:
    virtual ~AdService() = default;
    // The listener receives every callback from then on (nullptr: none).
    virtual void setListener(AdServiceListener* listener) = 0;
    virtual void setSdkKey(const std::string& key) = 0;
    // onInitialized follows from a later poll.
    virtual void initialize() = 0;

    virtual void load(AdKind kind, const std::string& adUnitId) = 0;
    virtual bool isReady(AdKind kind, const std::string& adUnitId) const = 0;
    // A show that cannot happen is answered with onAdDisplayFailed.
    virtual void show(AdKind kind, const std::string& adUnitId, const std::string& placement) = 0;

    // Delivers the callbacks that are due.
    virtual void poll() = 0;
};

class Engine;

// What a service is made with: the game's engine (its clock and scene, for services that
// draw their ads over the game) and the host app's lifecycle, for full-screen ads that take
// the player away from the app and bring them back (true: the app goes to the background).
struct AdHost {
    Engine* engine = nullptr;
    std::function<void(bool away)> appAway;
};
using AdServiceMaker = std::function<std::unique_ptr<AdService>(const AdHost& host)>;

}  // namespace ch
