// One day of the check-in: its picture and amount, the highlight of the day to claim, the
// grey of a day claimed, and the claim animation that lifts the picture to the middle.
#pragma once
#include <functional>

#include "engine/Behaviour.h"

namespace ch {
class Node;
}

class RewardAppear : public ch::Behaviour {
  public:
    using Done = std::function<void()>;

    // Set with the scene.
    ch::Node* Day = nullptr;               // "Day 3"
    ch::Node* RewardImageStart = nullptr;  // the reward picture ("gold_image")
    ch::Node* mask = nullptr;              // an overlay with a child "light"
    ch::Node* text = nullptr;              // the amount ("coin_text")
    ch::Node* day_light = nullptr;         // the highlight of the day to claim
    ch::Node* claimed = nullptr;           // the tick of a day claimed
    ch::Node* layer = nullptr;             // where the lifted picture flies (the canvas)

    // Neither claimable nor claimed: a day still to come.
    void Upcoming();
    // The day to claim today.
    void Receivable();
    // A day of this week already claimed.
    void Unclaimable();
    // The claim animation; then runs when the picture has gone.
    void Reward(Done then);

    void onDisable() override;

  private:
    void tint(bool grey);
};
