// One box of the case screen and its animations: the content shown and flown away at the
// deal's start, the shuffle to the middle and back, the stop when the show is skipped, and
// the opening of a tapped box.
#pragma once
#include <functional>
#include <string>

#include "engine/Behaviour.h"
#include "engine/Math.h"
#include "engine/tween/Ease.h"

namespace ch {
class Node;
}

class CaseAni : public ch::Behaviour {
  public:
    using Done = std::function<void()>;
    static constexpr const char* kBoxClose = "icon/case";
    static constexpr const char* kBoxOpen = "icon/case_open";

    // Set with the scene.
    ch::Node* box = nullptr;  // the box picture (the child "Case")
    ch::Node* BoxUnder = nullptr;
    ch::Node* LightOpen = nullptr;
    ch::Node* LIghtRotate = nullptr;
    ch::Node* Reward = nullptr;        // the content picture
    ch::Node* RewardNumber = nullptr;  // "X" + amount, under it
    float RewardOffset_x = 70;
    float RewardOffset_y = 60;

    // Remembers where the box and its parts rest (once the scene has set them).
    void remember();

    // A new deal: the content shown over a transparent box.
    void RewardInitialization();
    // The show's flight of the content while the box fades in; then the shuffle.
    void RewardUp(Done shuffled);
    // To the middle of the screen and back; `shuffled` runs when it is back (or at once when
    // the show was skipped, which stops this box).
    void ShuffleAni(Done shuffled);
    // Everything stops: the box closed, opaque and at home, its content hidden.
    void StopTween();
    // The opening of a tapped box, ending on its payout; `opened` runs at the end.
    void GetRewardBox(Done opened);

    // The content picture (the deal's kind, or the payout's) and its label.
    void setContent(const std::string& picture, const std::string& label);
    // Whether the skip button of the show is still up (set by the panel).
    std::function<bool()> showRunning;

  private:
    ch::Vec3 home_{};        // the box's place in the grid
    ch::Vec3 rewardHome_{};  // the content picture's place in the box
    ch::Vec3 boxHome_{};     // the box picture's place in the box
    void moveAxis(ch::Node* n, int axis, float to, double seconds, ch::Ease ease, double delay = 0);
};
