// The bomb offer of the bomb bubble: free the very first time, later by video, closing by
// itself after 7 s.
#pragma once
#include "screens/PopUp.h"
#include "screens/ScreenContext.h"

class BoomSkillPanel : public PopUp {
  public:
    // Its node's name: `show BoomSkillPanel`, and the first part of its node paths.
    static constexpr const char* kName = "BoomSkillPanel";
    ch::Node* FreeButton = nullptr;
    ch::Node* VideoButton = nullptr;
    ch::Node* timeText = nullptr;

    static ch::Node* build(const ScreenContext& context);
    void onDisable() override;

  protected:
    void onOpen() override;
    void onShown() override;
    void bind() override;

  private:
    void accept();
    int count_ = 7;
};
