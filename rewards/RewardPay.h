// What the wheel and the check-in pay out, stored whole the moment the player collects: the
// flying coins and notes only show the amount arriving, so closing the game mid-flight loses
// nothing.
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ch {
class Engine;
class Node;
}  // namespace ch

namespace rewards {

// Credits cash to the wallet (stored at once; its counters follow its notice).
void payCash(ch::Engine& engine, int amount, std::string_view reason = {});
// The notes a cash payout flies as (the wallet's split).
std::vector<int> cashIcons(int amount);
// One copy of `picture` per share pops up around the middle of the screen one after
// another, wiggles and flies to `to`; landed runs once per note as it arrives.
void flyNotes(ch::Engine& engine, ch::Node* layer, const std::string& picture, int count,
              ch::Node* to, std::function<void()> landed);

}  // namespace rewards
