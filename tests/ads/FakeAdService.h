// A scriptable advertising service for tests: it writes down every call, answers readiness
// from flags the test sets, and delivers the callbacks a test queues on the next poll, in
// the order they were queued (as the real services deliver them on the main thread). It is
// no more lenient than a real service: a show uses the loaded ad up, and a show with no
// loaded ad or while one is on screen is refused with a display failure (AdServiceContract
// holds it and the local service to the same rules).
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "ads/AdService.h"

class FakeAdService : public ch::AdService {
  public:
    // "key K", "init", "load reward UNIT", "show inter PLACEMENT" (an ad went on screen),
    // "refused show reward PLACEMENT"
    std::vector<std::string> calls;
    bool rewardReady = false, interReady = false;
    static constexpr int kNotReady = -23;

    void setListener(ch::AdServiceListener* l) override { listener_ = l; }
    void setSdkKey(const std::string& key) override { calls.push_back("key " + key); }
    void initialize() override {
        calls.push_back("init");
        queue([](ch::AdServiceListener& l) { l.onInitialized(); });
    }
    void load(ch::AdKind kind, const std::string& unit) override {
        calls.push_back("load " + name(kind) + " " + unit);
        asked(kind) = true;
    }
    // A load was asked for and not answered yet.
    bool loadAsked(ch::AdKind kind) const {
        return kind == ch::AdKind::Rewarded ? rewardAsked_ : interAsked_;
    }
    bool isReady(ch::AdKind kind, const std::string&) const override {
        return kind == ch::AdKind::Rewarded ? rewardReady : interReady;
    }
    void show(ch::AdKind kind, const std::string& unit, const std::string& placement) override {
        if (onScreen_ || !ready(kind)) {
            calls.push_back("refused show " + name(kind) + " " + placement);
            ch::AdInfo a = info("");
            a.adUnitId = unit;
            a.placement = placement;
            queue([kind, a](ch::AdServiceListener& l) {
                l.onAdDisplayFailed(kind, a, {kNotReady, "Ad not ready"});
            });
            return;
        }
        calls.push_back("show " + name(kind) + " " + placement);
        ready(kind) = false;  // a shown ad is used up
        onScreen_ = true;
    }
    void poll() override {
        auto due = std::move(pending_);
        pending_.clear();
        for (auto& f : due)
            if (listener_) f(*listener_);
    }

    // Callbacks delivered on the next poll.
    void loaded(ch::AdKind kind, const std::string& network) {
        asked(kind) = false;
        ready(kind) = true;
        queue([kind, network](ch::AdServiceListener& l) { l.onAdLoaded(kind, info(network)); });
    }
    void loadFailed(ch::AdKind kind) {
        asked(kind) = false;
        ready(kind) = false;
        queue([kind](ch::AdServiceListener& l) {
            l.onAdLoadFailed(kind, "unit", {204, "no fill"});
        });
    }
    void displayed(ch::AdKind kind) {
        ready(kind) = false;
        queue([kind](ch::AdServiceListener& l) { l.onAdDisplayed(kind, info("net")); });
    }
    void reward() {
        queue([](ch::AdServiceListener& l) { l.onRewardReceived(info("net")); });
    }
    void hidden(ch::AdKind kind) {
        onScreen_ = false;
        queue([kind](ch::AdServiceListener& l) { l.onAdHidden(kind, info("net")); });
    }

    int count(const std::string& prefix) const {
        int n = 0;
        for (const auto& c : calls)
            if (c.rfind(prefix, 0) == 0) ++n;
        return n;
    }

  private:
    static std::string name(ch::AdKind kind) {
        return kind == ch::AdKind::Rewarded ? "reward" : "inter";
    }
    static ch::AdInfo info(const std::string& network) {
        ch::AdInfo a;
        a.networkName = network;
        return a;
    }
    bool& ready(ch::AdKind kind) { return kind == ch::AdKind::Rewarded ? rewardReady : interReady; }
    bool& asked(ch::AdKind kind) {
        return kind == ch::AdKind::Rewarded ? rewardAsked_ : interAsked_;
    }
    void queue(std::function<void(ch::AdServiceListener&)> f) { pending_.push_back(std::move(f)); }

    ch::AdServiceListener* listener_ = nullptr;
    bool onScreen_ = false;
    bool rewardAsked_ = false, interAsked_ = false;
    std::vector<std::function<void(ch::AdServiceListener&)>> pending_;
};
