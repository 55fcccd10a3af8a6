#include "economy/CaseCash.h"

#include "backend/ConfigRecords.h"
#include "backend/Tuning.h"
#include "engine/Engine.h"
#include "storage/Config.h"
#include "storage/SaveDataManger.h"

namespace {

std::string Init::*baseAmount(CashOrigin origin) {
    switch (origin) {
        case CashOrigin::Block:
            return &Init::cash_block_price;
        case CashOrigin::Bouns:
            return &Init::cash_bonus_price;
        case CashOrigin::Bouns25:
            return &Init::cash_25_bonus_price;
        case CashOrigin::Package:
            return &Init::cash_package_price;
        case CashOrigin::Bubble:
            return &Init::cash_bubble_price;
        case CashOrigin::Task:
            return &Init::cash_dailyraward_price;
        case CashOrigin::cases:
            return &Init::cash_treasure_chest_price;
    }
    return nullptr;
}

// The reward multiplier of the player's cash group (1 while a challenge runs, or past the
// last group).
double groupMultiplier(ch::Engine& engine) {
    const SaveDataManger save = SaveDataManger::of(engine);
    if (save.GetBool(Config::challenge_stage)) return 1;
    const int balance = save.GetInt(Config::cash_number);
    for (const CashGroupItem& g : tuning::init(engine).cash_group)
        if (tuning::toInt(g.max) > balance) return tuning::toDecimal(g.multi, 1);
    return 1;
}

}  // namespace

int drawCash(ch::Engine& engine, CashOrigin origin) {
    std::string Init::*field = baseAmount(origin);
    const int base = field ? tuning::intOf(engine, field, 0) : 0;
    const int b = static_cast<int>(groupMultiplier(engine) * base);
    const int d = static_cast<int>(engine.random().range(0.7, 1.3) * b);
    return d > 0 ? d : 1;
}

void payCash(ch::Engine& engine, int amount, CashOrigin) {
    const SaveDataManger save = SaveDataManger::of(engine);
    save.SetInt(Config::cash_number, save.GetInt(Config::cash_number) + amount);
}

std::vector<int> cashIcons(int amount) {
    constexpr int kShare = 150;
    int k = amount / kShare;
    if (amount >= 1200) k = 7;
    if (k == 0) k = 1;
    std::vector<int> icons(static_cast<size_t>(k), kShare);
    icons.back() = amount - (k - 1) * kShare;
    return icons;
}
