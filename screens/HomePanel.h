// The home screen: gold and cash, the play button (a saved game resumes, otherwise the
// level choice opens). A first-time player never sees it: the guide's game starts at once.
#pragma once
#include <cstdint>
#include "screens/ScreenContext.h"

#include "engine/Behaviour.h"
#include "engine/OneInstance.h"

namespace ch {
class Node;
}

class HomePanel : public ch::OneInstance<HomePanel, "HomePanel"> {
  public:
    static ch::Node* build(const ScreenContext& context);
    ch::Node* ShopButton = nullptr;
    ch::Node* SpinButton = nullptr;
    ch::Node* MuteButton = nullptr;  // music and sounds off or on together
    ch::Node* DailyRewardButton = nullptr;
    ch::Node* PlayButton = nullptr;
    ch::Node* CashBtn = nullptr;
    ch::Node* GoldAddButton = nullptr;
    ch::Node* PackageButton = nullptr;
    ch::Node* GoldText = nullptr;
    ch::Node* CashText = nullptr;
    ch::Node* packageRedPoint = nullptr;
    ch::Node* goldObj = nullptr;
    ch::Node* cashObj = nullptr;
    ch::Node* bestObj = nullptr;  // the best score under the name
    ch::Node* BestText = nullptr;

    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void start() override;
    void onDestroy() override;

    void playAction();
    void refresh();   // gold, cash and best as stored
    void showMute();  // the mute button's picture and words as stored

  private:
    uint64_t listener_ = 0;
    uint64_t cashListener_ = 0;
};
