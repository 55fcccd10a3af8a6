// The puzzle reward pop-up: fragments for a merged puzzle cube, taken plain or doubled by a
// rewarded video; the very first is free (two fragments) and leads into the package screen.
#pragma once
#include "screens/PopUp.h"
#include "screens/ScreenContext.h"

class PuzzleRewardPanel : public PopUp {
  public:
    static constexpr const char* kName = "PuzzleRewardPanel";

    // Set with the scene.
    ch::Node* lightImage = nullptr;
    ch::Node* numberImage = nullptr;
    ch::Node* rewardPuzzleText = nullptr;
    ch::Node* normalButton = nullptr;
    ch::Node* adButton = nullptr;
    ch::Node* freeButton = nullptr;
    ch::Node* adButtonText = nullptr;
    ch::Node* puzzleImage = nullptr;    // where the pieces fly from
    ch::Node* flyLayer = nullptr;       // the screen canvas
    ch::Node* packageButton = nullptr;  // the game screen's, where they fly to
    ch::Node* gamePanel = nullptr;

    int puzzle_number = 0;

    static ch::Node* build(const ScreenContext& context);
    using PopUp::open;
    void open(int puzzleNum);
    void openDefault() override { open(1); }
    void onDisable() override;

  protected:
    Traits traits() const override { return {.openSound = AudioClipName::Puzzle_Reward}; }
    void onOpen() override;
    void onShown() override;
    void bind() override;

  private:
    void collect(int pieces);
    void collectFirst();
    // `pieces` fly to the package button (already paid); `last` after the last has landed.
    void fly(int pieces, std::function<void()> last);
};
