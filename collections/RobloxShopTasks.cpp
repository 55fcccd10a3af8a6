/*
 * Counts merges, ended games and rewarded videos into the shop's follow-up tasks, one step per
 * event. Merges and videos arrive as outlet calls, which go to the inner outlet first; game ends
 * come from the board's delegate, subscribed between start and onDestroy.
 */
#include "collections/RobloxShopTasks.h"

#include "board/CubeManager.h"
#include "collections/RobloxShopDataManager.h"
#include "engine/Engine.h"
#include "storage/Config.h"
#include "storage/SaveDataManger.h"

void RobloxShopTasks::start() {
    if (CubeManager* board = CubeManager::instance(engine()))
        subscription_ = board->CmDelegate.subscribe([this](CubeDelegateType t) {
            if (t == CubeDelegateType::GAMEOVER) gameEnded();
        });
}

void RobloxShopTasks::onDestroy() {
    if (CubeManager* board = CubeManager::instance(engine()); board && subscription_)
        board->CmDelegate.unsubscribe(subscription_);
    // Zero stands for no subscription, so a second destroy does not unsubscribe again.
    subscription_ = 0;
}

void RobloxShopTasks::advance(Type type) {
    if (RobloxShopDataManager* shop = RobloxShopDataManager::instance(engine()))
        shop->SetTaskValue(type, 1);
}

void RobloxShopTasks::mergeNumber(int number) {
    if (inner) inner->mergeNumber(number);
    advance(Merges);
}

void RobloxShopTasks::addRewardCount() {
    if (inner) inner->addRewardCount();
}

void RobloxShopTasks::useSkill(const std::string& name) {
    if (inner) inner->useSkill(name);
}

void RobloxShopTasks::playRewardVideo() {
    if (inner) inner->playRewardVideo();
    advance(Videos);
}

void RobloxShopTasks::gameEnded() {
    SaveDataManger save = SaveDataManger::of(engine());
    const int game = save.GetInt(Config::Sg_allstart);
    // With game 7 running, the first end stores 7 and counts; an end after a revive finds 7 and
    // returns.
    if (save.GetInt(kLastGame) == game) return;
    save.SetInt(kLastGame, game);
    advance(Games);
}
