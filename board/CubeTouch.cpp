#include "board/CubeTouch.h"

#include "board/CubeItem.h"
#include "board/CubeManager.h"
#include "economy/GameDataManager.h"
#include "engine/Engine.h"
#include "outlets/GameOutlets.h"
#include "storage/Config.h"
#include "storage/GetSystemData.h"
#include "storage/SaveDataManger.h"

std::vector<CubeItem*> CubeTouch::heldGroup() const {
    std::vector<CubeItem*> out;
    if (!selectCube || selectCube->gone) return out;
    out.push_back(selectCube);
    for (CubeItem* m : selectCube->handMates()) out.push_back(m);
    return out;
}

void CubeTouch::letGo(CubeManager& m) {
    CubeItem* p = selectCube;
    p->isSelect = false;
    p->returnBack();
    m.recoverAllSelectNumberLayer();
    selectCube = nullptr;
}

void CubeTouch::update(float) {
    CubeManager* m = CubeManager::instance(engine());
    if (!m) return;
    // A full-screen surface (an ad) that comes up under a held group takes the pointer: the
    // hand lets go where the group is, as on a release (also in a pause the surface brought),
    // so the drop keeps the board's rules and the pointer under the surface carries nothing.
    const bool taken = engine().pointerTaken();
    if (selectCube && taken) {
        letGo(*m);
        return;
    }
    if (m->isPause) return;
    auto& input = engine().input();
    if (selectCube) {
        if (input.held()) return;
        letGo(*m);
        return;
    }
    if (!input.pressedThisFrame() || !m->getCanTouch() || taken) return;
    // A press on the interface (a button, a pop-up's mask) is not a press on the board.
    if (engine().raycast(input.position())) return;
    ch::Vec2 at = engine().camera().screenToWorld(input.position());
    for (ch::BodyId body : engine().physics().queryPoint(at)) {
        CubeItem* c = CubeItem::fromId(engine(), engine().physics().userData(body));
        if (!c || c->gone || c->restingBody != body) continue;
        if (board::locationY(c->location) < 0) continue;
        if (!SaveDataManger::of(engine()).GetBool(Config::Sg_new_user)) {
            int step = m->teach_touch_step;
            bool allowed = GameOutlets::of(engine()).guide->stepCount() <= 5 && step >= 0 &&
                           step < static_cast<int>(m->teach_touch_plain_list.size()) &&
                           c->teach_cube_index == m->teach_touch_plain_list[step];
            if (!allowed) {
                GameOutlets::of(engine()).guide->refuse();
                return;
            }
        }
        selectCube = c;
        c->isSelect = true;
        c->enterSelect();
        GameDataManager::instance(engine())->clearCombo();
        m->hideSameNumLight();
        return;
    }
}
