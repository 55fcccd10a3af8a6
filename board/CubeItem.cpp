/*
 * Takes one numbered cube through its life on the board: it registers with the manager, is lifted
 * with the cubes linked to it, drops or merges, rises with the board and leaves. A lift takes the
 * group off its cells, hangs the members under the lifted cube's node and replaces their resting
 * bodies with one shared moving body; exitSelect and then returnEnd undo this, in that order.
 * CubeManager keeps the register of cells, so outside the hand a cube's location and its entry
 * there must change together. Tween callbacks finish most steps, and canMove is false during
 * slides, rises, merge pulses and shakes.
 */
#include "board/CubeItem.h"
#include "board/ContactLayers.h"

#include <algorithm>
#include <cmath>

#include "board/CubeCreate.h"
#include "board/CubeItemBg.h"
#include "board/CubeManager.h"
#include "board/CubeMergeEvent.h"
#include "board/CubeTouch.h"
#include "economy/GameDataManager.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/tween/Tween.h"
#include "outlets/GameOutlets.h"
#include "storage/Config.h"
#include "storage/SaveDataManger.h"

using board::makeLocation;

namespace {
CubeManager& cm(const ch::Engine& e) {
    return *CubeManager::instance(e);
}
CubeCreate& cc(const ch::Engine& e) {
    return *CubeCreate::instance(e);
}
// True until the saved flag Sg_new_user reads true; while it holds, drops are checked against the
// taught column.
bool guideUnfinished(const ch::Engine& e) {
    return !SaveDataManger::of(e).GetBool(Config::Sg_new_user);
}
// Half the edge of a collision box. With cube_x at 1.0 this is 0.4, so a box is 0.8 wide and two
// cubes 1.0 apart keep a gap of 0.2 between their boxes.
float cubeHalf(const ch::Engine& e) {
    return cc(e).cube_x * 0.4f;
}
}  // namespace

uint64_t CubeItem::cubeId() const {
    return node()->id();
}

// An id is looked up in the living list instead of keeping a pointer, so a cube that was destroyed
// since gives nullptr and is not touched. Id 0 stands for no cube, and without a manager nothing
// can be found.
CubeItem* CubeItem::fromId(const ch::Engine& engine, uint64_t id) {
    if (!CubeManager::instance(engine) || id == 0) return nullptr;
    for (CubeItem* c : cm(engine).livingCubes)
        if (c->cubeId() == id) return c;
    return nullptr;
}

// Stricter than fromId: a cube already marked gone stays in livingCubes until onDestroy, and a
// delayed callback must not act on it.
CubeItem* CubeRef::get() const {
    if (!engine) return nullptr;
    CubeItem* c = CubeItem::fromId(*engine, id);
    return c && !c->gone ? c : nullptr;
}

// Keeps the callback under a token until runEffectDone or runAllEffectsDone takes it out.
// Whichever comes first runs it and the other then finds nothing, so it runs at most once.
int CubeItem::addEffectDone(std::function<void()> done) {
    effectsDone_.push_back({++nextEffect_, std::move(done)});
    return nextEffect_;
}

void CubeItem::runEffectDone(int token) {
    for (auto it = effectsDone_.begin(); it != effectsDone_.end(); ++it)
        if (it->first == token) {
            // The callback is moved out and its entry erased before the call, because the callback
            // may add or run other effects and so change the vector. The loop returns straight
            // after for the same reason: its iterator is no longer valid.
            auto done = std::move(it->second);
            effectsDone_.erase(it);
            if (done) done();
            return;
        }
}

void CubeItem::runAllEffectsDone() {
    // The list is emptied before the first call, so an effect registered by a callback goes into a
    // new list and is not run in this pass.
    auto all = std::move(effectsDone_);
    effectsDone_.clear();
    for (auto& [token, done] : all)
        if (done) done();
}

void CubeItem::awake() {
    canMove = true;
    connectList.clear();
    cubeStep = CubeStepAction{};
    if (CubeManager::instance(engine())) {
        // The handler captures this, so the subscription must end with the cube; onDestroy uses
        // delegateId_ for that.
        delegateId_ = cm(engine()).CmDelegate.subscribe([this](CubeDelegateType t) {
            switch (t) {
                case CubeDelegateType::ADD:
                    moveUp();
                    break;
                case CubeDelegateType::GAMEOVER:
                    gameOverGray();
                    break;
                case CubeDelegateType::KNIFESKILL:
                    deleteAllConnect(true);
                    break;
            }
        });
        cm(engine()).livingCubes.push_back(this);
    }
}

void CubeItem::onDestroy() {
    // Tween callbacks capture this, so they are stopped before anything is taken apart.
    engine().tweens().killTarget(this);
    // gameOverGray gives its tween the address of shader_gray as target, so killing the tweens of
    // this does not reach it.
    engine().tweens().killTarget(&shader_gray);
    if (!CubeManager::instance(engine())) return;
    if (delegateId_) cm(engine()).CmDelegate.unsubscribe(delegateId_);
    delegateId_ = 0;
    std::erase(cm(engine()).livingCubes, this);
    // Links and cell lists never point at a cube that is gone.
    for (CubeItem* c : cm(engine()).livingCubes) {
        std::erase(c->connectList, this);
        std::erase(c->groupList, this);
        std::erase(c->riders, this);
        if (c->carrier == this) c->carrier = nullptr;
    }
    cm(engine()).removeItemBgCube(this);
    cm(engine()).removeCubeItem(this);
    removeRestingBody();
    if (heldBody) engine().physics().destroyBody(heldBody);
    heldBody = {};
}

void CubeItem::update(float) {
    // Group members hold the same body but hang under the lifted cube's node. Only the cube with
    // isSelect copies the body's position, and the members move along as its children.
    if (heldBody && isSelect) {
        ch::Vec2 p = engine().physics().position(heldBody);
        node()->setWorldPosition({p.x, p.y, 0});
    }
    // The material follows the grey-out and the dissolve (written when they change: a
    // lookup by name for every cube every frame is a tenth of a frame's cost).
    if (shader_gray != drawnGray_ || clip != drawnClip_)
        if (ch::SpritePart* sprite = node()->sprite()) {
            sprite->floatParams["_Gary"] = drawnGray_ = shader_gray;
            sprite->floatParams["_Clip"] = drawnClip_ = clip;
        }
}

void CubeItem::fixedUpdate(float) {
    auto& ph = engine().physics();
    if (heldBody && isSelect) {
        ch::Vec2 p = ph.position(heldBody);
        node()->setWorldPosition({p.x, p.y, 0});
        // The pointer under a full-screen surface is not the player's hand (see CubeTouch).
        if (!engine().pointerTaken())
            ph.moveTowards(heldBody, engine().camera().screenToWorld(engine().input().position()));
    }
    // A resting body follows its cube only when the cube moved (most rest for many steps).
    if (restingBody) {
        // An exact comparison is enough here: restingAt_ is a copy of an earlier reading, first
        // taken in makeRestingBody, so a cube that did not move compares equal.
        const ch::Vec2 at = node()->worldPosition().xy();
        if (at.x != restingAt_.x || at.y != restingAt_.y) {
            ph.setPosition(restingBody, at);
            restingAt_ = at;
        }
    }
}

ch::Vec3 CubeItem::position() const {
    return node()->worldPosition();
}

// The marker node's active state is itself the record that the cube carries gold. setMarker
// switches it and goldCubeMerge reads and clears it; no separate flag has to be kept in step.
bool CubeItem::goldOn() const {
    return GoldCubeSprite && GoldCubeSprite->activeSelf();
}
bool CubeItem::puzzleOn() const {
    return PuzzleCubeSprite && PuzzleCubeSprite->activeSelf();
}
bool CubeItem::cashOn() const {
    return CashCubeSprite && CashCubeSprite->activeSelf();
}
bool CubeItem::keyOn() const {
    return KeyCubeSprite && KeyCubeSprite->activeSelf();
}

// A marker takes the cube's current layer as it is switched on, because SetSpriteLayer passes over
// inactive markers and it may have missed a change.
void CubeItem::setMarker(ch::Node* marker, bool on) {
    if (!marker) return;
    marker->setActive(on);
    if (on && marker->sprite()) marker->sprite()->sortingLayer = spriteLayer;
}

void CubeItem::setNumber(int n) {
    number = n;
    refreshFace();
}

// The picture depends on the location as well as the number, so it needs a refresh after either
// one changes.
void CubeItem::refreshFace() {
    // A cube of the incoming row gets its number only at the rise: until then it shows none.
    if (auto* s = node()->sprite())
        s->picture = board::locationY(location) == board::kIncomingRow
                         ? "cube_wait"
                         : cc(engine()).cubeFace(number);
}

// The name is also stored in spriteLayer, so that a marker switched on later is drawn on the same
// layer as its cube.
void CubeItem::SetSpriteLayer(const std::string& layer) {
    spriteLayer = layer;
    if (auto* s = node()->sprite()) s->sortingLayer = layer;
    for (ch::Node* m : {GoldCubeSprite, PuzzleCubeSprite, CashCubeSprite, KeyCubeSprite})
        if (m && m->activeSelf() && m->sprite()) m->sprite()->sortingLayer = layer;
}

// ---- links and groups ----

ch::Node* CubeItem::connector(const std::string& name) const {
    return node()->find(name);
}

namespace {
// The connector facing `other` from `self`, or "" when the two are not neighbours.
std::string facing(const Location& self, const Location& other) {
    // Only cells that share an edge count. From (2,3), cell (2,4) gives connect_up and (1,3) gives
    // connect_left, while the diagonal (3,4) gives an empty name.
    int a = board::locationX(self), b = board::locationY(self);
    int c = board::locationX(other), d = board::locationY(other);
    if (a == c && d == b + 1) return "connect_up";
    if (a == c && b == d + 1) return "connect_down";
    if (b == d && c == a + 1) return "connect_right";
    if (b == d && a == c + 1) return "connect_left";
    return "";
}
}  // namespace

// Makes one half of a link: this cube's connector and its connectList entry. The neighbour needs
// its own call, since deleteAllConnect and getAllConnect expect links to be held on both sides.
// Cells that are not neighbours change nothing.
void CubeItem::showConnect(const Location& other, CubeItem* cube) {
    std::string name = facing(location, other);
    if (name.empty()) return;
    if (auto* n = connector(name)) n->setActive(true);
    connectList.push_back(cube);
}

// Switches off the picture only. The entry in connectList is left for the caller to remove, as
// deleteOneConnect and deleteAllConnect do.
void CubeItem::hideConnect(const Location& other) {
    std::string name = facing(location, other);
    if (name.empty()) return;
    if (auto* n = connector(name)) n->setActive(false);
}

// Follows links depth first from this cube and rebuilds groupList without the cube itself. In a
// chain A-B-C, a call on A gives B and C. The check against groupList also ends the walk when
// links form a ring, as in a two by two block.
void CubeItem::getAllConnect() {
    groupList.clear();
    std::function<void(const std::vector<CubeItem*>&)> walk = [&](const std::vector<CubeItem*>& l) {
        for (CubeItem* e : l) {
            if (e == this || std::find(groupList.begin(), groupList.end(), e) != groupList.end())
                continue;
            groupList.push_back(e);
            walk(e->connectList);
        }
    };
    walk(connectList);
}

// The cubes that must move with this one: those reached by links, plus those still in the same
// hand. The second part matters when a knife skill cuts links during a carry, because the riders
// still hang under the lifted cube. The result leaves out this cube, and groupList is rebuilt on
// the way.
std::vector<CubeItem*> CubeItem::handMates() {
    getAllConnect();
    std::vector<CubeItem*> out = groupList;
    // A rider finds the group through its carrier, and the lifted cube is its own top when it has
    // riders. With neither, the links alone decide.
    CubeItem* top = carrier ? carrier : (riders.empty() ? nullptr : this);
    if (!top) return out;
    std::vector<CubeItem*> hand = top->riders;
    hand.insert(hand.begin(), top);
    for (CubeItem* m : hand)
        if (m != this && !m->gone && std::find(out.begin(), out.end(), m) == out.end())
            out.push_back(m);
    return out;
}

// The connector is found from the two locations, so both cubes must still be neighbours by
// location when this is called. Moving a whole group keeps that true, as its members shift by the
// same offset.
void CubeItem::deleteOneConnect(CubeItem* cube) {
    std::erase(connectList, cube);
    hideConnect(cube->location);
}

// Takes the link away on both sides, so no neighbour keeps an entry for this cube. With isSkill a
// cut is played halfway between the two: cubes at x 0 and x 0.8 show it at x 0.4.
void CubeItem::deleteAllConnect(bool isSkill) {
    if (connectList.empty()) return;
    auto list = connectList;
    for (CubeItem* p : list) {
        if (isSkill) cm(engine()).playKnifeCut((position() + p->position()) * 0.5f);
        p->deleteOneConnect(this);
        hideConnect(p->location);
    }
    connectList.clear();
}

// True when the list holds neither this cube nor one of its mates, so a group is not blocked by
// its own members. An empty list also gives true, which is why the caller tests for emptiness
// first.
bool CubeItem::checkItemList(const std::vector<CubeItem*>& list) {
    const std::vector<CubeItem*> group = handMates();
    for (CubeItem* e : list) {
        if (e == this) return false;
        if (std::find(group.begin(), group.end(), e) != group.end()) return false;
    }
    return true;
}

// The lowest member of each column the group covers, as these are the ones that meet something
// first when it falls. Members at (2,3), (2,4) and (3,4) give (2,3) and (3,4). This cube is in the
// walk, so the result is never empty and getMinYCube can start from front().
std::vector<CubeItem*> CubeItem::getMinYCubeList() {
    std::vector<CubeItem*> walk = handMates();
    walk.push_back(this);
    std::vector<CubeItem*> result;
    for (CubeItem* m : walk) {
        int x = board::locationX(m->location), y = board::locationY(m->location);
        bool found = false;
        for (CubeItem*& r : result)
            if (board::locationX(r->location) == x) {
                found = true;
                if (y < board::locationY(r->location)) r = m;
            }
        if (!found) result.push_back(m);
    }
    return result;
}

CubeItem* CubeItem::getMinYCube() {
    auto list = getMinYCubeList();
    CubeItem* best = list.front();
    for (CubeItem* c : list)
        if (board::locationY(c->location) < board::locationY(best->location)) best = c;
    return best;
}

// ---- pick-up and drop ----

void CubeItem::enterSelect() {
    if (mergeObj) mergeObj->setActive(false);
    if (lizi) lizi->setActive(true);
    SetSpriteLayer("select");
    inTouch = true;
    cm(engine()).removeCubeItem(this);
    riders.clear();
    if (!connectList.empty()) {
        getAllConnect();
        // riders keeps its own copy of the group. groupList is rebuilt from the links on later
        // calls and would lose a member whose links are cut in the hand.
        riders = groupList;
        for (CubeItem* m : groupList) {
            if (m->mergeObj) m->mergeObj->setActive(false);
            m->node()->setParent(node(), true);
            m->SetSpriteLayer("select");
            m->inTouch = true;
            m->carrier = this;
            cm(engine()).removeCubeItem(m);
        }
    }
    initRigidBody();
    std::vector<CubeItem*> list = groupList;
    // groupList is refreshed above only when there are links. Without them it may still hold an
    // earlier group, so it is not used.
    if (connectList.empty()) list.clear();
    list.push_back(this);
    cm(engine()).setAllSelectNumberLayer(list);
    if (guideUnfinished(engine())) GameOutlets::of(engine()).guide->hideStep();
}

// Builds one dynamic body with a box for each member, so the group collides as one rigid shape.
// The resting bodies go first, or the held body would meet the static boxes of its own cubes. It
// reads groupList as enterSelect left it.
void CubeItem::initRigidBody() {
    auto& ph = engine().physics();
    std::vector<CubeItem*> members;
    if (!connectList.empty()) members = groupList;
    removeRestingBody();
    for (CubeItem* m : members) m->removeRestingBody();
    ch::BodyDef def;
    def.type = ch::BodyType::Dynamic;
    def.position = position().xy();
    def.userData = cubeId();
    def.mass = 100;
    // A bullet body gets continuous collision checks, so a fast drag does not jump through a
    // resting cube between two steps.
    def.bullet = true;
    def.fixedRotation = true;
    def.gravityScale = 0;
    heldBody = ph.createBody(def);
    float h = cubeHalf(engine());
    auto addFixture = [&](CubeItem* c) {
        // The box sits at the member's offset from the lifted cube: a member 0.9 to the right gets
        // its box at (0.9, 0). It carries the member's own id, so a contact can tell which cube of
        // the group was touched.
        c->heldFixture = ph.addBox(
            heldBody, ch::boxFixture({h, h}, board::layers::heldCube(board::layers::kFirstHeld),
                                     c->cubeId(), (c->position() - position()).xy()));
        c->heldBody = heldBody;
    };
    addFixture(this);
    for (CubeItem* m : members) addFixture(m);
}

void CubeItem::returnBack() {
    Location target = getGroupHighestLocation();
    if (guideUnfinished(engine())) {
        auto& m = cm(engine());
        // A step past the end of the taught list keeps using its last column.
        int step = std::clamp(m.teach_touch_step, 0, int(m.teach_move_plain_list.size()) - 1);
        // During the guide a drop in another column sends the group back to where it was lifted,
        // and teach_touch_step does not advance, so the same move is asked for again.
        if (board::locationX(target) != m.teach_move_plain_list[step]) {
            Location back = location;
            exitSelect(back);
            canMove = false;
            engine()
                .tweens()
                .move(node(), cc(engine()).cellPosition(back), 0.3)
                .setEase(ch::kDefaultEase)
                .setTarget(this)
                .onComplete([this] {
                    canMove = true;
                    returnEnd();
                    if (cm(engine()).getCanTouch())
                        GameDataManager::instance(engine())->addComboScore();
                });
            return;
        }
        ++m.teach_touch_step;
        GameOutlets::of(engine()).guide->nextStep();
    }
    // The cells are claimed before the slide starts, so the target already counts as occupied
    // while the cube is still on its way.
    exitSelect(target);
    autoMoveTo(target, [this] {
        // The members leave the lifted cube's node before the board is checked, so the check works
        // on cubes that are no longer a held group.
        returnEnd();
        cm(engine()).checkAllCube();
        if (cm(engine()).getCanTouch()) GameDataManager::instance(engine())->addComboScore();
    });
}

namespace {
// Every member's cell of a placement is on the board and free.
bool placementFits(const CubeManager& board,
                   const std::vector<std::pair<CubeItem*, std::pair<int, int>>>& members, int dx,
                   int dy) {
    // The members' cells are those from before the lift. enterSelect took the held cubes out of
    // the registry, so the group does not block its own old cells.
    for (auto& [c, at] : members) {
        int x = at.first + dx, y = at.second + dy;
        if (!board::isCell(x, y)) return false;
        if (board.cellTaken(makeLocation(x, y))) return false;
    }
    return true;
}
}  // namespace

// Answers the cell where this cube lands, with the whole group in mind. It takes the nearest cell,
// shifts it so that the columns fit, lets the lowest cubes fall until one is stopped, and then
// tests the full placement, with fallbacks if it does not fit. It changes no cube's location;
// exitSelect does that.
Location CubeItem::getGroupHighestLocation() {
    int px = board::locationX(location), py = board::locationY(location);
    // Nearest cell to where the cube is now; the earlier cell wins a tie.
    CubeItemBg* nearest = nullptr;
    float best = 0;
    ch::Vec3 here = position();
    for (auto& [loc, cell] : cm(engine()).cubeItemBGList) {
        float d = ch::distance(here, cell->node()->worldPosition());
        if (!nearest || d < best) {
            nearest = cell;
            best = d;
        }
    }
    if (!nearest) return location;
    int a = board::locationX(nearest->location), c = board::locationY(nearest->location);

    auto bottoms = getMinYCubeList();  // recomputes the group
    std::vector<CubeItem*> all = handMates();
    all.push_back(this);
    // A group held so that a member's column falls outside the board lands shifted sideways
    // just enough to fit: the player meant the nearest column that can take the group.
    int minX = 99, maxX = -99;
    for (CubeItem* m : all) {
        minX = std::min(minX, board::locationX(m->location));
        maxX = std::max(maxX, board::locationX(m->location));
    }
    // For a group in columns 1 and 2 with this cube in column 2, a nearest column of 0 gives dx
    // -2, which would put the other member at -1. dx then becomes -1 and the group lands in
    // columns 0 and 1.
    int dx = a - px;
    if (minX + dx < 0) dx = -minX;
    if (maxX + dx > board::kColumns - 1) dx = board::kColumns - 1 - maxX;
    a = px + dx;
    int dy = c - py;

    bool haveWinner = false;
    int bestOffset = 0;
    // Each lowest cube is dropped from its hovering row to the first blocked cell, and the largest
    // offset wins because that cube is stopped first. With two such cubes on row 1, a block at row
    // 2 under one gives offset 2 and a block at row 0 under the other gives 0, so both land on row
    // 3.
    for (CubeItem* b : bottoms) {
        int bx = board::locationX(b->location), by = board::locationY(b->location);
        if (by + dy < 0) continue;
        int h = bx + dx;
        for (int u = by + dy; u >= 0; --u) {
            Location l = makeLocation(h, u);
            bool blocked = cm(engine()).cellTaken(l);
            if (!blocked) {
                // A cell free in the registry still blocks when its enterList holds cubes and none
                // of them belongs to this group.
                if (CubeItemBg* cell = cm(engine()).cell(l))
                    blocked = !cell->enterList.empty() && checkItemList(cell->enterList);
            }
            if (blocked) {
                int offset = (u + 1) - by;
                if (!haveWinner || offset > bestOffset) {
                    haveWinner = true;
                    bestOffset = offset;
                }
                break;
            }
        }
    }
    int minY = board::locationY(getMinYCube()->location);
    int ty = std::max(0, py + bestOffset);
    // When nothing stopped the fall, or the lowest member would end below row 0, the group is set
    // on the floor. With this cube on row 4 and the lowest member on row 3, ty is 1 and that
    // member lands on row 0.
    if (!(haveWinner && ty - (py - minY) >= 0)) ty = py - minY;
    int dyFinal = ty - py;

    std::vector<std::pair<CubeItem*, std::pair<int, int>>> members;
    for (CubeItem* m : all)
        members.push_back({m, {board::locationX(m->location), board::locationY(m->location)}});
    if (placementFits(cm(engine()), members, dx, dyFinal)) return makeLocation(a, ty);
    // The rules above can answer a cell that is taken or off the board (a group released
    // high with a member above the top row, or a column that filled up while the group was
    // carried). The group then goes to the lowest free placement in the same column, else
    // back where it was lifted from, else the nearest column that takes it.
    for (int up = dyFinal; up < board::kRows; ++up)
        if (placementFits(cm(engine()), members, dx, up)) return makeLocation(a, py + up);
    // Offset 0, 0 means the cells the group was lifted from, or the ones they rose to during the
    // carry.
    if (placementFits(cm(engine()), members, 0, 0)) return location;
    // Columns are tried outwards from the wanted one, left before right: with dx 2 the order is 1,
    // 3, 0, 4. Rows go from the bottom up, so the lowest placement in a column is found first.
    for (int dist = 1; dist < board::kColumns; ++dist)
        for (int side : {-1, 1}) {
            int ddx = dx + side * dist;
            for (int ddy = -board::kRows; ddy < board::kRows; ++ddy)
                if (placementFits(cm(engine()), members, ddx, ddy))
                    return makeLocation(px + ddx, py + ddy);
        }
    ch::Log::write("CubeItem: no free cells for the held group; it goes back to its cells");
    return location;
}

void CubeItem::exitSelect(const Location& target) {
    auto& ph = engine().physics();
    if (heldBody) ph.destroyBody(heldBody);
    // The members are gathered while riders is still filled and before a location changes. They
    // share the one body destroyed above, so their handles are only cleared.
    const std::vector<CubeItem*> members = handMates();
    heldBody = {};
    heldFixture = {};
    for (CubeItem* m : members) {
        m->heldBody = {};
        m->heldFixture = {};
    }
    cm(engine()).showSameNumLight();
    if (mergeObj) mergeObj->setActive(true);
    if (lizi) lizi->setActive(false);
    inTouch = false;
    // The offset is taken before location is overwritten and then applied to the whole group. A
    // move from (1,2) to (3,0) is 2, -2, so a member at (1,3) goes to (3,1).
    int dx = board::locationX(target) - board::locationX(location);
    int dy = board::locationY(target) - board::locationY(location);
    for (CubeItem* m : members) {
        if (m->mergeObj) m->mergeObj->setActive(true);
        Location l = CubeManager::getLocation(dx, dy, m->location);
        cm(engine()).addCubeItem(l, m);
        m->location = l;
        m->inTouch = false;
    }
    cm(engine()).addCubeItem(target, this);
    location = target;
    // The body is made where the cube is now, which may be short of its target cell; fixedUpdate
    // carries it along during the slide.
    makeRestingBody();
    for (CubeItem* m : members) m->makeRestingBody();
    cm(engine()).clearAllCubeItmeBg();
}

// Compares x and y with a tolerance of 0.0001, since a tween or a physics step seldom ends on the
// exact float. Depth is ignored.
bool CubeItem::onCell(const Location& loc) const {
    ch::Vec3 p = cc(engine()).cellPosition(loc);
    ch::Vec3 here = node()->worldPosition();
    return std::fabs(p.x - here.x) < 1e-4f && std::fabs(p.y - here.y) < 1e-4f;
}

// If the cube is already on the cell, finish runs before this call returns, so a caller must have
// its state ready by then. Otherwise finish runs when the slide ends.
void CubeItem::autoMoveTo(const Location& target, std::function<void()> finish) {
    canMove = false;
    if (onCell(target)) {
        canMove = true;
        if (finish) finish();
        return;
    }
    cm(engine()).addAirWall(location, target);
    movingTo = target;
    engine()
        .tweens()
        .move(node(), cc(engine()).cellPosition(target), cm(engine()).move_time)
        .setEase(ch::kDefaultEase)
        .setTarget(this)
        .onComplete([this, target, finish = std::move(finish)] {
            movingTo.clear();
            cm(engine()).removeAirWall(location, target);
            canMove = true;
            if (finish) finish();
        });
}

void CubeItem::returnEnd() {
    if (guideUnfinished(engine())) GameOutlets::of(engine()).guide->showStep();
    SetSpriteLayer("cube");
    for (CubeItem* m : handMates()) {
        // Only cubes that really hang under this node go back to the builder's node; a mate found
        // through links alone keeps its parent.
        if (m->node()->parent() == node()) m->node()->setParent(cm(engine()).builderNode(), true);
        m->SetSpriteLayer("cube");
    }
    // The hand is dissolved last, because handMates above needs riders to find members whose links
    // were cut.
    for (CubeItem* m : riders)
        if (m->carrier == this) m->carrier = nullptr;
    riders.clear();
}

// ---- merges ----

std::vector<std::pair<CubeItem*, CubeItem*>> CubeItem::getMergeConnectList(CubeItem* target) {
    // Pairs each mate with the cube on the cell it would come down on; a mate over an empty cell
    // makes no pair. If this cube goes from (1,4) to a target at (2,3), a mate at (2,4) is paired
    // with the cube at (3,3).
    int dx = board::locationX(target->location) - board::locationX(location);
    int dy = board::locationY(target->location) - board::locationY(location);
    std::vector<std::pair<CubeItem*, CubeItem*>> pairs;
    for (CubeItem* p : handMates()) {
        if (p == this) continue;
        if (CubeItem* q =
                cm(engine()).getCubeitemWithLocation(CubeManager::getLocation(dx, dy, p->location)))
            pairs.push_back({p, q});
    }
    return pairs;
}

void CubeItem::moveToMerge(CubeItem* target) {
    // A group that merges into the top row from above would put a member over the board,
    // where no cell holds it and no save can take it back: that contact makes no merge and
    // the group stays in the hand.
    {
        // These checks come before the first change, so an early return leaves the hand exactly as
        // it was.
        int dx = board::locationX(target->location) - board::locationX(location);
        int dy = board::locationY(target->location) - board::locationY(location);
        for (CubeItem* m : handMates()) {
            int x = board::locationX(m->location) + dx, y = board::locationY(m->location) + dy;
            if (!board::isBoardPlace(x, y)) return;
            // Nor may a member come down on a cube of another number: the two cannot merge,
            // and one cell cannot hold both (one would be lost).
            CubeItem* q = cm(engine()).getCubeitemWithLocation(makeLocation(x, y));
            if (q && q != target && q->number != m->number) return;
        }
    }
    // The pairs must be found before exitSelect. It registers the members on these same cells, and
    // a later lookup could find the member in place of the cube it meets.
    auto pairs = getMergeConnectList(target);
    CubeItem* s = nullptr;
    if (isSelect) {
        isSelect = false;
        node()->setWorldPosition(target->position());
        exitSelect(target->location);
        s = this;
    } else {
        // The contact came from a rider, so the cube that is really held has to be found and put
        // down. If no mate is held, there is nothing to merge.
        for (CubeItem* m : handMates())
            if (m->isSelect) s = m;
        if (!s) return;
        s->isSelect = false;
        // The held cube keeps its offset from this one. With this cube at (2,3), the held one at
        // (1,3) and the target at (4,1), the held cube goes to (3,1).
        int dx = board::locationX(s->location) - board::locationX(location);
        int dy = board::locationY(s->location) - board::locationY(location);
        Location cellLoc = CubeManager::getLocation(dx, dy, target->location);
        s->node()->setWorldPosition(cc(engine()).cellPosition(cellLoc));
        s->exitSelect(cellLoc);
    }
    // The members are taken off the held cube's node before cubes are passed to cubeDestory, so
    // none still hangs under a cube that is leaving.
    s->returnEnd();
    for (auto& [p, q] : pairs) {
        // The incoming cube's links are cut and its bonus paid while it still exists. The cube
        // that stays pays its own bonus in mergeAction.
        p->deleteAllConnect(false);
        p->goldCubeMerge();
        cm(engine()).cubeDestory(p);
        q->mergeAction({});
    }
    deleteAllConnect(false);
    // The touch handler drops its pointer before this cube is passed to cubeDestory.
    if (auto* touch = CubeTouch::instance(engine())) touch->selectCube = nullptr;
    goldCubeMerge();
    target->mergeAction({});
    cm(engine()).cubeDestory(this);
    cm(engine()).recoverAllSelectNumberLayer();
    if (guideUnfinished(engine())) {
        ++cm(engine()).teach_touch_step;
        GameOutlets::of(engine()).guide->nextStep();
    }
}

// The cube that stays goes up by one. A number n weighs 2 to the power n, as the sum in
// afterMergePulse shows, so two 3s (8 + 8) become one 4 (16).
void CubeItem::mergeAction(std::function<void()> finish) {
    canMove = false;
    setNumber(number + 1);
    if (!connectList.empty()) deleteAllConnect(false);
    // In a merge from the hand, exitSelect has just registered the incoming cube on this cell.
    // Registering again gives the cell back to the cube that stays.
    cm(engine()).addCubeItem(location, this);
    // The comparison uses the raised number: a 3 that has just become a 4 takes the contact layer
    // of a 4 in the hand.
    if (auto* touch = CubeTouch::instance(engine()))
        for (CubeItem* h : touch->heldGroup())
            if (h->number == number) setContactLayer(h->contactLayer);
    GameDataManager::instance(engine())->addScore(number);
    if (CubeItemBg* cell = cm(engine()).cell(location)) cell->playMergeParticle(number);
    goldCubeMerge();
    cm(engine()).openStopReturn(location);
    GameOutlets::of(engine()).sound->playMergeSound();
    GameOutlets::of(engine()).animation->CubeMerge(
        node(), [cube = ref(), finish = std::move(finish)]() mutable {
            // The pulse's sequence outlives a cube destroyed while it grows.
            CubeItem* self = cube.get();
            if (!self) return;
            self->afterMergePulse(std::move(finish));
        });
}

// The second half of a merge, run when the pulse ends. A cube of the highest number dissolves and
// leaves before the board is checked; any other number has the board checked at once. Both ways
// call finish last.
void CubeItem::afterMergePulse(std::function<void()> finish) {
    GameOutlets::of(engine()).task->mergeNumber(number);
    cm(engine()).closeStopReturn(location);
    canMove = true;
    auto& m = cm(engine());
    if (number == kHighestNumber) {
        disappear_material = true;
        ++m.maxNumberCount;
        ++m.nowMax;
        if (SaveDataManger::of(engine()).GetInt(Config::Sg_max_number) < m.nowMax)
            SaveDataManger::of(engine()).SetInt(Config::Sg_max_number, m.nowMax);
        GameDataManager::instance(engine())->notify(DataType::MAXCOUNT,
                                                    std::to_string(m.maxNumberCount));
        // Counts the dissolve as running until its callback takes it back. canMove is already true
        // by now, so animating() does not report this wait.
        ++m.pendingEffects;
        // clip climbs to 1.3 in 2 seconds after a delay of 0.2, and update passes it to the
        // material. The cube is removed about 2.2 seconds after the pulse.
        engine()
            .tweens()
            .value([this] { return clip; }, [this](float v) { clip = v; }, 1.3f, 2.0)
            .setDelay(0.2)
            .setEase(ch::kDefaultEase)
            .setTarget(this)
            .onComplete([this, finish = std::move(finish)] {
                auto& mm = cm(engine());
                --mm.pendingEffects;
                GameDataManager::instance(engine())->mergeNumberGoldReward(kHighestNumber);
                // A removed cube's weight is added here, so the total is not lost with it; a
                // number of 10 adds 1024. The 64-bit one keeps the shift from overflowing an int.
                mm.weightTaken += 1LL << number;
                mm.cubeDestory(this);
                mm.checkAllCube();
                if (mm.getCanTouch()) GameDataManager::instance(engine())->addComboScore();
                mm.checkMoveUp();
                if (finish) finish();
            });
        return;
    }
    // The reward is paid for a new record only. With nowMax 6 and no highest cube made yet, the
    // first 7 pays and sets nowMax to 7; the next 7 pays nothing.
    if (m.nowMax < number) {
        m.nowMax = number + m.maxNumberCount;
        if (SaveDataManger::of(engine()).GetInt(Config::Sg_max_number) < m.nowMax)
            SaveDataManger::of(engine()).SetInt(Config::Sg_max_number, m.nowMax);
        GameDataManager::instance(engine())->mergeNumberGoldReward(number);
    }
    m.checkAllCube();
    if (m.getCanTouch()) GameDataManager::instance(engine())->addComboScore();
    m.checkMoveUp();
    if (finish) finish();
}

// Each marker is switched off before its bonus is given, so a second call on the same cube pays
// nothing. A merge calls this on both the cube that leaves and the one that stays.
void CubeItem::goldCubeMerge() {
    if (goldOn()) {
        setMarker(GoldCubeSprite, false);
        // The balance is read for the event, which reports the total after the bonus: 20 saved is
        // sent as 25.
        int gold = SaveDataManger::of(engine()).GetInt(Config::Sg_gold);
        GameOutlets::of(engine()).attribution->PostEvent(
            EVENT_ID::money_change,
            {"gold", "5", "金币方块奖励", std::to_string(gold + 5),
             std::to_string(SaveDataManger::of(engine()).GetInt(Config::Sg_allstart))});
        GameOutlets::of(engine()).animation->GoldPointMove(5, position(), 0.8f);
    }
    if (puzzleOn()) {
        setMarker(PuzzleCubeSprite, false);
        GameOutlets::of(engine()).rewards->ShowPuzzleRewardPanel(1);
    }
    if (cashOn()) {
        setMarker(CashCubeSprite, false);
        ++cm(engine()).cashCount;
    }
}

// Fades the light in and out in 0.6 second rounds without end, starting from transparent.
// hideLight stops it, or onDestroy through the target.
void CubeItem::showLight() {
    if (!LightSprite) return;
    LightSprite->setActive(true);
    if (auto* s = LightSprite->sprite()) s->color.a = 0;
    auto& tw = engine().tweens();
    auto seq = tw.sequence();
    seq.append(tw.fade(LightSprite, 1, 0.3));
    seq.append(tw.fade(LightSprite, 0, 0.3));
    seq.setLoops(-1).setTarget(this);
    lightSeq = seq;
}

void CubeItem::hideLight() {
    lightSeq.kill();
    lightSeq = ch::Tween{};
    if (LightSprite) LightSprite->setActive(false);
}

// ---- broadcast handlers ----

void CubeItem::moveUp() {
    if (gone) return;
    // The old row is kept for the callback, because location already names the new row when the
    // tween ends.
    int y0 = board::locationY(location);
    if (inTouch) {
        // A cube in the hand keeps out of the registry; its lift-off cell rises with the board.
        location = CubeManager::getLocation(0, 1, location);
        return;
    }
    canMove = false;
    Location up = CubeManager::getLocation(0, 1, location);
    // The registry moves at once and the picture follows, so lookups during the rise see the new
    // cell.
    cm(engine()).cubeChangeLocation(this, up);
    engine()
        .tweens()
        .move(node(), cc(engine()).cellPosition(up), 0.3)
        .setEase(ch::kDefaultEase)
        .setTarget(this)
        .onComplete([this, y0] {
            // Only a cube that came from the incoming row changes to the normal layer and saves
            // the game; those already on the board just rise.
            if (y0 == board::kIncomingRow) {
                SetSpriteLayer("cube");
                for (ch::Node* child : node()->children())
                    if (child->sprite()) child->sprite()->sortingLayer = "cube";
                cm(engine()).saveGameData();
            }
            canMove = true;
        });
}

void CubeItem::gameOverGray() {
    if (gone) return;
    // A random wait in steps of 0.4 seconds makes the cubes turn grey one after another: a draw of
    // 3 waits 1.2 seconds.
    double wait = engine().random().range(0, 4) * 0.4;
    after(
        wait,
        [this] {
            engine()
                .tweens()
                .value([this] { return shader_gray; }, [this](float v) { shader_gray = v; }, 1.0f,
                       1.0)
                .setEase(ch::Ease::Linear)
                .setTarget(&shader_gray);
        },
        "gray");
}

// Shakes the cube for 1.1 seconds, then turns it and throws it sideways and down. finish is kept
// under a token and not in the tween, so runAllEffectsDone can still run it if the cube goes
// early.
void CubeItem::ShakeAction(std::function<void()> finish) {
    canMove = false;
    const int token = addEffectDone(std::move(finish));
    auto& rnd = engine().random();
    int randomness = rnd.range(0, 90);
    (void)randomness;  // the shake curve of our tween engine has no randomness setting
    int direction = rnd.range(-1, 1);
    float angle = static_cast<float>(rnd.range(0, 180));
    auto& tw = engine().tweens();
    tw.shakePosition(node(), 1.1, 0.06f, 17)
        .setEase(ch::Ease::InQuint)
        .setTarget(this)
        .onComplete([this, direction, angle, token]() mutable {
            auto& t = engine().tweens();
            t.rotate(node(), angle, 0.8).setEase(ch::kDefaultEase).setTarget(this);
            float x0 = node()->worldPosition().x;
            float x1 = x0 + (direction >= 0 ? 2.0f : -2.0f);
            // The sideways and downward tweens run together. Each writes its own axis and reads
            // the other afresh, so neither undoes the other's movement.
            t.valueFromTo(
                 x0, x1,
                 [this](float v) {
                     auto p = node()->worldPosition();
                     node()->setWorldPosition({v, p.y, p.z});
                 },
                 0.8)
                .setEase(ch::Ease::OutCubic)
                .setTarget(this);
            float y0 = node()->worldPosition().y;
            // The fall takes 1.0 second against 0.8 for the turn and the sideways throw, so it
            // ends last and carries the completion.
            t.valueFromTo(
                 y0, -7.0f,
                 [this](float v) {
                     auto p = node()->worldPosition();
                     node()->setWorldPosition({p.x, v, p.z});
                 },
                 1.0)
                .setEase(ch::Ease::InOutCubic)
                .setTarget(this)
                .onComplete([this, token] {
                    canMove = true;
                    runEffectDone(token);
                });
        });
}

void CubeItem::BoomAction(std::function<void()> finish) {
    ch::Node* boom = node()->addChild("boomParticle");
    boom->addSprite().picture = "boom";
    boom->sprite()->sortingLayer = "select";
    boom->setActive(true);
    // Only the cube's own picture becomes transparent. The node stays active, so the explosion
    // under it is still drawn.
    if (auto* s = node()->sprite()) s->color = ch::Color{0, 0, 0, 0};
    const int token = addEffectDone(std::move(finish));
    // The board's timer, not the cube's: a cube destroyed first has ended its explosion.
    cm(engine()).after(0.45, [cube = ref(), token] {
        // If runAllEffectsDone has already run this effect, the token is no longer in the list and
        // the timer does nothing.
        if (CubeItem* c = cube.get()) c->runEffectDone(token);
    });
}

// ---- body and layer ----

void CubeItem::makeRestingBody() {
    // Gives a cube at rest a static body with two boxes of the same size, one with the cube's
    // filter and one with the blocker's, both for its contact layer. A second call while the body
    // exists changes nothing.
    auto& ph = engine().physics();
    if (restingBody) return;
    ch::BodyDef def;
    def.type = ch::BodyType::Static;
    def.position = position().xy();
    restingAt_ = def.position;
    def.userData = cubeId();
    restingBody = ph.createBody(def);
    float h = cubeHalf(engine());
    cubeFixture = ph.addBox(
        restingBody, ch::boxFixture({h, h}, board::layers::restingCube(contactLayer), cubeId()));
    blockerFixture = ph.addBox(
        restingBody, ch::boxFixture({h, h}, board::layers::restingBlocker(contactLayer), cubeId()));
    // Contacts of the resting body reach the merge code through the CubeMergeEvent on the same
    // node; a cube without one gets no listener.
    if (auto* ev = node()->getBehaviour<CubeMergeEvent>())
        ph.setContactListener(restingBody, [ev](const ch::Notice& n) { ev->onContact(n); });
}

void CubeItem::removeRestingBody() {
    if (!restingBody) return;
    engine().physics().destroyBody(restingBody);
    // The fixtures went with the body, so their handles are cleared too, and makeRestingBody can
    // build a new set.
    restingBody = {};
    cubeFixture = blockerFixture = {};
}

// The layer is stored even when there is no body, because makeRestingBody reads it later. Both
// resting boxes change together so that they stay on one layer.
void CubeItem::setContactLayer(int layer) {
    contactLayer = layer;
    auto& ph = engine().physics();
    if (restingBody) {
        ph.setFilter(cubeFixture, board::layers::restingCube(layer));
        ph.setFilter(blockerFixture, board::layers::restingBlocker(layer));
    }
    // A held box accepts only layers from kFirstHeld up; a lower one leaves its filter as it was.
    if (heldFixture && layer >= board::layers::kFirstHeld)
        ph.setFilter(heldFixture, board::layers::heldCube(layer));
}

bool CubeItem::animating() const {
    return !canMove;
}
