#include "economy/CaseCash.h"

#include "economy/CashDataManager.h"
#include "engine/Engine.h"

// The case screen reaches the wallet here only: its amounts, payment and icons are the
// wallet's own rules.

int drawCash(ch::Engine& engine, CashOrigin origin) {
    CashDataManager* wallet = CashDataManager::instance(engine);
    return wallet ? wallet->getRewardCashNumber(origin) : 1;
}

void payCash(ch::Engine& engine, int amount, CashOrigin) {
    if (CashDataManager* wallet = CashDataManager::instance(engine))
        wallet->addCash(amount, "cases");
}

std::vector<int> cashIcons(int amount) {
    return CashDataManager::payoutSplit(amount);
}
