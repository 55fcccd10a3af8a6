// The lucky wheel: eight sectors from the configuration, stopped for 50 gold or after a
// rewarded video, paying gold, cash or free knife and clock uses, plain or doubled by a
// second video. Opened from the home screen.
#pragma once
#include <string>
#include <vector>

#include "screens/PopUp.h"
#include "screens/ScreenContext.h"

class SpinPanel : public PopUp {
  public:
    static constexpr int kStopPrice = 50;
    static constexpr int kGoldPerCoin = 5;
    static constexpr int kSectors = 8;

    // Set with the scene.
    ch::Node* turntable = nullptr;
    std::vector<ch::Node*> spinItemList;  // each with children "Image" and "Text"
    std::vector<std::string> spriteList;  // sector pictures by img - 1 (ten)
    ch::Node* stopGroup = nullptr;        // the two stop buttons
    ch::Node* goldStopButton = nullptr;
    ch::Node* adStopButton = nullptr;
    ch::Node* normalGetButton = nullptr;
    ch::Node* adGetButton = nullptr;
    ch::Node* buttonGroup = nullptr;  // the collect buttons, faded in
    ch::Node* light_mask = nullptr;
    ch::Node* lightImage = nullptr;
    ch::Node* rewardImage = nullptr;
    ch::Node* rewardText = nullptr;
    ch::Node* coinLayer = nullptr;  // where coins and notes fly (the canvas)
    ch::Node* goldTarget = nullptr;
    ch::Node* cashTarget = nullptr;

    int rwIndex = 0;

    static ch::Node* build(const ScreenContext& context);
    void onDisable() override;

    // The wheel is spinning with nothing won on display: a stop may be bought.
    bool idle() const { return phase_ == Phase::Idle; }
    // The two stops, and collecting the win (plain, or doubled after a video).
    void goldStop();
    void adStop();
    void GetButton(bool isad);

  protected:
    Traits traits() const override {
        return {.pausesClock = false, .openSound = AudioClipName::Puzzle_PopUP};
    }
    void onOpen() override;
    void onShown() override;
    void bind() override;

  private:
    enum class Phase { Starting, Idle, Stopping, Won };
    void fillSectors();
    void stopOn(int sector);
    void showWin(int sector);
    void collect(int b);
    void restartSpin();
    void setIdleControls(bool on);
    Phase phase_ = Phase::Starting;
};
