// Every change of the player's gold and cash as the managers store it, for a program that
// counts where the economy pays and takes (the simulator); nobody listens by default.
#pragma once
#include <functional>
#include <string_view>

namespace ledger {

enum class Currency { gold, cash };
// delta > 0 paid, < 0 taken; reason as the payer named it (empty when it named none).
using Hook = std::function<void(Currency, int delta, std::string_view reason)>;

// Replaces the listener (an empty hook: none). One per process.
void setHook(Hook hook);
void note(Currency currency, int delta, std::string_view reason);

}  // namespace ledger
