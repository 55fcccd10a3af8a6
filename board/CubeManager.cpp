/*
 * Keeps the map from cell to cube and settles the board in repeated passes. checkAllCube plans
 * steps from the bottom row up, shortens the falls of linked groups so they stay whole, then runs
 * the steps. Moves and merges count down a shared counter, and its last tick starts the next pass.
 * When every registered cube waits, the game is saved and collected cash is paid out. A pass needs
 * canMove set on every registered cube; otherwise it is put off to the end of a frame. The rest
 * handles skins, contact layers, air walls and hints.
 */
#include "board/CubeManager.h"
#include "board/ContactLayers.h"

#include <algorithm>
#include <memory>

#include "backend/ConfigRecords.h"
#include "backend/Tuning.h"
#include "board/CubeCreate.h"
#include "board/CubeItem.h"
#include "board/CubeItemBg.h"
#include "board/CubeTouch.h"
#include "economy/GameDataManager.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/tween/Tween.h"
#include "outlets/GameOutlets.h"
#include "storage/Config.h"
#include "storage/DateText.h"
#include "storage/GetSystemData.h"
#include "storage/SaveDataManger.h"

using board::makeLocation;

void CubeManager::awake() {
    for (int i = 1; i <= kHighestNumber; ++i) {
        blockSkinSpriteList.push_back("Blocks/" + std::to_string(i));
        cubeSpriteList.push_back("cube_" + std::to_string(i));
    }
    // Kept as the plain set, since refreshCubeSkin overwrites entries of cubeSpriteList and copies
    // this back when skins are off.
    blockNormalSpriteList = cubeSpriteList;
    OneInstance::awake();
    cubeItemList.clear();
    cubeItemBGList.clear();
    nowMax = 5;
}

void CubeManager::onDestroy() {
    OneInstance::onDestroy();
}

ch::Node* CubeManager::builderNode() const {
    return node();
}

// ---- registry ----

int CubeManager::getLocationX(const Location& l) {
    return board::locationX(l);
}
int CubeManager::getLocationY(const Location& l) {
    return board::locationY(l);
}
Location CubeManager::getLocation(int dx, int dy, const Location& l) {
    return makeLocation(getLocationX(l) + dx, getLocationY(l) + dy);
}

CubeItem* CubeManager::getCubeitemWithLocation(const Location& l) const {
    CubeItem* const* c = cubeItemList.find(l);
    return c ? *c : nullptr;
}

CubeItem* CubeManager::getUpCubeItem(const Location& l) const {
    int x = getLocationX(l), y = getLocationY(l);
    if (y >= board::kTopRow) return nullptr;
    for (int u = y + 1; u <= board::kTopRow; ++u)
        if (CubeItem* c = getCubeitemWithLocation(makeLocation(x, u))) return c;
    return nullptr;
}

bool CubeManager::cellTaken(const Location& l) const {
    if (getCubeitemWithLocation(l)) return true;
    // In a pass, a moving cube is registered at its new cell only once the move ends, so a cell it
    // is heading for counts as taken too.
    for (auto& [loc, c] : cubeItemList)
        if (c->movingTo == l) return true;
    return false;
}

void CubeManager::addCubeItem(const Location& l, CubeItem* cube) {
    cubeItemList.set(l, cube);
}
void CubeManager::removeCubeItem(CubeItem* cube) {
    cubeItemList.eraseValue(cube);
}

void CubeManager::cubeChangeLocation(CubeItem* cube, const Location& l) {
    removeCubeItem(cube);
    // Read before location is overwritten: a cube leaving the incoming row swaps its waiting face
    // for its number's, and refreshFace must see the new location.
    const bool wasWaiting = board::locationY(cube->location) == board::kIncomingRow;
    cube->location = l;
    if (wasWaiting) cube->refreshFace();
    addCubeItem(l, cube);
}

void CubeManager::removeItemBgCube(CubeItem* cube) {
    for (auto& [loc, cell] : cubeItemBGList) std::erase(cell->enterList, cube);
}

void CubeManager::clearAllCubeItmeBg() {
    for (auto& [loc, cell] : cubeItemBGList) cell->enterList = {};
}

CubeItemBg* CubeManager::cell(const Location& l) const {
    CubeItemBg* const* c = cubeItemBGList.find(l);
    return c ? *c : nullptr;
}

void CubeManager::openStopReturn(const Location& l) {
    if (CubeItemBg* c = cell(l)) c->setStopReturn(true);
}

void CubeManager::closeStopReturn(const Location& l) {
    if (CubeItemBg* c = cell(l)) c->setStopReturn(false);
}

void CubeManager::refreshSkin() {
    std::string use = SaveDataManger::of(engine()).GetString(Config::pz_use);
    if (use.empty() || use == "base") {
        boardTheme = "baseBGSprite";
        for (auto& [loc, c] : cubeItemBGList)
            if (auto* s = c->node()->sprite()) s->picture = "baseCubeBgSprite";
    } else {
        boardTheme = "Backgroud/BG_" + use;
        for (auto& [loc, c] : cubeItemBGList)
            if (auto* s = c->node()->sprite()) s->picture = "themeCubeBgSprite";
    }
    if (themeBG) {
        themeBG->setActive(boardTheme != "baseBGSprite");
        if (auto* s = themeBG->sprite()) s->picture = boardTheme;
    }
}

void CubeManager::refreshCubeSkin() {
    // The unlock list holds zero-based indexes: a 3 in it unlocks number 4.
    std::vector<int32_t> unlocked =
        SaveDataManger::of(engine()).GetIntArray(Config::bl_unlock_list);
    auto isUnlocked = [&](int index) {
        return std::find(unlocked.begin(), unlocked.end(), index) != unlocked.end();
    };
    if (SaveDataManger::of(engine()).GetBool(Config::bl_useskin)) {
        for (auto& [loc, c] : cubeItemList)
            if (isUnlocked(c->number - 1) && c->node()->sprite())
                c->node()->sprite()->picture = blockSkinSpriteList[c->number - 1];
        for (int i = 0; i < kHighestNumber; ++i)
            if (isUnlocked(i)) cubeSpriteList[i] = blockSkinSpriteList[i];
        // The first loop may have painted number faces on the incoming row as well; this brings
        // back its waiting faces.
        for (auto& [loc, c] : cubeItemList)
            if (board::locationY(loc) == board::kIncomingRow) c->refreshFace();
    } else {
        cubeSpriteList = blockNormalSpriteList;
        for (auto& [loc, c] : cubeItemList) c->setNumber(c->number);
    }
}

// ---- touch and layers ----

bool CubeManager::clockOfferFits() const {
    return getCanTouch() && !haveHeldCube() && !isPause && nowMax > 12;
}

bool CubeManager::getCanTouch() const {
    for (auto& [loc, c] : cubeItemList)
        if (!c->canMove) return false;
    return true;
}

bool CubeManager::haveHeldCube() const {
    const CubeTouch* touch = CubeTouch::instance(engine());
    return touch && touch->selectCube != nullptr;
}

void CubeManager::setAllSelectNumberLayer(const std::vector<CubeItem*>& list) {
    std::vector<std::pair<int, int>> given;  // number -> layer
    // Each distinct number in the list takes the next held layer; once kLastHeld is reached, the
    // remaining numbers share it. For numbers 3, 5, 3 with layers to spare, 3 gets kFirstHeld, 5
    // the one after, and the third cube reuses the first's. Registered cubes of the same number
    // move to that layer as well.
    int next = board::layers::kFirstHeld;
    for (CubeItem* c : list) {
        int layer = 0;
        for (auto& [n, l] : given)
            if (n == c->number) layer = l;
        if (layer == 0) {
            layer = std::min(next, board::layers::kLastHeld);
            given.push_back({c->number, layer});
            ++next;
        }
        c->setContactLayer(layer);
        for (auto& [loc, r] : cubeItemList)
            if (r->number == c->number) r->setContactLayer(layer);
    }
}

void CubeManager::recoverAllSelectNumberLayer() {
    for (auto& [loc, c] : cubeItemList) c->setContactLayer(board::layers::kResting);
}

void CubeManager::addAirWall(const Location& l1, const Location& l2) {
    int x = getLocationX(l1);
    // l1 is the upper end and l2 the lower, both included: rows 4 and 1 open rows 1, 2, 3 and 4.
    // With the ends swapped the loop opens nothing.
    for (int y = getLocationY(l2); y <= getLocationY(l1); ++y) openStopReturn(makeLocation(x, y));
}

void CubeManager::removeAirWall(const Location& l1, const Location& l2) {
    int x = getLocationX(l1);
    for (int y = getLocationY(l2); y <= getLocationY(l1); ++y) closeStopReturn(makeLocation(x, y));
}

CubeItem* CubeManager::haveTouchCube(const Location& l) const {
    CubeItemBg* c = cell(l);
    if (!c || c->enterList.empty()) return nullptr;
    // Cubes are appended as they enter, so the front is the one that has overlapped the cell
    // longest.
    return c->enterList.front();
}

void CubeManager::setConnectCube(const Location& l1, const Location& l2) {
    CubeItem* a = getCubeitemWithLocation(l1);
    CubeItem* b = getCubeitemWithLocation(l2);
    if (!a || !b) return;
    a->showConnect(l2, b);
    b->showConnect(l1, a);
}

// ---- resolution ----

void CubeManager::checkAllCube() {
    if (!getCanTouch()) {
        // Refused while cubes move (a rise, a merge): it runs once they are all done, so a
        // pass asked for by an effect that ended in the middle of a move is never lost.
        resolveWhenIdle();
        return;
    }
    // Bottom row first, because setCubeStep builds on the step of the next cube below, which must
    // already belong to this pass.
    for (int y = 0; y < board::kRows; ++y)
        for (int x = 0; x < board::kColumns; ++x)
            if (CubeItem* c = getCubeitemWithLocation(makeLocation(x, y))) setCubeStep(c);
    checkConnectCubeStep();
    allCubeNextStep();
}

void CubeManager::resolveWhenIdle() {
    if (resolvePending_) return;
    resolvePending_ = true;
    endOfFrame(
        [this] {
            // Cleared first, or the call below could not queue itself again.
            resolvePending_ = false;
            checkAllCube();  // arms again while still busy
        },
        "resolveWhenIdle");
}

CubeItem* CubeManager::getDownCubeItem(CubeItem* c) {
    int x = getLocationX(c->location), y = getLocationY(c->location);
    if (y <= 0) return nullptr;
    for (int n = y - 1; n >= 0; --n) {
        Location l = makeLocation(x, n);
        if (CubeItem* d = getCubeitemWithLocation(l)) return d;
        // A cube that overlaps the cell without being registered there also blocks the column. Its
        // target is set to this cell, since setCubeStep reads target_location from whatever is
        // returned.
        if (CubeItem* t = haveTouchCube(l)) {
            t->cubeStep.target_location = l;
            return t;
        }
    }
    return nullptr;
}

void CubeManager::setCubeStep(CubeItem* c) {
    CubeItem* d = getDownCubeItem(c);
    // A merge needs an equal number below that is not itself merging away, has inTouch off and
    // canMove on. With 5s in rows 0, 1 and 2, row 1 merges into row 0, while row 2 finds its
    // neighbour already merging and only moves down to row 1.
    if (d && d->number == c->number && d->cubeStep.type != CubeStepType::MERGETO && !d->inTouch &&
        d->canMove) {
        c->cubeStep = {CubeStepType::MERGETO, d->cubeStep.target_location};
        return;
    }
    // Otherwise the cube lands one row above where the lower cube will end, or on row 0 if there
    // is none. If the cube in row 2 is bound for row 0, a cube of another number in row 4 gets row
    // 1 and MOVEDOWN; a target equal to its own cell means WAIT.
    Location target = d ? getLocation(0, 1, d->cubeStep.target_location)
                        : makeLocation(getLocationX(c->location), 0);
    c->cubeStep = {target != c->location ? CubeStepType::MOVEDOWN : CubeStepType::WAIT, target};
}

namespace {
// Rows a cube's step takes it down; a cube with no step target stays where it is.
int fallOf(CubeItem* c) {
    if (c->cubeStep.target_location.empty()) return 0;
    return board::locationY(c->location) - board::locationY(c->cubeStep.target_location);
}
}  // namespace

void CubeManager::checkConnectCubeStep() {
    // A group's steps, once decided, are not undone by a group handled later below it: a
    // member that waits because another bottom of its group cannot fall keeps waiting (left
    // to fall alone it would tear the group apart). When a later group falls less than a
    // handled member counted on, that group is handled again in another round.
    std::vector<CubeItem*> handled;
    auto isHandled = [&](CubeItem* c) {
        return std::find(handled.begin(), handled.end(), c) != handled.end();
    };
    bool again = true;
    for (int round = 0; again && round < board::kRows; ++round) {
        again = false;
        handled.clear();
        for (int y = 0; y < board::kRows; ++y)
            for (int x = 0; x < board::kColumns; ++x) {
                CubeItem* c = getCubeitemWithLocation(makeLocation(x, y));
                if (!c || c->connectList.empty() || isHandled(c)) continue;
                auto bottoms = c->getMinYCubeList();
                int b = 10;
                for (CubeItem* B : bottoms) b = std::min(b, fallOf(B));
                // The group falls only as far as its most restricted bottom cube. With falls of 3
                // and 1, the first is cut to MOVEDOWN by 1, even if it was going to merge; with 3
                // and 0 it waits.
                for (CubeItem* B : bottoms)
                    if (fallOf(B) > b) {
                        if (b == 0)
                            B->cubeStep = {CubeStepType::WAIT, B->location};
                        else
                            B->cubeStep = {CubeStepType::MOVEDOWN, getLocation(0, -b, B->location)};
                    }
                for (CubeItem* B : bottoms)
                    if (refreshConnectUpCubeStep(B, handled)) again = true;
                // Added only after the refresh, so that cuts to this group's own members do not
                // ask for another round.
                handled.push_back(c);
                c->getAllConnect();
                for (CubeItem* m : c->groupList) handled.push_back(m);
            }
    }
}

void CubeManager::refreshConnectUpCubeStep(CubeItem* c) {
    refreshConnectUpCubeStep(c, {});
}

bool CubeManager::refreshConnectUpCubeStep(CubeItem* c, const std::vector<CubeItem*>& keep) {
    // Group decisions only ever shorten falls: a cube recomputed here never falls further
    // than it was going to (that would undo a group's decision to wait).
    bool fallsLess = false;
    int x = getLocationX(c->location);
    // Goes upwards, as each setCubeStep reads the target just recomputed below it. A cube due to
    // fall 2 whose new plan is 1 takes the new plan, and true is returned if it is in keep; a new
    // plan of 3 is dropped for the old 2.
    for (int u = getLocationY(c->location) + 1; u <= board::kTopRow; ++u) {
        CubeItem* up = getCubeitemWithLocation(makeLocation(x, u));
        if (!up) continue;
        const CubeStepAction decided = up->cubeStep;
        const int before = fallOf(up);
        setCubeStep(up);
        if (fallOf(up) > before)
            up->cubeStep = decided;
        else if (fallOf(up) < before && std::find(keep.begin(), keep.end(), up) != keep.end())
            fallsLess = true;  // its group must wait for this cube: handled again
    }
    return fallsLess;
}

void CubeManager::countDown(std::shared_ptr<int> counter) {
    if (--*counter == 0) checkAllCube();
}

void CubeManager::allCubeNextStep() {
    bool rest = true;
    for (auto& [loc, c] : cubeItemList)
        if (c->cubeStep.type != CubeStepType::WAIT) rest = false;
    if (rest) {
        saveGameData();
        if (cashCount > 0) {
            GameOutlets::of(engine()).rewards->ShowCashRewardPanel(CashOrigin::Block, cashCount);
            cashCount = 0;
        }
        return;
    }
    // Starts at the number of cells, and each cell must report exactly once: immediately if it is
    // empty or its cube cannot move, otherwise when its move or merge ends. A missed report would
    // leave the board without its next pass; an extra one would start it early.
    auto counter = std::make_shared<int>(board::kCells);
    for (int y = 0; y < board::kRows; ++y)
        for (int x = 0; x < board::kColumns; ++x) {
            CubeItem* c = getCubeitemWithLocation(makeLocation(x, y));
            if (!c || !c->canMove) {
                countDown(counter);
                continue;
            }
            Location target = c->cubeStep.target_location;
            if (c->cubeStep.type != CubeStepType::MERGETO) {
                c->autoMoveTo(target, [this, c, target, counter] {
                    cubeChangeLocation(c, target);
                    countDown(counter);
                });
                continue;
            }
            c->deleteAllConnect(false);
            c->autoMoveTo(target, [this, c, target, counter] {
                // Looked up on arrival, not captured before the move. If no other cube is
                // registered there, this one takes the cell as in a plain move; otherwise it is
                // destroyed, and its starting cell reports only when the target's merge effect
                // ends.
                CubeItem* t = getCubeitemWithLocation(target);
                if (!t || t == c) {
                    cubeChangeLocation(c, target);
                    countDown(counter);
                    return;
                }
                c->goldCubeMerge();
                cubeDestory(c);
                t->mergeAction([this, counter] { countDown(counter); });
            });
        }
}

void CubeManager::cubeDestory(CubeItem* c) {
    if (c->gone) return;
    // Links, the map and the cells' enter lists hold raw pointers, so the cube is taken out of
    // them before its node is destroyed.
    c->deleteAllConnect(false);
    removeCubeItem(c);
    removeItemBgCube(c);
    c->hideLight();
    c->gone = true;
    c->canMove = true;
    engine().tweens().killTarget(c);
    // Tweens on the grey value are keyed by the field's address, so they need a kill of their own
    // besides the cube's.
    engine().tweens().killTarget(&c->shader_gray);
    c->stopAllTimers();
    if (c->delegateId()) CmDelegate.unsubscribe(c->delegateId());
    c->removeRestingBody();
    c->node()->destroy();
    // By now the cube is out of the map, so callbacks that look at the board do not find it.
    c->runAllEffectsDone();  // a shake or an explosion cut short still ends for its counter
}

void CubeManager::showSameNumLight() {
    // Each call restarts the five seconds, so the hint shows only after that long without another
    // call.
    stopTimer("light");
    after(
        5.0,
        [this] {
            auto list = cubeItemList.snapshot();
            // The first pair of equal numbers is lit and the search ends; cubes in rows below 0
            // are passed over.
            for (auto& [la, a] : list)
                for (auto& [lb, b] : list) {
                    if (a == b || a->number != b->number) continue;
                    if (getLocationY(a->location) < 0 || getLocationY(b->location) < 0) continue;
                    a->showLight();
                    b->showLight();
                    return;
                }
        },
        "light");
}

void CubeManager::hideSameNumLight() {
    stopTimer("light");
    for (auto& [loc, c] : cubeItemList.snapshot())
        if (c->LightSprite && c->LightSprite->activeSelf()) c->hideLight();
    // The hand is searched besides the map, so a lit cube being carried goes dark too.
    if (auto* touch = CubeTouch::instance(engine()))
        for (CubeItem* h : touch->heldGroup())
            if (h->LightSprite && h->LightSprite->activeSelf()) h->hideLight();
}

void CubeManager::playKnifeCut(ch::Vec3 at) {
    ++knifeCuts;
    ch::Node* cut = node()->addChild("knifeParticle");
    cut->setWorldPosition(at);
    cut->addSprite().picture = "knife_cut";
    cut->sprite()->sortingLayer = "select";
    engine().tweens().fade(cut, 0, 0.5).onComplete([cut] { cut->destroy(); });
}
