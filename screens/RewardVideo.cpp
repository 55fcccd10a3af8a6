/*
 * Passes the request to the ADManager when there is one, and otherwise shows the tip and drops
 * `paid` without running it.
 */
#include "screens/RewardVideo.h"

#include "ads/ADManager.h"
#include "engine/Engine.h"
#include "screens/UIManager.h"

void playRewardVideo(ch::Engine& engine, std::function<void()> paid, const std::string& placement) {
    if (ADManager* ads = ADManager::instance(engine)) {
        ads->playRewardVideo(std::move(paid), placement);
        return;
    }
    if (UIManager* ui = UIManager::instance(engine)) ui->TipEffect(ADManager::kNoAdsTip);
}
