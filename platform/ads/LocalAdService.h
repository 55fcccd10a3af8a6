// The local ad service: a stand-in ad network that behaves as a real one does for the game.
// Loads answer after a short delay and fill at the settings' rate; a shown ad is a
// full-screen card over the game (a node subtree drawn like any other) that says it is a
// stand-in, not a real advertiser. A rewarded card counts down and pays only when closed
// after its countdown; an interstitial card can be closed at once. Callbacks come from
// poll(), in the order networks send them: displayed and revenue paid on show; reward then
// hidden on close (or, as some networks do, hidden then reward). A shown ad is used up.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ads/AdService.h"
#include "engine/Random.h"

namespace ch {

class Node;

struct LocalAdOptions {
    double fillRate = 1.0;          // 0..1: the share of loads that fill
    double loadSeconds = 1.0;       // a load answers this long after it was asked
    double rewardedSeconds = 15.0;  // the rewarded card's countdown
    // Every how many watched videos the reward comes after the close instead of before it
    // (0: never).
    int lateRewardEvery = 3;
    uint64_t seed = 1;  // the service's own draws (never the game's random source)
};

class LocalAdService : public AdService {
  public:
    LocalAdService(const AdHost& host, LocalAdOptions options);
    ~LocalAdService() override;

    void setListener(AdServiceListener* listener) override { listener_ = listener; }
    void setSdkKey(const std::string& key) override { keySet_ = !key.empty(); }
    void initialize() override;
    void load(AdKind kind, const std::string& adUnitId) override;
    bool isReady(AdKind kind, const std::string& adUnitId) const override;
    void show(AdKind kind, const std::string& adUnitId, const std::string& placement) override;
    void poll() override;

    // The card, as the player sees it.
    bool onScreen() const { return card_ != nullptr; }
    AdKind shownKind() const { return shown_.kind; }
    const std::string& shownPlacement() const { return shown_.placement; }
    double secondsLeft() const;  // of the rewarded countdown; 0 for an interstitial
    // The card's close button: closes it (a rewarded one pays only after its countdown).
    // False when no card is on screen.
    bool close();
    void setFillRate(double rate);
    double fillRate() const { return options_.fillRate; }
    int shows(AdKind kind) const { return kind == AdKind::Rewarded ? rewardedShows_ : interShows_; }

    static constexpr const char* kNetworkName = "LocalStandIn";
    static constexpr const char* kCloseButtonPath = "AdCard/CloseButton";
    static constexpr int kNoFill = 204;
    static constexpr int kNotReady = -23;

  private:
    struct Slot {
        std::string unitId;
        bool loading = false;
        bool ready = false;
        int serial = 0;  // creative number of the loaded ad
    };
    struct Shown {
        AdKind kind = AdKind::Rewarded;
        std::string unitId, placement;
        int serial = 0;
        double endsAt = 0;  // engine seconds when the countdown has run
    };
    Slot& slot(AdKind kind) { return kind == AdKind::Rewarded ? rewarded_ : inter_; }
    const Slot& slot(AdKind kind) const { return kind == AdKind::Rewarded ? rewarded_ : inter_; }
    AdInfo info(AdKind kind, const std::string& unitId, const std::string& placement,
                int serial) const;
    void later(double seconds, std::function<void(AdServiceListener&)> callback);
    void soon(std::function<void(AdServiceListener&)> callback) { later(0, std::move(callback)); }
    void buildCard();
    void refreshCard();
    double now() const;

    AdHost host_;
    LocalAdOptions options_;
    Random random_;
    AdServiceListener* listener_ = nullptr;
    bool keySet_ = false;
    Slot rewarded_, inter_;
    Shown shown_;
    Node* card_ = nullptr;
    Node* countdown_ = nullptr;
    Node* progress_ = nullptr;
    Node* closeLabel_ = nullptr;
    int serials_ = 0;
    int rewardedShows_ = 0, interShows_ = 0, watched_ = 0;
    struct Pending {
        double due;
        uint64_t order;
        std::function<void(AdServiceListener&)> callback;
    };
    std::vector<Pending> pending_;
    uint64_t order_ = 0;
};

// Makes one local service for each game built with it.
AdServiceMaker localAdServiceMaker(LocalAdOptions options);

}  // namespace ch
