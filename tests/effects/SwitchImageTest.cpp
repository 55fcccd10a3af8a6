// The country picture on the whole game: the PayPal picture only where the stored country
// is among the configuration's PayPal countries; an image or else a sprite takes it.
#include <string>

#include "backend/NetInfoMgr.h"
#include "effects/SwitchImage.h"
#include "storage/Config.h"
#include "tests/screens/ScreensFixture.h"

namespace {

struct Country {
    const char* stored;
    bool sprite;
    const char* shown;
};

TEST_F(ScreensTest, TheCountryPictureFollowsTheStoredCountry) {
    const Country cases[] = {
        {"US", false, "us"}, {"BR", false, "id"}, {"", false, "id"}, {"US", true, "us"}};
    for (const Country& c : cases) {
        SCOPED_TRACE(std::string(c.stored) + (c.sprite ? " sprite" : " image"));
        store.deleteAll();
        stored([&] { save.SetString(Config::sg_country, c.stored); });
        launchLoaded();
        NetInfoMgr::instance(game->engine())->paypal_country = {"US", "GB"};
        ch::Node* n = game->engine().root().addChild("flag");
        if (c.sprite)
            n->addSprite();
        else
            n->addImage();
        auto* sw = n->addBehaviour<SwitchImage>();
        sw->us_image = "us";
        sw->id_image = "id";
        frames(1);
        EXPECT_EQ(c.sprite ? n->sprite()->picture : n->image()->picture, c.shown);
    }
}

}  // namespace
