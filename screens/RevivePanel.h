// The revive offer at the end of a game (gold or a rewarded video), and the bomb offer of
// the bomb bubble (free the very first time, later by video, closing by itself after 7 s).
#pragma once
#include <functional>

#include "engine/Behaviour.h"

namespace ch {
class Node;
}

class RevivePanel : public ch::Behaviour {
  public:
    ch::Node* Window = nullptr;
    ch::Node* VideoButton = nullptr;
    ch::Node* GoldButton = nullptr;
    ch::Node* GoldLabel = nullptr;
    ch::Node* CloseButton = nullptr;
    ch::Node* countText = nullptr;
    ch::Node* priceText = nullptr;
    bool canNormal = false;

    void onEnable() override;
    void start() override;

  private:
    void closeWindow(std::function<void()> then);
    bool closing_ = false;
};

class BoomSkillPanel : public ch::Behaviour {
  public:
    ch::Node* Window = nullptr;
    ch::Node* FreeButton = nullptr;
    ch::Node* VideoButton = nullptr;
    ch::Node* timeText = nullptr;

    void onEnable() override;
    void onDisable() override;
    void start() override;

  private:
    void accept();
    void closeAndResume();
    int count_ = 7;
    bool closing_ = false;
};
