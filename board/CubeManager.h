// The board controller: the two registries, resolution passes, the countdown, the pair
// check, game over, and the board side of the knife, clock, bomb and revive.
#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "board/CubeTypes.h"
#include "board/InsertionMap.h"
#include "board/Location.h"
#include "engine/Math.h"
#include "engine/OneInstance.h"
#include "outlets/GameOutlets.h"

class CubeItem;
class CubeItemBg;
class SaveDataManger;
namespace ch {
class KeyValueStore;
}

// One restored cube.
struct SaveData {
    int number = 0;
    bool isGold = false;
    bool isPuzzle = false;
    Location location;
    bool isCash = false;
    bool isKey = false;
};

class CubeManager : public ch::OneInstance<CubeManager, "CubeManager">, public BoardOutlet {
  public:
    std::vector<std::string> cubeSpriteList;         // faces of 1..25 in use
    std::vector<std::string> blockSkinSpriteList;    // "Blocks/1" .. "Blocks/25"
    std::vector<std::string> blockNormalSpriteList;  // the plain faces
    float move_time = 0.2f;
    CubeDelegate CmDelegate;
    InsertionMap<CubeItem*> cubeItemList;
    InsertionMap<CubeItemBg*> cubeItemBGList;
    int nowMax = 5;
    bool isTimeStart = false;
    bool isPause = false;
    float nowTime = 0;
    int maxNumberCount = 0;
    std::vector<int> teach_touch_plain_list{1, 2, 6, 3, 4, 6};
    std::vector<int> teach_move_plain_list{2, 2, 3, 5, 5, 5};
    int teach_touch_step = 0;
    bool onBack = false;
    float allTime = 0;
    bool readyBanner = false;
    int cashCount = 0;
    float boomNoUseTime = 0;
    float boomNoFlyTime = 0;
    bool isGameOver = false;

    // Living cubes in creation order (for lookups by id and for the view).
    std::vector<CubeItem*> livingCubes;
    // Work under way that no cube's canMove shows: dissolves, missiles and explosions,
    // shakes, the game-over routine.
    int pendingEffects = 0;
    // The weight of the game's cubes (sum of 2^n): what came onto the board (generated,
    // restored, risen) and what left it other than by a merge (the bomb, the revive, a
    // dissolving 25). A merge keeps the weight, so the board weighs made - taken.
    long long weightMade = 0, weightTaken = 0;

    void awake() override;
    void onDestroy() override;
    void update(float dt) override;

    // Registry (Part of the board grid).
    static int getLocationX(const Location& l);
    static int getLocationY(const Location& l);
    static Location getLocation(int dx, int dy, const Location& l);
    CubeItem* getCubeitemWithLocation(const Location& l) const;
    CubeItem* getUpCubeItem(const Location& l) const;
    // A cube is registered at the cell, or a cube on its way there (a falling cube stays
    // registered at the cell it left until its move ends).
    bool cellTaken(const Location& l) const;
    void addCubeItem(const Location& l, CubeItem* cube);
    void removeCubeItem(CubeItem* cube);
    void cubeChangeLocation(CubeItem* cube, const Location& l);
    void removeItemBgCube(CubeItem* cube);
    void clearAllCubeItmeBg();
    CubeItemBg* cell(const Location& l) const;
    void openStopReturn(const Location& l);
    void closeStopReturn(const Location& l);
    void refreshSkin();
    void refreshCubeSkin();
    std::string boardTheme;       // picture of BG1 after refreshSkin
    ch::Node* themeBG = nullptr;  // BG1: the theme's picture behind the cells

    // Touch and layers.
    bool getCanTouch() const;
    bool haveHeldCube() const;

    // Each link once ("a~b", the partner's location first), in registry order.
    std::vector<std::string> linkList() const;
    // The board snapshot (CubeManagerSave.cpp): written at rest, read at the next start. The
    // cubes in the hand are saved too, where handPlaces puts them.
    void saveGameData() override;
    // The held group's cells in a save: its lift-off cells, or the lowest free ones above.
    std::vector<std::pair<CubeItem*, Location>> handPlaces() const;
    // The saved cubes; nothing (with the reason in why) when the snapshot does not hold
    // together: a number or gold list shorter than the locations, a place off the board, two
    // cubes in one cell, a number outside 1..25, a board not at rest. A link that is
    // malformed, joins no neighbours or would make a group of more than four or with equal
    // numbers is dropped alone and logged; the links kept go to links.
    static std::optional<std::vector<SaveData>> getSaveGameData(
        const SaveDataManger& save, std::string* why = nullptr,
        std::vector<std::pair<Location, Location>>* links = nullptr);
    std::vector<std::pair<Location, Location>> restoredLinks;  // of the board being rebuilt

    // What the economy reads of the board.
    int madeHighest() const override { return maxNumberCount; }
    bool clockOfferFits() const override;
    void setAllSelectNumberLayer(const std::vector<CubeItem*>& list);
    void recoverAllSelectNumberLayer();
    void addAirWall(const Location& l1, const Location& l2);
    void removeAirWall(const Location& l1, const Location& l2);
    CubeItem* haveTouchCube(const Location& l) const;
    void setConnectCube(const Location& l1, const Location& l2);

    // Resolution.
    void checkAllCube();
    // A pass refused while the board was busy waits for it to be idle.
    bool resolvePending() const { return resolvePending_; }
    void setCubeStep(CubeItem* c);
    void checkConnectCubeStep();
    void refreshConnectUpCubeStep(CubeItem* c);
    // The same, never letting a cube fall further than already decided; answers whether a
    // cube of keep (a group handled already) must now fall less than its group decided.
    bool refreshConnectUpCubeStep(CubeItem* c, const std::vector<CubeItem*>& keep);
    void allCubeNextStep();
    CubeItem* getDownCubeItem(CubeItem* c);
    void cubeDestory(CubeItem* c);
    void showSameNumLight();
    void hideSameNumLight();

    // Clock, rise, game over.
    void init();
    void tapToPlay();
    void timeInit();
    void timePause() override;
    bool clockPaused() const override { return isPause; }
    void timeResume();
    void timeSub(float dt);
    bool checkCubeYMax() const;
    bool checkGameOver();
    void checkMoveUp();
    void onBackground();
    void onForeground();
    void crossDaySetup();
    bool guideFinished() const;
    // The stored "guide done" flag, read again only when the store has changed since.
    bool guideStored() const;
    // Set by the guide from its stored end until free play opens (its celebration, the
    // title bar's slide): the board keeps the guide's stillness meanwhile, no rise of its own.
    bool guideClosing = false;

    // Skills, bomb, revive.
    void KnifeSkill();
    void getBoomMaxCount();
    bool checkCanBoom();
    void boomSkill();
    void subBoomCount();
    void reviveAddBoom();
    void initBoomNoFlyTime() { boomNoFlyTime = 0; }
    void initBoomNoUseTime() { boomNoUseTime = 0; }
    void biubiubiuAction(ch::Vec3 target, float delay, std::function<void()> finish);
    void checkIsReviveRemainVersion();
    void initRemainingReviveTime();
    int getRemainingReviveTime() const;
    void subRemainingReviveTime(int count);
    void revive();
    void reviveInit();

    // The guide's picks and drops (read by the touch and the drop).
    ch::Node* builderNode() const;
    void playKnifeCut(ch::Vec3 at);
    int knifeCuts = 0;           // cut effects played in this app run
    bool restoredBoard = false;  // this game's board came from a save

  private:
    mutable bool guideDone_ = false;
    // guideStored's last read: of which store, at which of its revisions, and what it said.
    mutable const ch::KeyValueStore* storedFrom_ = nullptr;
    mutable std::optional<uint64_t> storedAt_;
    mutable bool stored_ = false;
    // The lists of the last save, to write only what changed.
    struct LastSave {
        const ch::KeyValueStore* store = nullptr;
        std::vector<std::string> locations, links;
        std::vector<int32_t> numbers, golds, puzzles, cashes, keys;
    };
    LastSave lastSave_;
    bool resolvePending_ = false;
    void resolveWhenIdle();
    void waitCheck();
    void gameOverRoutine();
    void countDown(std::shared_ptr<int> counter);
    std::vector<CubeItem*> pickLowest(int n);
};
