// The game screen's first-shop hint: a clear veil while the first cash flies in, then a dark
// one with a hand on the button that leads on (into the item shop, or into the package screen
// after the first puzzle reward). The game clock stays held while it is up; its button, or
// the veil giving up when no hint follows, is the way out.
#pragma once
#include <functional>
#include <string>

#include "engine/Behaviour.h"

namespace ch {
class Node;
}

class NewUserRoblox : public ch::Behaviour {
  public:
    // A clear veil with no hint that lasts longer than this lets the game go on.
    static constexpr double kClearVeilSeconds = 6;

    // Set with the scene.
    ch::Node* NewUserRobloxHand = nullptr;
    ch::Node* NewUserRobloxButton = nullptr;
    ch::Node* Label = nullptr;  // the line over the button
    ch::Node* Icon = nullptr;   // the button's picture

    void showClear();
    // Dark at half opacity, the hand and the button over `over`; a press hides the hint and
    // runs `into`.
    void showHint(ch::Node* over, const std::string& icon, const std::string& label,
                  std::function<void()> into);
    bool hinting() const { return hinting_; }
    void press();

    void start() override;
    void update(float dt) override;

  private:
    void holdClock();
    void letGo();
    std::function<void()> into_;
    bool hinting_ = false;
};
