// The game start, the countdown, the pair check, game over and the background.
#include <memory>

#include "backend/ConfigRecords.h"
#include "backend/PostEventScript.h"
#include "backend/Tuning.h"
#include "board/CubeCreate.h"
#include "board/CubeItem.h"
#include "board/CubeManager.h"
#include "board/CubeTouch.h"
#include "economy/GameDataManager.h"
#include "engine/Engine.h"
#include "engine/Node.h"
#include "engine/tween/Tween.h"
#include "outlets/GameOutlets.h"
#include "storage/Config.h"
#include "storage/DateText.h"
#include "storage/GetSystemData.h"
#include "storage/SaveDataManger.h"

using board::makeLocation;

namespace {
GameDataManager& gd(const ch::Engine& e) {
    return *GameDataManager::instance(e);
}
}  // namespace

// guideClosing outranks the latch: while it is set the answer is false even if the store already
// says done, so update() and checkMoveUp() both stay still.
bool CubeManager::guideFinished() const {
    if (guideClosing) return false;
    // Asked every frame; once finished the guide never comes back while this board lives,
    // so the store is read only until then.
    if (!guideDone_) guideDone_ = guideStored();
    return guideDone_;
}

bool CubeManager::guideStored() const {
    // A waiting guided game asks every frame; an SQLite read each time is most of its idle cost.
    const SaveDataManger save = SaveDataManger::of(engine());
    const std::optional<uint64_t> at = save.store().revision();
    // The remembered answer is used only when the store gives a revision and both that revision
    // and the store itself match the last read; a store without a revision is read on every call.
    if (!at || at != storedAt_ || storedFrom_ != &save.store()) {
        stored_ = save.GetBool(Config::Sg_new_user);
        storedFrom_ = &save.store();
        storedAt_ = at;
    }
    return stored_;
}

// Tears the old game down, lets CubeCreate fill the board, then either takes up the saved values
// and links or starts new ones. restoredBoard picks the branch: it is cleared before CubeCreate's
// init() and read only afterwards, so that order must stay.
void CubeManager::init() {
    cashCount = 0;
    guideClosing = false;
    GameOutlets::of(engine()).ads->initAutoPlayTime();
    // Every cube of the last game goes, also one still in the hand or dissolving.
    if (auto* touch = CubeTouch::instance(engine())) touch->selectCube = nullptr;
    // Missiles of the last game's bomb land nowhere.
    for (ch::Node* child : std::vector<ch::Node*>(node()->children()))
        if (child->name() == "biuParticle") {
            engine().tweens().killNode(child);
            child->destroy();
        }
    // Walks a copy, so a cube leaving livingCubes during cubeDestory() cannot upset the loop. The
    // tweens on the cube and on its node go first, or they would run on after it is destroyed.
    for (CubeItem* c : std::vector<CubeItem*>(livingCubes)) {
        c->forgetEffectsDone();
        c->hideLight();
        engine().tweens().killTarget(c);
        engine().tweens().killNode(c->node());
        cubeDestory(c);
    }
    livingCubes.clear();
    cubeItemList.clear();
    // Reset after the loop, so nothing counted while the old cubes were torn down carries into the
    // new game.
    weightMade = weightTaken = 0;
    clearAllCubeItmeBg();
    for (auto& [loc, cell] : cubeItemBGList) closeStopReturn(loc);
    // Drops a waiting "gameover" or "waitCheck" timer, which would otherwise open a panel or raise
    // cubes on the new board.
    stopAllTimers();
    resolvePending_ = false;
    pendingEffects = 0;
    isGameOver = false;
    maxNumberCount = 0;
    teach_touch_step = 0;
    restoredBoard = false;
    CubeCreate::instance(engine())->init();
    isTimeStart = false;
    isPause = true;
    // A guided game starts without a tap, though update() still holds the countdown until the
    // guide is finished. Any other game stays paused here.
    if (!guideFinished()) tapToPlay();
    checkIsReviveRemainVersion();
    if (restoredBoard) {
        allTime = SaveDataManger::of(engine()).GetFloat(Config::Sg_alltime);
        nowMax = SaveDataManger::of(engine()).GetInt(Config::Sg_now_max);
        maxNumberCount = SaveDataManger::of(engine()).GetInt(Config::Sg_now_max_count);
        GameOutlets::of(engine()).events->SendEvent(1107);
        for (const auto& [a, b] : restoredLinks) setConnectCube(a, b);
        restoredLinks.clear();
    } else {
        getBoomMaxCount();
        boomNoFlyTime = 0;
        boomNoUseTime = static_cast<float>(tuning::decimalOf(engine(), &Init::boom_cd));
        initRemainingReviveTime();
        allTime = 0;
        SaveDataManger::of(engine()).SetInt(Config::Sg_now_max, nowMax);
        SaveDataManger::of(engine()).SetFloat(Config::Sg_alltime, 0);
        SaveDataManger::of(engine()).SetInt(Config::Sg_now_score, 0);
        if (guideFinished()) {
            GameOutlets::of(engine()).events->SendEvent(1100);
            // Only new games count, not restored ones. The guided game stores 1, so the first free
            // game after it reports 2.
            int starts = SaveDataManger::of(engine()).GetInt(Config::Sg_allstart) + 1;
            SaveDataManger::of(engine()).SetInt(Config::Sg_allstart, starts);
            GameOutlets::of(engine()).attribution->PostEvent(EVENT_ID::stage_start,
                                                             {std::to_string(starts)});
        } else {
            SaveDataManger::of(engine()).SetInt(Config::Sg_allstart, 1);
        }
    }
    crossDaySetup();
    refreshSkin();
    refreshCubeSkin();
    if (guideFinished()) GameOutlets::of(engine()).ui->showCashBubble();
}

void CubeManager::tapToPlay() {
    if (!readyBanner && guideFinished()) {
        GameOutlets::of(engine()).ads->showBanner();
        readyBanner = true;
    }
    // After onBackground() paused the game, the countdown goes on from where it stood; otherwise a
    // full interval begins.
    if (onBack) {
        timeResume();
        onBack = false;
    } else {
        timeInit();
    }
    showSameNumLight();
}

void CubeManager::timeInit() {
    GameOutlets::of(engine()).ads->resumeAutoPlayTime();
    // The bar takes a fraction of the interval, as in timeSub(), so 1 is full.
    gd(engine()).changeTime(1);
    nowTime = static_cast<float>(tuning::interval(engine()));
    isTimeStart = true;
    isPause = false;
    GameOutlets::of(engine()).task->addRewardCount();
}

void CubeManager::timePause() {
    SaveDataManger::of(engine()).SetFloat(Config::Sg_alltime, allTime);
    GameOutlets::of(engine()).ads->pauseAutoPlayTime();
    isTimeStart = false;
    isPause = true;
    GameOutlets::of(engine()).ui->PauseBubble();
}

// Leaves nowTime alone, unlike timeInit(). Under an open pop-up the call does nothing and is not
// repeated later.
void CubeManager::timeResume() {
    if (GameOutlets::of(engine()).ui->anyPopUpActive()) return;
    GameOutlets::of(engine()).ads->resumeAutoPlayTime();
    isTimeStart = true;
    isPause = false;
    GameOutlets::of(engine()).ui->ResumeBubble();
    GameOutlets::of(engine()).task->addRewardCount();
}

// The two bomb timers advance only while the clock runs, so paused time does not count towards
// them.
void CubeManager::update(float dt) {
    if (!isTimeStart || !guideFinished()) return;
    timeSub(dt);
    boomNoFlyTime += dt;
    boomNoUseTime += dt;
}

void CubeManager::timeSub(float dt) {
    allTime += dt;
    nowTime -= dt;
    // With 0.01 s left and a frame of 0.016 s, nowTime becomes -0.006 and is set to 0. If the
    // board is busy or a cube is held, the clock keeps running, so the next frame drops below 0
    // again and retries.
    if (nowTime < 0) {
        nowTime = 0;
        if (getCanTouch() && !haveHeldCube()) {
            // Stopped first, so the next frame cannot start a second rise. A cube in the top row
            // ends the game instead of rising.
            isTimeStart = false;
            if (!checkGameOver()) CubeCreate::instance(engine())->addNewCubeItem();
        }
    }
    gd(engine()).changeTime(nowTime / static_cast<float>(tuning::interval(engine())));
}

bool CubeManager::checkCubeYMax() const {
    for (int x = 0; x < board::kColumns; ++x)
        if (getCubeitemWithLocation(makeLocation(x, board::kTopRow))) return true;
    return false;
}

bool CubeManager::checkGameOver() {
    if (!checkCubeYMax()) return false;
    SaveDataManger::of(engine()).SetFloat(Config::Sg_alltime, allTime);
    GameOutlets::of(engine()).events->SendEvent(1102);
    timePause();
    // Clears the flag saveGameData() sets, so the lost board is not marked as a saved one.
    SaveDataManger::of(engine()).SetBool(Config::Sg_have_save, false);
    isGameOver = true;
    gameOverRoutine();
    return true;
}

void CubeManager::gameOverRoutine() {
    GameOutlets::of(engine()).sound->playGameSound(AudioClipName::Puzzle_Lose);
    CmDelegate.broadcast(CubeDelegateType::GAMEOVER);
    // The remaining revives are read when the timer fires, not when the game ends.
    after(
        2.5,
        [this] {
            if (getRemainingReviveTime() <= 0)
                GameOutlets::of(engine()).ui->showGameOverPanel();
            else
                GameOutlets::of(engine()).ui->showRevivePanel();
        },
        "gameover");
}

void CubeManager::checkMoveUp() {
    if (!guideFinished()) return;
    // Repeated calls leave one timer, so the check runs 0.1 s after the last of them.
    stopTimer("waitCheck");
    after(
        0.1, [this] { waitCheck(); }, "waitCheck");
}

void CubeManager::waitCheck() {
    if (!getCanTouch() || haveHeldCube()) {
        after(
            0.1, [this] { waitCheck(); }, "waitCheck");
        return;
    }
    // Cubes below row 0 are still waiting and do not count. With 3 and 5 on the board and a 5
    // waiting there is no pair, so new cubes come at once; with 3, 5, 5 on the board nothing
    // happens.
    auto list = cubeItemList.snapshot();
    for (auto& [la, a] : list) {
        if (getLocationY(a->location) < 0) continue;
        for (auto& [lb, b] : list)
            if (a != b && getLocationY(b->location) >= 0 && a->number == b->number) return;
    }
    CubeCreate::instance(engine())->addNewCubeItem();
}

void CubeManager::onBackground() {
    if (!isTimeStart) return;
    // The leave flag excuses one departure: it is used up here and the clock runs on.
    if (GameOutlets::of(engine()).ads->isLeave()) {
        GameOutlets::of(engine()).ads->setLeave(false);
    } else {
        timePause();
        onBack = true;
        GameOutlets::of(engine()).ui->showTapToPlay2();
    }
    GameOutlets::of(engine()).events->sendGameProgress(
        PostEventScript::storedProgressValues(SaveDataManger::of(engine())));
    // Needed for the excused departure, where timePause() did not store the time.
    SaveDataManger::of(engine()).SetFloat(Config::Sg_alltime, allTime);
}

void CubeManager::onForeground() {
    crossDaySetup();
}

void CubeManager::crossDaySetup() {
    ch::DateTime now = engine().calendar().now();
    std::string last = SaveDataManger::of(engine()).GetString(Config::Sg_last_game);
    if (last.empty()) {
        last = DateText::general(now);
        SaveDataManger::of(engine()).SetString(Config::Sg_last_game, last);
    }
    // A stored date that does not read counts as a new day.
    auto days = GetSystemData::DayDateDiff(last, now);
    // A difference of 0 keeps the count and 1 or more clears it. The date is renewed on every
    // call, so each call compares with the one before.
    if (!days || *days >= 1) SaveDataManger::of(engine()).SetInt(Config::Sg_daily_puzzle_count, 0);
    SaveDataManger::of(engine()).SetString(Config::Sg_last_game, DateText::general(now));
}
