// The bubble reward: fragments of a few items drawn when it shows, credited all at once
// after a rewarded video; "No thanks" credits nothing and counts a refusal.
#pragma once
#include <vector>

#include "collections/RobloxShopDataManager.h"
#include "screens/PopUp.h"
#include "screens/ScreenContext.h"

class RobloxPuzzlePanel : public PopUp {
  public:
    static constexpr const char* kName = "RobloxPuzzlePanel";
    static constexpr int kSlots = 3;
    static constexpr int kFlyingPieces = 3;

    // Set with the scene.
    std::vector<ch::Node*> ItemList;  // the offered slots, each with "Image", "Text", "Light"
    ch::Node* puzzle = nullptr;       // the piece that flies to the cash button
    ch::Node* normalButton = nullptr;
    ch::Node* adButton = nullptr;
    ch::Node* cashButton = nullptr;  // the game screen's

    std::vector<AddIdAndValue> valueList;  // drawn when shown

    static ch::Node* build(const ScreenContext& context);
    void onDisable() override;

  protected:
    Traits traits() const override { return {.openSound = AudioClipName::Puzzle_Reward}; }
    void onOpen() override;
    void onShown() override;
    void bind() override;

  private:
    void collect();
};
