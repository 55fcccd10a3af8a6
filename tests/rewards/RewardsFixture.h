// A returning player on the home screen with the local ad service, on a configuration of the
// test's own, and the calendar under the test's hand.
#pragma once
#include "platform/ads/LocalAdService.h"
#include "screens/UIManager.h"
#include "storage/Config.h"
#include "tests/screens/ScreensFixture.h"

class RewardsTest : public ScreensTest {
  protected:
    using Edit = std::function<void(nlohmann::json& init, nlohmann::json& data)>;
    ch::DateTime start{2024, 5, 10, 12, 0, 0};
    Edit edit = [](nlohmann::json&, nlohmann::json&) {};

    void home(const Edit& e = nullptr) {
        if (e) edit = e;
        stored([&] { save.SetBool(Config::Sg_new_user, true); });
        build();
    }
    // The app starts (again) on the same store at the calendar's date.
    void build() {
        GameOptions o;
        o.seed = 3;
        o.screens = true;
        o.start = start;
        o.configDocument = configWith(edit);
        o.makeAdService = ch::localAdServiceMaker({});
        game.reset();
        game = std::make_unique<Game>(&store, std::move(o));
        recorder.record(*game);
        for (int i = 0; i < 600 && !game->loaded(); ++i) frames(1);
        ASSERT_TRUE(game->loaded());
        seconds(1.5);  // the ads have loaded
    }
    // The next app start `days` later at the same hour.
    void nextStart(int days = 1) {
        start = start.addSeconds(86400.0 * days);
        build();
    }
    // The rewarded video on screen is watched to its end and closed.
    void watchVideo() {
        frames(2);
        auto* service = dynamic_cast<ch::LocalAdService*>(game->adService());
        ASSERT_TRUE(service && service->onScreen());
        seconds(15.1);
        tap("AdCard/CloseButton");
        seconds(0.5);
    }
    std::string placement() {
        auto* service = dynamic_cast<ch::LocalAdService*>(game->adService());
        return service ? service->shownPlacement() : "";
    }
    int count(const std::string& name) {
        int n = 0;
        if (ch::Node* canvas = node("game/Canvas"))
            for (ch::Node* c : canvas->children())
                if (c->name() == name) ++n;
        return n;
    }
};
