// The withdrawal tiers: what each tier pays out and how many top cubes it asks for, for the
// PayPal countries (cents) and everyone else (whole units). Packaged as CashTiers.json.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "backend/ConfigRecords.h"

struct CashTiers {
    // Tier n is entry n - 1 of each list.
    std::vector<int> NeedCashList;         // amounts, players outside the PayPal countries
    std::vector<int> NeedMaxCountList;     // top cubes each tier asks for, the same players
    std::vector<int> NeedCashList_US;      // amounts in cents, PayPal players
    std::vector<int> NeedMaxCountList_US;  // top cubes each tier asks for, PayPal players
    bool operator==(const CashTiers&) const = default;
};

// The bomb's budget reads tiers 2 to 5, so every list holds at least this many.
inline constexpr size_t kMinCashTiers = 5;

// Strict: every list present, at least kMinCashTiers positive integers, amounts and counts
// rising from tier to tier, and an amount list as long as its count list.
ConfigResult<CashTiers> readCashTiers(std::string_view jsonText);
