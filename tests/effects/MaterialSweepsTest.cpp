// The highlight sweep, the looping clip and the flow light, as material values over time.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>

#include "effects/MaterialSweeps.h"
#include "engine/Engine.h"
#include "engine/Node.h"

namespace {

// A missing parameter reads as -99, far from every expected value, so the comparison fails; `find`
// also keeps the lookup from adding the key. The node must have an image.
float param(ch::Node* n, const char* name) {
    auto& p = n->image()->floatParams;
    auto it = p.find(name);
    return it == p.end() ? -99 : it->second;
}

TEST(MaterialSweeps, TheHighlightSweepsFromBeforeThePictureToPastItAndStartsAgain) {
    ch::Engine e;
    ch::Node* n = e.root().addChild("shine");
    n->addImage();
    n->addBehaviour<LightFlash>()->speed = 0.5f;
    // lightoffset 0.5, 1.0, then 1.7 (wrapped to 0.2).
    const std::pair<int, float> expected[] = {{10, 0.1f}, {10, 0.6f}, {14, -0.2f}};
    // The tick counts add up to 10, 20 and 34, at 0.1 s and speed 0.5. The material gets the
    // running offset less 0.4, and the wrap takes off 1.5: 1.7 becomes 0.2, shown as -0.2.
    for (auto [ticks, want] : expected) {
        for (int i = 0; i < ticks; ++i) e.tick(0.1);
        EXPECT_NEAR(param(n, "_LightOffset"), want, 1e-3);
    }
}

TEST(MaterialSweeps, TheClipLoopsFromMinusAThirdOnASpriteToo) {
    ch::Engine e;
    ch::Node* n = e.root().addChild("clip");
    n->addSprite();
    n->addBehaviour<LoopClip>()->speed = 1;
    e.tick(0);
    EXPECT_FLOAT_EQ(n->sprite()->floatParams["_Clip"], -0.3f);
    for (int i = 0; i < 17; ++i) e.tick(0.1);  // 1.7 wraps to 0.1
    // The value is the running offset less 0.3, so 0.1 gives -0.2; the wrap has taken off 1.6.
    EXPECT_NEAR(n->sprite()->floatParams["_Clip"], -0.2f, 1e-3);
}

TEST(MaterialSweeps, TheFlowLightRunsOncePerIntervalAsItsOwnerDrivesIt) {
    ch::Engine e;
    ch::Node* n = e.root().addChild("flow");
    n->addImage();
    // Hidden while the fields are set, so that the behaviour is first enabled with them in place.
    n->setActive(false);
    auto* f = n->addBehaviour<flash>();
    f->mUvStart = 0.05f;
    f->mUvSpeed = 0.3f;
    f->mTimeInteval = 1;
    n->setActive(true);
    std::map<std::string, float> m;
    f->UpdateMaterial(m);
    EXPECT_FLOAT_EQ(m["_FlowLightOffset"], 0.35f);
    EXPECT_FLOAT_EQ(m["_IsOpenFlowLight"], 1);
    // The offset grows by 0.3 a call, 0.35, 0.65, 0.95, so the third call is the one that passes
    // 0.9.
    f->UpdateMaterial(m);
    f->UpdateMaterial(m);  // 0.9 reached: the pass ends
    EXPECT_FLOAT_EQ(m["_IsOpenFlowLight"], 0);
    EXPECT_FALSE(f->mIsPlaying);
    f->UpdateMaterial(m);  // resting: stays off
    EXPECT_FLOAT_EQ(m["_IsOpenFlowLight"], 0);
    // 1.1 s outlasts the interval of 1 s by one tick; the next pass begins at 0.05 again, hence
    // 0.35 after one call.
    for (int i = 0; i < 11; ++i) e.tick(0.1);
    ASSERT_TRUE(f->mIsPlaying);
    f->UpdateMaterial(m);
    EXPECT_FLOAT_EQ(m["_FlowLightOffset"], 0.35f);
    EXPECT_FLOAT_EQ(m["_IsOpenFlowLight"], 1);
}

TEST(MaterialSweeps, TheFlowLightPutsItsMaterialOnTheImage) {
    ch::Engine e;
    ch::Node* n = e.root().addChild("flow");
    // Set beforehand to show that the flow light's values join the image's parameters and do not
    // replace them.
    n->addImage().floatParams["_Gary"] = 1;
    auto* f = n->addBehaviour<flash>();
    f->mCurMaterial = {{"_IsOpenFlowLight", 1}, {"_FlowLightOffset", 0}};
    e.tick(0.01);
    EXPECT_TRUE(f->mIsPlaying);
    EXPECT_FLOAT_EQ(param(n, "_IsOpenFlowLight"), 1);
    EXPECT_FLOAT_EQ(param(n, "_Gary"), 1);
}

}  // namespace
