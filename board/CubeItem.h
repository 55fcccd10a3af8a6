// One numbered cube: its cell, number, links, markers and pending step, its resting body
// (or, while picked, the held body that follows the pointer), and the animations it runs
// (moving to a cell, rising, growing, dissolving, greying, shaking, exploding).
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "board/CubeTypes.h"
#include "board/Location.h"
#include "engine/Behaviour.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/tween/Tween.h"

namespace ch {
class Node;
}

class CubeItem;

// A cube that may be gone by the time a callback runs: looked up again by its id, so no
// callback ever reads a cube that was destroyed.
struct CubeRef {
    const ch::Engine* engine = nullptr;
    uint64_t id = 0;
    CubeItem* get() const;  // the cube while it lives and is not destroyed; else none
};

class CubeItem : public ch::Behaviour {
  public:
    bool inTouch = false;
    int teach_cube_index = 0;
    Location location;
    int number = 1;
    bool isSelect = false;
    std::vector<CubeItem*> connectList;
    std::vector<CubeItem*> groupList;
    // The hand: the picked cube keeps the group it lifted (riders, in group order) and each
    // rider its carrier, from the pick until the drop ends, whatever cuts their links.
    std::vector<CubeItem*> riders;
    CubeItem* carrier = nullptr;
    bool canMove = true;
    ch::Node* lizi = nullptr;
    float shader_gray = -1;
    ch::Node* mergeObj = nullptr;
    ch::Node* GoldCubeSprite = nullptr;
    ch::Node* PuzzleCubeSprite = nullptr;
    ch::Node* CashCubeSprite = nullptr;
    ch::Node* LightSprite = nullptr;
    ch::Node* KeyCubeSprite = nullptr;
    CubeStepAction cubeStep;
    Location movingTo;                // the cell a running autoMoveTo ends in, until it ends
    bool disappear_material = false;  // the dissolve material is in use
    float clip = -0.3f;               // its "_Clip" parameter
    ch::Tween lightSeq;

    // Physics: the resting body (static, cube and blocker fixtures) or the held body.
    ch::BodyId restingBody;
    ch::FixtureId cubeFixture, blockerFixture;
    ch::BodyId heldBody;
    ch::FixtureId heldFixture;  // this cube's fixture on the held body (picked or rider)
    int contactLayer = 10;
    std::string spriteLayer = "cube";

    uint64_t cubeId() const;  // user data of its fixtures
    static CubeItem* fromId(const ch::Engine& engine, uint64_t id);
    CubeRef ref() const { return {&engine(), cubeId()}; }
    // The ends of a shake or an explosion under way: each runs once, when its effect ends
    // or when the cube is destroyed first (by another effect), so whoever counts on it is
    // never left waiting.
    int addEffectDone(std::function<void()> done);
    void runEffectDone(int token);
    void runAllEffectsDone();
    void forgetEffectsDone() { effectsDone_.clear(); }  // a new game: nobody waits any more

    void awake() override;
    void onDestroy() override;
    void update(float dt) override;
    void fixedUpdate(float dt) override;

    // Markers.
    bool goldOn() const;
    bool puzzleOn() const;
    bool cashOn() const;
    bool keyOn() const;
    void setMarker(ch::Node* marker, bool on);
    void setNumber(int n);
    // The face of its number, or the waiting face in the incoming row.
    void refreshFace();
    void SetSpriteLayer(const std::string& layer);

    // Links and groups.
    void showConnect(const Location& other, CubeItem* cube);
    void hideConnect(const Location& other);
    void getAllConnect();
    // The group, and for a cube in the hand every other cube of the hand (links cut while
    // held do not drop a rider), in group order.
    std::vector<CubeItem*> handMates();
    void deleteOneConnect(CubeItem* cube);
    void deleteAllConnect(bool isSkill);
    bool checkItemList(const std::vector<CubeItem*>& list);
    std::vector<CubeItem*> getMinYCubeList();
    CubeItem* getMinYCube();

    // Pick-up and drop.
    void enterSelect();
    void initRigidBody();
    void returnBack();
    Location getGroupHighestLocation();
    void exitSelect(const Location& target);
    void autoMoveTo(const Location& target, std::function<void()> finish);
    void returnEnd();

    // Merges.
    void moveToMerge(CubeItem* target);
    std::vector<std::pair<CubeItem*, CubeItem*>> getMergeConnectList(CubeItem* target);
    void mergeAction(std::function<void()> finish);
    void afterMergePulse(std::function<void()> finish);  // the growth's end, after its pulse
    void goldCubeMerge();
    void showLight();
    void hideLight();

    // Broadcast handlers and their animations.
    void moveUp();
    void gameOverGray();
    void ShakeAction(std::function<void()> finish);
    void BoomAction(std::function<void()> finish);

    // Resting body and contact layer.
    void makeRestingBody();
    void removeRestingBody();
    void setContactLayer(int layer);
    ch::Vec3 position() const;

    bool gone = false;  // destroyed by cubeDestory (the node goes at frame end)
    bool animating() const;
    uint64_t delegateId() const {
        return delegateId_;
    }  // a move, rise, pulse, dissolve, shake or explosion runs

  private:
    uint64_t delegateId_ = 0;
    std::vector<std::pair<int, std::function<void()>>> effectsDone_;
    float drawnGray_ = -100, drawnClip_ = -100;  // material values last written
    ch::Vec2 restingAt_;                         // where the resting body was put
    int nextEffect_ = 0;
    ch::Node* connector(const std::string& name) const;
    bool onCell(const Location& loc) const;
    void pinToLayer();
};
