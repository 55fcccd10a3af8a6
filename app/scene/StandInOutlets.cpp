/*
 * Keeps the game moving where a screen or animation would normally answer: a paused countdown is
 * resumed, the bomb offer's timing is set again, and merge and coin callbacks still arrive after
 * their delay.
 */
#include "app/scene/StandInOutlets.h"

#include "board/CubeManager.h"
#include "economy/GameDataManager.h"
#include "engine/Engine.h"
#include "engine/Node.h"
#include "engine/tween/Tween.h"

void GuideStepCounter::showKnifeSkillPanel() {
    if (CubeManager* m = CubeManager::instance(engine_)) m->timeResume();
}

void GuideStepCounter::showClockSkillPanel() {
    if (CubeManager* m = CubeManager::instance(engine_)) m->timeResume();
}

void UnseenScreens::showBoomBubble() {
    if (CubeManager* m = CubeManager::instance(engine_)) m->initBoomNoFlyTime();
}

// Without a cube there is nothing to pulse, but finished still runs, so a caller waiting for it
// goes on. With one, a scale of 1 grows to 1.2 and returns, and finished runs after 0.2 s.
void PulseAndUnseenCoins::CubeMerge(ch::Node* cube, std::function<void()> finished) {
    if (!cube) {
        if (finished) finished();
        return;
    }
    ch::TweenManager& tweens = engine_.tweens();
    ch::Vec3 base = cube->localScale;
    auto seq = tweens.sequence();
    seq.append(tweens.scale(cube, base * pulseScale, pulseSeconds));
    seq.append(tweens.scale(cube, base, pulseSeconds));
    seq.onComplete(std::move(finished));
}

void PulseAndUnseenCoins::GoldPointMove(int goldNum, ch::Vec3, float) {
    if (goldNum <= 0) return;
    GameDataManager* g = GameDataManager::instance(engine_);
    const int payout = g ? g->addGoldFlying(goldNum, "merge") : 0;
    ch::Engine* engine = &engine_;
    auto seq = engine_.tweens().sequence();
    seq.appendInterval(coinSeconds);
    // Captures the engine and looks the manager up again, since it may be gone when the coins
    // land. With goldNum 3, it runs three times after coinSeconds.
    auto land = [engine, payout] {
        if (GameDataManager* d = GameDataManager::instance(*engine)) d->landGold(payout, 1);
    };
    for (int i = 0; i < goldNum; ++i) seq.appendCallback(land);
}
