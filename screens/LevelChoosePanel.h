// The level choice: three cards (starting maximum 5, 10, 15), the higher two open once the
// best number ever reached passes them, and starting from them asks for a rewarded video.
#pragma once
#include <array>
#include "screens/ScreenContext.h"

#include "engine/Behaviour.h"
#include "engine/Math.h"
#include "engine/OneInstance.h"

namespace ch {
class Node;
}

class LevelChoosePanel : public ch::OneInstance<LevelChoosePanel, "LevelChoosePanel"> {
  public:
    static ch::Node* build(const ScreenContext& context);
    std::array<ch::Node*, 3> brand{};        // brand_5, brand_10, brand_15
    std::array<ch::Node*, 3> light_brand{};  // their highlights
    std::array<ch::Node*, 3> level_text{};
    std::array<ch::Node*, 3> lock{};  // the lock over a closed card
    std::array<ch::Node*, 3> body{};  // the card's picture (greyed while closed)
    ch::Node* startButton = nullptr;  // the node "start"
    ch::Node* startLabel = nullptr;
    ch::Node* startVideoIcon = nullptr;  // shown on the start button when a video is needed
    ch::Node* play = nullptr;
    ch::Node* mask = nullptr;
    ch::Node* Text = nullptr;
    ch::Node* adText = nullptr;
    ch::Node* closeButton = nullptr;

    int select_type = 5;
    ch::Node* select_light = nullptr;

    void awake() override;
    void onDestroy() override;
    void onEnable() override;
    void start() override;

    bool isOpen(int level) const;
    void clickLevel(int type);
    void startAction();
    // Leaves the level choice and starts the chosen level (after the exit animation).
    void startGame();

  private:
    int indexOf(int type) const { return type == 5 ? 0 : type == 10 ? 1 : 2; }
    std::array<ch::Vec3, 3> positions_{};
    bool shown_ = false;
    bool leaving_ = false;
};
