/*
 * Gives a board cell a sensor body, which tracks the cubes overlapping it, and a solid wall body
 * that can be switched on and off. Sensor notices keep enterList up to date. When the last cube
 * leaves, a delayed check may start a CubeManager pass, so that cubes above the freed cell can
 * fall.
 */
#include "board/CubeItemBg.h"
#include "board/ContactLayers.h"

#include <algorithm>

#include "board/CubeItem.h"
#include "board/CubeManager.h"
#include "engine/Engine.h"
#include "engine/Node.h"

void CubeItemBg::makeBodies(ch::Vec2 centre, float halfSize) {
    auto& ph = engine().physics();
    ch::BodyDef def;
    def.position = centre;
    def.userData = node()->id();
    triggerBody = ph.createBody(def);
    ph.addBox(triggerBody, ch::boxFixture({halfSize, halfSize}, board::layers::cell(), node()->id(),
                                          {}, /*sensor=*/true));
    ph.setSensorListener(triggerBody, [this](const ch::Notice& n) { onTrigger(n); });

    // The wall starts disabled; setStopReturn switches it.
    wallBody = ph.createBody(def);
    ph.addBox(wallBody, ch::boxFixture({halfSize, halfSize}, board::layers::wall(), node()->id()));
    ph.setEnabled(wallBody, false);
}

void CubeItemBg::setStopReturn(bool on) {
    stopReturn = on;
    if (wallBody) engine().physics().setEnabled(wallBody, on);
}

void CubeItemBg::playMergeParticle(int number) {
    mergeParticleNumber = number;
    ++mergeParticlePlays;
}

void CubeItemBg::remove(CubeItem* cube) {
    std::erase(enterList, cube);
}

void CubeItemBg::onDestroy() {
    if (!CubeManager::instance(engine())) return;
    auto& ph = engine().physics();
    if (triggerBody) ph.destroyBody(triggerBody);
    if (wallBody) ph.destroyBody(wallBody);
}

void CubeItemBg::onTrigger(const ch::Notice& n) {
    CubeItem* cube = CubeItem::fromId(engine(), n.otherUserData);
    if (!cube || cube->gone) return;
    // Any phase but Exit may add the cube; the search keeps it in the list once, however many
    // notices come.
    if (n.phase != ch::NoticePhase::Exit) {
        if (std::find(enterList.begin(), enterList.end(), cube) == enterList.end())
            enterList.push_back(cube);
        return;
    }
    remove(cube);
    if (!enterList.empty()) return;
    // The state is tested again when the timer fires, since a cube may have entered meanwhile; a
    // pass starts only if no cube is registered here and one sits above.
    after(
        0.01,
        [this] {
            auto* m = CubeManager::instance(engine());
            if (!m || !enterList.empty()) return;
            if (m->getUpCubeItem(location) && !m->getCubeitemWithLocation(location))
                m->checkAllCube();
        },
        "freed");
}
