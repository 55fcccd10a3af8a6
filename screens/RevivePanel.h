// The revive offer at the end of a game: gold or a rewarded video, or on to game over.
#pragma once
#include "screens/PopUp.h"
#include "screens/ScreenContext.h"

class RevivePanel : public PopUp {
  public:
    // Its node's name: `show RevivePanel`, and the first part of its node paths.
    static constexpr const char* kName = "RevivePanel";
    ch::Node* VideoButton = nullptr;
    ch::Node* GoldButton = nullptr;
    ch::Node* GoldLabel = nullptr;
    ch::Node* countText = nullptr;
    ch::Node* priceText = nullptr;
    bool canNormal = false;

    static ch::Node* build(const ScreenContext& context);

  protected:
    // The board has stopped already: there is no clock to pause.
    Traits traits() const override {
        return {.pausesClock = false, .openSound = AudioClipName::Puzzle_PopUP};
    }
    void onOpen() override;
    void bind() override;
    void onCloseButton() override;

  private:
    void showCount();
};
