// A scriptable advertising service for tests: it writes down every call, answers readiness
// from flags the test sets, and delivers the callbacks a test queues on the next poll, in
// the order they were queued (as the real services deliver them on the main thread).
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "ads/AdService.h"

class FakeAdService : public ch::AdService {
  public:
    std::vector<std::string> calls;  // "key K", "init", "load reward UNIT", "show inter PLACEMENT"
    bool rewardReady = false, interReady = false;

    void setListener(ch::AdServiceListener* l) override { listener_ = l; }
    void setSdkKey(const std::string& key) override { calls.push_back("key " + key); }
    void initialize() override {
        calls.push_back("init");
        queue([](ch::AdServiceListener& l) { l.onInitialized(); });
    }
    void load(ch::AdKind kind, const std::string& unit) override {
        calls.push_back("load " + name(kind) + " " + unit);
    }
    bool isReady(ch::AdKind kind, const std::string&) const override {
        return kind == ch::AdKind::Rewarded ? rewardReady : interReady;
    }
    void show(ch::AdKind kind, const std::string&, const std::string& placement) override {
        calls.push_back("show " + name(kind) + " " + placement);
    }
    void poll() override {
        auto due = std::move(pending_);
        pending_.clear();
        for (auto& f : due)
            if (listener_) f(*listener_);
    }

    // Callbacks delivered on the next poll.
    void loaded(ch::AdKind kind, const std::string& network) {
        ready(kind) = true;
        queue([kind, network](ch::AdServiceListener& l) { l.onAdLoaded(kind, info(network)); });
    }
    void loadFailed(ch::AdKind kind) {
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
    void queue(std::function<void(ch::AdServiceListener&)> f) { pending_.push_back(std::move(f)); }

    ch::AdServiceListener* listener_ = nullptr;
    std::vector<std::function<void(ch::AdServiceListener&)>> pending_;
};
