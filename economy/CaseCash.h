// The cash a case pays: a cash box's amount when the deal is made, and the payment when the
// player collects one. The one place the case screen reaches the cash wallet.
#pragma once
#include <vector>

#include "kinds/CashOrigin.h"

namespace ch {
class Engine;
}

// A cash box's amount: the origin's base amount in the player's cash group, times a draw
// from 0.7 to 1.3; at least 1.
int drawCash(ch::Engine& engine, CashOrigin origin);
// Adds the amount to the stored balance at once.
void payCash(ch::Engine& engine, int amount, CashOrigin origin);
// The icons an amount flies as: 150 each, the last one the rest; 1 to 7 icons.
std::vector<int> cashIcons(int amount);
