// What every advertising service promises the gateway, checked on the local service and on
// the tests' scripted one alike, so no test passes on a double more lenient than the
// service it stands for: a shown ad is used up, and a show with nothing loaded, or while
// an ad is on screen, is refused with "not ready".
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "platform/ads/LocalAdService.h"
#include "tests/ads/FakeAdService.h"

using ch::AdKind;

namespace {

// Writes down every callback, in order.
class Heard : public ch::AdServiceListener {
  public:
    std::vector<std::string> said;
    void onInitialized() override { said.push_back("initialized"); }
    void onAdLoaded(AdKind k, const ch::AdInfo&) override { said.push_back("loaded " + n(k)); }
    void onAdLoadFailed(AdKind k, const std::string&, const ch::AdError&) override {
        said.push_back("load failed " + n(k));
    }
    void onAdDisplayed(AdKind k, const ch::AdInfo&) override {
        said.push_back("displayed " + n(k));
    }
    void onAdDisplayFailed(AdKind k, const ch::AdInfo& a, const ch::AdError& e) override {
        said.push_back("display failed " + n(k) + " " + std::to_string(e.code) + " " + e.message +
                       " " + a.placement);
    }
    void onAdClicked(AdKind k, const ch::AdInfo&) override { said.push_back("clicked " + n(k)); }
    void onAdHidden(AdKind k, const ch::AdInfo&) override { said.push_back("hidden " + n(k)); }
    void onAdRevenuePaid(AdKind, const ch::AdInfo&) override {}
    void onRewardReceived(const ch::AdInfo&) override { said.push_back("reward"); }

    int count(const std::string& prefix) const {
        int c = 0;
        for (const auto& s : said)
            if (s.rfind(prefix, 0) == 0) ++c;
        return c;
    }

  private:
    static std::string n(AdKind k) { return k == AdKind::Rewarded ? "reward" : "inter"; }
};

// One service under test and the network events a test needs from it.
class Network {
  public:
    virtual ~Network() = default;
    virtual ch::AdService& service() = 0;
    // Every load asked for is answered with an ad, and the callbacks due are delivered.
    virtual void answerLoads() = 0;
    // The player closes the ad on screen before its reward.
    virtual void closeEarly(AdKind kind) = 0;
    void poll() { service().poll(); }
};

class LocalNetwork : public Network {
  public:
    LocalNetwork() : service_({&engine_, {}}, options()) {}
    ch::AdService& service() override { return service_; }
    void answerLoads() override {
        engine_.tick(1.1);
        poll();
    }
    void closeEarly(AdKind) override {
        EXPECT_TRUE(service_.close());
        poll();
    }

  private:
    static ch::LocalAdOptions options() {
        ch::LocalAdOptions o;
        o.fillRate = 1;
        o.loadSeconds = 1;
        return o;
    }
    ch::Engine engine_;
    ch::LocalAdService service_;
};

class FakeNetwork : public Network {
  public:
    ch::AdService& service() override { return fake_; }
    void answerLoads() override {
        for (AdKind k : {AdKind::Rewarded, AdKind::Interstitial})
            if (fake_.loadAsked(k)) fake_.loaded(k, "net");
        poll();
    }
    void closeEarly(AdKind kind) override {
        fake_.hidden(kind);
        poll();
    }

  private:
    FakeAdService fake_;
};

struct NetworkMaker {
    const char* name;
    std::unique_ptr<Network> (*make)();
};

void PrintTo(const NetworkMaker& m, std::ostream* os) {
    *os << m.name;
}

class AdServiceContract : public ::testing::TestWithParam<NetworkMaker> {
  protected:
    void SetUp() override {
        net->service().setListener(&heard);
        net->service().setSdkKey("KEY");
        net->service().initialize();
        net->poll();
    }
    ch::AdService& ads() { return net->service(); }
    void show(AdKind kind, const std::string& placement) {
        ads().show(kind, "unit", placement);
        net->poll();
    }

    std::unique_ptr<Network> net = GetParam().make();
    Heard heard;
};

TEST_P(AdServiceContract, NothingShowsBeforeALoadAnswers) {
    for (AdKind kind : {AdKind::Rewarded, AdKind::Interstitial}) {
        EXPECT_FALSE(ads().isReady(kind, "unit"));
        ads().load(kind, "unit");
        EXPECT_FALSE(ads().isReady(kind, "unit"));
    }
    show(AdKind::Rewarded, "12_net");
    EXPECT_EQ(heard.count("display failed reward -23 Ad not ready 12_net"), 1);
    EXPECT_EQ(heard.count("displayed"), 0);
    net->answerLoads();
    EXPECT_TRUE(ads().isReady(AdKind::Rewarded, "unit"));
    EXPECT_TRUE(ads().isReady(AdKind::Interstitial, "unit"));
}

TEST_P(AdServiceContract, AShownAdIsUsedUpAndOnlyAFreshLoadShowsAgain) {
    for (AdKind kind : {AdKind::Rewarded, AdKind::Interstitial}) {
        SCOPED_TRACE(kind == AdKind::Rewarded ? "rewarded" : "interstitial");
        const std::string k = kind == AdKind::Rewarded ? "reward" : "inter";
        heard.said.clear();
        ads().load(kind, "unit");
        net->answerLoads();
        ASSERT_TRUE(ads().isReady(kind, "unit"));
        show(kind, "first");
        EXPECT_EQ(heard.count("display failed"), 0);
        EXPECT_FALSE(ads().isReady(kind, "unit"));
        // On screen: a second show is refused, whatever its kind.
        show(kind, "again");
        show(AdKind::Interstitial, "other");
        EXPECT_EQ(heard.count("display failed " + k + " -23 Ad not ready again"), 1);
        EXPECT_EQ(heard.count("display failed inter -23 Ad not ready other"), 1);
        // Closed: the same ad cannot be shown twice.
        net->closeEarly(kind);
        show(kind, "replay");
        EXPECT_EQ(heard.count("display failed " + k + " -23 Ad not ready replay"), 1);
        // A fresh load can.
        ads().load(kind, "unit");
        net->answerLoads();
        show(kind, "fresh");
        EXPECT_EQ(heard.count("display failed " + k + " -23 Ad not ready fresh"), 0);
        EXPECT_FALSE(ads().isReady(kind, "unit"));
        net->closeEarly(kind);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Services, AdServiceContract,
    ::testing::Values(
        NetworkMaker{"local", [] { return std::unique_ptr<Network>(new LocalNetwork); }},
        NetworkMaker{"scripted", [] { return std::unique_ptr<Network>(new FakeNetwork); }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
