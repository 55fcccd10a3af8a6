// The board side of the knife, the bomb and the revive.
#include <memory>

#include "backend/ConfigRecords.h"
#include "backend/Tuning.h"
#include "board/CubeItem.h"
#include "board/CubeManager.h"
#include "economy/GameDataManager.h"
#include "engine/Engine.h"
#include "engine/Node.h"
#include "engine/tween/Tween.h"
#include "outlets/GameOutlets.h"
#include "storage/Config.h"
#include "storage/SaveDataManger.h"

// Runs the knife as a broadcast to the board's listeners, and the bomb and the revive as timed
// removals of low-numbered cubes. The bomb allowance is a float kept in the save: getBoomMaxCount
// fills it, reviveAddBoom tops it up and subBoomCount lowers it. boomSkill and revive each take a
// batch of cubes, count every one in pendingEffects until its effect ends, and use a shared
// countdown whose last step calls reviveInit. Across those delays cubes are held through ref(),
// since one can vanish before its effect lands.
void CubeManager::KnifeSkill() {
    GameOutlets::of(engine()).sound->playGameSound(AudioClipName::Puzzle_WoodDrop);
    CmDelegate.broadcast(CubeDelegateType::KNIFESKILL);
    checkAllCube();
}

// The budget is (needed maximum * 0.9 / game_diff - revive_limit) * boom_alpha, and the first
// share is that divided by revive_limit. With 1000, 1, 3 and 0.1 it is (900 - 3) * 0.1 = 89.7, a
// share of 29.9. Fractions are kept, not rounded.
void CubeManager::getBoomMaxCount() {
    const Init& in = tuning::init(engine());
    double n = GameOutlets::of(engine()).cash->getNowNeedMax();
    double d = tuning::toDecimal(in.game_diff, 1);
    double r = tuning::toInt(in.revive_limit, 0);
    double a = tuning::toDecimal(in.boom_alpha, 0);
    // A configured 0 would divide by zero below, so it counts as 1.
    if (d == 0) d = 1;
    double budget = (n * 0.9 / d - r) * a;
    SaveDataManger::of(engine()).SetFloat(Config::sg_now_maxboom, static_cast<float>(budget));
    // With no revives granted the whole budget is one share (a share of budget / 0 would
    // hand out endless bombs).
    double share = r > 0 ? budget / r : budget;
    SaveDataManger::of(engine()).SetFloat(Config::sg_now_haveboom, static_cast<float>(share));
}

bool CubeManager::checkCanBoom() {
    int onBoard = 0;
    // Cubes in the incoming row have a negative row and do not count towards the 30.
    for (auto& [loc, c] : cubeItemList) onBoard += getLocationY(c->location) >= 0;
    if (onBoard < 30) return false;
    if (boomNoFlyTime < 30) return false;
    if (boomNoUseTime < tuning::decimalOf(engine(), &Init::boom_cd)) return false;
    if (!(GameOutlets::of(engine()).cash->getNowNeedMax() * 0.9 > maxNumberCount)) return false;
    // Any positive remainder is enough: a share of 2.5 allows three bombs, as 2.5, 1.5 and 0.5
    // pass and -0.5 does not.
    if (!(SaveDataManger::of(engine()).GetFloat(Config::sg_now_haveboom) > 0)) return false;
    // A true result has already shown the bubble; the allowance is spent later, in boomSkill.
    GameOutlets::of(engine()).ui->showBoomBubble();
    return true;
}

void CubeManager::subBoomCount() {
    SaveDataManger::of(engine()).SetFloat(
        Config::sg_now_haveboom,
        SaveDataManger::of(engine()).GetFloat(Config::sg_now_haveboom) - 1);
}

// Adds one share to whatever is left, even a negative remainder: -0.5 plus 2.5 leaves 2. It reads
// the budget stored by getBoomMaxCount, which has to run first.
void CubeManager::reviveAddBoom() {
    int r = tuning::intOf(engine(), &Init::revive_limit, 0);
    float max = SaveDataManger::of(engine()).GetFloat(Config::sg_now_maxboom);
    float share = r > 0 ? max / static_cast<float>(r) : max;
    SaveDataManger::of(engine()).SetFloat(
        Config::sg_now_haveboom,
        SaveDataManger::of(engine()).GetFloat(Config::sg_now_haveboom) + share);
}

// Sweeps the board once per number from 0 upwards, so lower numbers come first and equal ones keep
// the order of cubeItemList. The result is shorter than n when the board runs out.
std::vector<CubeItem*> CubeManager::pickLowest(int n) {
    std::vector<CubeItem*> picked;
    if (n <= 0) return picked;
    for (int j = 0; j < kHighestNumber; ++j)
        for (auto& [loc, c] : cubeItemList.snapshot()) {
            if (getLocationY(c->location) < 0 || c->number != j) continue;
            picked.push_back(c);
            if (static_cast<int>(picked.size()) == n) return picked;
        }
    return picked;
}

void CubeManager::boomSkill() {
    boomNoUseTime = 0;
    subBoomCount();
    // The size includes incoming cubes although pickLowest leaves them out: 42 entries ask for 8.
    int n = static_cast<int>(cubeItemList.size()) / 5;
    auto picked = pickLowest(n);
    // Fewer cubes than asked for (a nearly empty board): the board restarts after the last
    // one picked, or at once when none was.
    if (picked.empty()) {
        reviveInit();
        return;
    }
    // Shared by all the callbacks below, so it outlives this call; reviveInit waits until it
    // reaches 0.
    auto left = std::make_shared<int>(static_cast<int>(picked.size()));
    float delay = 0.8f;
    for (CubeItem* c : picked) {
        c->deleteAllConnect(false);
        ++pendingEffects;
        // A revive may shake the cube off before its missile lands: every step looks the
        // cube up again, and each cube is counted once whoever removed it.
        auto done = [this, left, cube = c->ref()] {
            --pendingEffects;
            if (CubeItem* live = cube.get()) {
                // A cube weighs 2 to the power of its number, so number 5 adds 32; 1LL makes the
                // shift 64-bit. The number is read before cubeDestory takes the cube away.
                weightTaken += 1LL << live->number;
                cubeDestory(live);
            }
            if (--*left == 0) reviveInit();
        };
        biubiubiuAction(c->position(), delay, [cube = c->ref(), done] {
            if (CubeItem* live = cube.get())
                live->BoomAction(done);
            else
                done();
        });
        // Eight missiles start between 0.8 and 2.9 seconds, and with a flight of 0.5 the last
        // lands at about 3.4.
        delay += 0.3f;
    }
}

void CubeManager::biubiubiuAction(ch::Vec3 target, float delay, std::function<void()> finish) {
    ch::Node* missile = node()->addChild("biuParticle");
    missile->setWorldPosition({0, 0, 0});
    missile->addSprite().picture = "missile";
    missile->sprite()->size = {0.8f, 0.8f};  // a little larger than a cube's face
    missile->sprite()->sortingLayer = "select";
    // The lambda is mutable because it moves its captured finish on into the tween's callback.
    after(
        delay,
        [this, missile, target, finish = std::move(finish)]() mutable {
            GameOutlets::of(engine()).sound->playGameSound(AudioClipName::Puzzle_Boom);
            engine()
                .tweens()
                .move(missile, target, 0.5)
                .setEase(ch::kDefaultEase)
                .onComplete([missile, finish = std::move(finish)] {
                    missile->destroy();
                    if (finish) finish();
                });
        },
        "biu");
}

void CubeManager::checkIsReviveRemainVersion() {
    // The stored flag makes this grant happen once per save; later calls leave the remaining
    // revives alone.
    if (SaveDataManger::of(engine()).GetBool(Config::Sg_isReviveVersion)) return;
    SaveDataManger::of(engine()).SetBool(Config::Sg_isReviveVersion, true);
    SaveDataManger::of(engine()).SetInt(Config::Sg_remaining_revivetime,
                                        tuning::intOf(engine(), &Init::revive_limit, 0));
}

void CubeManager::initRemainingReviveTime() {
    SaveDataManger::of(engine()).SetInt(Config::Sg_remaining_revivetime,
                                        tuning::intOf(engine(), &Init::revive_limit, 0));
}

int CubeManager::getRemainingReviveTime() const {
    return SaveDataManger::of(engine()).GetInt(Config::Sg_remaining_revivetime);
}

void CubeManager::subRemainingReviveTime(int count) {
    SaveDataManger::of(engine()).SetInt(Config::Sg_remaining_revivetime,
                                        std::max(0, getRemainingReviveTime() - count));
}

void CubeManager::revive() {
    boomNoUseTime = 0;
    reviveAddBoom();
    subRemainingReviveTime(1);
    GameOutlets::of(engine()).events->SendEvent(1103);
    isGameOver = false;
    stopTimer("gameover");
    for (auto& [loc, c] : cubeItemList) {
        // Whatever still animates shader_gray is stopped before the reset, or a running tween
        // would overwrite the -1.
        c->stopTimer("gray");
        engine().tweens().killTarget(&c->shader_gray);
        c->shader_gray = -1;
    }
    int n = static_cast<int>(cubeItemList.size()) / 3;
    std::vector<CubeItem*> picked;
    for (int j = 0; j < kHighestNumber && static_cast<int>(picked.size()) < n; ++j)
        for (auto& [loc, c] : cubeItemList.snapshot()) {
            c->shader_gray = -1;
            after(1.5, [this] {
                GameOutlets::of(engine()).sound->playGameSound(AudioClipName::Puzzle_Revive);
            });
            if (getLocationY(c->location) < 0 || c->number != j) continue;
            picked.push_back(c);
            // Leaves only the walk for this number; the outer loop's size test then ends the
            // search.
            if (static_cast<int>(picked.size()) == n) break;
        }
    // With fewer than three entries n is 0 and no callback would ever come, so the board resumes
    // here.
    if (picked.empty()) {
        reviveInit();
        return;
    }
    auto left = std::make_shared<int>(static_cast<int>(picked.size()));
    for (CubeItem* c : picked) {
        c->deleteAllConnect(false);
        ++pendingEffects;
        c->ShakeAction([this, left, cube = c->ref()] {
            // The countdown also runs for a cube that has already gone, otherwise reviveInit would
            // never be reached.
            --pendingEffects;
            if (CubeItem* live = cube.get()) {
                weightTaken += 1LL << live->number;
                cubeDestory(live);
            }
            if (--*left == 0) reviveInit();
        });
    }
}

// The common ending of the bomb and the revive, called after the last removal so that checkAllCube
// sees the thinned board.
void CubeManager::reviveInit() {
    timeInit();
    GameOutlets::of(engine()).ui->ResumeBubble();
    checkAllCube();
}
