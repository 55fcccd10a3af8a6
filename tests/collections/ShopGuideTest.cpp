// The item shop's guide on its first showing: the spotlight's hole from the whole screen onto
// its target, the five steps with what each stores and reports, the starter package's picks,
// and a shop left in the middle of the guide.
#include <algorithm>
#include <cmath>

#include "collections/Guidance.h"
#include "collections/RobloxShopDataManager.h"
#include "collections/RobloxShopPanel.h"
#include "collections/RookiePackage.h"
#include "engine/Node.h"
#include "screens/UIManager.h"
#include "screens/UiKit.h"
#include "storage/Config.h"
#include "tests/screens/ScreensFixture.h"

namespace {

class ShopGuide : public ScreensTest {
  protected:
    void SetUp() override {
        stored([&] { save.SetBool(Config::Sg_new_user, true); });
        launchLoaded();
    }
    void openShop() {
        tap("HomePanel/ShopButton");
        untilShown("RobloxShopPanel/Window");
        untilStill();
    }
    UIManager* ui() { return UIManager::instance(game->engine()); }
    RobloxShopPanel* shop() { return ui()->popUp<RobloxShopPanel>(); }
    RookiePackage* rookie() { return ui()->popUp<RookiePackage>(); }
    RectGuidance* rect() { return shop()->rectGuidance; }
    // Where a node's centre is in the interface root's coordinates.
    ch::Vec2 centreOf(ch::Node* n) {
        return node("game/Canvas")->inverseTransformPoint(n->worldPosition()).xy();
    }
    ch::Vec2 holeCentre(const std::string& mask) {
        const ch::Vec3 c = node(mask)->image()->vectorParams.at("_Center");
        return {c.x, c.y};
    }
    static void near(ch::Vec2 a, ch::Vec2 b) {
        EXPECT_NEAR(a.x, b.x, 0.5f);
        EXPECT_NEAR(a.y, b.y, 0.5f);
    }
    const std::string w = "RobloxShopPanel/Window/";
};

TEST_F(ShopGuide, TheHoleStartsOverTheWholeScreenAndClosesOntoItsTargetInAboutAThirdOfASecond) {
    openShop();
    ASSERT_TRUE(shown("RectGuidance"));
    ch::Node* target = shop()->rewardList.front()->GuideImage;
    EXPECT_FLOAT_EQ(rect()->targetOffsetX, 150);  // half the reward widget
    EXPECT_FLOAT_EQ(rect()->targetOffsetY, 100);
    near(holeCentre("RectGuidance"), centreOf(target));

    // Shown again from the start: the hole holds every corner of the screen.
    rect()->Init(target, 0);
    const ch::Vec2 c = rect()->center();
    for (ch::Vec2 corner : Guidance::rootCorners()) {
        EXPECT_LE(std::fabs(corner.x - c.x), rect()->currentOffsetX);
        EXPECT_LE(std::fabs(corner.y - c.y), rect()->currentOffsetY);
    }
    const float startX = rect()->currentOffsetX, startY = rect()->currentOffsetY;
    seconds(0.3);
    EXPECT_LT(rect()->currentOffsetX - 150, (startX - 150) / 2) << "well on its way";
    EXPECT_LT(rect()->currentOffsetY - 100, (startY - 100) / 2);
    EXPECT_GT(rect()->currentOffsetX, 150) << "smoothly, not at once";
    seconds(1.2);
    EXPECT_NEAR(rect()->currentOffsetX, 150, 1);
    EXPECT_NEAR(rect()->currentOffsetY, 100, 1);
    // What the renderer draws follows, to within what shows.
    EXPECT_NEAR(node("RectGuidance")->image()->floatParams.at("_SliderX"), 150, 1);
    EXPECT_NEAR(node("RectGuidance")->image()->floatParams.at("_SliderY"), 100, 1);
}

TEST_F(ShopGuide, FiveStepsFromTheFirstRewardToTheBackButtonStoreTheGuideAndTheStarterChoice) {
    openShop();
    // 0: the first reward, with its hint; nothing stored yet.
    EXPECT_EQ(rect()->Currentindex, 0);
    EXPECT_TRUE(shown("RectGuidance/Bubble"));
    EXPECT_EQ(text("RectGuidance/Bubble/Text"), "Use diamond and gold to claim");
    EXPECT_TRUE(shop()->rewardList.front()->GuideImage->activeSelf());
    EXPECT_FALSE(save.GetBool(LiteralKeys::RobloxGuide));

    // 1: the characters tab, no hint; the guide is stored as seen.
    tap("RectGuidance");
    EXPECT_EQ(rect()->Currentindex, 1);
    EXPECT_TRUE(save.GetBool(LiteralKeys::RobloxGuide));
    EXPECT_FALSE(shown("RectGuidance/Bubble"));
    EXPECT_TRUE(shown(w + "CharacterBtn/GuideCharacterImage"));
    near(holeCentre("RectGuidance"), centreOf(shop()->CharacterBtn));
    seconds(0.3);
    EXPECT_FALSE(shop()->rewardList.front()->GuideImage->activeSelf()) << "faded away";

    // 2: the third character, on its tab, with the second hint.
    tap("RectGuidance");
    EXPECT_EQ(rect()->Currentindex, 2);
    EXPECT_TRUE(shown(w + "CharacterObj"));
    EXPECT_FALSE(shown(w + "RewardObj"));
    EXPECT_EQ(text("RectGuidance/Bubble/Text"), "Play game and collect skin pieces");
    ch::Node* third = shop()->characterList[2]->node()->find("GuideImage");
    ASSERT_NE(third, nullptr);
    EXPECT_TRUE(third->activeSelf());
    near(holeCentre("RectGuidance"), centreOf(third));

    // 3: the starter package, the spotlight gone.
    tap("RectGuidance");
    untilStill();
    EXPECT_FALSE(shown("RectGuidance"));
    ASSERT_TRUE(shown("RookiePackage/Window"));
    EXPECT_TRUE(shown("RookiePackage/Window/SubmitButton/maskImage"));
    const std::vector<int32_t>& offer =
        RobloxShopDataManager::instance(game->engine())->RobloxShopData.RookiePackage;
    for (const char* cell : {"Cell2", "Cell4", "Cell5"})
        tap(std::string("RookiePackage/Window/ButtonGroup/") + cell);
    EXPECT_FALSE(shown("RookiePackage/Window/SubmitButton/maskImage"));
    tap("RookiePackage/Window/SubmitButton");
    untilStill();
    const std::vector<int32_t> picked{offer[1], offer[3], offer[4]};
    EXPECT_EQ(save.GetIntArray("RookieList"), picked) << "in the order picked";
    EXPECT_FALSE(shown("RookiePackage"));
    // The chosen three lead the characters tab now.
    std::vector<int32_t> leading;
    for (size_t i = 0; i < 3; ++i) leading.push_back(shop()->characterList[i]->id);
    std::sort(leading.begin(), leading.end());
    EXPECT_EQ(leading, picked);

    // 4: the round spotlight on the back button, reported.
    ASSERT_TRUE(shown("CircleGuidance"));
    near(holeCentre("CircleGuidance"), centreOf(shop()->CloseButton));
    EXPECT_TRUE(shown(w + "CloseButton/GuideBackImage"));
    EXPECT_EQ(calls("AttributionManager.PostEvent guide_step 5 商店关闭"), 1);
    seconds(1.5);
    EXPECT_NEAR(shop()->circleGuidance->currentRadius, shop()->circleGuidance->radius, 1);
    tap("CircleGuidance");
    untilStill();
    EXPECT_FALSE(shown("CircleGuidance"));
    EXPECT_FALSE(shown("RobloxShopPanel"));

    // Once only.
    openShop();
    EXPECT_FALSE(shown("RectGuidance"));
    EXPECT_FALSE(shown("CircleGuidance"));
    EXPECT_FALSE(shown(w + "CloseButton/GuideBackImage"));
}

TEST_F(ShopGuide, TheStarterPackageKeepsTheLastThreePickedAndCoversItsButtonUntilThree) {
    struct Case {
        std::vector<size_t> taps;
        std::vector<size_t> selected;
    };
    for (const Case& c :
         {Case{{0, 1, 2}, {0, 1, 2}}, Case{{0, 1, 2, 3}, {1, 2, 3}},  // a fourth drops the first
          Case{{0, 1, 1}, {0}},                                       // picked again: taken back
          Case{{0, 1, 2, 1, 4}, {0, 2, 4}}, Case{{5, 4}, {5, 4}}}) {
        SCOPED_TRACE(testing::PrintToString(c.taps));
        ui()->open<RookiePackage>();
        untilStill();
        for (size_t i : c.taps) rookie()->Select(i);
        EXPECT_EQ(rookie()->SelectList, c.selected);
        for (size_t i = 0; i < rookie()->ItemList.size(); ++i)
            EXPECT_EQ(rookie()->ItemList[i].light->activeSelf(),
                      std::count(c.selected.begin(), c.selected.end(), i) == 1)
                << i;
        EXPECT_EQ(shown("RookiePackage/Window/SubmitButton/maskImage"), c.selected.size() != 3);
        // Submitting short of three keeps the choice open and stores nothing.
        if (c.selected.size() != 3) {
            rookie()->Submit();
            untilStill();
            EXPECT_TRUE(shown("RookiePackage"));
            EXPECT_TRUE(save.GetIntArray("RookieList").empty());
            rookie()->close();
            untilStill();
        } else {
            rookie()->Submit();
            untilStill();
            EXPECT_FALSE(shown("RookiePackage"));
            EXPECT_EQ(save.GetIntArray("RookieList").size(), 3u);
            save.SetIntArray("RookieList", {});
        }
    }
    // The offer is the catalogue's, with each character's picture and level.
    const auto* data = RobloxShopDataManager::instance(game->engine());
    ASSERT_EQ(rookie()->ItemList.size(), data->RobloxShopData.RookiePackage.size());
    const RookieItem& first = rookie()->ItemList.front();
    const RobloxItemData& character = data->RobloxItemDatas.at(first.id);
    EXPECT_EQ(first.image->image()->picture, character.Img);
    EXPECT_EQ(first.level->find("Label")->text()->text, "Lv " + character.Level);
}

TEST_F(ShopGuide, AShopLeftMidGuideTakesItsSpotlightAndShowsTheFirstStepAgainOnlyIfUnseen) {
    openShop();
    ASSERT_TRUE(shown("RectGuidance"));
    ASSERT_TRUE(ui()->escape());  // the mask covers the close button: Escape is the way out
    untilStill();
    EXPECT_FALSE(shown("RobloxShopPanel"));
    EXPECT_FALSE(shown("RectGuidance"));
    EXPECT_FALSE(save.GetBool(LiteralKeys::RobloxGuide));
    openShop();
    EXPECT_TRUE(shown("RectGuidance"));
    EXPECT_EQ(rect()->Currentindex, 0);

    // Left later, the guide counts as seen and leaves no hand pointing.
    tap("RectGuidance");
    ASSERT_TRUE(shown(w + "CharacterBtn/GuideCharacterImage"));
    ASSERT_TRUE(ui()->escape());
    untilStill();
    openShop();
    EXPECT_FALSE(shown("RectGuidance"));
    EXPECT_FALSE(shown(w + "CharacterBtn/GuideCharacterImage"));
    EXPECT_FALSE(shop()->rewardList.front()->GuideImage->activeSelf());
}

}  // namespace
